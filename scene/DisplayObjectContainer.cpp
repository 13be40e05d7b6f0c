#include "scene/DisplayObjectContainer.h"

#include <algorithm>
#include <limits>

#include "platform/Error.h"
#include "render/FragmentFilter.h"
#include "render/RenderSupport.h"
#include "scene/Internal.h"
#include "scene/MatrixUtil.h"

namespace engine {

using platform::Matrix;
using platform::Point;
using platform::Rectangle;

std::vector<Ref<DisplayObject>> DisplayObjectContainer::sBroadcastListeners;
std::vector<Ref<DisplayObject>> DisplayObjectContainer::sSortBuffer;

namespace {

const char* const kInvalidChildIndex = "Invalid child index";
const char* const kNotAChild = "Not a child of this container";

// Cuts a shared scratch list back to where one operation began it, also when a listener or a
// comparison throws, so nothing stays referenced from it.
class TailGuard {
public:
    explicit TailGuard(std::vector<Ref<DisplayObject>>& list) : mList(list), mFrom(list.size()) {}
    ~TailGuard() { mList.resize(mFrom); }
    TailGuard(const TailGuard&) = delete;
    TailGuard& operator=(const TailGuard&) = delete;
    std::size_t from() const noexcept { return mFrom; }

private:
    std::vector<Ref<DisplayObject>>& mList;
    std::size_t mFrom;
};

} // namespace

DisplayObjectContainer::DisplayObjectContainer() = default;

DisplayObjectContainer::~DisplayObjectContainer() {
    // Children that outlive their container must not point back at it.
    Internal key;
    for (const Ref<DisplayObject>& child : mChildren)
        if (child->parent() == this) child->setParent(nullptr, key);
}

// Child list ----------------------------------------------------------------------------------

DisplayObject* DisplayObjectContainer::addChild(const Ref<DisplayObject>& child) {
    return addChildAt(child, numChildren());
}

DisplayObject* DisplayObjectContainer::addChildAt(const Ref<DisplayObject>& child, int index) {
    if (index < 0 || index > numChildren()) throw platform::RangeError(kInvalidChildIndex);
    if (!child) throw platform::ArgumentError("Child must not be null");
    if (child->parent() == this) {
        setChildIndex(child, index);
        return child.get();
    }

    Internal key;
    // A cycle is refused before the child leaves its old parent, so a refused add changes nothing.
    for (const DisplayObject* ancestor = this; ancestor; ancestor = ancestor->parent())
        if (ancestor == child.get())
            throw platform::ArgumentError(
                "An object cannot be added as a child to itself or one of its children "
                "(or children's children, etc.)");

    child->removeFromParent();
    // Listeners of the old parent's events may have placed the child elsewhere, shortened this
    // list or hung this container below the child: the tree they made stays as it is.
    if (child->parent()) return child.get();
    index = std::min(index, numChildren());
    child->setParent(this, key);

    if (index == numChildren())
        mChildren.push_back(child);
    else
        mChildren.insert(mChildren.begin() + index, child);

    child->dispatchEventWith(Event::ADDED, true);
    if (stage()) {
        if (auto* container = dynamic_cast<DisplayObjectContainer*>(child.get()))
            container->broadcastEventWith(Event::ADDED_TO_STAGE);
        else
            child->dispatchEventWith(Event::ADDED_TO_STAGE);
    }
    return child.get();
}

Ref<DisplayObject> DisplayObjectContainer::removeChild(const Ref<DisplayObject>& child, bool dispose) {
    int index = getChildIndex(child.get());
    if (index != -1) removeChildAt(index, dispose);
    return child;
}

Ref<DisplayObject> DisplayObjectContainer::removeChildAt(int index, bool dispose) {
    if (index < 0 || index >= numChildren()) throw platform::RangeError(kInvalidChildIndex);
    Ref<DisplayObject> child = mChildren[static_cast<std::size_t>(index)];

    child->dispatchEventWith(Event::REMOVED, true);
    if (stage()) {
        if (auto* container = dynamic_cast<DisplayObjectContainer*>(child.get()))
            container->broadcastEventWith(Event::REMOVED_FROM_STAGE);
        else
            child->dispatchEventWith(Event::REMOVED_FROM_STAGE);
    }

    // Listeners may have moved the child: found again by identity, and a child that a listener
    // put into another container keeps that parent.
    auto found = std::find(mChildren.begin(), mChildren.end(), child);
    if (found != mChildren.end()) mChildren.erase(found);
    if (child->parent() == this) child->setParent(nullptr, Internal());

    if (dispose) child->dispose();
    return child;
}

void DisplayObjectContainer::removeChildren(int beginIndex, int endIndex, bool dispose) {
    if (endIndex < 0 || endIndex >= numChildren()) endIndex = numChildren() - 1;
    for (int i = beginIndex; i <= endIndex; ++i)
        removeChildAt(beginIndex, dispose);
}

DisplayObject* DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) throw platform::RangeError(kInvalidChildIndex);
    return mChildren[static_cast<std::size_t>(index)].get();
}

