#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Matrix.h"
#include "platform/Matrix3D.h"
#include "platform/Object.h"
#include "platform/Rectangle.h"
#include "platform/Vector3D.h"
#include "render/BlendMode.h"

namespace platform {
class Program3D;
}

namespace engine {

class DisplayObject;
class Quad;
class QuadBatch;
class Texture;

// The render state handed to every `render(support, parentAlpha)` of the display tree: the
// model-view matrix with its stack (and a 3D one for 3D containers), the projections, the blend
// mode, the render target, a stack of clip rectangles applied as the GPU scissor, and a list of
// quad batches reused from frame to frame into which quads are collected. A batch is drawn when
// the next quad cannot join it, when clipping, projection or target change, and at the end of
// the frame. Construction needs a current engine with a stage.
class RenderSupport : public platform::Object {
public:
    template <class T> using Ref = platform::Ref<T>;

    RenderSupport();
    ~RenderSupport() override;

    virtual void dispose();

    // The rectangle (x, y, width, height) of the stage, in points, that fills the render target.
    void setProjectionMatrix(double x, double y, double width, double height, double stageWidth = 0,
                             double stageHeight = 0, const platform::Vector3D* cameraPos = nullptr);
    void setOrthographicProjection(double x, double y, double width, double height);

    void loadIdentity();
    void translateMatrix(double dx, double dy);
    void rotateMatrix(double angle);
    void scaleMatrix(double sx, double sy);
    void prependMatrix(const platform::Matrix& matrix);
    // Prepends the object's transformation matrix, so what follows is drawn in its space.
    virtual void transformMatrix(DisplayObject* object);
    // Saves the model-view matrix; `popMatrix` restores the one saved last. Popping an empty
    // stack raises IllegalOperationError.
    virtual void pushMatrix();
    virtual void popMatrix();
    void resetMatrix();
    const platform::Matrix& mvpMatrix();
    // The current model-view matrix; the reference holds until the next push.
    platform::Matrix& modelViewMatrix() noexcept { return currentModelView(); }
    const platform::Matrix& projectionMatrix() const noexcept { return mProjectionMatrix; }
    void setProjectionMatrix(const platform::Matrix& matrix);

    void transformMatrix3D(DisplayObject* object);
    void pushMatrix3D();
    void popMatrix3D();
    const platform::Matrix3D& mvpMatrix3D();
    const platform::Matrix3D& projectionMatrix3D() const noexcept { return mProjectionMatrix3D; }
    void setProjectionMatrix3D(const platform::Matrix3D& matrix) { mProjectionMatrix3D.copyFrom(matrix); }

    void applyBlendMode(bool premultipliedAlpha);
    virtual const std::string& blendMode() const { return *mBlendMode; }
    // "auto" leaves the current mode as it is.
    virtual void setBlendMode(const std::string& value);

    Texture* renderTarget() const noexcept { return mRenderTarget; }
    void setRenderTarget(Texture* target, int antiAliasing = 0);

    // Pushes the intersection with the rectangles below; returns that effective rectangle.
    // Popping an empty clip stack does nothing (the matrix stacks refuse it).
    platform::Rectangle& pushClipRect(const platform::Rectangle& rectangle);
    void popClipRect();
    void applyClipRect();
    int clipRectStackSize() const noexcept { return mClipRectStackSize; }

    virtual void batchQuad(Quad* quad, double parentAlpha, Texture* texture = nullptr,
                           const std::string& smoothing = {});
    virtual void batchQuadBatch(QuadBatch* quadBatch, double parentAlpha);
    void finishQuadBatch();
    void nextFrame();
    void trimQuadBatches();
    int numQuadBatches() const noexcept { return static_cast<int>(mQuadBatches.size()); }

