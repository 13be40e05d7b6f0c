#pragma once

#include <optional>

#include "platform/Point.h"
#include "scene/Sprite.h"

namespace engine {
class MovieClip;
}

namespace zolvane {

class Tile;

// A decorative bird on the path: it perches on the newest tree ahead of the dancers, flies on
// as the path grows, leaves a tree that slides away and flies off when no tree is left. A tree
// is a tile whose decoration holds two images; the second one's pivot is the perch.
class Birdie : public engine::Sprite {
public:
    Birdie();

    // Flies to (x, y); `tile` becomes the bird's tile. Without `immediate` the call is dropped
    // while a flight is under way; with `out` the bird stays hidden where it arrives.
    void setTarget(double x, double y, Tile* tile = nullptr, bool immediate = false, bool out = false);
    // Hides the bird, ends any flight and looks for a tree (a new map).
    void reset();
    // Flies to the newest tree in place, entering from the side when it had left; with no tree,
    // leaves sideways once.
    void findNewPoint();

    platform::Ref<engine::MovieClip> clipFly;
    platform::Ref<engine::MovieClip> clipIdle;
    // Points per second.
    unsigned speed = 100;
    // The tile whose tree the bird flies to or perches on.
    platform::Ref<Tile> tile;
    // The newest tile's index when the bird last moved on (kept by the pair).
    unsigned lastTileIndex = 0;
    // The bird has left the path; the next tree makes it enter from the side.
    bool flyAway = false;

    // Where the bird is flying to; none when it is not flying.
    const std::optional<platform::Point>& target() const noexcept { return mTarget; }

private:
    void onArrived(bool out);

    std::optional<platform::Point> mTarget;
};

} // namespace zolvane
