/*
 * Builds a path tile's picture from the shared atlas, choosing the dark textures in any mode but
 * classic, and moves it by tweens on the game's juggler and by per-frame updates. fadeIn and
 * fadeOut drive the alive flag, which update reads before it runs the swing and the bob.
 * pointInside answers landing tests through R's triangle test. projectedDelta and pointInside
 * share the file-wide scratch point. The tile reaches the game, the pair and the bird through R
 * rather than holding them.
 */
#include "game/Tile.h"

#include <cmath>

#include "game/Birdie.h"
#include "game/Duet.h"
#include "game/Game.h"
#include "game/GameJuggler.h"
#include "game/PathPatterns.h"
#include "game/R.h"
#include "game/World.h"
#include "render/TextureAtlas.h"
#include "scene/Image.h"
#include "scene/MovieClip.h"

namespace zolvane {

using platform::Callable;
using platform::make;

namespace {

// The distance a tile slides in from and away to, along its face's axis.
constexpr double kSlide = 300;
// The swing of a moving tile and the bob of a decoration, in points.
constexpr double kSwing = 22;
constexpr double kBob = 4;

// Shared by projectedDelta and the landing test, as the one class-wide scratch point whose
// last value a call with an unknown face returns.
platform::Point sP;

// With no running game, the classic look is used.
bool darkMode() {
    return R::game && R::game->playmode() != PlayMode::Classic;
}

Duet* pair() {
    return R::game && R::game->world ? R::game->world->duet.get() : nullptr;
}

} // namespace

Tile::Tile(unsigned index, Face face) : mIndex(index), mFace(face) {
    // The texture is "p_" plus the face name, with "_m" added in the dark look; the centred pivot
    // makes the tile's position the middle of its rhombus.
    std::string name = "p_" + std::string(faceName(face));
    if (darkMode()) name += "_m";
    img = make<engine::Image>(R::atlas->getTexture(name));
    img->alignPivot("center", "center");
    addChild(img);
}

platform::Point Tile::projectedDelta(double val, std::string_view dir) {
    // Thirty degrees in radians, the slope of the left and right axes. For val 300 the offset is
    // (259.8, -150) on "left", (-259.8, -150) on "right" and (0, 300) on "top".
    const double a = 0.5235987755982988;
    if (dir == "top") {
        sP.setTo(0, val);
    } else if (dir == "left") {
        sP.setTo(val * std::cos(a), -val * std::sin(a));
    } else if (dir == "right") {
        sP.setTo(-val * std::cos(a), -val * std::sin(a));
    }
    // A name that matches no branch leaves sP untouched, so the previous result comes back.
    return sP;
}

void Tile::setPosition(double x, double y) {
    mBaseX = x;
    mBaseY = y;
    setX(x);
    setY(y);
}

void Tile::setMoving(std::string value) {
    mMoving = std::move(value);
    // Clearing the axis keeps the old base position.
    if (!mMoving.empty()) {
        mBaseX = this->x();
        mBaseY = this->y();
    }
}

void Tile::addIcon() {
    const std::string face(faceName(mFace));
    const std::string suffix = darkMode() ? "_2" : "";
    const struct {
        bool set;
        const char* prefix;
    } marks[] = {
        {reverse, "rev_"}, {solid, "wait_"}, {slow, "slow_"}, {fast, "fast_"}, {expander, "expand_"}};
    // The last set flag in this order shows.
    for (const auto& mark : marks)
        if (mark.set) icon = make<engine::Image>(R::atlas->getTexture(mark.prefix + face + suffix));
    // A gap hides only its picture; an icon that a flag chose is still added.
    if (empty) img->setVisible(false);
    if (icon) {
        icon->alignPivot("center", "center");
        addChild(icon);
    }
}

void Tile::addDecor(const std::string& texture, bool toBack) {
    // Only the first call decides the container's depth; later calls add to the same container
    // whatever toBack says.
    if (!decor) {
        decor = make<engine::Sprite>();
        if (toBack) {
            addChildAt(decor, 0);
        } else {
            addChild(decor);
        }
    }
    decor->addChild(make<engine::Image>(R::atlas->getTexture(texture)));
}

void Tile::fadeIn(double time) {
    setVisible(true);
    alive = false;
    // The tile jumps out by the offset and tweens back to where it stood; on the top face it
    // starts 300 points lower and rises into place.
    const platform::Point p = projectedDelta(kSlide, mFace);
    setX(this->x() + p.x);
    setY(this->y() + p.y);
    R::juggler->tween(platform::Ref<Tile>(this), time,
                      {{"x", this->x() - p.x},
                       {"y", this->y() - p.y},
                       {"transition", "easeOut"},
                       {"onComplete", Callable::bind(this, [this] { alive = true; })}});
}

void Tile::fadeOut(double time) {
    // Nothing but fadeIn's completion sets alive again, and mFalling keeps update carrying the
    // waiting dancer while the tile slides away.
    alive = false;
    mFalling = true;
    const platform::Point p = projectedDelta(kSlide, mFace);
    R::juggler->tween(platform::Ref<Tile>(this), time,
                      {{"x", this->x() + p.x},
                       {"y", this->y() + p.y},
                       {"transition", "easeIn"},
                       {"onComplete", Callable::bind(this, [this] { setVisible(false); })}});
    if (R::game && R::game->world) {
        Birdie& bird = *R::game->world->bird;
        // A bird perched on this tile is sent to another point before the tile leaves.
        if (bird.tile == this) bird.findNewPoint();
    }
}

bool Tile::pointInside(double px, double py) {
    // The test point stays in the shared scratch point, which projectedDelta then returns for an
    // unknown name.
    sP.setTo(px, py);
    const double x = this->x();
    const double y = this->y();
    // 1.125 times the grid's outline about the tile's position: neighbours overlap a little.
    switch (mFace) {
    case Face::Top:
        mA.setTo(x - 30.9375, y);
        mB.setTo(x, y - 18);
        mC.setTo(x + 30.9375, y);
        mD.setTo(x, y + 18);
        break;
    case Face::Right:
        mA.setTo(x - 15.46875, y - 9);
        mB.setTo(x + 15.46875, y - 27);
        mC.setTo(x + 15.46875, y + 9);
        mD.setTo(x - 15.46875, y + 27);
        break;
    case Face::Left:
        mA.setTo(x - 15.46875, y - 27);
        mB.setTo(x + 15.46875, y - 9);
        mC.setTo(x + 15.46875, y + 27);
        mD.setTo(x - 15.46875, y + 9);
        break;
    }
    // The rhombus is split along the diagonal A–C into two triangles whose corners turn the same
    // way on every face, as pointInTriangle requires; the top rhombus is 61.875 points wide and 36
    // tall.
    return R::pointInTriangle(mA, mB, mC, sP) || R::pointInTriangle(mA, mC, mD, sP);
}

bool Tile::isStand() const {
    const Duet* duet = pair();
    return duet && duet->lastStand == this;
}

void Tile::update(double dt) {
    if (alive) {
        lifetime += dt;
        if (!mMoving.empty()) {
            // Without a running game the speed is 1. The offset is 22·sin(lifetime) along the
            // axis, so at lifetime π/2 a "top" tile sits at (0, 22·speed) from its base.
            const double s = R::game ? R::game->speed : 1;
            const platform::Point p = projectedDelta(kSwing * std::sin(lifetime), mMoving);
            setX(mBaseX + p.x * s);
            setY(mBaseY + p.y * s);
            // The pair standing here follows the moved tile in the same frame.
            if (isStand()) pair()->alignToTile(this);
        }
        if (decor && decorInfo) {
            const int d = decorInfo->dir;
            // Adding dir to the phase keeps decorations with different directions out of step.
            const platform::Point p = projectedDelta(kBob * std::sin(lifetime + d), Face::Top);
            // The bob measures its rest place on the top face's grid, whatever the tile's face.
            const double t = PathPatterns::tileShift(Face::Top).entry(d, false).dy;
            // For dist 2 the rest place is twice the top face's step dy, and the bob moves it by
            // up to 4 points on either side.
            decor->setY(p.y + t * decorInfo->dist);
            Birdie* bird = R::game && R::game->world ? R::game->world->bird.get() : nullptr;
            // A bird idling on this tile rides on the decoration: it is set to the tile's y plus
            // the container's offset, minus the pivot y of the container's second image.
            if (bird && bird->tile == this && bird->clipIdle->visible() && decor->numChildren() > 1)
                bird->setY(this->y() + decor->y() - decor->getChildAt(1)->pivotY());
        }
    }
    // The waiting dancer goes with the tile it stands on, also once the tile is no longer alive.
    if (mFalling && isStand()) pair()->alignToTile(this);
}

} // namespace zolvane
