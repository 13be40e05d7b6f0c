/*
 * Builds the in-game overlay. It holds the live score at the top, an unlock message and a start
 * hint, plus a holder sprite with a back button, two score lines and six icon buttons in a zigzag
 * along the bottom. Each icon's resting place is recorded once its pivot is centred. showMenu
 * shows the holder and slides each icon back to that place from an offset along one face of the
 * isometric block. hideMenu hides the holder and shows the score, and the icon handlers forward to
 * the game, the shell or the store helper.
 */
#include "screens/Toolbar.h"

#include <cmath>
#include <numbers>

#include "game/Face.h"
#include "game/Game.h"
#include "game/GameJuggler.h"
#include "game/R.h"
#include "game/Random.h"
#include "game/Shell.h"
#include "render/TextField.h"
#include "render/TextureAtlas.h"
#include "scene/Button.h"
#include "screens/AuthorsLayer.h"
#include "screens/MenuLayer.h"
#include "screens/SiblingGame.h"
#include "screens/Strings.h"

namespace zolvane {

namespace {

// A centred pivot makes later x and y place the label's centre; the label is untouchable so taps
// reach whatever lies beneath.
platform::Ref<engine::TextField> label(int width, int height, const std::string& text, double size,
                                       std::uint32_t color) {
    auto field = platform::make<engine::TextField>(width, height, text, "bebas", size, color);
    field->alignPivot();
    field->setTouchable(false);
    field->setAutoScale(true);
    return field;
}

// The screen offset of a distance along a face's axis of the isometric block.
platform::Point faceOffset(double distance, std::string_view face) {
    // 30 degrees, the isometric axis angle. For distance 100, Left gives about (86.6, -50), Right
    // (-86.6, -50), and Top, or any unrecognised face name, gives (0, 100).
    const double angle = std::numbers::pi / 6;
    switch (faceNamed(face).value_or(Face::Top)) {
    case Face::Left:
        return {distance * std::cos(angle), -distance * std::sin(angle)};
    case Face::Right:
        return {-distance * std::cos(angle), -distance * std::sin(angle)};
    case Face::Top:
        break;
    }
    return {0, distance};
}

} // namespace

const char* Toolbar::soundTexture(bool muted) {
    return muted ? "btn_sound_off" : "btn_sound_on";
}

Toolbar::Toolbar() {
    const int sw = R::main->screenWidth();
    const int sh = R::main->screenHeight();

    backButton = platform::make<engine::Button>(R::atlas->getTexture("btn_back"));
    backButton->addEventListener(engine::Event::TRIGGERED, engine::Listener::bind<&Toolbar::onBack>(this));
    backButton->setX(10);
    backButton->setY(70);

    const auto button = [&](const char* texture, auto listener) {
        buttons.push_back(platform::make<engine::Button>(R::atlas->getTexture(texture)));
        buttons.back()->addEventListener(engine::Event::TRIGGERED, listener);
    };
    button("btn_quelm", engine::Listener::bind<&Toolbar::onMoreGames>(this));
    button(soundTexture(R::game->muted), engine::Listener::bind<&Toolbar::onSound>(this));
    button("btn_authors", engine::Listener::bind<&Toolbar::onCredits>(this));
    button("btn_leaderboards", engine::Listener::bind<&Toolbar::onLeaderboards>(this));
    button("btn_fb", engine::Listener::bind<&Toolbar::onFacebook>(this));
    button("btn_twitter", engine::Listener::bind<&Toolbar::onTwitter>(this));

    // A zigzag: the share buttons highest at the outer edges, each next pair half a button
    // further in and lower. These become the centres once the pivots are centred.
    const double m = 16;
    engine::Button& moreGames = *buttons[0];
    engine::Button& sound = *buttons[1];
    engine::Button& credits = *buttons[2];
    engine::Button& leaderboards = *buttons[3];
    engine::Button& facebook = *buttons[4];
    engine::Button& twitter = *buttons[5];
    // With m = 16 and sh = 960, the share buttons stand at y 816, the next pair at 880, and sound
    // and leaderboards at 928, before the holder's 60-point lift.
    facebook.setX(m + 13.75);
    facebook.setY(sh - (m + 128));
    twitter.setX(sw - (m + 13.75));
    twitter.setY(sh - (m + 128));
    // Half a button further in than the share button beside it; credits and leaderboards mirror
    // this with -0.5.
    moreGames.setX(facebook.x() + facebook.width() * 0.5);
    moreGames.setY(sh - (m + 64));
    sound.setX(moreGames.x() + moreGames.width() * 0.5);
    sound.setY(sh - (m + 16));
    credits.setX(twitter.x() + twitter.width() * -0.5);
    credits.setY(sh - (m + 64));
    leaderboards.setX(credits.x() + credits.width() * -0.5);
    leaderboards.setY(sh - (m + 16));

    scores = label(100, 75, "0", 48, 0xffffff);
    // The score keeps its set font size rather than scaling; only this label opts out.
    scores->setAutoScale(false);
    scores->setX(sw >> 1);
    // Half its height, so with the centred pivot its top edge sits at the screen top.
    scores->setY(static_cast<int>(scores->height()) >> 1);

    // The room between the middle pair of icons, less 1.1 button widths. With sw 640 and 64-point
    // buttons, 578.25 − 61.75 − 70.4 = 446.1, cast to 446.
    bestScores = label(static_cast<int>((credits.x() - moreGames.x()) + moreGames.width() * -1.1), 36, "", 28,
                       0xffffff);
    bestScores->setX(sw >> 1);
    bestScores->setY(moreGames.y());

    newBest = label(static_cast<int>(bestScores->width()), 36, Strings::str("new best"), 24, 0xfeec9e);
    newBest->setX(sw >> 1);
    newBest->setY(bestScores->y() + newBest->height() * -0.5 - 10);

    tapAnywhere = label(static_cast<int>((twitter.x() - facebook.x()) + twitter.width() * -1.25), 50,
                        Strings::str("taptostart") + "\n" + Strings::str("stray"), 24, 0xfeec9e);
    tapAnywhere->setX(sw >> 1);
    tapAnywhere->setY(sh - tapAnywhere->height() - 25);

    newUnlock = label(sw - 20, 100, "", 24, 0xfeec9e);
    newUnlock->setX(sw >> 1);
    newUnlock->setY(10 + newUnlock->height() * 0.5);
    newUnlock->setVisible(false);

    addChild(scores);
    addChild(newUnlock);
    addChild(tapAnywhere);
    buttonHolder = platform::make<engine::Sprite>();
    buttonHolder->addChild(bestScores);
    buttonHolder->addChild(newBest);
    for (const auto& b : buttons) {
        buttonHolder->addChild(b);
        b->alignPivot();
        // Read after alignPivot, so each recorded place is the coordinate the button has from then
        // on.
        mPlaces.push_back({b, {b->x(), b->y()}});
    }
    buttonHolder->addChild(backButton);
    buttonHolder->setY(buttonHolder->y() - 60);
    addChild(buttonHolder);
}

platform::Point Toolbar::placeOf(engine::Button& b) {
    for (const Place& place : mPlaces)
        if (place.button.lock().get() == &b) return place.at;
    // A button seen for the first time rests where it stands; the places of buttons that are
    // gone make room.
    std::erase_if(mPlaces, [](const Place& place) { return place.button.expired(); });
    mPlaces.push_back({&b, {b.x(), b.y()}});
    return mPlaces.back().at;
}

void Toolbar::showButton(engine::Button* b, std::string_view face) {
    if (!b) return;
    const platform::Point home = placeOf(*b);
    const platform::Point d = faceOffset(100, face);
    // Stops any tween still moving the button, so a second call restarts from the offset instead
    // of leaving two tweens competing.
    R::juggler->removeTweens(b);
    b->setX(home.x + d.x);
    b->setY(home.y + d.y);
    // The slide's duration comes from Random::next, so each icon arrives at its own time.
    const double time = Random::next();
    R::juggler->tween(b, time, {{"x", home.x}, {"y", home.y}, {"transition", "easeOut"}});
}

void Toolbar::showMenu() {
    buttonHolder->setVisible(true);
    scores->setVisible(false);
    // The share buttons come in diagonally from beyond their edges, and the other four rise from
    // 100 points below.
    showButton(buttons[4].get(), "right");
    showButton(buttons[5].get(), "left");
    for (std::size_t i = 0; i < 4; ++i)
        showButton(buttons[i].get(), "top");
}

void Toolbar::hideMenu() {
    buttonHolder->setVisible(false);
    scores->setVisible(true);
    // The new-best line is hidden here, and showMenu does not show it again.
    newBest->setVisible(false);
}

void Toolbar::showSoundState() {
    buttons[1]->setUpState(R::atlas->getTexture(soundTexture(R::game->muted)));
}

void Toolbar::onBack() {
    R::game->mainmenu->show();
    hideMenu();
}

void Toolbar::onMoreGames() {
    SiblingGame::openStorePage();
}

// The game refreshes this picture and the menu's on every switch (Game::mute).
void Toolbar::onSound() {
    R::game->mute(!R::game->muted, true);
}

void Toolbar::onCredits() {
    R::game->authorsLayer->show();
}

void Toolbar::onLeaderboards() {
    R::main->showLeaderboard();
}

void Toolbar::onFacebook() {
    R::game->fbShare();
}

void Toolbar::onTwitter() {
    R::game->twitterShare();
}

} // namespace zolvane
