#pragma once

#include "scene/Sprite.h"

namespace engine {
class TextField;
}

namespace zolvane {

// The in-game layer over the play field. For now: the score, the tap hint and the labels of
// the game-over row that the game root writes, and the switch between playing and game over.
class Toolbar : public engine::Sprite {
public:
    Toolbar();

    platform::Ref<engine::TextField> scores;
    platform::Ref<engine::TextField> bestScores;
    platform::Ref<engine::TextField> tapAnywhere;
    // The message of a newly unlocked pattern, written and shown by the play field.
    platform::Ref<engine::TextField> newUnlock;
    platform::Ref<engine::TextField> newBest;
    platform::Ref<engine::Sprite> buttonHolder;

    // The game-over state: the row shown, the score hidden.
    void showMenu();
    // The playing state: the score shown, the row and the new-best label hidden.
    void hideMenu();
};

} // namespace zolvane
