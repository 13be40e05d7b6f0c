/*
 * Holds a frame's drawing state and turns the quads it is handed into a list of QuadBatch objects,
 * each drawn with one draw call. batchQuad and batchQuadBatch append to the current batch, calling
 * finishQuadBatch first whenever the state no longer fits; finishing draws the batch, resets it
 * and moves to the next one, growing the list, and nextFrame rewinds to the first and trims the
 * surplus. The 2D model-view stack copies a new top only when it is used, and a 3D stack wraps it
 * inside 3D containers. A clear asked for with clearBeforeDrawing waits for the first finished
 * batch, so that one opaque quad covering the target can spare the colour clear. Clip rectangles
 * become a scissor in target pixels whenever the projection, target or clip stack changes, after
 * the pending batch is drawn.
 */
#include "render/RenderSupport.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/ByteArray.h"
#include "platform/Context3D.h"
#include "platform/Error.h"
#include "platform/Number.h"
#include "platform/Program3D.h"
#include "platform/TextureBase.h"
#include "render/BlendMode.h"
#include "render/ConcreteTexture.h"
#include "render/Engine.h"
#include "render/QuadBatch.h"
#include "render/ShaderAssembler.h"
#include "render/Texture.h"
#include "render/TextureSmoothing.h"
#include "render/VertexData.h"
#include "scene/DisplayObject.h"
#include "scene/Internal.h"
#include "scene/MatrixUtil.h"
#include "scene/MissingContextError.h"
#include "scene/Quad.h"
#include "scene/RectangleUtil.h"
#include "scene/Stage.h"

