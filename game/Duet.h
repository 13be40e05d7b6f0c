#pragma once

#include "platform/PropertyTable.h"
#include "scene/Sprite.h"

namespace zolvane {

class Dancer;
class Tile;

// The dancer pair and the rule of the tap: one dancer waits on the stand tile while the other
// circles it; a tap lands the circling one on the tile beneath it, scores the tiles passed,
// lays as many new ones and swaps the roles. A tap over nothing landable loses the run.
class Duet : public engine::Sprite {
public:
    Duet();

    static const platform::PropertyTable& classProperties();
    const platform::PropertyTable& properties() const override { return classProperties(); }

    // The end of a run: the circling dancer shrinks away, then the game is over.
    void die();
    // The start of a run: full size, the first direction and radius, shown. The roles stay.
    void revive();
    // One tap: the landing test, the score, the new tiles and the swap of roles.
    void fix();
    // Puts the waiting dancer on the tile's current position.
    void alignToTile(Tile* tile);
    // Puts the waiting dancer on the tile and makes it the stand tile.
    void placeToTile(Tile* tile);
    // Moves the dancers while the game is in the menu or playing; `dt` is scaled by the game's
    // speed.
    void update(double dt);

    double radius() const noexcept { return mRadius; }
    void setRadius(double value) { mRadius = value; }

    platform::Ref<Dancer> dancer1;
    platform::Ref<Dancer> dancer2;
    Dancer* spiner = nullptr;
    Dancer* waiter = nullptr;
    // The tile the pair stands on.
    platform::Ref<Tile> lastStand;
    // Radians per second at radius 32.
    double speed = 4.71238898038469;
    // 1 clockwise on the screen, -1 counter-clockwise.
    int dir = 1;

private:
    void removeTweens();

    // 32, or 64 while the pair stands on an expander tile.
    double mRadius = 32;
};

} // namespace zolvane