    void clear(std::uint32_t rgb = 0, double alpha = 0.0) { clearContext(rgb, alpha); }
    // The render target is cleared as `clearContext` clears it, but only just before the next
    // draw into it (or a change of target): when that draw is of opaque quads drawn without
    // blending (QuadBatch::setSolid) and the first of them covers every pixel of the target,
    // no colour of the clear would survive it, and only depth and stencil are cleared.
    // Raises MissingContextError without a context.
    void clearBeforeDrawing(std::uint32_t rgb = 0, double alpha = 0.0);
    void raiseDrawCount(std::uint32_t value = 1) noexcept { mDrawCount += static_cast<int>(value); }
    int drawCount() const noexcept { return mDrawCount; }

    static void transformMatrixForObject(platform::Matrix& matrix, DisplayObject* object);
    static void setDefaultBlendFactors(bool premultipliedAlpha);
    static void setBlendFactors(bool premultipliedAlpha, const std::string& blendMode = "normal");
    static void clearContext(std::uint32_t rgb = 0, double alpha = 0.0);
    // Assembles both sources and uploads them; a source the assembler refuses raises Error
    // with the assembler's message. Without a program one is made on the current context
    // (MissingContextError without one).
    static Ref<platform::Program3D> assembleAgal(const std::string& vertexShader,
                                                 const std::string& fragmentShader,
                                                 Ref<platform::Program3D> resultProgram = nullptr);
    static std::string getTextureLookupFlags(const std::string& format, bool mipMapping, bool repeat = false,
                                             const std::string& smoothing = "bilinear");

private:
    platform::Matrix& currentModelView() noexcept {
        if (mModelViewPending) copyModelViewFromBelow();
        return mMatrixStack[static_cast<std::size_t>(mMatrixStackSize)];
    }
    void copyModelViewFromBelow() noexcept;
    [[gnu::noinline]] void storeBlendMode(const std::string& value);
    // Batches a quad of an opaque texture when it can be drawn without blending (alone or with
    // others like it), or mixed into the solid quad below it in one pass; false when it takes
    // the ordinary way.
    bool batchOpaqueQuad(Quad* quad, double parentAlpha, Texture* texture, const std::string& smoothing);
    void resolvePendingClear(bool covered);
    // Apart, so that a push (once per object drawn) stays a few instructions.
    [[gnu::noinline]] void growMatrixStack();

    platform::Matrix mProjectionMatrix;
    platform::Matrix mMvpMatrix;
    // The model-view matrix is the top entry, the saved ones lie below it. A push only marks
    // the new top as pending: a transformation then writes the product of the entry below and
    // the object's matrix straight into it, and a pop steps back to the entry below, so drawing
    // a child copies no matrix in or out. Entries are kept and reused.
    std::vector<platform::Matrix> mMatrixStack = std::vector<platform::Matrix>(1);
    int mMatrixStackSize = 0;
    bool mModelViewPending = false;
    platform::Matrix3D mProjectionMatrix3D;
    platform::Matrix3D mModelViewMatrix3D;
    platform::Matrix3D mMvpMatrix3D;
    std::vector<platform::Matrix3D> mMatrixStack3D;
    int mMatrixStack3DSize = 0;
    int mDrawCount = 0;
    // A standard mode points at its shared name (BlendMode::standardName), any other at
    // `mOwnBlendMode`: every object drawn sets the mode and its parent sets it back.
    const std::string* mBlendMode = BlendMode::standardName(BlendMode::NORMAL);
    std::string mOwnBlendMode;
    const std::string* const mAutoName = BlendMode::standardName(BlendMode::AUTO);
    // Pointed at while drawing into it; the caller keeps it alive.
    Texture* mRenderTarget = nullptr;
    std::vector<platform::Rectangle> mClipRectStack;
    int mClipRectStackSize = 0;
    std::vector<Ref<QuadBatch>> mQuadBatches;
    int mCurrentQuadBatchID = 0;
    // A clear waiting for the first draw (clearBeforeDrawing); whether the first quad batched
    // since covers the whole target.
    bool mClearPending = false;
    bool mClearCovered = false;
    std::uint32_t mClearColor = 0;
    double mClearAlpha = 0.0;
};

} // namespace engine