namespace engine {

namespace {

// Built on first use and shared by every assembleAgal call, which reads its error text right after
// each assemble.
ShaderAssembler& assembler() {
    static ShaderAssembler shared(false);
    return shared;
}

// The support's batches are its own: nobody reads their vertices back.
platform::Ref<QuadBatch> newBatch() {
    auto batch = platform::make<QuadBatch>();
    batch->setUploadOnly(Internal());
    return batch;
}

// The clear mask without its colour part: depth and stencil only.
constexpr std::uint32_t kClearDepthAndStencil = 0xffffffffu & ~1u;

// Whether a mode's factors leave exactly the source colour where the source is opaque: the
// source times one (or its alpha, 1) plus the target times zero (or one minus that alpha).
bool keepsOpaqueSource(const std::string& mode, bool premultipliedAlpha) {
    const BlendMode::Factors* factors = nullptr;
    try {
        factors = &BlendMode::getBlendFactors(mode, premultipliedAlpha);
    } catch (const platform::Error&) {
        // Left to the draw, which reports the mode.
        return false;
    }
    // Index 0 is the source factor and 1 the target factor, in the order setBlendFactors hands
    // them to the context.
    const std::string& source = (*factors)[0];
    const std::string& target = (*factors)[1];
    // With an opaque source, both accepted sources give one and both accepted targets give zero,
    // so the result is the source colour; a target factor of one would add the old pixel back.
    return (source == "one" || source == "sourceAlpha") &&
           (target == "zero" || target == "oneMinusSourceAlpha");
}

// Whether an opaque source drawn at alpha a over an opaque target leaves a times the source
// plus 1 - a times the target in every channel, alpha included, as the one-pass mix of the two
// does: premultiplied colours, the source times one plus the target times one minus the source's
// alpha. Any other pair of factors gives another picture ("none" the darkened source alone,
// straight colours another alpha).
bool blendsLikeAMix(const std::string& mode, bool premultipliedAlpha) {
    // Straight colours are refused outright. Its one caller reaches it after keepsOpaqueSource
    // accepted the same mode and flag, so this lookup does not raise. Example: at a = 0.25 the
    // premultiplied source is 0.25·S with alpha 0.25, and one plus oneMinusSourceAlpha gives
    // 0.25·S + 0.75·T, alpha 0.25 + 0.75 = 1.
    if (!premultipliedAlpha) return false;
    const BlendMode::Factors& factors = BlendMode::getBlendFactors(mode, premultipliedAlpha);
    return factors[0] == "one" && factors[1] == "oneMinusSourceAlpha";
}

// A corner of a quad in pixels of the render target and in texels of its texture's first level.
struct Corner {
    double x, y, u, v;
};

// Whether the triangle abc shows at most `limit` texels per pixel along either axis of the
// target (the sum over both texel axes, which bounds every measure a GPU may take of it): the
// draw magnifies, and mip-level selection gives level 0 throughout.
bool magnifies(const Corner& a, const Corner& b, const Corner& c, double limit) {
    // e is the edge ab and g the edge ac in pixels; f and h are the same two edges in texels.
    const double ex = b.x - a.x, ey = b.y - a.y, gx = c.x - a.x, gy = c.y - a.y;
    const double fu = b.u - a.u, fv = b.v - a.v, hu = c.u - a.u, hv = c.v - a.v;
    // Texels change linearly with pixels across the triangle; Cramer's rule on the two edges gives
    // the change of u and v per pixel along x and along y.
    const double det = ex * gy - gx * ey;
    // A triangle with no area in pixels, or with a NaN corner, has no such map and is refused; the
    // negated test catches NaN.
    if (!(std::fabs(det) > 1e-9)) return false;
    const double dudx = (fu * gy - hu * ey) / det;
    const double dvdx = (fv * gy - hv * ey) / det;
    const double dudy = (hu * ex - fu * gx) / det;
    const double dvdy = (hv * ex - fv * gx) / det;
    // Example: 256 texels across 512 pixels gives 0.5 per pixel and passes; across 128 pixels it
    // gives 2 and fails.
    return std::fabs(dudx) + std::fabs(dvdx) <= limit && std::fabs(dudy) + std::fabs(dvdy) <= limit;
}

// Whether an upright quad covers the centre of every pixel of a width × height target, with a
// margin for the GPU's 32-bit arithmetic. Other shapes are not judged.
bool coversTarget(const std::array<Corner, 4>& c, int width, int height) {
    // Corners 0 and 1 must share a row and 0 and 2 a column, and likewise 3 with 2 and 1, by exact
    // equality, so a rotated or sheared quad returns false; min and max accept mirrored ones.
    if (c[0].y != c[1].y || c[2].y != c[3].y || c[0].x != c[2].x || c[1].x != c[3].x) return false;
    // Pixel centres sit at i + 0.5: for an 800-pixel width, left must be at most 0.484375 and
    // right at least 799.515625.
    constexpr double kMargin = 1.0 / 64;
    const double left = std::min(c[0].x, c[1].x);
    const double right = std::max(c[0].x, c[1].x);
    const double top = std::min(c[0].y, c[2].y);
    const double bottom = std::max(c[0].y, c[2].y);
    return width > 0 && height > 0 && left <= 0.5 - kMargin && top <= 0.5 - kMargin &&
           right >= width - 0.5 + kMargin && bottom >= height - 0.5 + kMargin;
}

} // namespace

// The first batch goes in before the projection is set, because setting it calls applyClipRect,
// which finishes the current batch and so indexes this list.
RenderSupport::RenderSupport() {
    mQuadBatches.push_back(newBatch());
    loadIdentity();
    setOrthographicProjection(0, 0, 400, 300);
}

RenderSupport::~RenderSupport() = default;

// The batches are disposed but stay in the list.
void RenderSupport::dispose() {
    for (auto& batch : mQuadBatches)
        batch->dispose();
}

// Without a current engine or stage, the stage is taken to be the viewport itself, seen by the
// default camera of setProjectionMatrix.
void RenderSupport::setOrthographicProjection(double x, double y, double width, double height) {
    Engine* engine = Engine::current();
    Stage* stage = engine ? engine->stage() : nullptr;
    if (!stage) {
        setProjectionMatrix(x, y, width, height, width, height, nullptr);
        return;
    }
    setProjectionMatrix(x, y, width, height, stage->stageWidth(), stage->stageHeight(),
                        &stage->cameraPosition());
}

void RenderSupport::setProjectionMatrix(double x, double y, double width, double height, double stageWidth,
                                        double stageHeight, const platform::Vector3D* cameraPos) {
    // A stage size of zero or less falls back to the viewport size.
    if (stageWidth <= 0) stageWidth = width;
    if (stageHeight <= 0) stageHeight = height;
    platform::Vector3D camera;
    if (cameraPos)
        camera = *cameraPos;
    else
        camera = platform::Vector3D(stageWidth / 2, stageHeight / 2, stageWidth / std::tan(0.5) * 0.5);

    // Maps x..x+width to −1..1 and y..y+height to 1..−1, flipping y: for (0, 0, 400, 300), (0, 0)
    // lands at (−1, 1) and (400, 300) at (1, −1).
    mProjectionMatrix.setTo(2.0 / width, 0, 0, -2.0 / height, -(2 * x + width) / width,
                            (2 * y + height) / height);

    double focalLength = std::fabs(camera.z);
    double offsetX = camera.x - stageWidth / 2;
    double offsetY = camera.y - stageHeight / 2;
    // Depth runs from near 1 to far 20 × focal length: data[10] and data[14] send z = 1 to depth 0
    // and z = far to depth 1 once divided by w, which data[11] sets to z.
    double far = focalLength * 20;
    double near = 1;
    double scaleX = stageWidth / width;
    double scaleY = stageHeight / height;
    platform::Matrix3D::RawData data{};
    data[0] = 2 * focalLength / stageWidth;
    data[5] = -2 * focalLength / stageHeight;
    data[10] = far / (far - near);
    data[14] = -far * near / (far - near);
    data[11] = 1;
    // Scaled by stage size over viewport size; data[8] and data[9] add x and y in proportion to z,
    // a constant shift after the divide by w, so a viewport that is part of the stage, or an
    // off-centre camera, shows its own part of the perspective.
    data[0] *= scaleX;
    data[5] *= scaleY;
    data[8] = scaleX - 1 - 2 * scaleX * (x - offsetX) / stageWidth;
    data[9] = 1 - scaleY + 2 * scaleY * (y - offsetY) / stageHeight;
    mProjectionMatrix3D.setRawData(data);
    // Moves the stage centre plus the camera offset to the origin and pushes the z = 0 plane out
    // by the focal length f. With viewport equal to stage and a centred camera, a point on the
    // right stage edge at z = 0 reaches clip x f / f = 1, as in the 2D projection.
    mProjectionMatrix3D.prependTranslation(-stageWidth / 2 - offsetX, -stageHeight / 2 - offsetY,
                                           focalLength);

    // The scissor is derived from the projection, so it is recomputed.
    applyClipRect();
}

void RenderSupport::setProjectionMatrix(const platform::Matrix& matrix) {
    mProjectionMatrix.copyFrom(matrix);
    applyClipRect();
}

// Only the top entry is reset; the entries below keep their values.
void RenderSupport::loadIdentity() {
    mModelViewPending = false;
    mMatrixStack[static_cast<std::size_t>(mMatrixStackSize)].identity();
    mModelViewMatrix3D.identity();
}

// These four change the top entry through currentModelView.
void RenderSupport::translateMatrix(double dx, double dy) {
    MatrixUtil::prependTranslation(currentModelView(), dx, dy);
}
void RenderSupport::rotateMatrix(double angle) {
    MatrixUtil::prependRotation(currentModelView(), angle);
}
void RenderSupport::scaleMatrix(double sx, double sy) {
    MatrixUtil::prependScale(currentModelView(), sx, sy);
}
void RenderSupport::prependMatrix(const platform::Matrix& matrix) {
    MatrixUtil::prependMatrix(currentModelView(), matrix);
}

// While the top is pending its value is the entry below, not yet copied, so that entry times the
// object's transform is written into the top in one step instead of a copy and then a prepend.
void RenderSupport::transformMatrix(DisplayObject* object) {
    auto top = static_cast<std::size_t>(mMatrixStackSize);
    if (mModelViewPending) {
        mModelViewPending = false;
        MatrixUtil::prependMatrix(mMatrixStack[top - 1], object->transformationMatrix(), mMatrixStack[top]);
    } else {
        MatrixUtil::prependMatrix(mMatrixStack[top], object->transformationMatrix());
    }
}

// Makes a pending top real by copying the entry below it.
void RenderSupport::copyModelViewFromBelow() noexcept {
    mModelViewPending = false;
    auto top = static_cast<std::size_t>(mMatrixStackSize);
    mMatrixStack[top].copyFrom(mMatrixStack[top - 1]);
}

void RenderSupport::pushMatrix() {
    // A pending top is made real first: the new entry starts from it.
    if (mModelViewPending) copyModelViewFromBelow();
    // The new top is only marked pending, never copied here; since that follows the increment, a
    // pending top always has an entry below it.
    ++mMatrixStackSize;
    // The list grows one entry at a time and keeps its entries across frames.
    if (mMatrixStack.size() <= static_cast<std::size_t>(mMatrixStackSize)) growMatrixStack();
    mModelViewPending = true;
}

void RenderSupport::growMatrixStack() {
    mMatrixStack.emplace_back();
}

// Dropping a pending top loses nothing: pushMatrix made the entry below real before marking it, so
// the new top needs no copy.
void RenderSupport::popMatrix() {
    if (mMatrixStackSize == 0) throw platform::IllegalOperationError("Cannot pop an empty matrix stack");
    --mMatrixStackSize;
    mModelViewPending = false;
}

// Empties both stacks without freeing their entries.
void RenderSupport::resetMatrix() {
    mMatrixStackSize = 0;
    mMatrixStack3DSize = 0;
    loadIdentity();
}

// The model-view first, then the projection, recomputed into one member on each call, so the
// returned reference changes with the next call.
const platform::Matrix& RenderSupport::mvpMatrix() {
    mMvpMatrix.copyFrom(currentModelView());
    mMvpMatrix.concat(mProjectionMatrix);
    return mMvpMatrix;
}

// The 2D model-view accumulated so far is folded into the 3D one with the object's 3D transform,
// then reset to identity so the 2D matrices do not apply it again.
void RenderSupport::transformMatrix3D(DisplayObject* object) {
    platform::Matrix& modelView = currentModelView();
    platform::Matrix3D converted;
    MatrixUtil::convertTo3D(modelView, converted);
    mModelViewMatrix3D.prepend(converted);
    mModelViewMatrix3D.prepend(object->transformationMatrix3D());
    modelView.identity();
}

// Saves the current 3D model-view; entries beyond the size are reused before the list grows.
void RenderSupport::pushMatrix3D() {
    if (static_cast<int>(mMatrixStack3D.size()) < mMatrixStack3DSize + 1) mMatrixStack3D.emplace_back();
    mMatrixStack3D[static_cast<std::size_t>(mMatrixStack3DSize++)].copyFrom(mModelViewMatrix3D);
}

// Restores the saved 3D model-view; an empty stack raises, as in popMatrix.
void RenderSupport::popMatrix3D() {
    if (mMatrixStack3DSize == 0) throw platform::IllegalOperationError("Cannot pop an empty matrix stack");
    mModelViewMatrix3D.copyFrom(mMatrixStack3D[static_cast<std::size_t>(--mMatrixStack3DSize)]);
}

// Outside any 3D container the 2D product is converted; inside one, the 3D projection and
// model-view are combined with the 2D model-view accumulated since the container.
const platform::Matrix3D& RenderSupport::mvpMatrix3D() {
    if (mMatrixStack3DSize == 0) {
        MatrixUtil::convertTo3D(mvpMatrix(), mMvpMatrix3D);
    } else {
        platform::Matrix3D converted;
        mMvpMatrix3D.copyFrom(mProjectionMatrix3D);
        mMvpMatrix3D.prepend(mModelViewMatrix3D);
        mMvpMatrix3D.prepend(MatrixUtil::convertTo3D(currentModelView(), converted));
    }
    return mMvpMatrix3D;
}

void RenderSupport::applyBlendMode(bool premultipliedAlpha) {
    setBlendFactors(premultipliedAlpha, *mBlendMode);
}

void RenderSupport::setBlendMode(const std::string& value) {
    // Every object drawn sets its mode and its parent's afterwards: mostly "auto" or the mode
    // already set, both recognised by address before anything else.
    if (&value == mBlendMode || &value == mAutoName) return;
    // A different string with the same text goes to storeBlendMode, which swaps standard names for
    // their shared copies so later calls match by address.
    storeBlendMode(value);
}

void RenderSupport::storeBlendMode(const std::string& value) {
    // A standard name is kept as its shared copy; one resolving to the shared "auto" leaves the
    // mode unchanged, as the early return above does.
    if (const std::string* standard = BlendMode::standardName(value)) {
        if (standard != mAutoName) mBlendMode = standard;
        return;
    }
    // Any other name is copied, and the mode points at the copy.
    mOwnBlendMode = value;
    mBlendMode = &mOwnBlendMode;
}

void RenderSupport::setRenderTarget(Texture* target, int antiAliasing) {
    // Stored first so applyClipRect sizes the scissor by the new target; the batch it finishes
    // still goes to the old one, since the context switches only below.
    mRenderTarget = target;
    applyClipRect();
    // What is drawn into it replaces the pixels its opacity was judged from.
    if (target && target->root()) target->root()->markRenderedInto(Internal());
    platform::Context3D* context = Engine::currentContext();
    // Without a context only the state is kept.
    if (!context) return;
    if (target)
        context->setRenderToTexture(target->base(), false, antiAliasing, 0, 0);
    else
        context->setRenderToBackBuffer();
}

platform::Rectangle& RenderSupport::pushClipRect(const platform::Rectangle& rectangle) {
    auto index = static_cast<std::size_t>(mClipRectStackSize);
    if (mClipRectStack.size() <= index) mClipRectStack.emplace_back();
    platform::Rectangle& entry = mClipRectStack[index];
    entry.copyFrom(rectangle);
    // Each entry is stored intersected with the one below, so the top alone is the clip in force;
    // entries are reused across pushes.
    if (index > 0) RectangleUtil::intersect(entry, mClipRectStack[index - 1], entry);
    ++mClipRectStackSize;
    applyClipRect();
    return entry;
}

void RenderSupport::popClipRect() {
    // Unlike the matrix stacks, popping an empty clip stack is defined: nothing happens.
    if (mClipRectStackSize == 0) return;
    --mClipRectStackSize;
    applyClipRect();
}

void RenderSupport::applyClipRect() {
    // The pending batch is drawn first, under the scissor it was batched with.
    finishQuadBatch();
    platform::Context3D* context = Engine::currentContext();
    if (!context) return;
    if (mClipRectStackSize == 0) {
        context->setScissorRectangle(std::nullopt);
        return;
    }
    const platform::Rectangle& rect = mClipRectStack[static_cast<std::size_t>(mClipRectStackSize - 1)];
    int width = 0;
    int height = 0;
    if (mRenderTarget) {
        width = platform::toInt32(mRenderTarget->root()->nativeWidth());
        height = platform::toInt32(mRenderTarget->root()->nativeHeight());
    } else {
        width = Engine::current()->backBufferWidth();
        height = Engine::current()->backBufferHeight();
    }
    platform::Point point;
    platform::Rectangle clipRect;
    // The top entry's top-left and bottom-right are projected, then taken from clip space to
    // target pixels.
    MatrixUtil::transformCoords(mProjectionMatrix, rect.x, rect.y, point);
    // Example: projection (0, 0, 400, 300) on an 800 × 600 back buffer turns the rectangle (100,
    // 50, 200, 100) into clip (−0.5, 0.667) and (0.5, 0), giving the scissor (200, 100, 400, 200).
    clipRect.x = width * (0.5 + point.x * 0.5);
    clipRect.y = height * (0.5 - point.y * 0.5);
    MatrixUtil::transformCoords(mProjectionMatrix, rect.right(), rect.bottom(), point);
    clipRect.width = width * (0.5 + point.x * 0.5) - clipRect.x;
    clipRect.height = height * (0.5 - point.y * 0.5) - clipRect.y;
    platform::Rectangle bufferRect(0, 0, width, height);
    platform::Rectangle scissorRect;
    // Intersected with the buffer, so the scissor stays inside the target.
    RectangleUtil::intersect(clipRect, bufferRect, scissorRect);
    // A clip that shows nothing still needs a valid scissor.
    if (scissorRect.width < 1 || scissorRect.height < 1) scissorRect.setTo(0, 0, 1, 1);
    context->setScissorRectangle(scissorRect);
}

void RenderSupport::batchQuad(Quad* quad, double parentAlpha, Texture* texture,
                              const std::string& smoothing) {
    // Opaque textures are few (backgrounds, mostly): every other quad pays one kept flag.
    if (texture && texture->opaque() && batchOpaqueQuad(quad, parentAlpha, texture, smoothing)) return;
    QuadBatch* current = mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)].get();
    // A solid batch takes quads only from batchOpaqueQuad, so any other quad finishes it.
    if (current->solid() || current->isStateChange(quad->tinted(), parentAlpha, texture, smoothing,
                                                   *mBlendMode, 1, quad->premultipliedAlpha()))
        finishQuadBatch();
    // Read again, since finishing moves to the next batch.
    current = mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)].get();
    current->addQuad(quad, parentAlpha, texture, smoothing, &currentModelView(), *mBlendMode);
}

