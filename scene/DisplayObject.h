#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/Matrix.h"
#include "platform/Matrix3D.h"
#include "platform/Point.h"
#include "platform/PropertyTable.h"
#include "platform/Rectangle.h"
#include "platform/Vector3D.h"
#include "render/BlendMode.h"
#include "scene/EventDispatcher.h"

namespace engine {

class DisplayObjectContainer;
class FragmentFilter;
class RenderSupport;
class Stage;
class TouchEvent;

// The abstract node of the scene graph: position, pivot, scale, skew, rotation, opacity,
// visibility, touchability, blend mode, name, an optional filter and the parent. The
// local-to-parent matrix is derived from these and cached until one of them changes.
//
// A node with an "enterFrame" listener sits in the stage's enter-frame list exactly while it is
// on the stage. Subclasses supply `render` and `getBounds`.
//
// Target spaces are other nodes of the same tree (none means the space the topmost ancestor is
// placed in); an operation with a result comes twice, returning a new value or filling the
// caller's object.
class DisplayObject : public EventDispatcher {
public:
    ~DisplayObject() override;

    // "enterFrame" listeners enter and leave the stage's enter-frame list with the node.
    void addEventListener(const std::string& type, const Listener& listener) override;
    void removeEventListener(const std::string& type, const Listener& listener) override;
    void removeEventListeners(std::string_view type = {}) override;
    // "removedFromStage" is dropped while the node is not on a stage.
    void dispatchEvent(Event* event) override;

    // Disposes the filter and drops every listener. The node may stay in its tree.
    virtual void dispose();
    virtual void removeFromParent(bool dispose = false);

    // The matrix mapping this node's local coordinates into `targetSpace`'s. Nodes of different
    // trees raise ArgumentError "Object not connected to target".
    platform::Matrix getTransformationMatrix(DisplayObject* targetSpace);
    virtual platform::Matrix& getTransformationMatrix(DisplayObject* targetSpace,
                                                      platform::Matrix& resultMatrix);

    // The axis-aligned bounds of the node in `targetSpace`.
    platform::Rectangle getBounds(DisplayObject* targetSpace);
    virtual platform::Rectangle& getBounds(DisplayObject* targetSpace, platform::Rectangle& resultRect) = 0;

    // The node hit at a point of its local space, or none. A touch test ignores invisible and
    // untouchable nodes; any other test does not.
    virtual DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false);

    // Between local space and stage (global) space.
    platform::Point localToGlobal(const platform::Point& localPoint);
    virtual platform::Point& localToGlobal(const platform::Point& localPoint, platform::Point& resultPoint);
    platform::Point globalToLocal(const platform::Point& globalPoint);
    virtual platform::Point& globalToLocal(const platform::Point& globalPoint, platform::Point& resultPoint);

    // Draws the node; the model-view matrix of `support` already holds the node's transformation
    // and `parentAlpha` is the product of the ancestors' alphas.
    virtual void render(RenderSupport& support, double parentAlpha) = 0;
    // False when the node cannot show anything: transparent, invisible or scaled to nothing.
    virtual bool hasVisibleArea() const;
    // Moves the pivot to a side or the centre of the node's own bounds. Other alignment texts
    // raise ArgumentError "Invalid horizontal alignment: " / "Invalid vertical alignment: ".
    virtual void alignPivot(std::string_view hAlign = "center", std::string_view vAlign = "center");

    // The 3D counterparts, for nodes inside a 3D container.
    platform::Matrix3D getTransformationMatrix3D(DisplayObject* targetSpace);
    virtual platform::Matrix3D& getTransformationMatrix3D(DisplayObject* targetSpace,
                                                          platform::Matrix3D& resultMatrix);
    // Both need the node on a stage, else IllegalOperationError "Object not connected to stage".
    platform::Point local3DToGlobal(const platform::Vector3D& localPoint);
    virtual platform::Point& local3DToGlobal(const platform::Vector3D& localPoint,
                                             platform::Point& resultPoint);
    platform::Vector3D globalToLocal3D(const platform::Point& globalPoint);
    virtual platform::Vector3D& globalToLocal3D(const platform::Point& globalPoint,
                                                platform::Vector3D& resultPoint);

    // Framework-internal: containers set the parent; refused (ArgumentError, nothing changed)
    // when `value` is this node or one of its descendants.
    virtual void setParent(DisplayObjectContainer* value, Internal);
    virtual void setIs3D(bool value, Internal);

    static bool isEquivalent(double a, double b, double epsilon = 0.0001) noexcept {
        return a - epsilon < b && a + epsilon > b;
    }
    // The nearest node that both are in (a node counts as in itself); nodes of different trees
    // raise ArgumentError "Object not connected to target".
    static DisplayObject* findCommonParent(DisplayObject* object1, DisplayObject* object2);

