#pragma once

#include <vector>

#include "screens/ScreenLayer.h"

namespace engine {
class Button;
class Image;
class TextField;
} // namespace engine

namespace zolvane {

// The main menu: two mode labels that start a run, the best score of each mode, and a cluster of
// buttons (more games, sound, credits, achievements, rate). A second, listener-less dimming quad
// covers the base's, so a touch on the background does nothing.
class MenuLayer : public ScreenLayer {
public:
    MenuLayer();

    // Shows the menu with the current best scores; the game is in the menu mode from then on.
    void show() override;
    void hide() override;
    // A run in that mode under the hidden menu, with the tutorial over it for a beginner.
    void startClassic();
    void startDark();
    // Shows the sound button's picture for the game's current mute state.
    void showSoundState();

    platform::Ref<engine::TextField> playClassic;
    platform::Ref<engine::TextField> bestScores;
    platform::Ref<engine::TextField> playDark;
    platform::Ref<engine::TextField> bestScoresDark;
    platform::Ref<engine::Image> romb;
    // In order: more games, sound, credits, achievements, rate.
    std::vector<platform::Ref<engine::Button>> buttons;
    platform::Ref<engine::Sprite> buttonHolder;

private:
    void onTouch(engine::TouchEvent* event);
    void onMoreGames();
    void onSound();
    void onCredits();
    void onAchievements();
    void onRate();
};

} // namespace zolvane
