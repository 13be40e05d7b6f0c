#pragma once

#include <string>

#include "platform/Object.h"

namespace engine {

class DisplayObject;

// The render state handed to every `render(support, parentAlpha)` of the display tree: the
// model-view matrix with its stack and the current blend mode. This declares only what the
// display tree calls; the renderer supplies the state itself (projection, clipping, quad
// batching and drawing), and tests record the calls through a subclass.
class RenderSupport : public platform::Object {
public:
    // Saves a copy of the model-view matrix; `popMatrix` restores the copy saved last.
    virtual void pushMatrix() = 0;
    virtual void popMatrix() = 0;
    // Prepends the object's transformation matrix, so what follows is drawn in its space.
    virtual void transformMatrix(DisplayObject* object) = 0;

    virtual const std::string& blendMode() const = 0;
    // "auto" leaves the current mode as it is.
    virtual void setBlendMode(const std::string& value) = 0;
};

} // namespace engine
