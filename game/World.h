#pragma once

#include <string>
#include <vector>

#include "game/Face.h"
#include "game/Pattern.h"
#include "game/TileShift.h"
#include "game/UnlockRecord.h"
#include "scene/Sprite.h"

namespace engine {
class DisplayObject;
class Image;
class TouchEvent;
} // namespace engine
namespace platform {
class SoundChannel;
}

namespace zolvane {

class Birdie;
class Dancer;
class DigitPanel;
class Duet;
class Tile;

// The play field: the background (which alone takes the taps and hands them to the game
// root), the camera container with the path, the pair and the bird, and the score digits.
// It builds the path from the pattern table, one step per tile passed, follows the dancers
// with the camera, changes the background as the score grows, collapses the path at a loss
// and plays the ambient loop.
//
// Drawing order: bg, camSpace (mapHolder, duet, bird), scorePanel. A new background goes in
// behind the current one and the current one fades away.
class World : public engine::Sprite {
public:
    World();

    // The pattern table and the neighbour lists of each face (PathPatterns).
    static const std::vector<Pattern>& mapPatterns();
    static const TileShift& tileShift(Face face) noexcept;

    // Steps laid ahead when a map starts: 0 until the first map, then 20.
    static inline unsigned queue = 0;

    // A new map: the solid first tile, 20 steps laid and sliding in, the bird reset, the pair on
    // the first tile, the camera on the waiting dancer and the first background.
    void init();
    // Lays the next step of the path and returns its tile. Without `demo`, random specials are
    // drawn and a gap is followed at once by the next tile.
    Tile* nextTile(bool demo = false);
    // The patterns the classic best unlocks for the first time, in table order; their ids join
    // the saved list.
    std::vector<UnlockRecord> checkForUnlocks();
    // Every visible tile slides away after a short random delay.
    void collapse();
    // Cross-fades to background `asset` of the play mode's cycle.
    void applyColors(unsigned asset);
    // The first alive, non-empty tile other than the stand tile under the dancer, or none.
    Tile* nearestTile(const Dancer* dancer);
    // Glides the camera in 1.5 s so that `target` comes to rest at the stage's focus point.
    void focusCamera(const engine::DisplayObject* target);
    // A new run's map.
    void reset();
    // Replaces the map by a demonstration of pattern `index` and shows `msg`; taps are ignored
    // for 1.5 s. `id` is not used.
    void showUnlock(int index, const std::string& id, const std::string& msg);
    // Hands a tap on the background to the game root.
    void doTouch(engine::TouchEvent* event);
    // Starts the play mode's ambient loop unless one plays.
    void playAmbientSound();
    void stopAmbientSound();
    // One frame: the pair at the game's speed, then every tile of the map.
    void update(double dt);

    platform::Ref<engine::Image> bg;
    platform::Ref<Duet> duet;
    platform::Ref<DigitPanel> scorePanel;
    // Every tile of the current map in creation order: tile i has index i.
    std::vector<platform::Ref<Tile>> map;
    platform::Ref<Birdie> bird;
    platform::Ref<engine::Sprite> camSpace;
    platform::Ref<platform::SoundChannel> ambientChannel;
    platform::Ref<engine::Sprite> mapHolder;
    // The pattern being laid (none: draw a new one) and the position in it of the step laid
    // last (0 is the header, step p is path->steps[p - 1]).
    const Pattern* path = nullptr;
    unsigned pathPointer = 0;

private:
    platform::Ref<engine::Image> makeBackground(unsigned number) const;
    void startMap();
    void drawPattern();
    void decorate(Tile& tile);
    void finishFade();

    // The background fading away and the one that takes its place, while a fade runs.
    platform::Ref<engine::Image> mFadingBg;
    platform::Ref<engine::Image> mNextBg;
};

} // namespace zolvane
