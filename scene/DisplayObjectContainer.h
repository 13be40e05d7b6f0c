#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/DisplayObject.h"

namespace engine {

// A display object that holds an ordered list of children, back to front (index 0 is drawn
// first), and so forms the scene tree. It owns its children: each child's parent is this
// container while it is in the list, and disposing the container disposes them.
//
// Joining and leaving send "added"/"removed" (bubbling) to the child, and, while the container
// is on a stage, "addedToStage"/"removedFromStage" to the child and every listening descendant.
// Listeners of these events may change the tree; the list operations stay consistent when they
// do. An error raised by such a listener leaves the operation at that point.
class DisplayObjectContainer : public DisplayObject {
public:
    // Orders two children: a result <= 0 keeps the first before the second.
    using CompareFunction = std::function<double(DisplayObject*, DisplayObject*)>;

    ~DisplayObjectContainer() override;

    // Disposes every child, last to first (they stay in the list), then the container itself.
    void dispose() override;
    using DisplayObject::getBounds;
    // The union of all children's bounds, visible or not; a container without children is an
    // empty rectangle at its origin.
    platform::Rectangle& getBounds(DisplayObject* targetSpace, platform::Rectangle& resultRect) override;
    // The children front to back; a container has no area of its own. With `touchGroup` set, a
    // touch that hits any descendant reports the container itself.
    DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;
    // Draws the children with visible area, each in its own space and blend mode.
    void render(RenderSupport& support, double parentAlpha) override;

    int numChildren() const noexcept { return static_cast<int>(mChildren.size()); }

    DisplayObject* addChild(const Ref<DisplayObject>& child);
    // An index outside 0 .. numChildren raises RangeError "Invalid child index"; a child that is
    // this container or one of its ancestors raises ArgumentError, both before anything changes.
    // A child of this container only moves (no events); a child of another container leaves it
    // first.
    virtual DisplayObject* addChildAt(const Ref<DisplayObject>& child, int index);
    // A non-child is ignored; the child is returned in every case.
    virtual Ref<DisplayObject> removeChild(const Ref<DisplayObject>& child, bool dispose = false);
    // An index outside 0 .. numChildren - 1 raises RangeError "Invalid child index".
    virtual Ref<DisplayObject> removeChildAt(int index, bool dispose = false);
    // Removes the children from `beginIndex` to `endIndex` inclusive; a negative or too large
    // `endIndex` means the last child.
    virtual void removeChildren(int beginIndex = 0, int endIndex = -1, bool dispose = false);

    // Raises RangeError "Invalid child index" outside 0 .. numChildren - 1.
    DisplayObject* getChildAt(int index) const;
    // The first direct child with that name; none when there is none.
    DisplayObject* getChildByName(std::string_view name) const;
    // -1 for a non-child.
    int getChildIndex(const DisplayObject* child) const noexcept;
    // Moves a child to `index` of the list without it; a negative index counts from the end and
    // a too large one means last. A non-child raises ArgumentError "Not a child of this
    // container", unless its index -1 is asked for. No events.
    virtual void setChildIndex(const Ref<DisplayObject>& child, int index);
    virtual void swapChildren(const Ref<DisplayObject>& child1, const Ref<DisplayObject>& child2);
    virtual void swapChildrenAt(int index1, int index2);
    // A stable sort. A comparison that changes this container's children leaves them as it made
    // them (the sorted order is not applied). No events.
    virtual void sortChildren(const CompareFunction& compareFunction);
    // True for this container itself and for every descendant at any depth.
    bool contains(const DisplayObject* child) const noexcept;

    // Dispatches a non-bubbling event to this container and every descendant that listens for
    // it, parents before children; the receivers are collected before the first listener runs.
    // A bubbling event raises ArgumentError "Broadcast of bubbling events is prohibited".
    virtual void broadcastEvent(Event* event);
    virtual void broadcastEventWith(const std::string& type, Value data = Value());

    bool touchGroup() const noexcept { return mTouchGroup; }
    virtual void setTouchGroup(bool value);

protected:
    DisplayObjectContainer();

    // Appends `object` when it listens for `eventType`, then walks its children in order.
    virtual void getChildEventListeners(DisplayObject* object, const std::string& eventType,
                                        std::vector<Ref<DisplayObject>>& listeners);

private:
    static void mergeSort(std::vector<Ref<DisplayObject>>& list, const CompareFunction& compare,
                          std::size_t startIndex, std::size_t length, std::size_t bufferIndex);

    std::vector<Ref<DisplayObject>> mChildren;
    bool mTouchGroup = false;

    // Shared by nested broadcasts and sorts, each working on its own tail.
    static std::vector<Ref<DisplayObject>> sBroadcastListeners;
    static std::vector<Ref<DisplayObject>> sSortBuffer;
};

} // namespace engine