bool RenderSupport::batchOpaqueQuad(Quad* quad, double parentAlpha, Texture* texture,
                                    const std::string& smoothing) {
    const double alpha = parentAlpha * quad->alpha();
    // Drawn alpha must lie in (0, 1], NaN failing the negated test, and the quad must sit outside
    // any 3D container, since its corners are judged with the 2D matrices only.
    if (!(alpha > 0.0 && alpha <= 1.0) || mMatrixStack3DSize != 0) return false;
    if (!keepsOpaqueSource(*mBlendMode, quad->premultipliedAlpha())) return false;
    platform::Context3D* context = Engine::currentContext();
    const ConcreteTexture* root = texture->root();
    if (!context || !root) return false;
    // The target size in pixels: the back buffer, or the render texture's native size.
    int width = context->backBufferWidth();
    int height = context->backBufferHeight();
    if (mRenderTarget) {
        width = platform::toInt32(mRenderTarget->root()->nativeWidth());
        height = platform::toInt32(mRenderTarget->root()->nativeHeight());
    }

    // Every vertex at full alpha (and white, to be mixed), its texture coordinates inside the
    // texture's opaque area; the corners in target pixels and texels.
    const VertexData& vertices = quad->drawnVertexData();
    if (vertices.numVertices() < 4) return false;
    const double* values = vertices.rawData().data();
    const platform::Rectangle& area = texture->rootArea();
    const platform::Matrix& modelView = currentModelView();
    const platform::Matrix& projection = mProjectionMatrix;
    std::array<Corner, 4> corners{};
    for (std::size_t i = 0; i < 4; ++i) {
        const double* v = values + i * VertexData::ELEMENTS_PER_VERTEX;
        const double* rgba = v + VertexData::COLOR_OFFSET;
        if (rgba[3] != 1.0) return false;
        if (alpha < 1.0 && (rgba[0] != 1.0 || rgba[1] != 1.0 || rgba[2] != 1.0)) return false;
        const double u = v[VertexData::TEXCOORD_OFFSET];
        const double w = v[VertexData::TEXCOORD_OFFSET + 1];
        if (!(u >= area.x && u <= area.right() && w >= area.y && w <= area.bottom())) return false;
        // Model-view, then projection to clip space, then target pixels with y flipped: clip x −1
        // gives 0 and 1 gives the width. Texture coordinates times the native size give texels.
        const double x = modelView.a * v[0] + modelView.c * v[1] + modelView.tx;
        const double y = modelView.b * v[0] + modelView.d * v[1] + modelView.ty;
        const double clipX = projection.a * x + projection.c * y + projection.tx;
        const double clipY = projection.b * x + projection.d * y + projection.ty;
        corners[i] = {(clipX + 1) * 0.5 * width, (1 - clipY) * 0.5 * height, u * root->nativeWidth(),
                      w * root->nativeHeight()};
    }
    // Only level 0 is read: the texture has no other, or the draw magnifies on both triangles.
    // Trilinear filtering mixes in level 1 as soon as the draw shrinks at all.
    if (texture->mipMapping()) {
        // Bilinear accepts exactly one texel per pixel, trilinear slightly less, so an unscaled
        // 1:1 draw passes only under bilinear.
        const double limit = smoothing == TextureSmoothing::TRILINEAR ? 0.999 : 1.0;
        // The quad's two triangles, corners 0-1-2 and 3-2-1; both must magnify.
        if (!magnifies(corners[0], corners[1], corners[2], limit) ||
            !magnifies(corners[3], corners[2], corners[1], limit))
            return false;
    }

    QuadBatch* current = mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)].get();
    if (alpha < 1.0) {
        // Fading out over the solid quad beneath it: both in one pass, or the ordinary way.
        if (!current->solid() || current->tinted() ||
            current->isStateChange(false, 1.0, texture, smoothing, *mBlendMode, 1,
                                   quad->premultipliedAlpha()) ||
            !blendsLikeAMix(*mBlendMode, quad->premultipliedAlpha()))
            return false;
        return current->mixOver(quad, modelView, alpha, Internal());
    }
    // A non-empty batch keeps taking opaque quads only while solid, unmixed and of the same state;
    // a mixed batch takes nothing more.
    if (current->numQuads() > 0 && (!current->solid() || current->mixed() ||
                                    current->isStateChange(quad->tinted(), parentAlpha, texture, smoothing,
                                                           *mBlendMode, 1, quad->premultipliedAlpha())))
        finishQuadBatch();
    current = mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)].get();
    const bool first = current->numQuads() == 0;
    current->addQuad(quad, parentAlpha, texture, smoothing, &modelView, *mBlendMode);
    if (first) {
        current->setSolid(Internal());
        // The first quad since the clear was asked for: nothing before it can show through.
        if (mClearPending) mClearCovered = mClipRectStackSize == 0 && coversTarget(corners, width, height);
    }
    return true;
}