DisplayObject* DisplayObjectContainer::getChildByName(std::string_view name) const {
    for (const Ref<DisplayObject>& child : mChildren)
        if (child->name() == name) return child.get();
    return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const noexcept {
    for (std::size_t i = 0; i < mChildren.size(); ++i)
        if (mChildren[i].get() == child) return static_cast<int>(i);
    return -1;
}

void DisplayObjectContainer::setChildIndex(const Ref<DisplayObject>& child, int index) {
    int oldIndex = getChildIndex(child.get());
    if (oldIndex == index) return;
    if (oldIndex == -1) throw platform::ArgumentError(kNotAChild);

    // Insertion into the list without the child: negative from the end, clamped to its ends.
    int shortened = numChildren() - 1;
    int newIndex = index < 0 ? std::max(shortened + index, 0) : std::min(index, shortened);
    auto at = [this](int i) { return mChildren.begin() + i; };
    if (newIndex > oldIndex)
        std::rotate(at(oldIndex), at(oldIndex + 1), at(newIndex + 1));
    else if (newIndex < oldIndex)
        std::rotate(at(newIndex), at(oldIndex), at(oldIndex + 1));
}

void DisplayObjectContainer::swapChildren(const Ref<DisplayObject>& child1,
                                          const Ref<DisplayObject>& child2) {
    int index1 = getChildIndex(child1.get());
    int index2 = getChildIndex(child2.get());
    if (index1 == -1 || index2 == -1) throw platform::ArgumentError(kNotAChild);
    swapChildrenAt(index1, index2);
}

void DisplayObjectContainer::swapChildrenAt(int index1, int index2) {
    getChildAt(index1);
    getChildAt(index2);
    std::swap(mChildren[static_cast<std::size_t>(index1)], mChildren[static_cast<std::size_t>(index2)]);
}

void DisplayObjectContainer::sortChildren(const CompareFunction& compareFunction) {
    // The sort runs on a copy in the shared buffer (the copy, then as much room to merge in),
    // so a comparison that changes the list cannot make the sort lose or double a child.
    TailGuard guard(sSortBuffer);
    std::size_t start = guard.from();
    std::size_t length = mChildren.size();
    sSortBuffer.insert(sSortBuffer.end(), mChildren.begin(), mChildren.end());
    sSortBuffer.resize(start + 2 * length);

    mergeSort(sSortBuffer, compareFunction, start, length, start + length);

    // Every sorted child still being a child of this container, with as many children as
    // before, means the list holds the same children still.
    if (mChildren.size() != length) return;
    for (std::size_t i = 0; i < length; ++i)
        if (sSortBuffer[start + i]->parent() != this) return;
    for (std::size_t i = 0; i < length; ++i)
        mChildren[i] = std::move(sSortBuffer[start + i]);
}

void DisplayObjectContainer::mergeSort(std::vector<Ref<DisplayObject>>& list, const CompareFunction& compare,
                                       std::size_t startIndex, std::size_t length, std::size_t bufferIndex) {
    if (length < 2) return;
    std::size_t half = length / 2;
    std::size_t end = startIndex + length;
    mergeSort(list, compare, startIndex, half, bufferIndex);
    mergeSort(list, compare, startIndex + half, length - half, bufferIndex);

    // Positions only, never references: a comparison may sort another container, which grows
    // the shared list beyond this one's part.
    std::size_t left = startIndex;
    std::size_t right = startIndex + half;
    for (std::size_t i = 0; i < length; ++i) {
        bool takeLeft =
            left < startIndex + half && (right == end || compare(list[left].get(), list[right].get()) <= 0);
        list[bufferIndex + i] = list[takeLeft ? left++ : right++];
    }
    for (std::size_t i = 0; i < length; ++i)
        list[startIndex + i] = list[bufferIndex + i];
}

bool DisplayObjectContainer::contains(const DisplayObject* child) const noexcept {
    for (const DisplayObject* current = child; current; current = current->parent())
        if (current == this) return true;
    return false;
}

void DisplayObjectContainer::setTouchGroup(bool value) {
    mTouchGroup = value;
}

// Events --------------------------------------------------------------------------------------

void DisplayObjectContainer::broadcastEvent(Event* event) {
    if (!event) throw platform::ArgumentError("Event must not be null");
    if (event->bubbles()) throw platform::ArgumentError("Broadcast of bubbling events is prohibited");

    TailGuard guard(sBroadcastListeners);
    getChildEventListeners(this, event->type(), sBroadcastListeners);
    std::size_t to = sBroadcastListeners.size();
    // A nested broadcast appends beyond `to` and cuts back to it, so entries up to there stay
    // (and keep their objects alive) for the whole walk.
    for (std::size_t i = guard.from(); i < to; ++i)
        sBroadcastListeners[i]->dispatchEvent(event);
}

void DisplayObjectContainer::broadcastEventWith(const std::string& type, Value data) {
    Internal key;
    Ref<Event> event = Event::fromPool(type, false, std::move(data), key);
    broadcastEvent(event.get());
    Event::toPool(std::move(event), key);
}

void DisplayObjectContainer::getChildEventListeners(DisplayObject* object, const std::string& eventType,
                                                    std::vector<Ref<DisplayObject>>& listeners) {
    if (object->hasEventListener(eventType)) listeners.emplace_back(object);
    if (auto* container = dynamic_cast<DisplayObjectContainer*>(object))
        for (std::size_t i = 0; i < container->mChildren.size(); ++i)
            getChildEventListeners(container->mChildren[i].get(), eventType, listeners);
}

// Display ---------------------------------------------------------------------------------------

void DisplayObjectContainer::dispose() {
    for (std::size_t i = mChildren.size(); i-- > 0;) {
        if (i >= mChildren.size()) continue;
        Ref<DisplayObject> child = mChildren[i];
        child->dispose();
    }
    DisplayObject::dispose();
}

Rectangle& DisplayObjectContainer::getBounds(DisplayObject* targetSpace, Rectangle& resultRect) {
    std::size_t count = mChildren.size();
    if (count == 0) {
        Matrix matrix;
        getTransformationMatrix(targetSpace, matrix);
        Point origin = MatrixUtil::transformCoords(matrix, 0.0, 0.0);
        resultRect.setTo(origin.x, origin.y, 0, 0);
        return resultRect;
    }
    if (count == 1) return mChildren[0]->getBounds(targetSpace, resultRect);

    double minX = std::numeric_limits<double>::max();
    double maxX = -std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    double maxY = -std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < count; ++i) {
        mChildren[i]->getBounds(targetSpace, resultRect);
        if (minX > resultRect.x) minX = resultRect.x;
        if (maxX < resultRect.right()) maxX = resultRect.right();
        if (minY > resultRect.y) minY = resultRect.y;
        if (maxY < resultRect.bottom()) maxY = resultRect.bottom();
    }
    resultRect.setTo(minX, minY, maxX - minX, maxY - minY);
    return resultRect;
}