    // The cached local-to-parent matrix, rebuilt first when a property changed; read-only.
    virtual const platform::Matrix& transformationMatrix();
    // Takes the matrix as it is and decomposes it into position, scale, skew and rotation
    // (the pivot becomes 0).
    virtual void setTransformationMatrix(const platform::Matrix& matrix);
    virtual const platform::Matrix3D& transformationMatrix3D();
    bool is3D() const noexcept { return mIs3D; }

    virtual bool useHandCursor() const noexcept { return mUseHandCursor; }
    virtual void setUseHandCursor(bool value);

    // The bounds in the parent's space.
    platform::Rectangle bounds();
    virtual double width() const;
    virtual void setWidth(double value);
    virtual double height() const;
    virtual void setHeight(double value);

    double x() const noexcept { return mX; }
    virtual void setX(double value);
    double y() const noexcept { return mY; }
    virtual void setY(double value);
    double pivotX() const noexcept { return mPivotX; }
    virtual void setPivotX(double value);
    double pivotY() const noexcept { return mPivotY; }
    virtual void setPivotY(double value);
    double scaleX() const noexcept { return mScaleX; }
    virtual void setScaleX(double value);
    double scaleY() const noexcept { return mScaleY; }
    virtual void setScaleY(double value);
    // Angles are stored in [-π, π].
    double skewX() const noexcept { return mSkewX; }
    virtual void setSkewX(double value);
    double skewY() const noexcept { return mSkewY; }
    virtual void setSkewY(double value);
    double rotation() const noexcept { return mRotation; }
    virtual void setRotation(double value);
    // Clamped to [0, 1].
    double alpha() const noexcept { return mAlpha; }
    virtual void setAlpha(double value);
    bool visible() const noexcept { return mVisible; }
    virtual void setVisible(bool value);
    bool touchable() const noexcept { return mTouchable; }
    virtual void setTouchable(bool value);
    // A blend-mode name; "auto" takes the parent's mode.
    const std::string& blendMode() const noexcept { return *mBlendMode; }
    virtual void setBlendMode(std::string value);
    const std::string& name() const noexcept { return mName; }
    virtual void setName(std::string value);
    // The node owns its filter and disposes it with itself; replacing it neither disposes nor
    // informs the previous one.
    FragmentFilter* filter() const noexcept { return mFilter.get(); }
    virtual void setFilter(Ref<FragmentFilter> value);

    DisplayObjectContainer* parent() const noexcept { return mParent; }
    // The topmost ancestor (the node itself without a parent).
    DisplayObject* base() const noexcept;
    // The child of the stage that holds this node; none off the stage and for the stage itself.
    DisplayObject* root() const noexcept;
    Stage* stage() const noexcept;

    // The numeric properties by name, for tweens.
    static const platform::PropertyTable& classProperties();
    const platform::PropertyTable& properties() const override { return classProperties(); }

protected:
    DisplayObject();

    bool isDisplayObject() const noexcept override { return true; }
    EventDispatcher* eventParent() const noexcept override;

    // Listeners of "addedToStage" and "removedFromStage" while the node listens for
    // "enterFrame": they enter and remove it in the current engine's stage's list.
    virtual void addEnterFrameListenerToStage();
    virtual void removeEnterFrameListenerFromStage();

    // The "touch" listener while `useHandCursor` is set: shows the hand cursor while a touch
    // interacts with the node. Not virtual: a subclass's `onTouch` is a method of its own, so
    // a touch handler of that name in a subclass never replaces this one, nor this one it.
    void onTouch(TouchEvent* event);

private:
    void rebuildMatrix();

    double mX = 0;
    double mY = 0;
    double mPivotX = 0;
    double mPivotY = 0;
    double mScaleX = 1;
    double mScaleY = 1;
    double mSkewX = 0;
    double mSkewY = 0;
    double mRotation = 0;
    double mAlpha = 1;
    bool mVisible = true;
    bool mTouchable = true;
    bool mUseHandCursor = false;
    bool mOrientationChanged = false;
    bool mIs3D = false;
    // A standard mode points at its shared name (BlendMode::standardName), any other at
    // `mOwnBlendMode`.
    const std::string* mBlendMode = BlendMode::standardName(BlendMode::AUTO);
    std::string mOwnBlendMode;
    std::string mName;
    DisplayObjectContainer* mParent = nullptr;
    platform::Matrix mTransformationMatrix;
    // Made on first use.
    std::unique_ptr<platform::Matrix3D> mTransformationMatrix3D;
    Ref<FragmentFilter> mFilter;
};

} // namespace engine
