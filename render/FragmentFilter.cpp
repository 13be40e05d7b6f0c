/*
 * Renders a display object through a chain of GPU shader passes, as a base that concrete filters
 * extend by supplying programs and per-pass activation. renderPasses first draws the object into a
 * pass texture, then alternates between at most two pass textures, and the last pass draws either
 * back into the previous render target or into a new texture wrapped as a cached batch. A cache
 * request only sets a flag, and the capture happens at the next render; compile makes the same
 * batch outside the frame with a temporary RenderSupport. When the engine's Stage3D announces a
 * new context, buffers and pass textures are dropped, programs are rebuilt and a live cache is
 * captured again.
 */
#include "render/FragmentFilter.h"

#include <cmath>

#include "platform/Context3D.h"
#include "platform/Error.h"
#include "platform/EventListener.h"
#include "platform/IndexBuffer3D.h"
#include "platform/Program3D.h"
#include "platform/Stage3D.h"
#include "platform/VertexBuffer3D.h"
#include "render/Engine.h"
#include "render/FragmentFilterMode.h"
#include "render/QuadBatch.h"
#include "render/RenderSupport.h"
#include "render/Texture.h"
#include "scene/Image.h"
#include "scene/Internal.h"
#include "scene/MatrixUtil.h"
#include "scene/MissingContextError.h"
#include "scene/RectangleUtil.h"
#include "scene/Stage.h"
#include "scene/SystemUtil.h"
#include "scene/Utils.h"

