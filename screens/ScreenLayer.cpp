/*
 * Gives every overlay screen the same base: a full-screen dimming quad whose touches are
 * forwarded, by phase, to two virtual hooks that do nothing by default.
 */
#include "screens/ScreenLayer.h"

#include "game/R.h"
#include "game/Shell.h"
#include "scene/Quad.h"
#include "scene/Touch.h"
#include "scene/TouchEvent.h"
#include "scene/TouchPhase.h"

namespace zolvane {

ScreenLayer::ScreenLayer() {
    bg = platform::make<engine::Quad>(R::main->screenWidth(), R::main->screenHeight(), 0x000000, true);
    bg->setAlpha(0.7);
    addChild(bg);
    // On the quad, not on the layer: a touchable child above it keeps its touches to itself.
    bg->addEventListener(engine::TouchEvent::TOUCH, engine::Listener::bind<&ScreenLayer::onTouch>(this));
    setVisible(false);
}

void ScreenLayer::show() {
    setVisible(true);
}

void ScreenLayer::hide() {
    setVisible(false);
}

void ScreenLayer::onTouchBegan(engine::Touch*) {}

void ScreenLayer::onTouchEnded(engine::Touch*) {}

void ScreenLayer::onTouch(engine::TouchEvent* event) {
    engine::Touch* touch = event->getTouch(this);
    // Only BEGAN and ENDED are forwarded; a touch in any other phase reaches neither hook.
    if (touch && touch->phase() == engine::TouchPhase::BEGAN) onTouchBegan(touch);
    if (touch && touch->phase() == engine::TouchPhase::ENDED) onTouchEnded(touch);
}

} // namespace zolvane
