#pragma once

#include "platform/DisplayObject.h"

#include <vector>

namespace platform {

// A display object with children, drawn back to front over one another. The container owns
// its children; each child points back at its container without owning it.
class DisplayObjectContainer : public DisplayObject {
public:
    ~DisplayObjectContainer() override;

    int numChildren() const noexcept { return static_cast<int>(mChildren.size()); }

    // Adds on top (or at the index, 0 being the bottom). A child of another container leaves it
    // first; a child of this one moves. Raises ArgumentError for a missing child or one that
    // would contain its own container, and RangeError for an index outside 0..numChildren.
    DisplayObject* addChild(const Ref<DisplayObject>& child);
    DisplayObject* addChildAt(const Ref<DisplayObject>& child, int index);

    // Raises ArgumentError unless the object is a child of this container.
    Ref<DisplayObject> removeChild(DisplayObject* child);
    // Raises RangeError for an index outside 0..numChildren - 1.
    Ref<DisplayObject> removeChildAt(int index);
    void removeChildren();

    // Raises RangeError for an index outside 0..numChildren - 1.
    DisplayObject* getChildAt(int index) const;
    // -1 when the object is not a child.
    int getChildIndex(const DisplayObject* child) const noexcept;
    // True for this container itself and everything below it.
    bool contains(const DisplayObject* object) const noexcept;

    Rectangle boundsThrough(const Matrix& matrix) const override;
    void drawContent(const DrawState& state) const override;

protected:
    DisplayObjectContainer() = default;

private:
    // Raises RangeError unless 0 <= index <= last.
    void checkIndex(int index, int last) const;

    std::vector<Ref<DisplayObject>> mChildren;
};

} // namespace platform