void RenderSupport::batchQuadBatch(QuadBatch* quadBatch, double parentAlpha) {
    QuadBatch* current = mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)].get();
    // Solid batches never take another batch's quads. Passing the count lets isStateChange finish
    // the current batch when the sum would not fit, before addQuadBatch would raise.
    if (current->solid() ||
        current->isStateChange(quadBatch->tinted(), parentAlpha, quadBatch->texture(), quadBatch->smoothing(),
                               *mBlendMode, quadBatch->numQuads(), quadBatch->premultipliedAlpha()))
        finishQuadBatch();
    current = mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)].get();
    current->addQuadBatch(quadBatch, parentAlpha, &currentModelView(), *mBlendMode);
}

void RenderSupport::finishQuadBatch() {
    QuadBatch* current = mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)].get();
    // Whatever is drawn next (here or by the caller, which finishes the batch first) comes
    // after the clear.
    if (mClearPending) resolvePendingClear(mClearCovered && current->solid());
    // An empty batch draws nothing and keeps its index, so finishing twice in a row costs one
    // check.
    if (current->numQuads() == 0) return;
    // The model-view was handed to addQuad and addQuadBatch as quads came in, so only the
    // projection is left; alpha 1 because each quad's alpha was applied when added.
    if (mMatrixStack3DSize != 0) {
        mMvpMatrix3D.copyFrom(mProjectionMatrix3D);
        mMvpMatrix3D.prepend(mModelViewMatrix3D);
        current->renderCustom(mMvpMatrix3D, 1.0, nullptr);
    } else {
        current->renderCustom(mProjectionMatrix3D, 1.0, nullptr);
    }
    // Reset keeps the batch and its buffers for reuse; a fresh batch is appended when the index
    // passes the end, and mDrawCount counts draw calls.
    current->reset();
    ++mCurrentQuadBatchID;
    ++mDrawCount;
    if (static_cast<int>(mQuadBatches.size()) <= mCurrentQuadBatchID) mQuadBatches.push_back(newBatch());
}

