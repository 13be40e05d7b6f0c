/*
 * Builds the main menu over the ScreenLayer base and routes its touches and buttons into the game.
 * The two mode labels share one touch handler, which picks a mode by the event's current target.
 * It then starts a run through R::game, hides the menu and may raise the tutorial. show()
 * refreshes both best-score lines from the game's stats each time, and the icon buttons forward to
 * the game, the platform shell or the store helper.
 */
#include "screens/MenuLayer.h"

#include "game/Game.h"
#include "game/R.h"
#include "game/Shell.h"
#include "game/StatsRecord.h"
#include "platform/RateBox.h"
#include "platform/SoundChannel.h"
#include "render/TextField.h"
#include "render/TextureAtlas.h"
#include "scene/Button.h"
#include "scene/Image.h"
#include "scene/Quad.h"
#include "scene/Touch.h"
#include "scene/TouchEvent.h"
#include "scene/TouchPhase.h"
#include "screens/AuthorsLayer.h"
#include "screens/SiblingGame.h"
#include "screens/Strings.h"
#include "screens/Toolbar.h"
#include "screens/TutorLayer.h"

namespace zolvane {

namespace {

// Pale-yellow, auto-scaled text that stays touchable, so the score lines below turn that off
// themselves.
platform::Ref<engine::TextField> label(int width, int height, const std::string& text, double size) {
    auto field = platform::make<engine::TextField>(width, height, text, "bebas", size, 0xfeec9e);
    field->setAutoScale(true);
    return field;
}

} // namespace

MenuLayer::MenuLayer() {
    const int sw = R::main->screenWidth();
    const int sh = R::main->screenHeight();

    // Over the base's quad, and without its listener: with both, the world shows at 15 %.
    bg = platform::make<engine::Quad>(sw, sh, 0x000000, true);
    bg->setAlpha(0.5);
    addChild(bg);

    // One bound listener serves both mode labels; onTouch tells them apart by the event's current
    // target.
    const auto start = engine::Listener::bind<&MenuLayer::onTouch>(this);
    playClassic = label(180, 70, Strings::str("classic mode"), 48);
    playClassic->setX(sw * 0.5);
    playClassic->setY(100);
    playClassic->alignPivot();
    playClassic->addEventListener(engine::TouchEvent::TOUCH, start);
    addChild(playClassic);

    bestScores = label(sw, 50, "best: 0", 18);
    bestScores->setY(playClassic->y() + 10);
    // Turned off so a touch on the score text is not swallowed by it.
    bestScores->setTouchable(false);
    addChild(bestScores);

    playDark = label(140, 50, Strings::str("dark mode"), 32);
    playDark->setX(sw * 0.5);
    playDark->setY(180);
    playDark->alignPivot();
    playDark->addEventListener(engine::TouchEvent::TOUCH, start);
    addChild(playDark);

    bestScoresDark = label(sw, 50, "best: 0", 18);
    bestScoresDark->setY(playDark->y() + 5);
    bestScoresDark->setTouchable(false);
    addChild(bestScoresDark);

    // A diamond on each side of each label, clear of the label's box by 20 points.
    const auto diamonds = [&](const char* texture, const engine::TextField& beside) {
        for (const double side : {-1.0, 1.0}) {
            romb = platform::make<engine::Image>(R::atlasiface->getTexture(texture));
            romb->alignPivot();
            romb->setTouchable(false);
            // Centre-to-centre distance is half the label, plus the 20-point gap, plus half the
            // diamond. A 180-wide label and a 30-wide diamond give 125, so the centres sit at x ±
            // 125.
            const double d = 20 + beside.width() * 0.5 + romb->width() * 0.5;
            romb->setX(beside.x() + side * d);
            romb->setY(beside.y());
            addChild(romb);
        }
    };
    diamonds("romb_big", *playClassic);
    diamonds("romb_small", *playDark);

    const auto button = [&](const char* texture, auto listener) {
        buttons.push_back(platform::make<engine::Button>(R::atlas->getTexture(texture)));
        buttons.back()->addEventListener(engine::Event::TRIGGERED, listener);
    };
    button("btn_quelm", engine::Listener::bind<&MenuLayer::onMoreGames>(this));
    // The sound button starts with the picture for the current mute state; showSoundState swaps it
    // later.
    button(Toolbar::soundTexture(R::game->muted), engine::Listener::bind<&MenuLayer::onSound>(this));
    button("btn_authors_small", engine::Listener::bind<&MenuLayer::onCredits>(this));
    button("btn_achievements", engine::Listener::bind<&MenuLayer::onAchievements>(this));
    button("btn_rate", engine::Listener::bind<&MenuLayer::onRate>(this));

    // A cluster around (cx, cy) in cells of one button's size; the pivots are centred below.
    const double cx = sw * 0.5;
    const double cy = sh - 100;
    // The cell size comes from the first button alone, so the layout expects all five buttons to
    // match it.
    const double w = buttons[0]->width();
    const double h = buttons[0]->height();
    // Each entry moves buttons[index]. With sw 640, sh 960 and 64-point buttons, cx 320 and cy 860
    // put sound at (272, 812), rate at (368, 812) and credits at (400, 860).
    const struct {
        std::size_t index;
        double x;
        double y;
    } places[] = {
        {1, cx - 0.75 * w, cy - 0.75 * h},
        {4, cx + 0.75 * w, cy - 0.75 * h},
        {0, cx - 0.75 * w, cy + 0.75 * h},
        {3, cx + 0.75 * w, cy + 0.75 * h},
        {2, cx + 1.25 * w, cy},
    };
    for (const auto& place : places) {
        buttons[place.index]->setX(place.x);
        buttons[place.index]->setY(place.y);
    }
    buttonHolder = platform::make<engine::Sprite>();
    for (const auto& b : buttons) {
        buttonHolder->addChild(b);
        b->alignPivot();
    }
    buttonHolder->setY(buttonHolder->y() - 60);
    addChild(buttonHolder);
}

void MenuLayer::show() {
    ScreenLayer::show();
    Game& game = *R::game;
    // Entered after the base makes the layer visible. The score texts are then refilled from the
    // stats, so "best: {0}" with 42 becomes "best: 42".
    game.enterMenu();
    bestScores->setText(substitute(Strings::str("best"), StatsRecord::number(game.stats(), "best")));
    bestScoresDark->setText(substitute(Strings::str("best"), StatsRecord::number(game.stats(), "best_dark")));
}

void MenuLayer::hide() {
    ScreenLayer::hide();
}

void MenuLayer::startClassic() {
    Game& game = *R::game;
    game.startRun(PlayMode::Classic);
    // The run starts before the menu hides, and the tutorial check reads the stats after the run
    // has started.
    hide();
    // A missing best is no number, and not below 10: no tutorial.
    if (StatsRecord::number(game.stats(), "best") < 10) game.tutorial->show();
}

void MenuLayer::startDark() {
    Game& game = *R::game;
    game.startRun(PlayMode::Dark);
    hide();
    if (StatsRecord::number(game.stats(), "best_dark") < 10) game.tutorial->show();
}

void MenuLayer::showSoundState() {
    // Index 1 is the sound button in the constructor's order.
    buttons[1]->setUpState(R::atlas->getTexture(Toolbar::soundTexture(R::game->muted)));
}

void MenuLayer::onTouch(engine::TouchEvent* event) {
    engine::Touch* touch = event->getTouch(this);
    // The run starts as the finger lands on the label; the rest of that touch does nothing.
    if (touch && touch->phase() == engine::TouchPhase::BEGAN) {
        // Forwards to the base hook first; MenuLayer keeps the base's empty hooks.
        onTouchBegan(touch);
        if (event->currentTarget() == playClassic.get()) {
            startClassic();
        } else if (event->currentTarget() == playDark.get()) {
            startDark();
        }
        // The click plays after the chosen start, for any began touch on either label.
        R::game->playSound(R::clickSound.get(), 1);
    }
    if (touch && touch->phase() == engine::TouchPhase::ENDED) onTouchEnded(touch);
}

void MenuLayer::onMoreGames() {
    SiblingGame::openStorePage();
}

// The game refreshes this picture and the toolbar's on every switch (Game::mute).
void MenuLayer::onSound() {
    R::game->mute(!R::game->muted, true);
}

void MenuLayer::onCredits() {
    R::game->authorsLayer->show();
}

void MenuLayer::onAchievements() {
    R::main->showAchievements();
}

void MenuLayer::onRate() {
    platform::RateBox* ratebox = R::main->ratebox();
    // With no rating helper the button does nothing.
    if (!ratebox) return;
    // The inline store view is on only for this one call and is switched off right after, so it
    // does not carry over to later rating requests.
    ratebox->setUseInlineStoreView(true);
    ratebox->gotoRatingsNow();
    ratebox->setUseInlineStoreView(false);
}

} // namespace zolvane
