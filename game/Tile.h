#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/Face.h"
#include "game/StepOptions.h"
#include "platform/Point.h"
#include "scene/Sprite.h"

namespace engine {
class Image;
}

namespace zolvane {

// One stone of the path: an isometric rhombus on one face of the block, with the flags that
// give the path its rules, an icon for them, optional decoration images, a slide in and a
// slide away, an optional swing along a face axis, and the landing test. The score digits are
// made of tiles too.
//
// Positions are in the parent's space (the map holder, which shares its space with the pair).
class Tile : public engine::Sprite {
public:
    Tile(unsigned index, Face face);

    // The screen offset of a displacement `val` along the axis of face `dir`; a positive value
    // points into the block. The result is one class-wide point: a name that is no face gives
    // the previous result again, and the landing test leaves its test point there.
    static platform::Point projectedDelta(double val, std::string_view dir);
    static platform::Point projectedDelta(double val, Face dir) { return projectedDelta(val, faceName(dir)); }

    // Places the tile and records the base position that a swing is measured from.
    void setPosition(double x, double y);

    // The face whose axis the tile swings along; empty for a still tile. Setting a face also
    // records the current position as the base position.
    const std::string& moving() const noexcept { return mMoving; }
    void setMoving(std::string value);

    // Shows the icon of the last set flag of reverse, solid, slow, fast, expander, and hides
    // the picture of a gap. Called once, after the flags are set.
    void addIcon();
    // Adds one decoration image to the decoration container, which the first call makes below
    // the picture (`toBack`) or above it.
    void addDecor(const std::string& texture, bool toBack = true);
    // Slides in from 300 points along the face's axis; the tile is alive once it arrives.
    void fadeIn(double time = 1);
    // Slides 300 points away along the face's axis and hides; the tile is never alive again.
    void fadeOut(double time = 1);
    // Whether the point lies on the tile's hit rhombus (a little larger than its picture),
    // outline included.
    bool pointInside(double px, double py);
    // Advances the swing and the bob of the decoration; carries the waiting dancer and the
    // perched bird along.
    void update(double dt);

    Face face() const noexcept { return mFace; }
    // The tile's position along the path (0 for the first tile of a map and for digit tiles).
    unsigned index() const noexcept { return mIndex; }
    bool falling() const noexcept { return mFalling; }
    double baseX() const noexcept { return mBaseX; }
    double baseY() const noexcept { return mBaseY; }

    platform::Ref<engine::Image> img;
    platform::Ref<engine::Image> icon;
    platform::Ref<engine::Sprite> decor;
    std::optional<StepOptions::DecorInfo> decorInfo;
    // Seconds the tile has been alive: the phase of its swing and bob.
    double lifetime = 0;

    // The pair may wait here without the circling dancer shrinking.
    bool solid = false;
    // Landing here reverses the spin.
    bool reverse = false;
    // In place and landable: false while sliding in and from the start of the slide away.
    bool alive = true;
    // The spin runs at half speed while the pair stands here.
    bool slow = false;
    // The spin runs 1.35 times faster while the pair stands here.
    bool fast = false;
    // A gap: nothing to see, land on or score.
    bool empty = false;
    // Landing here widens the circle so that the next landing can cross a gap.
    bool expander = false;

private:
    bool isStand() const;

    unsigned mIndex;
    Face mFace;
    double mBaseX = 0;
    double mBaseY = 0;
    std::string mMoving;
    bool mFalling = false;
    // The corners of the hit rhombus, rewritten by every landing test.
    platform::Point mA, mB, mC, mD;
};

} // namespace zolvane
