/*
 * One figure of the pair: three face pictures on one sprite, one shown at a time, plus a per-frame
 * step. While this dancer is the duet's spiner, that step moves it on a circle around the waiter
 * and, during a run, shrinks it the further it has turned since its start angle.
 */
#include "game/Dancer.h"

#include <cmath>
#include <numbers>

#include "game/Duet.h"
#include "game/Game.h"
#include "game/R.h"
#include "game/Tile.h"
#include "render/TextureAtlas.h"
#include "scene/Image.h"

namespace zolvane {

using platform::make;

namespace {

constexpr double kTurn = 2 * std::numbers::pi;

} // namespace

Dancer::Dancer(const std::string& textureName) {
    // Each picture is centred on its pivot, so the dancer's position is the picture's middle; all
    // three start hidden until setFace picks one.
    bodyTop = make<engine::Image>(R::atlas->getTexture(textureName + "_top"));
    bodyRight = make<engine::Image>(R::atlas->getTexture(textureName + "_right"));
    bodyLeft = make<engine::Image>(R::atlas->getTexture(textureName + "_left"));
    for (engine::Image* body : {bodyTop.get(), bodyRight.get(), bodyLeft.get()}) {
        body->alignPivot("center", "center");
        addChild(platform::Ref<engine::Image>(body));
        body->setVisible(false);
    }
}

void Dancer::setScale(double value) {
    // Zero or less counts as hesitating away; lose ignores calls outside play, so the scales then
    // just stay as they were.
    if (value <= 0) {
        if (R::game) R::game->lose(true);
        return;
    }
    setScaleY(value);
    setScaleX(value);
}

void Dancer::setFace(Face face) {
    bodyTop->setVisible(face == Face::Top);
    bodyLeft->setVisible(face == Face::Left);
    bodyRight->setVisible(face == Face::Right);
}

void Dancer::update(double dt) {
    if (!duet || duet->spiner != this) return;
    const Tile* stand = duet->lastStand.get();
    const double slowFactor = stand && stand->slow ? 0.5 : 1;
    const double fastFactor = stand && stand->fast ? 1.35 : 1;
    const double radius = duet->radius();
    // The same speed along the circle at every radius.
    angle += (32 / radius) * duet->speed * dt * duet->dir * slowFactor * fastFactor;
    setX(duet->waiter->x() + radius * std::cos(angle));
    setY(duet->waiter->y() + radius * std::sin(angle));

    // Hesitation counts only during a run: under the menu the pair keeps circling unharmed.
    if (!R::game || R::game->mode() != GameMode::Playing || !stand || stand->solid || !stand->alive) return;
    const double turned = std::abs(startAngle - angle);
    // Example in Classic: after one and a half turns (3π) the scale is 1 - π/2π = 0.5, and at two
    // turns it reaches 0 and the run is lost.
    if (R::game->playmode() == PlayMode::Classic) {
        // The first full turn is free.
        if (turned > kTurn) setScale(1 - (turned - kTurn) / kTurn);
    } else if (R::game->playmode() == PlayMode::Dark) {
        // In Dark, shrinking starts at once: half a turn gives 0.5 and a full turn loses.
        setScale(1 - turned / kTurn);
    }
}

} // namespace zolvane
