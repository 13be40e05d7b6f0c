#include "game/Duet.h"

#include <cmath>

#include "game/Birdie.h"
#include "game/Dancer.h"
#include "game/Game.h"
#include "game/GameJuggler.h"
#include "game/R.h"
#include "game/Tile.h"
#include "game/World.h"
#include "platform/Sound.h"

namespace zolvane {

using platform::Callable;
using platform::make;
using platform::Ref;

namespace {

// The sound of a landing: the first set flag of the tile in this order.
platform::Sound* landingSound(const Tile& tile) {
    if (tile.solid) return R::solidSound.get();
    if (tile.reverse) return R::reverseSound.get();
    if (tile.fast) return R::fastSound.get();
    if (tile.expander) return R::jumpSound.get();
    if (tile.slow) return R::slowSound.get();
    return R::stepSound.get();
}

} // namespace

Duet::Duet() {
    dancer1 = make<Dancer>("red");
    dancer2 = make<Dancer>("blue");
    dancer1->duet = this;
    dancer2->duet = this;
    spiner = dancer1.get();
    waiter = dancer2.get();
    addChild(dancer1);
    addChild(dancer2);
    dancer1->setFace(Face::Top);
    dancer2->setFace(Face::Top);
}

const platform::PropertyTable& Duet::classProperties() {
    static const platform::PropertyTable table = platform::PropertyTable(&engine::Sprite::classProperties())
                                                     .add<&Duet::radius, &Duet::setRadius>("radius");
    return table;
}

void Duet::removeTweens() {
    R::juggler->removeTweens(dancer1.get());
    R::juggler->removeTweens(dancer2.get());
}

void Duet::die() {
    removeTweens();
    if (spiner->scale() > 0) {
        R::juggler->tween(Ref<Dancer>(spiner), 0.5,
                          {{"scaleX", 0}, {"scaleY", 0}, {"onComplete", Callable::bind(this, [] {
                                                              if (R::game) R::game->endLoss();
                                                          })}});
    } else {
        R::game->endLoss();
    }
}

void Duet::revive() {
    removeTweens();
    for (Dancer* dancer : {dancer1.get(), dancer2.get()}) {
        dancer->setScale(1);
        dancer->angle = 0;
        dancer->setFace(Face::Top);
    }
    setVisible(true);
    mRadius = 32;
    dir = 1;
}

void Duet::fix() {
    Game& game = *R::game;
    World& world = *game.world;
    const Ref<Tile> tile(world.nearestTile(spiner));
    if (!tile) {
        game.lose(false);
        return;
    }

    // Every tile left behind slides away, scores unless it is a gap, and is made up for by one
    // new tile at the far end of the path.
    for (unsigned i = lastStand->index(); i < tile->index(); ++i) {
        Tile& passed = *world.map.at(i);
        passed.fadeOut(1);
        if (!passed.empty) game.setScores(game.scores() + 1);
        Tile* laid = world.nextTile(false);
        laid->fadeIn(World::queue > 5 ? 1 : 0.5);
        Birdie& bird = *world.bird;
        if (static_cast<long long>(laid->index()) - static_cast<long long>(bird.lastTileIndex) > 10) {
            bird.findNewPoint();
            bird.lastTileIndex = laid->index();
        }
    }

    std::swap(spiner, waiter);
    waiter->setFace(tile->face());
    // A dancer that had begun to shrink grows back.
    R::juggler->tween(Ref<Dancer>(waiter), 0.5, {{"scaleX", 1}, {"scaleY", 1}, {"transition", "easeOut"}});
    if (tile->reverse) dir = -dir;
    if (tile->expander != lastStand->expander) {
        R::juggler->removeTweens(this);
        R::juggler->tween(Ref<Duet>(this), 0.25, {{"radius", tile->expander ? 64 : 32}});
    }
    if (tile->index() % 10 == 0)
        world.applyColors(static_cast<unsigned>(std::floor(game.scores() / 10.0) + 1));
    // The waiting dancer still stands where the tap found it, so the camera aims at that point.
    world.focusCamera(waiter);
    spiner->angle = std::atan2(spiner->y() - waiter->y(), spiner->x() - waiter->x());
    spiner->startAngle = spiner->angle;
    placeToTile(tile.get());
    game.playSound(landingSound(*tile), 1);
}

void Duet::alignToTile(Tile* tile) {
    waiter->setX(tile->x());
    waiter->setY(tile->y());
}

void Duet::placeToTile(Tile* tile) {
    alignToTile(tile);
    lastStand = tile;
}

void Duet::update(double dt) {
    // The pair stands still once the run is lost and while a cover lies over the game.
    if (!R::game) return;
    const GameMode mode = R::game->mode();
    if (mode != GameMode::Menu && mode != GameMode::Playing) return;
    dancer1->update(dt);
    dancer2->update(dt);
}

} // namespace zolvane