void RenderSupport::nextFrame() {
    // A clear still pending is dropped. Trimming runs before the index returns to 0, since it
    // counts the batches used from it.
    mClearPending = false;
    resetMatrix();
    trimQuadBatches();
    mCurrentQuadBatchID = 0;
    mBlendMode = BlendMode::standardName(BlendMode::NORMAL);
    mDrawCount = 0;
}

void RenderSupport::trimQuadBatches() {
    std::size_t used = static_cast<std::size_t>(mCurrentQuadBatchID) + 1;
    std::size_t total = mQuadBatches.size();
    // Trims only lists of at least 16 that exceed twice the batches used, and then down to exactly
    // those. Example: 40 batches with index 9 reached keep 10 and dispose 30; 12 batches are left
    // alone.
    if (total >= 16 && total > 2 * used) {
        for (std::size_t n = total - used; n > 0; --n) {
            mQuadBatches.back()->dispose();
            mQuadBatches.pop_back();
        }
    }
}

void RenderSupport::transformMatrixForObject(platform::Matrix& matrix, DisplayObject* object) {
    // Prepends the object's transformation to the given matrix, leaving the stacks untouched.
    MatrixUtil::prependMatrix(matrix, object->transformationMatrix());
}

void RenderSupport::setDefaultBlendFactors(bool premultipliedAlpha) {
    setBlendFactors(premultipliedAlpha, "normal");
}