DisplayObject* DisplayObjectContainer::hitTest(const Point& localPoint, bool forTouch) {
    if (forTouch && (!visible() || !touchable())) return nullptr;

    Matrix matrix;
    Point childPoint;
    for (std::size_t i = mChildren.size(); i-- > 0;) {
        if (i >= mChildren.size()) continue;
        DisplayObject* child = mChildren[i].get();
        getTransformationMatrix(child, matrix);
        MatrixUtil::transformCoords(matrix, localPoint.x, localPoint.y, childPoint);
        if (DisplayObject* target = child->hitTest(childPoint, forTouch))
            return forTouch && mTouchGroup ? this : target;
    }
    return nullptr;
}

void DisplayObjectContainer::render(RenderSupport& support, double parentAlpha) {
    double alpha = parentAlpha * this->alpha();
    std::size_t count = mChildren.size();
    // The mode each child's is replaced with again: a standard name lives on, any other is
    // copied, since a child may set another mode meanwhile.
    const std::string& supportMode = support.blendMode();
    const bool standardMode = BlendMode::standardName(supportMode) == &supportMode;
    const std::string modeCopy = standardMode ? std::string() : supportMode;
    const std::string& blendMode = standardMode ? supportMode : modeCopy;

    // The count is read once; a child whose drawing shortens the list ends the pass early
    // instead of reading past it.
    for (std::size_t i = 0; i < count && i < mChildren.size(); ++i) {
        Ref<DisplayObject> child = mChildren[i];
        if (!child->hasVisibleArea()) continue;
        FragmentFilter* filter = child->filter();

        support.pushMatrix();
        support.transformMatrix(child.get());
        support.setBlendMode(child->blendMode());
        if (filter)
            filter->render(child.get(), support, alpha);
        else
            child->render(support, alpha);
        support.setBlendMode(blendMode);
        support.popMatrix();
    }
}

} // namespace engine
