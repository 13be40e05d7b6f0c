#pragma once

#include "platform/Object.h"

namespace engine {

class DisplayObject;
class RenderSupport;

// The base of GPU image filters that a display object can carry: the object's container asks
// the filter to draw the object instead of drawing it directly. Here only what the display tree
// calls; the renderer adds the passes, textures and caching.
class FragmentFilter : public platform::Object {
public:
    ~FragmentFilter() override;

    // Draws `object` through the filter, in place of the object's own `render`.
    virtual void render(DisplayObject* object, RenderSupport& support, double parentAlpha) = 0;

    // Releases the filter's resources. A filter stays referenced by its object after disposal,
    // so this may be reached again: only the first call releases anything.
    void dispose();
    bool isDisposed() const noexcept { return mDisposed; }

protected:
    FragmentFilter() = default;

    // What a concrete filter releases; called once, by the first `dispose`.
    virtual void disposeResources() {}

private:
    bool mDisposed = false;
};

} // namespace engine
