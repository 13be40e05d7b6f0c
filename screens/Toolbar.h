#pragma once

#include <string_view>
#include <vector>

#include "platform/Point.h"
#include "scene/Sprite.h"

namespace engine {
class Button;
class TextField;
} // namespace engine

namespace zolvane {

// The in-game layer over the play field: the score, the tap hint, the unlock label, and the
// game-over row (the best-score line with a label above it, six buttons sliding into place and
// the back button). Playing shows the score; game over hides it and shows the row. The game root
// and the path builder write the labels; the buttons call the game root, the layers and the shell.
class Toolbar : public engine::Sprite {
public:
    Toolbar();

    // The sound button's picture, here and on the menu: the switch as it is now.
    static const char* soundTexture(bool muted);

    platform::Ref<engine::TextField> scores;
    platform::Ref<engine::TextField> bestScores;
    platform::Ref<engine::TextField> tapAnywhere;
    platform::Ref<engine::TextField> newUnlock;
    platform::Ref<engine::TextField> newBest;
    platform::Ref<engine::Button> backButton;
    // In order: more games, sound, credits, leaderboards, Facebook share, Twitter share.
    std::vector<platform::Ref<engine::Button>> buttons;
    platform::Ref<engine::Sprite> buttonHolder;

    // Slides `b` into its place from 100 points out along the axis of a block face ("top",
    // "left" or "right"), over a random time below a second. A row button's place is the one it
    // was built in; any other button's is where it stood when it was first given here.
    void showButton(engine::Button* b, std::string_view face);
    // The game-over state: the score hidden, the row shown with its buttons sliding in.
    void showMenu();
    // The playing state: the score shown, the row and the label above the best line hidden.
    // Slides under way go on unseen.
    void hideMenu();
    // Shows the sound button's picture for the game's current mute state.
    void showSoundState();

private:
    void onBack();
    void onMoreGames();
    void onSound();
    void onCredits();
    void onLeaderboards();
    void onFacebook();
    void onTwitter();

    // Where each button given to `showButton` rests: a slide always ends there, even one that
    // interrupts a slide still under way. The row's places come first, from construction.
    struct Place {
        platform::Weak<engine::Button> button;
        platform::Point at;
    };
    std::vector<Place> mPlaces;
    platform::Point placeOf(engine::Button& b);
};

} // namespace zolvane
