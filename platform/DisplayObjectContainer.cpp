/*
 * Keeps an ordered list of owned children, index 0 drawn first, and keeps each child's back
 * pointer to its container in step with that list. Every add goes through addChildAt, and every
 * single removal goes through removeChildAt; these set and clear mParent. Adding first detaches
 * the child from any former container. Bounds and drawing walk the children in order, composing
 * each child's transform with the matrix passed down.
 */
#include "platform/DisplayObjectContainer.h"

#include "platform/Error.h"

#include <algorithm>

namespace platform {

DisplayObjectContainer::~DisplayObjectContainer() {
    // A child may outlive its container; it must not point back at the memory it leaves.
    for (const Ref<DisplayObject>& child : mChildren)
        child->mParent = nullptr;
}

DisplayObject* DisplayObjectContainer::addChild(const Ref<DisplayObject>& child) {
    // A child already here is moved, so its top position is one less: with three children
    // including this one, it goes to index 2, the last slot once it has left.
    int top = numChildren();
    if (child && child->mParent == this) --top;
    return addChildAt(child, top);
}

DisplayObject* DisplayObjectContainer::addChildAt(const Ref<DisplayObject>& child, int index) {
    if (!child) throw ArgumentError("Parameter child must be non-null.", 2007);
    if (child.get() == this) throw ArgumentError("An object cannot be added as a child of itself.", 2024);
    auto* asContainer = dynamic_cast<const DisplayObjectContainer*>(child.get());
    // Rejects adding an ancestor: contains walks up from this container through its parents.
    if (asContainer && asContainer->contains(this))
        throw ArgumentError("An object cannot be added as a child of one of its own children.", 2150);
    // A child moving within this container counts once.
    checkIndex(index, child->mParent == this ? numChildren() - 1 : numChildren());

    // The extra reference keeps the child alive while its old container drops its own in
    // removeChild, whose returned reference is discarded; the index then counts positions after
    // that removal.
    Ref<DisplayObject> keep = child;
    if (child->mParent) child->mParent->removeChild(child.get());
    mChildren.insert(mChildren.begin() + index, keep);
    keep->mParent = this;
    return keep.get();
}

Ref<DisplayObject> DisplayObjectContainer::removeChild(DisplayObject* child) {
    int index = getChildIndex(child);
    if (index < 0) throw ArgumentError("The supplied DisplayObject must be a child of the caller.", 2025);
    return removeChildAt(index);
}

Ref<DisplayObject> DisplayObjectContainer::removeChildAt(int index) {
    checkIndex(index, numChildren() - 1);
    // Moving the reference out before erasing lets the returned Ref keep the child alive once the
    // list lets go.
    Ref<DisplayObject> child = std::move(mChildren[static_cast<size_t>(index)]);
    mChildren.erase(mChildren.begin() + index);
    child->mParent = nullptr;
    return child;
}

void DisplayObjectContainer::removeChildren() {
    std::vector<Ref<DisplayObject>> children;
    // The container is already empty when the local vector releases the children at the end of the
    // function.
    children.swap(mChildren);
    for (const Ref<DisplayObject>& child : children)
        child->mParent = nullptr;
}

DisplayObject* DisplayObjectContainer::getChildAt(int index) const {
    checkIndex(index, numChildren() - 1);
    return mChildren[static_cast<size_t>(index)].get();
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const noexcept {
    for (size_t i = 0; i < mChildren.size(); ++i)
        if (mChildren[i].get() == child) return static_cast<int>(i);
    return -1;
}

bool DisplayObjectContainer::contains(const DisplayObject* object) const noexcept {
    // Walks up the parent chain from object, so this container itself also counts.
    for (; object; object = object->parent())
        if (object == this) return true;
    return false;
}

Rectangle DisplayObjectContainer::boundsThrough(const Matrix& matrix) const {
    Rectangle bounds;
    for (const Ref<DisplayObject>& child : mChildren) {
        Matrix childMatrix = child->transform();
        // The child's own transform applies first, then the matrix of everything above it.
        childMatrix.concat(matrix);
        bounds = bounds.unionWith(child->boundsThrough(childMatrix));
    }
    return bounds;
}

void DisplayObjectContainer::drawContent(const DrawState& state) const {
    for (const Ref<DisplayObject>& child : mChildren) {
        if (!child->visible()) continue;
        DrawState inner = state;
        inner.matrix = child->transform();
        inner.matrix.concat(state.matrix);
        // Alphas multiply down the tree; a child whose combined alpha reaches zero is skipped
        // along with its whole subtree.
        inner.alpha = state.alpha * opacity(child->alpha());
        if (inner.alpha <= 0) continue;
        child->drawContent(inner);
    }
}

void DisplayObjectContainer::checkIndex(int index, int last) const {
    // last is inclusive: inserting allows numChildren, while reading or removing allows
    // numChildren - 1.
    if (index < 0 || index > last) throw RangeError("The supplied index is out of bounds.", 2006);
}

} // namespace platform
