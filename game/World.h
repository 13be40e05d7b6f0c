#pragma once

#include <string>
#include <vector>

#include "game/UnlockRecord.h"
#include "scene/Sprite.h"

namespace engine {
class Image;
class TouchEvent;
} // namespace engine

namespace zolvane {

class DigitPanel;
class Duet;

// The play field. For now: its background, which takes the taps and hands them to the game
// root, the pair and the score panel, and the operations the game root calls.
class World : public engine::Sprite {
public:
    World();

    platform::Ref<engine::Image> bg;
    platform::Ref<Duet> duet;
    platform::Ref<DigitPanel> scorePanel;

    void init();
    void reset();
    void update(double dt);
    void collapse();
    // The patterns the classic best unlocks for the first time, in table order.
    std::vector<UnlockRecord> checkForUnlocks();
    void showUnlock(int index, const std::string& id, const std::string& msg);
    void playAmbientSound();
    void stopAmbientSound();
    void doTouch(engine::TouchEvent* event);
};

} // namespace zolvane
