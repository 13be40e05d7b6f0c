/*
 * Builds a rating dialog as a sprite of its own, hidden at start, and hooks it into the game's
 * covers through show and hide. There are two touch areas: a transparent quad over the button text
 * that rates, and the full-screen dimming quad beneath it that defers. Both run through one
 * template, which plays a click when a touch begins and decides when it ends. Either decision
 * hides the dialog before calling the platform's rating helper.
 */
#include "screens/RateLayer.h"

#include "game/Game.h"
#include "game/GameLog.h"
#include "game/R.h"
#include "game/Shell.h"
#include "platform/RateBox.h"
#include "platform/SoundChannel.h"
#include "render/TextField.h"
#include "render/TextureAtlas.h"
#include "scene/Image.h"
#include "scene/Quad.h"
#include "scene/Touch.h"
#include "scene/TouchEvent.h"
#include "scene/TouchPhase.h"
#include "screens/Strings.h"

namespace zolvane {

RateLayer::RateLayer() {
    const int sw = R::main->screenWidth();
    const int sh = R::main->screenHeight();

    mOverlay = platform::make<engine::Quad>(sw, sh, 0x000000, true);
    mOverlay->setAlpha(0.5);
    mOverlay->addEventListener(engine::TouchEvent::TOUCH,
                               engine::Listener::bind<&RateLayer::laterTouch>(this));

    mBg = platform::make<engine::Image>(R::atlasiface->getTexture("rate_window"));
    mBg->setX(sw * 0.5 - mBg->width() * 0.5);
    mBg->setY(sh * 0.5 - mBg->height() * 0.5);
    // The window picture and both texts are untouchable, so a touch on the window outside the
    // button falls through to the overlay and counts as later.
    mBg->setTouchable(false);

    // Invisible but touchable: the window's picture shows the control.
    mButton = platform::make<engine::Quad>(120, 55, 0xffffff, true);
    mButton->setX(mBg->x() + 50);
    mButton->setY(mBg->y() + 95);
    mButton->setAlpha(0);
    mButton->addEventListener(engine::TouchEvent::TOUCH, engine::Listener::bind<&RateLayer::rateTouch>(this));

    auto rateText = platform::make<engine::TextField>(120, 55, Strings::str("give5"), "bebas", 32, 0xffffff);
    rateText->setX(mBg->x() + 50);
    rateText->setY(mBg->y() + 95);
    rateText->setTouchable(false);
    rateText->setAutoScale(true);

    auto thanksText =
        platform::make<engine::TextField>(145, 30, Strings::str("wetried"), "bebas", 28, 0xffffff);
    thanksText->setX(mBg->x() + 35);
    thanksText->setY(mBg->y() + 32);
    thanksText->setTouchable(false);
    thanksText->setAutoScale(true);

    // Adding order sets the stacking: the overlay goes first, so the button quad above it gets its
    // own touches.
    addChild(mOverlay);
    addChild(mBg);
    addChild(mButton);
    addChild(rateText);
    addChild(thanksText);
    setVisible(false);
}

void RateLayer::show() {
    if (visible()) return;
    setVisible(true);
    // The visibility guard above keeps openCover from being called twice for one showing.
    mPrevMode = R::game->openCover(*this);
}

void RateLayer::hide() {
    setVisible(false);
    // Another cover's place is not this dialog's to give up.
    if (!R::game->closeCover(*this)) return;
    log("game mode before rate:", code(mPrevMode));
}

void RateLayer::rateTouch(engine::TouchEvent* event) {
    onAreaTouch<&RateLayer::rate>(event);
}

void RateLayer::laterTouch(engine::TouchEvent* event) {
    onAreaTouch<&RateLayer::later>(event);
}

template <void (RateLayer::*decide)()> void RateLayer::onAreaTouch(engine::TouchEvent* event) {
    engine::Touch* touch = event->getTouch(this);
    if (touch && touch->phase() == engine::TouchPhase::BEGAN) R::game->playSound(R::clickSound.get(), 1);
    if (touch && touch->phase() == engine::TouchPhase::ENDED) (this->*decide)();
}

void RateLayer::rate() {
    // Hidden first, so the cover is released before the store page opens; with no rating helper,
    // only the hide happens.
    hide();
    if (platform::RateBox* ratebox = R::main->ratebox()) ratebox->gotoRatingsNow();
}

void RateLayer::later() {
    hide();
    if (platform::RateBox* ratebox = R::main->ratebox()) ratebox->recordCustomLaterButtonPress();
}

} // namespace zolvane
