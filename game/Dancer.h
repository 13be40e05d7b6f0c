#pragma once

#include <string>

#include "game/Face.h"
#include "scene/Sprite.h"

namespace engine {
class Image;
}

namespace zolvane {

class Duet;

// One figure of the pair: a puck with a picture for each face. While it is the circling one it
// moves itself around the waiting one, and shrinks when the player hesitates.
class Dancer : public engine::Sprite {
public:
    // `textureName` is the prefix of the three pictures ("red" gives red_top, red_right, red_left).
    explicit Dancer(const std::string& textureName);

    // The horizontal scale. Setting a positive value sets both scales; 0 or less loses the run
    // (the dancer hesitated away) and keeps the scales.
    double scale() const noexcept { return scaleX(); }
    void setScale(double value);
    // Shows the picture of that face only.
    void setFace(Face face);
    // Moves the dancer around the waiting one when it is the circling one.
    void update(double dt);

    platform::Ref<engine::Image> bodyTop;
    platform::Ref<engine::Image> bodyRight;
    platform::Ref<engine::Image> bodyLeft;
    // Around the waiting dancer, clockwise on the screen; never wrapped.
    double angle = 0;
    // The angle when the dancer began to circle: what the hesitation is measured from.
    double startAngle = 0;
    // The pair, which owns the dancer.
    Duet* duet = nullptr;
};

} // namespace zolvane
