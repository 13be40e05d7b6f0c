/*
 * Renders the shape's graphics with the draw state's target, matrix, alpha and clip.
 */
#include "platform/Shape.h"

namespace platform {

void Shape::drawContent(const DrawState& state) const {
    mGraphics.draw(*state.target, state.matrix, state.alpha, state.clip);
}

} // namespace platform
