/*
 * A bird sprite with two clips, flying and idle, of which the code shows one at a time.
 * findNewPoint searches the world map for the newest live tile with a tree, then calls setTarget,
 * which tweens the sprite there on the shared juggler. On arrival, onArrived swaps the flying clip
 * for the idle one. mTarget is set only while a flight runs, so setTarget calls without
 * `immediate` are ignored until it clears. reset hides both clips, cancels tweens and searches
 * again.
 */
#include "game/Birdie.h"

#include "game/Dancer.h"
#include "game/Duet.h"
#include "game/Game.h"
#include "game/GameJuggler.h"
#include "game/GameLog.h"
#include "game/R.h"
#include "game/Random.h"
#include "game/Tile.h"
#include "game/World.h"
#include "render/TextureAtlas.h"
#include "scene/MovieClip.h"

namespace zolvane {

using platform::Callable;
using platform::make;
using platform::Ref;

Birdie::Birdie() {
    // Both clips run on the shared juggler at 12 frames per second, and both use the same pivot so
    // they swap in place.
    clipFly = make<engine::MovieClip>(R::atlas->getTextures("bird_red_fly"), 12);
    R::juggler->add(clipFly.get());
    addChild(clipFly);
    clipFly->setPivotX(9);
    clipFly->setPivotY(16);
    clipFly->setVisible(false);

    clipIdle = make<engine::MovieClip>(R::atlas->getTextures("bird_red_idle"), 12);
    // The resting pose comes back twice a cycle, the second time for ten seconds.
    clipIdle->addFrameAt(2, R::atlas->getTexture("bird_red_idle_0"));
    clipIdle->addFrameAt(4, R::atlas->getTexture("bird_red_idle_0"), nullptr, 10);
    clipIdle->setVisible(false);
    addChild(clipIdle);
    R::juggler->add(clipIdle.get());
    clipIdle->setPivotX(9);
    clipIdle->setPivotY(16);
    clipIdle->setVisible(true);
}

void Birdie::setTarget(double x, double y, Tile* tile, bool immediate, bool out) {
    // A flight under way drops calls without `immediate`.
    if (mTarget && !immediate) return;
    this->tile = tile;
    mTarget = platform::Point(x, y);
    clipFly->setVisible(true);
    clipIdle->setVisible(false);
    // A target left of the bird mirrors the clip to face left.
    clipFly->setScaleX(x < this->x() ? -1 : 1);
    // Cancelling the running tween keeps two tweens from moving the bird at once.
    if (immediate) R::juggler->removeTweens(this);
    const double distance = R::dist(x, y, this->x(), this->y());
    // Duration is distance over speed: 250 points at 100 points per second gives a 2.5-second
    // flight.
    R::juggler->tween(Ref<Birdie>(this), distance / speed,
                      {{"x", x},
                       {"y", y},
                       {"transition", "easeInOut"},
                       {"onComplete", Callable::bind(this, [this, out] { onArrived(out); })}});
}

void Birdie::onArrived(bool out) {
    mTarget.reset();
    clipFly->setVisible(false);
    if (!out) clipIdle->setVisible(true);
    // The perched bird faces the way it came.
    clipIdle->setScaleX(clipFly->scaleX());
}

void Birdie::reset() {
    flyAway = true;
    lastTileIndex = 0;
    clipIdle->setVisible(false);
    clipFly->setVisible(false);
    // A flight of the last map would otherwise land the bird in mid-air, even in dark mode.
    R::juggler->removeTweens(this);
    mTarget.reset();
    findNewPoint();
}

void Birdie::findNewPoint() {
    World& world = *R::game->world;
    Tile* tree = nullptr;
    // Walks from the last index down to 1, so the first tile is never chosen.
    for (std::size_t i = world.map.size(); i-- > 1;) {
        Tile& candidate = *world.map[i];
        if (candidate.alive && candidate.decor && candidate.decor->numChildren() > 1) {
            tree = &candidate;
            break;
        }
    }
    if (tree) {
        if (flyAway) {
            const Dancer& waiter = *world.duet->waiter;
            // The bird enters 300 points to either side of the waiter, at its height.
            setX(Random::next() < 0.5 ? waiter.x() + 300 : waiter.x() - 300);
            setY(waiter.y());
            clipFly->setVisible(true);
        }
        const engine::Sprite& decor = *tree->decor;
        // The target is the tile's position plus the decoration's offset, raised by the second
        // image's pivotY.
        setTarget(tree->x() + decor.x(), tree->y() + decor.y() - decor.getChildAt(1)->pivotY(), tree, true,
                  false);
        log("found new tree for the bird!");
        flyAway = false;
    } else if (!flyAway) {
        log("fly away little bird!");
        flyAway = true;
        const double side = Random::next() < 0.5 ? 600 : -600;
        // The bird flies 600 points sideways and, with `out`, stays hidden where it lands.
        setTarget(x() + side, y(), nullptr, true, true);
    }
}

} // namespace zolvane