namespace engine {

namespace {

// A batch only points at its texture; a captured output must keep its own alive for as long
// as the batch lives, whoever holds it.
class CapturedOutput : public QuadBatch {
public:
    explicit CapturedOutput(Ref<Texture> texture) : mOwnedTexture(std::move(texture)) {}

private:
    Ref<Texture> mOwnedTexture;
};

const std::string kPassRequired = "At least one pass is required.";
const std::string kResolutionRequired = "Resolution must be > 0";
const std::string kSubclassRequired = "Method has to be implemented in subclass!";

// Shared by every filter; only read between being written and the end of the same call.
platform::Rectangle sStageBounds;
platform::Matrix sTransformationMatrix;

} // namespace

FragmentFilter::FragmentFilter(int numPasses, double resolution) {
    // Both checks run before any field is written; the resolution test is negated so that NaN is
    // rejected as well.
    if (numPasses < 1) throw platform::ArgumentError(kPassRequired);
    // A resolution of zero or below would size the textures by a division by zero.
    if (!(resolution > 0)) throw platform::ArgumentError(kResolutionRequired);
    mNumPasses = numPasses;
    mResolution = resolution;

    // Fixed corner order: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; updateBuffers
    // writes positions in the same order.
    mVertexData.setTexCoords(0, 0, 0);
    mVertexData.setTexCoords(1, 1, 0);
    mVertexData.setTexCoords(2, 0, 1);
    mVertexData.setTexCoords(3, 1, 1);

    // The concrete filter does not exist yet, so its programs are made at the first render.
    Engine* engine = Engine::current();
    // Kept for removing the listener later; with no current engine it stays null, and a new
    // context is then never observed.
    mStage3D = engine ? engine->stage3D() : nullptr;
    if (mStage3D) {
        mStage3D->addEventListener(platform::Event::CONTEXT3D_CREATE,
                                   platform::EventListener::bind<&FragmentFilter::onContextCreated>(this), 0,
                                   true);
    }
}

// After dispose mStage3D is null, so the listener is not removed a second time.
FragmentFilter::~FragmentFilter() {
    if (mStage3D) {
        mStage3D->removeEventListener(platform::Event::CONTEXT3D_CREATE,
                                      platform::EventListener::bind<&FragmentFilter::onContextCreated>(this));
    }
}

void FragmentFilter::dispose() {
    // Repeated calls do nothing.
    if (mDisposed) return;
    mDisposed = true;
    if (mStage3D) {
        mStage3D->removeEventListener(platform::Event::CONTEXT3D_CREATE,
                                      platform::EventListener::bind<&FragmentFilter::onContextCreated>(this));
        mStage3D = nullptr;
    }
    // Dropped too, so that nothing can draw with buffers that are gone.
    if (mVertexBuffer) mVertexBuffer->dispose();
    if (mIndexBuffer) mIndexBuffer->dispose();
    mVertexBuffer = nullptr;
    mIndexBuffer = nullptr;
    disposePassTextures();
    disposeCache();
    disposeResources();
}

// ensurePrograms builds nothing unless a current engine has a valid context, and render retries
// later. cache() turns a live cache into a request, so the next render captures it again.
void FragmentFilter::onContextCreated() {
    // The old buffers died with the old context.
    mVertexBuffer = nullptr;
    mIndexBuffer = nullptr;
    disposePassTextures();
    mProgramsCreated = false;
    ensurePrograms();
    if (mCache) cache();
}

void FragmentFilter::ensurePrograms() {
    // The flag is set only after createPrograms returns, so a throwing createPrograms is tried
    // again at the next call.
    if (mProgramsCreated) return;
    Engine* engine = Engine::current();
    if (!engine || !engine->contextValid()) return;
    createPrograms();
    mProgramsCreated = true;
}

void FragmentFilter::render(DisplayObject* object, RenderSupport& support, double parentAlpha) {
    // ABOVE draws the object first, so the filter output covers it; BELOW draws it last, on top;
    // in any other mode only the filter output is drawn.
    if (mMode == FragmentFilterMode::ABOVE) object->render(support, parentAlpha);

    if (mCacheRequested) {
        mCacheRequested = false;
        // Captured at alpha 1 so that parentAlpha is applied each time the cache is drawn; the
        // pass textures are no longer needed once the cache texture holds the result.
        mCache = renderPasses(object, support, 1.0, true);
        disposePassTextures();
    }

    if (mCache)
        mCache->render(support, parentAlpha);
    else
        renderPasses(object, support, parentAlpha, false);

    if (mMode == FragmentFilterMode::BELOW) object->render(support, parentAlpha);
}

Ref<QuadBatch> FragmentFilter::renderPasses(DisplayObject* object, RenderSupport& support, double parentAlpha,
                                            bool intoCache) {
    platform::Context3D* context = Engine::currentContext();
    Engine* engine = Engine::current();
    if (!context || !engine) throw MissingContextError();
    Stage* stage = engine->stage();
    double scale = engine->contentScaleFactor();

    // mHelperRect receives the bounds with margins, and mHelperRect2 the same origin with a
    // power-of-two size. Only a direct render is clipped to the stage, so a capture keeps parts
    // outside it.
    calculateBounds(object, object->stage(), mResolution * scale, !intoCache, mHelperRect, mHelperRect2);
    if (mHelperRect.isEmpty()) {
        disposePassTextures();
        // A capture yields an empty batch rather than null, so render draws it instead of
        // capturing again on every frame.
        return intoCache ? platform::make<QuadBatch>() : nullptr;
    }

    // Refused before the support is touched, so that a caught error leaves its stacks whole.
    Texture* previousTarget = support.renderTarget();
    if (previousTarget && !SystemUtil::supportsRelaxedTargetClearRequirement()) {
        throw platform::IllegalOperationError(
            "To nest filters, you need at least Flash Player / AIR version 15.");
    }

    ensurePrograms();
    // The quad covers the power-of-two area, and the pass textures are sized to it.
    updateBuffers(*context, mHelperRect2);
    updatePassTextures(mHelperRect2.width, mHelperRect2.height, mResolution * scale);

    support.finishQuadBatch();
    // The parent projection is saved so that the last pass can draw back into the previous target.
    support.raiseDrawCount(static_cast<std::uint32_t>(mNumPasses));
    support.pushMatrix();
    support.pushMatrix3D();
    mHelperMatrix.copyFrom(support.projectionMatrix());
    mHelperMatrix3D.copyFrom(support.projectionMatrix3D());

    Ref<Texture> cacheTexture;
    if (intoCache) {
        cacheTexture = Texture::empty(mHelperRect2.width, mHelperRect2.height, PMA, false, true,
                                      mResolution * scale, "bgra", false);
    }

    // The object, into the first pass texture.
    support.setRenderTarget(mPassTextures[0].get());
    support.clear();
    support.setBlendMode("normal");
    // Maps the region at the bounds' origin onto the texture, so the object lands at the texture's
    // corner.
    support.setProjectionMatrix(mHelperRect.x, mHelperRect.y, mHelperRect2.width, mHelperRect2.height,
                                stage->stageWidth(), stage->stageHeight(), &stage->cameraPosition());
    object->render(support, parentAlpha);
    support.finishQuadBatch();

    RenderSupport::setBlendFactors(PMA, "normal");
    // Identity, because the quad's positions are already in the space the projection maps.
    support.loadIdentity();
    support.pushClipRect(mHelperRect);
    context->setVertexBufferAt(mVertexPosAtID, mVertexBuffer.get(), VertexData::POSITION_OFFSET, "float2");
    context->setVertexBufferAt(mTexCoordsAtID, mVertexBuffer.get(), VertexData::TEXCOORD_OFFSET, "float2");

    // Pass i reads texture i % 2 and writes the other one. With 3 passes: t0→t1, t1→t0, then
    // t0→final target. With a single pass only t0 exists and it goes straight to the final target.
    for (int i = 0; i < mNumPasses; ++i) {
        if (i < mNumPasses - 1) {
            support.setRenderTarget(getPassTexture(i + 1));
            support.clear();
        } else if (intoCache) {
            support.setRenderTarget(cacheTexture.get());
            support.clear();
        } else {
            // Final direct pass: parent projection and target are restored, the offset is applied,
            // and the object's blend mode is used.
            support.setProjectionMatrix(mHelperMatrix);
            support.setProjectionMatrix3D(mHelperMatrix3D);
            support.setRenderTarget(previousTarget);
            support.translateMatrix(mOffsetX, mOffsetY);
            support.setBlendMode(object->blendMode());
            support.applyBlendMode(PMA);
        }

        Texture* passTexture = getPassTexture(i);
        // Uploaded on every pass because the final pass changes the projection and the matrix.
        context->setProgramConstantsFromMatrix("vertex", mMvpConstantID, support.mvpMatrix3D(), true);
        context->setTextureAt(mBaseTextureID, passTexture->base());

        activate(i, *context, passTexture);
        context->drawTriangles(mIndexBuffer.get(), 0, 2);
        deactivate(i, *context, passTexture);
    }

    // Unbound so that later draws do not read the filter's buffers or texture.
    context->setVertexBufferAt(mVertexPosAtID, nullptr, 0, "float4");
    context->setVertexBufferAt(mTexCoordsAtID, nullptr, 0, "float4");
    context->setTextureAt(mBaseTextureID, nullptr);
    support.popMatrix();
    support.popMatrix3D();
    support.popClipRect();

    // A direct render ends here; its last pass already restored the previous target.
    if (!intoCache) return nullptr;

    // The capture, shown in the object's own space.
    support.setRenderTarget(previousTarget);
    support.setProjectionMatrix(mHelperMatrix);
    support.setProjectionMatrix3D(mHelperMatrix3D);

    auto batch = platform::make<CapturedOutput>(cacheTexture);
    auto image = platform::make<Image>(cacheTexture);
    object->getTransformationMatrix(object->stage(), sTransformationMatrix);
    // Inverting the object's stage transform puts the image into the object's local space, and the
    // prepended translation moves it to the capture's origin. Example: an unrotated object at
    // stage (100,50) with bounds x 90 (margin 10) ends up with the image at local x −10.
    sTransformationMatrix.invert();
    MatrixUtil::prependTranslation(sTransformationMatrix, mHelperRect.x + mOffsetX, mHelperRect.y + mOffsetY);
    batch->addImage(image.get(), 1.0, &sTransformationMatrix);
    return batch;
}

void FragmentFilter::updateBuffers(platform::Context3D& context, const platform::Rectangle& bounds) {
    mVertexData.setPosition(0, bounds.x, bounds.y);
    mVertexData.setPosition(1, bounds.right(), bounds.y);
    mVertexData.setPosition(2, bounds.x, bounds.bottom());
    mVertexData.setPosition(3, bounds.right(), bounds.bottom());

    // Buffers are made once and reused; the indices are uploaded only then, the positions on every
    // call.
    if (!mVertexBuffer) {
        mVertexBuffer = context.createVertexBuffer(4, VertexData::ELEMENTS_PER_VERTEX, "staticDraw");
        mIndexBuffer = context.createIndexBuffer(6, "staticDraw");
        mIndexBuffer->uploadFromVector(std::span<const std::uint32_t>(mIndexData), 0, 6);
    }
    mVertexBuffer->uploadFromVector(mVertexData.rawData(), 0, 4);
}

void FragmentFilter::updatePassTextures(double width, double height, double scale) {
    // One pass needs one texture; more passes alternate between two.
    std::size_t wanted = mNumPasses < 2 ? 1 : 2;
    // When the vector is empty the size test is already true, so element 0 is never read. Example:
    // 256 points at scale 2 matches a native width within 0.1 of 512.
    bool rebuild = mPassTextures.size() != wanted ||
                   std::fabs(mPassTextures[0]->nativeWidth() - width * scale) > 0.1 ||
                   std::fabs(mPassTextures[0]->nativeHeight() - height * scale) > 0.1;
    if (!rebuild) return;
    disposePassTextures();
    for (std::size_t i = 0; i < wanted; ++i)
        mPassTextures.push_back(Texture::empty(width, height, PMA, false, true, scale, "bgra", false));
}

Texture* FragmentFilter::getPassTexture(int pass) const {
    return mPassTextures[static_cast<std::size_t>(pass % 2)].get();
}

void FragmentFilter::calculateBounds(DisplayObject* object, DisplayObject* targetSpace, double scale,
                                     bool intersectWithStage, platform::Rectangle& resultRect,
                                     platform::Rectangle& resultPotRect) const {
    double marginX = mMarginX;
    double marginY = mMarginY;

    if (auto* stage = dynamic_cast<Stage*>(targetSpace)) {
        // The root covers the whole stage.
        if (object == stage || object == object->root()) {
            // The root covers the whole stage; margins would only reach beyond it.
            marginX = marginY = 0;
            resultRect.setTo(0, 0, stage->stageWidth(), stage->stageHeight());
        } else {
            object->getBounds(stage, resultRect);
        }
        if (intersectWithStage) {
            sStageBounds.setTo(0, 0, stage->stageWidth(), stage->stageHeight());
            RectangleUtil::intersect(resultRect, sStageBounds, resultRect);
        }
    } else {
        object->getBounds(targetSpace, resultRect);
    }

    // On an empty result resultPotRect is left unchanged; renderPasses checks resultRect before
    // using it.
    if (resultRect.isEmpty()) return;
    resultRect.setTo(resultRect.x - marginX, resultRect.y - marginY, resultRect.width + 2 * marginX,
                     resultRect.height + 2 * marginY);
    // Each side is at least MIN_TEXTURE_SIZE native pixels and then rounded up to a power of two
    // in native pixels. Example: 100 points at scale 2 gives 200 native, then 256, then 128
    // points.
    int minSize = static_cast<int>(MIN_TEXTURE_SIZE / scale);
    double minWidth = resultRect.width > minSize ? resultRect.width : minSize;
    double minHeight = resultRect.height > minSize ? resultRect.height : minSize;
    resultPotRect.setTo(resultRect.x, resultRect.y, getNextPowerOfTwo(minWidth * scale) / scale,
                        getNextPowerOfTwo(minHeight * scale) / scale);
}

void FragmentFilter::disposePassTextures() {
    for (Ref<Texture>& texture : mPassTextures)
        texture->dispose();
    mPassTextures.clear();
}

void FragmentFilter::disposeCache() {
    if (!mCache) return;
    // The batch only points at its texture, so the texture is disposed separately.
    if (Texture* texture = mCache->texture()) texture->dispose();
    mCache->dispose();
    mCache = nullptr;
}

void FragmentFilter::createPrograms() {
    // Concrete filters must override this and activate; deactivate may stay empty.
    throw platform::Error(kSubclassRequired);
}

void FragmentFilter::activate(int, platform::Context3D&, Texture*) {
    throw platform::Error(kSubclassRequired);
}

void FragmentFilter::deactivate(int, platform::Context3D&, Texture*) {}

Ref<platform::Program3D> FragmentFilter::assembleAgal(const std::string& fragmentShader,
                                                      const std::string& vertexShader) {
    // Empty texts fall back to the standard shaders. Note the parameter order: fragment first
    // here, vertex first in the call.
    return RenderSupport::assembleAgal(vertexShader.empty() ? STD_VERTEX_SHADER : vertexShader,
                                       fragmentShader.empty() ? STD_FRAGMENT_SHADER : fragmentShader);
}

void FragmentFilter::cache() {
    // Only a request; the capture happens at the next render.
    mCacheRequested = true;
    disposeCache();
}

void FragmentFilter::clearCache() {
    mCacheRequested = false;
    disposeCache();
}

// Returns a live cache if there is one. Otherwise a capture is made without storing it in mCache,
// and the guard disposes the temporary support even when renderPasses throws.
Ref<QuadBatch> FragmentFilter::compile(DisplayObject* object, Internal) {
    if (mCache) return mCache;
    auto support = platform::make<RenderSupport>();
    object->getTransformationMatrix(object->stage(), support->modelViewMatrix());
    struct DisposeOnExit {
        RenderSupport* support;
        ~DisposeOnExit() { support->dispose(); }
    } guard{support.get()};
    return renderPasses(object, *support, 1.0, true);
}

void FragmentFilter::setResolution(double value) {
    // Same check as the constructor; the new value sizes the textures at the next renderPasses.
    if (!(value > 0)) throw platform::ArgumentError(kResolutionRequired);
    mResolution = value;
}

void FragmentFilter::setNumPasses(int value) {
    // Same check as the constructor; a change in the number of textures needed is picked up by
    // updatePassTextures at the next renderPasses.
    if (value < 1) throw platform::ArgumentError(kPassRequired);
    mNumPasses = value;
}

} // namespace engine