void RenderSupport::setBlendFactors(bool premultipliedAlpha, const std::string& blendMode) {
    // The factors are looked up before the context is checked, so an unknown mode raises first.
    const BlendMode::Factors& factors = BlendMode::getBlendFactors(blendMode, premultipliedAlpha);
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError();
    context->setBlendFactors(factors[0], factors[1]);
}

void RenderSupport::clearContext(std::uint32_t rgb, double alpha) {
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError();
    // 0xRRGGBB split into channels of 0 to 1, for example 0xff8000 into 1, 128/255 and 0, with
    // depth 1, stencil 0 and the full mask.
    context->clear(((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha,
                   1.0, 0, 0xffffffff);
}

void RenderSupport::clearBeforeDrawing(std::uint32_t rgb, double alpha) {
    // Only records the clear, which finishQuadBatch runs before the first batch draws; the context
    // is checked now, so a missing one is reported at the request.
    if (!Engine::currentContext()) throw MissingContextError();
    mClearPending = true;
    mClearCovered = false;
    mClearColor = rgb;
    mClearAlpha = alpha;
}

void RenderSupport::resolvePendingClear(bool covered) {
    // The flag drops before the context check: with no context the error is raised once and the
    // clear is forgotten.
    mClearPending = false;
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError();
    const std::uint32_t rgb = mClearColor;
    context->clear(((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0,
                   mClearAlpha, 1.0, 0, covered ? kClearDepthAndStencil : 0xffffffffu);
}

Ref<platform::Program3D> RenderSupport::assembleAgal(const std::string& vertexShader,
                                                     const std::string& fragmentShader,
                                                     Ref<platform::Program3D> resultProgram) {
    // A given program is reused; only a new one needs a context.
    if (!resultProgram) {
        platform::Context3D* context = Engine::currentContext();
        if (!context) throw MissingContextError();
        resultProgram = context->createProgram();
    }
    // A source the assembler refuses yields no usable bytecode: report it instead of uploading.
    ShaderAssembler& shared = assembler();
    platform::ByteArray vertexCode = shared.assemble("vertex", vertexShader, 1, false);
    if (!shared.error().empty()) throw platform::Error(shared.error());
    platform::ByteArray fragmentCode = shared.assemble("fragment", fragmentShader, 1, false);
    if (!shared.error().empty()) throw platform::Error(shared.error());
    resultProgram->upload(vertexCode, fragmentCode);
    return resultProgram;
}

std::string RenderSupport::getTextureLookupFlags(const std::string& format, bool mipMapping, bool repeat,
                                                 const std::string& smoothing) {
    // Example: "bgra", mip-mapping on, no repeat, "trilinear" gives "<2d,clamp,linear,miplinear>".
    // Any smoothing other than "none" and "bilinear" is taken as trilinear; formats other than the
    // two compressed ones add nothing.
    std::string options = "<2d,";
    options += repeat ? "repeat" : "clamp";
    if (format == "compressed")
        options += ",dxt1";
    else if (format == "compressedAlpha")
        options += ",dxt5";
    if (smoothing == "none")
        options += mipMapping ? ",nearest,mipnearest" : ",nearest,mipnone";
    else if (smoothing == "bilinear")
        options += mipMapping ? ",linear,mipnearest" : ",linear,mipnone";
    else
        options += mipMapping ? ",linear,miplinear" : ",linear,mipnone";
    return options + ">";
}

} // namespace engine
