/*
 * Collects quads that share texture, sampling, tint, blend mode and alpha format into one vertex
 * list, so they can be drawn with a single drawTriangles call. The add methods write double vertex
 * data and a float upload copy. mUploadValidQuads counts how many quads of that float copy are
 * current, and mSyncRequired makes the next renderCustom push them into the GPU vertex buffer.
 * Upload-only batches skip the vertex list for single quads and write straight into the float
 * copy. compileObject flattens a display tree into a list of batches, moving to a new batch
 * whenever isStateChange reports an incompatible quad, and optimize later merges compatible
 * batches. Shader programs are built on first use and found again by a name that encodes their
 * sampling options.
 */
#include "render/QuadBatch.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#include <unordered_map>

#include "platform/Context3D.h"
#include "platform/Error.h"
#include "platform/EventListener.h"
#include "platform/IndexBuffer3D.h"
#include "platform/Program3D.h"
#include "platform/Stage3D.h"
#include "platform/VertexBuffer3D.h"
#include "render/Engine.h"
#include "render/FragmentFilter.h"
#include "render/FragmentFilterMode.h"
#include "render/RenderSupport.h"
#include "render/Texture.h"
#include "render/TextureSmoothing.h"
#include "scene/DisplayObjectContainer.h"
#include "scene/Image.h"
#include "scene/Internal.h"
#include "scene/MissingContextError.h"
#include "scene/Quad.h"
#include "scene/Sprite3D.h"

namespace engine {

namespace {

// Keeps one program name per option bit set, so getImageProgramName formats each string once. The
// function-local static is created on first use.
std::unordered_map<std::uint32_t, std::string>& programNameCache() {
    static std::unordered_map<std::uint32_t, std::string> cache;
    return cache;
}

// The sampler options of a texture program's source, filled in per texture.
const std::string kLookupPlaceholder = "<??"
                                       "?>";

// Only the first occurrence is replaced; when there is no match the text stays unchanged.
void replaceFirst(std::string& text, const std::string& what, const std::string& with) {
    std::size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
}

// The fully qualified class name, as error messages show it.
std::string qualifiedClassName(const DisplayObject& object) {
    // typeid on a reference to a polymorphic object gives its dynamic type, so subclasses report
    // their own name.
    const char* mangled = typeid(object).name();
    int status = 0;
    // On success the demangled string is allocated with malloc and status is 0.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // Falls back to the mangled name when demangling fails.
    std::string name = status == 0 && demangled ? demangled : mangled;
    // free accepts null, so a failed demangle needs no separate check.
    std::free(demangled);
    return name;
}

} // namespace

// Listens for context creation on the current engine's Stage3D, so buffers are rebuilt after a
// context loss. Without an engine no listener is added, and buffers come only from syncBuffers.
QuadBatch::QuadBatch() {
    Engine* engine = Engine::current();
    mStage3D = engine ? engine->stage3D() : nullptr;
    if (mStage3D) {
        mStage3D->addEventListener(platform::Event::CONTEXT3D_CREATE,
                                   platform::EventListener::bind<&QuadBatch::onContextCreated>(this), 0,
                                   true);
    }
}

// Removes the listener added in the constructor, unless dispose already removed it and cleared
// mStage3D.
QuadBatch::~QuadBatch() {
    if (mStage3D) {
        mStage3D->removeEventListener(platform::Event::CONTEXT3D_CREATE,
                                      platform::EventListener::bind<&QuadBatch::onContextCreated>(this));
    }
}

// Releases the GPU buffers and all quad data. Clearing mStage3D keeps the destructor from removing
// the listener a second time.
void QuadBatch::dispose() {
    if (mStage3D) {
        mStage3D->removeEventListener(platform::Event::CONTEXT3D_CREATE,
                                      platform::EventListener::bind<&QuadBatch::onContextCreated>(this));
        mStage3D = nullptr;
    }
    destroyBuffers();
    mVertexData.setNumVertices(0);
    mIndexData.clear();
    mUploadData.clear();
    mUploadValidQuads = 0;
    mNumQuads = 0;
    mTexture = nullptr;
    // Base disposal runs last, after the batch's own state is cleared.
    DisplayObject::dispose();
}

// A new context invalidates every old buffer, so both buffers are rebuilt and re-uploaded from the
// data kept in memory.
void QuadBatch::onContextCreated() {
    createBuffers();
}

// mSmoothing points either at a shared standard name or at mOwnSmoothing. Shared names let
// stateDiffers compare by address. Copies must call this instead of copying the pointer, or they
// would point into another batch's string.
void QuadBatch::setSmoothing(const std::string& value) {
    if (const std::string* standard = TextureSmoothing::standardName(value)) {
        mSmoothing = standard;
    } else {
        mOwnSmoothing = value;
        mSmoothing = &mOwnSmoothing;
    }
}

// Copies only the used quads: 3 quads copy 12 vertices and 18 indices. The upload copy is sized
// here and filled later, when mSyncRequired triggers the first sync. Smoothing goes through
// setSmoothing, so the copy never points at this batch's own string.
Ref<QuadBatch> QuadBatch::clone() const {
    auto copy = platform::make<QuadBatch>();
    copy->mVertexData = mVertexData.clone(0, mNumQuads * 4);
    copy->mIndexData.assign(mIndexData.begin(), mIndexData.begin() + mNumQuads * 6);
    copy->mUploadData.resize(static_cast<std::size_t>(mNumQuads) * 4 * VertexData::ELEMENTS_PER_VERTEX);
    copy->mNumQuads = mNumQuads;
    copy->mTinted = mTinted;
    copy->mTexture = mTexture;
    copy->setSmoothing(*mSmoothing);
    copy->mSyncRequired = true;
    copy->setBlendMode(blendMode());
    copy->setAlpha(alpha());
    return copy;
}

// Resizes the vertex list, the upload copy and the indices to value quads, clamped to
// MAX_NUM_QUADS, and drops quads past the new size. Only quads beyond the old capacity get index
// entries. Each quad q draws triangles (0,1,2) and (1,3,2) relative to vertex 4q, so q = 2 gives
// 8,9,10,9,11,10. The buffers are destroyed because their size no longer matches, and the next
// sync recreates them.
void QuadBatch::setCapacity(int value) {
    int oldCapacity = capacity();
    if (value == oldCapacity) return;
    // Zero or negative values are rejected, but only after the unchanged check.
    if (value < 1) throw platform::Error("Capacity must be > 0");
    if (value > MAX_NUM_QUADS) value = MAX_NUM_QUADS;
    if (mNumQuads > value) mNumQuads = value;
    mVertexData.setNumVertices(value * 4);
    mUploadData.resize(static_cast<std::size_t>(value) * 4 * VertexData::ELEMENTS_PER_VERTEX);
    invalidateUpload(value);
    mIndexData.resize(static_cast<std::size_t>(value) * 6);
    for (int q = oldCapacity; q < value; ++q) {
        auto at = static_cast<std::size_t>(q) * 6;
        auto first = static_cast<std::uint16_t>(q * 4);
        mIndexData[at] = first;
        mIndexData[at + 1] = static_cast<std::uint16_t>(first + 1);
        mIndexData[at + 2] = static_cast<std::uint16_t>(first + 2);
        mIndexData[at + 3] = static_cast<std::uint16_t>(first + 1);
        mIndexData[at + 4] = static_cast<std::uint16_t>(first + 3);
        mIndexData[at + 5] = static_cast<std::uint16_t>(first + 2);
    }
    destroyBuffers();
    mSyncRequired = true;
}

// Small batches jump straight to 16 quads and larger ones double (5 → 16, 8 → 16, 16 → 32).
// setCapacity clamps any doubling at the maximum.
void QuadBatch::expand() {
    int oldCapacity = capacity();
    if (oldCapacity >= MAX_NUM_QUADS) throw platform::Error("Exceeded maximum number of quads!");
    setCapacity(oldCapacity < 8 ? 16 : oldCapacity * 2);
}

// Builds both GPU buffers at full capacity and uploads everything. An empty vertex list creates
// nothing and leaves both buffers null.
void QuadBatch::createBuffers() {
    destroyBuffers();
    int numVertices = mVertexData.numVertices();
    if (numVertices == 0) return;
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError();
    mVertexBuffer = context->createVertexBuffer(numVertices, VertexData::ELEMENTS_PER_VERTEX, "staticDraw");
    // Converts the whole capacity, not only the used quads, so no unconverted floats are uploaded.
    updateUpload(capacity());
    mVertexBuffer->uploadFromVector(std::span<const float>(mUploadData), 0, numVertices);
    auto numIndices = static_cast<int>(mIndexData.size());
    mIndexBuffer = context->createIndexBuffer(numIndices, "staticDraw");
    mIndexBuffer->uploadFromVector(std::span<const std::uint16_t>(mIndexData), 0, numIndices);
    // Both buffers now match memory, so no sync is pending.
    mSyncRequired = false;
}

// Null buffers are skipped, so repeated calls do nothing more.
void QuadBatch::destroyBuffers() {
    if (mVertexBuffer) {
        mVertexBuffer->dispose();
        mVertexBuffer = nullptr;
    }
    if (mIndexBuffer) {
        mIndexBuffer->dispose();
        mIndexBuffer = nullptr;
    }
}

// Brings the GPU vertex buffer up to date before a draw. Index data changes only in setCapacity,
// which destroys the buffers, so the index buffer is never re-uploaded here.
void QuadBatch::syncBuffers() {
    // Buffers of a context that was lost since are dead: make new ones.
    if (!mVertexBuffer || mVertexBuffer->context() == nullptr) {
        createBuffers();
        return;
    }
    // Only the quads a draw reads: what lies beyond them is drawn by nobody.
    updateUpload(mNumQuads);
    mVertexBuffer->uploadFromVector(std::span<const float>(mUploadData), 0, mNumQuads * 4);
    mSyncRequired = false;
}

// Converts quads from mUploadValidQuads up to toQuad, from the double vertex list into floats. For
// example, valid 3 and toQuad 5 converts vertices 12 to 19 and raises the mark to 5.
void QuadBatch::updateUpload(int toQuad) {
    // Batches that upload only hold their quads in the upload copy alone.
    if (mUploadOnly || toQuad <= mUploadValidQuads) return;
    writeUpload(mVertexData, mUploadValidQuads * 4, mUploadValidQuads * 4, (toQuad - mUploadValidQuads) * 4);
    mUploadValidQuads = toQuad;
}

// Narrows count vertices of doubles into floats, element by element. Callers must keep both ranges
// inside their arrays.
void QuadBatch::writeUpload(const VertexData& source, int sourceVertex, int targetVertex, int count) {
    constexpr std::size_t kValues = VertexData::ELEMENTS_PER_VERTEX;
    const double* from = source.rawData().data() + static_cast<std::size_t>(sourceVertex) * kValues;
    float* to = mUploadData.data() + static_cast<std::size_t>(targetVertex) * kValues;
    for (std::size_t i = 0, end = static_cast<std::size_t>(count) * kValues; i < end; ++i)
        to[i] = static_cast<float>(from[i]);
}

// Makes the batch write quads straight into the upload copy. The four-vertex scratch list serves
// translucent quads in addQuadInFull. The Internal tag limits callers to engine code.
void QuadBatch::setUploadOnly(Internal) {
    mUploadOnly = true;
    mQuadScratch.setNumVertices(4);
}

// Draws every quad in one call. It syncs buffers if needed, picks blend factors and a program,
// sets constants and attributes, draws, and then unbinds what it bound.
void QuadBatch::renderCustom(const platform::Matrix3D& mvpMatrix, double parentAlpha,
                             const std::string* blendMode) {
    if (mNumQuads == 0) return;
    if (mSyncRequired) syncBuffers();
    bool pma = mVertexData.premultipliedAlpha();
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError();
    // A parent alpha below one needs the colour multiply even for untinted textures.
    bool tinted = mTinted || parentAlpha != 1.0;
    // Premultiplied colours scale in all four channels, others only in alpha. parentAlpha 0.5
    // gives (0.5,0.5,0.5,0.5) or (1,1,1,0.5).
    double k = pma ? parentAlpha : 1.0;
    std::array<double, 4> renderAlpha{k, k, k, parentAlpha};

    if (mSolid) {
        // Opaque texels at full alpha: blending would only give them back.
        context->setBlendFactors("one", "zero");
    } else {
        // A batch drawn on its own without a mode of its own draws normally.
        const std::string& mode = blendMode ? *blendMode : this->blendMode();
        RenderSupport::setBlendFactors(pma, mode == "auto" ? std::string("normal") : mode);
    }
    // A solid batch reads level 0 only: a sampler without mip-level selection gives the same.
    context->setProgram(mixed() ? mixProgram()
                                : programFor(tinted, mTexture && mTexture->mipMapping() && !mSolid));
    // vc0 holds the colour multiplier. The matrix fills vc1 to vc4, as m44 op, va0, vc1 expects.
    context->setProgramConstantsFromVector("vertex", 0, renderAlpha, 1);
    if (mixed()) {
        // The mix share goes into every channel of fc0 for mul ft1, ft1, fc0.
        std::array<double, 4> share{mMixAlpha, mMixAlpha, mMixAlpha, mMixAlpha};
        context->setProgramConstantsFromVector("fragment", 0, share, 1);
    }
    context->setProgramConstantsFromMatrix("vertex", 1, mvpMatrix, true);
    context->setVertexBufferAt(0, mVertexBuffer.get(), VertexData::POSITION_OFFSET, "float2");
    // In a mixed batch attribute 1 carries the upper quad's texture coordinates from the colour
    // slot, hence float2.
    if (mixed())
        context->setVertexBufferAt(1, mVertexBuffer.get(), VertexData::COLOR_OFFSET, "float2");
    else if (!mTexture || tinted)
        context->setVertexBufferAt(1, mVertexBuffer.get(), VertexData::COLOR_OFFSET, "float4");
    if (mTexture) {
        context->setTextureAt(0, mTexture->base());
        context->setVertexBufferAt(2, mVertexBuffer.get(), VertexData::TEXCOORD_OFFSET, "float2");
    }
    // Two triangles per quad.
    context->drawTriangles(mIndexBuffer.get(), 0, mNumQuads * 2);
    // Unbinding leaves no texture or attribute behind for a later draw that binds fewer.
    if (mTexture) {
        context->setTextureAt(0, nullptr);
        context->setVertexBufferAt(2, nullptr);
    }
    context->setVertexBufferAt(1, nullptr);
    context->setVertexBufferAt(0, nullptr);
}

// Marks the texels opaque, so renderCustom draws without blending and without mip-level sampling;
// reset clears the mark.
void QuadBatch::setSolid(Internal) noexcept {
    mSolid = true;
}

// Folds a translucent quad lying exactly over this batch's single quad into a cross-fade that the
// mix program draws as lower + (upper − lower) × alpha. Alpha 0.25 gives 0.75 of the lower texel
// plus 0.25 of the upper one. Every refusal returns false before anything is written, so the
// caller can add the quad normally.
bool QuadBatch::mixOver(Quad* quad, const platform::Matrix& modelViewMatrix, double alpha, Internal) {
    if (!mUploadOnly || !mSolid || mNumQuads != 1 || mixed() || !mTexture || !(alpha > 0.0 && alpha < 1.0))
        return false;
    constexpr std::size_t kValues = VertexData::ELEMENTS_PER_VERTEX;
    const VertexData& source = quad->drawnVertexData();
    if (source.numVertices() < 4) return false;
    const double* from = source.rawData().data();
    float* to = mUploadData.data();
    const platform::Matrix& m = modelViewMatrix;
    // The corners as the lower quad's were converted: equal floats, equal pixels covered.
    for (std::size_t i = 0; i < 4 * kValues; i += kValues) {
        const double x = from[i];
        const double y = from[i + 1];
        if (static_cast<float>(m.a * x + m.c * y + m.tx) != to[i] ||
            static_cast<float>(m.b * x + m.d * y + m.ty) != to[i + 1])
            return false;
    }
    // The lower quad draws untinted: its colours are not read, their place takes the upper
    // quad's texture coordinates.
    for (std::size_t i = 0; i < 4 * kValues; i += kValues) {
        to[i + VertexData::COLOR_OFFSET] = static_cast<float>(from[i + VertexData::TEXCOORD_OFFSET]);
        to[i + VertexData::COLOR_OFFSET + 1] = static_cast<float>(from[i + VertexData::TEXCOORD_OFFSET + 1]);
    }
    mMixAlpha = alpha;
    // The rewritten colour slots reach the GPU on the next sync.
    mSyncRequired = true;
    return true;
}

// Empties the batch for reuse by compileObject. Its arrays, capacity and GPU buffers stay, and the
// next sync refreshes them. The smoothing goes back to an empty name.
void QuadBatch::reset() {
    mNumQuads = 0;
    mTexture = nullptr;
    mSolid = false;
    mMixAlpha = 0.0;
    setSmoothing({});
    mSyncRequired = true;
}

// Writes one quad into the upload copy, with its positions passed through the affine matrix: x' =
// a·x + c·y + tx and y' = b·x + d·y + ty. With a = d = 1 and tx = 10, the point (2,3) becomes
// (12,3). Colours and texture coordinates pass through unchanged.
void QuadBatch::writeUploadTransformed(const VertexData& source, const platform::Matrix& matrix,
                                       int targetVertex) {
    constexpr std::size_t kValues = VertexData::ELEMENTS_PER_VERTEX;
    // A quad has its four vertices; anything shorter is refused as the vertex list would.
    if (source.numVertices() < 4) throw platform::RangeError("A quad needs 4 vertices");
    const double* from = source.rawData().data();
    float* to = mUploadData.data() + static_cast<std::size_t>(targetVertex) * kValues;
    // Every value converted in one flat pass (which the compiler turns into vector code), then
    // the positions replaced by their transformed points.
    for (std::size_t i = 0; i < 4 * kValues; ++i)
        to[i] = static_cast<float>(from[i]);
    const double a = matrix.a, b = matrix.b, c = matrix.c, d = matrix.d, tx = matrix.tx, ty = matrix.ty;
    for (std::size_t i = 0; i < 4 * kValues; i += kValues) {
        const double x = from[i];
        const double y = from[i + 1];
        to[i] = static_cast<float>(a * x + c * y + tx);
        to[i + 1] = static_cast<float>(b * x + d * y + ty);
    }
}

// Same as addQuad, with the image's own texture and smoothing.
void QuadBatch::addImage(Image* image, double parentAlpha, const platform::Matrix* modelViewMatrix,
                         const std::string& blendMode) {
    addQuad(image, parentAlpha, image->texture(), image->smoothing(), modelViewMatrix, blendMode);
}

void QuadBatch::addQuad(Quad* quad, double parentAlpha, Texture* texture, const std::string& smoothing,
                        const platform::Matrix* modelViewMatrix, const std::string& blendMode) {
    // Nearly every quad of a frame: opaque, joining a started batch of the render support's
    // with room left. Only the first quad sets the batch's state, and only growth, translucency
    // or a list of vertices kept need the whole way.
    if (mUploadOnly && mNumQuads > 0 && mNumQuads < capacity() && parentAlpha * quad->alpha() == 1.0) {
        // Without a given matrix, the quad's own transformation is used.
        writeUploadTransformed(quad->drawnVertexData(),
                               modelViewMatrix ? *modelViewMatrix : quad->transformationMatrix(),
                               mNumQuads * 4);
        mSyncRequired = true;
        ++mNumQuads;
        return;
    }
    addQuadInFull(quad, parentAlpha, texture, smoothing, modelViewMatrix, blendMode);
}

// The general path: it grows the batch, takes the batch state from the first quad, and writes the
// quad either into the upload copy alone or into the vertex list. Alpha combines parent and quad,
// so 0.5 × 0.8 scales the vertex alpha by 0.4.
void QuadBatch::addQuadInFull(Quad* quad, double parentAlpha, Texture* texture, const std::string& smoothing,
                              const platform::Matrix* modelViewMatrix, const std::string& blendMode) {
    if (!modelViewMatrix) modelViewMatrix = &quad->transformationMatrix();
    double alpha = parentAlpha * quad->alpha();
    // Taken before expand, which keeps the existing quads in place, so the index stays valid.
    int vertexID = mNumQuads * 4;
    if (mNumQuads + 1 > capacity()) expand();
    if (mNumQuads == 0) {
        setBlendMode(blendMode.empty() ? quad->blendMode() : blendMode);
        mTexture = texture;
        // Untextured batches never count as tinted, since their colours are always read.
        mTinted = texture ? (quad->tinted() || parentAlpha != 1.0) : false;
        setSmoothing(smoothing);
        if (quad->premultipliedAlpha() != mVertexData.premultipliedAlpha()) {
            mVertexData.setPremultipliedAlpha(quad->premultipliedAlpha(), !mUploadOnly);
            // Floats converted under the old alpha format no longer match, so the upload is
            // invalidated from quad 0.
            invalidateUpload(0);
        }
    }
    if (mUploadOnly && alpha == 1.0) {
        // The common case reads the quad's vertices in place: no scratch list, one pass.
        writeUploadTransformed(quad->drawnVertexData(), *modelViewMatrix, vertexID);
    } else if (mUploadOnly) {
        // The scratch list takes the batch's alpha format before the quad is copied in.
        mQuadScratch.setPremultipliedAlpha(mVertexData.premultipliedAlpha(), false);
        quad->copyVertexDataTransformedTo(mQuadScratch, 0, modelViewMatrix);
        if (alpha != 1.0) mQuadScratch.scaleAlpha(0, alpha, 4);
        writeUpload(mQuadScratch, 0, vertexID, 4);
    } else {
        quad->copyVertexDataTransformedTo(mVertexData, vertexID, modelViewMatrix);
        if (alpha != 1.0) mVertexData.scaleAlpha(vertexID, alpha, 4);
        // Converted while its values are at hand, unless an earlier quad waits for the upload.
        if (mUploadValidQuads >= mNumQuads) {
            writeUpload(mVertexData, vertexID, vertexID, 4);
            // max keeps a higher mark, such as one left by a capacity-wide conversion. Valid 3
            // with 3 quads becomes 4, and valid 5 stays 5.
            mUploadValidQuads = std::max(mUploadValidQuads, mNumQuads + 1);
        }
    }
    mSyncRequired = true;
    ++mNumQuads;
}

// Appends every quad of another batch, transformed and with its alpha applied. Into an empty
// batch, it also takes over blend mode, texture, smoothing, tint and alpha format. Capacity grows
// to exactly what is needed: 10 + 7 quads in a 16-quad batch gives 17.
void QuadBatch::addQuadBatch(QuadBatch* quadBatch, double parentAlpha,
                             const platform::Matrix* modelViewMatrix, const std::string& blendMode) {
    if (!modelViewMatrix) modelViewMatrix = &quadBatch->transformationMatrix();
    bool tinted = quadBatch->mTinted || parentAlpha != 1.0;
    double alpha = parentAlpha * quadBatch->alpha();
    int vertexID = mNumQuads * 4;
    int numQuads = quadBatch->numQuads();
    // The vertex list holds no more than the maximum: refuse instead of writing past it.
    if (mNumQuads + numQuads > MAX_NUM_QUADS) throw platform::Error("Exceeded maximum number of quads!");
    // An empty source adds nothing, but only after the maximum check.
    if (numQuads == 0) return;
    if (mNumQuads + numQuads > capacity()) setCapacity(mNumQuads + numQuads);
    if (mNumQuads == 0) {
        setBlendMode(blendMode.empty() ? quadBatch->blendMode() : blendMode);
        mTexture = quadBatch->mTexture;
        setSmoothing(*quadBatch->mSmoothing);
        mTinted = tinted;
        mVertexData.setPremultipliedAlpha(quadBatch->mVertexData.premultipliedAlpha(), false);
    }
    // The vertex list receives the quads even in upload-only mode; they are converted from there.
    quadBatch->mVertexData.copyTransformedTo(mVertexData, vertexID, modelViewMatrix, 0, numQuads * 4);
    if (alpha != 1.0) mVertexData.scaleAlpha(vertexID, alpha, numQuads * 4);
    if (mUploadOnly) {
        writeUpload(mVertexData, vertexID, vertexID, numQuads * 4);
    } else {
        invalidateUpload(mNumQuads);
        // The new quads are converted at once only when the valid mark sits exactly at the first
        // of them; otherwise a later updateUpload converts them.
        if (mUploadValidQuads == mNumQuads) updateUpload(mNumQuads + numQuads);
    }
    mSyncRequired = true;
    mNumQuads += numQuads;
}

// Tells whether quads with these properties can join this batch's draw. An empty batch accepts
// anything, and going past MAX_NUM_QUADS always splits. Different texture objects with the same
// base and repeat still share one batch.
bool QuadBatch::stateDiffers(bool tinted, double parentAlpha, Texture* texture, const std::string& smoothing,
                             const std::string& blendMode, int numQuads, bool premultipliedAlpha) const {
    if (mNumQuads == 0) return false;
    if (mNumQuads + numQuads > MAX_NUM_QUADS) return true;
    // Colours stored the other way cannot share one draw: the colour multiplier and the blend
    // factors both depend on the mode.
    if (premultipliedAlpha != mVertexData.premultipliedAlpha()) return true;
    // Names are mostly shared ones (see setSmoothing), equal when their addresses are.
    auto same = [](const std::string& a, const std::string& b) { return &a == &b || a == b; };
    // Two untextured sides differ only by blend mode; tint and smoothing are not compared.
    if (!mTexture && !texture) return !same(this->blendMode(), blendMode);
    if (!mTexture || !texture) return true;
    if (mTexture != texture) {
        if (mTexture->base() != texture->base()) return true;
        if (mTexture->repeat() != texture->repeat()) return true;
    }
    if (!same(*mSmoothing, smoothing)) return true;
    // The incoming side counts as tinted when parentAlpha is below one, matching how addQuadInFull
    // sets mTinted.
    if (mTinted != (tinted || parentAlpha != 1.0)) return true;
    return !same(this->blendMode(), blendMode);
}

// Applies the matrix to the quad's four vertices in the vertex list.
void QuadBatch::transformQuad(int quadID, const platform::Matrix& matrix) {
    mVertexData.transformVertex(quadID * 4, matrix, 4);
    invalidateUpload(quadID);
    mSyncRequired = true;
}

// vertexID runs from 0 to 3 within the quad.
std::uint32_t QuadBatch::getVertexColor(int quadID, int vertexID) const {
    return mVertexData.getColor(quadID * 4 + vertexID);
}

void QuadBatch::setVertexColor(int quadID, int vertexID, std::uint32_t color) {
    mVertexData.setColor(quadID * 4 + vertexID, color);
    // For vertexID 0 to 3 this is quadID again: quad 2 vertex 3 gives 11 / 4 = 2.
    invalidateUpload((quadID * 4 + vertexID) / 4);
    mSyncRequired = true;
}

double QuadBatch::getVertexAlpha(int quadID, int vertexID) const {
    return mVertexData.getAlpha(quadID * 4 + vertexID);
}

void QuadBatch::setVertexAlpha(int quadID, int vertexID, double alpha) {
    mVertexData.setAlpha(quadID * 4 + vertexID, alpha);
    invalidateUpload((quadID * 4 + vertexID) / 4);
    mSyncRequired = true;
}

// Read from the quad's first vertex; after setVertexColor the others may differ.
std::uint32_t QuadBatch::getQuadColor(int quadID) const {
    return mVertexData.getColor(quadID * 4);
}

void QuadBatch::setQuadColor(int quadID, std::uint32_t color) {
    for (int i = 0; i < 4; ++i)
        mVertexData.setColor(quadID * 4 + i, color);
    invalidateUpload(quadID);
    mSyncRequired = true;
}

// Read from the quad's first vertex only.
double QuadBatch::getQuadAlpha(int quadID) const {
    return mVertexData.getAlpha(quadID * 4);
}

void QuadBatch::setQuadAlpha(int quadID, double alpha) {
    for (int i = 0; i < 4; ++i)
        mVertexData.setAlpha(quadID * 4 + i, alpha);
    invalidateUpload(quadID);
    mSyncRequired = true;
}

// Overwrites the quad at quadID with quad's vertices, using its own transform and alpha. The
// vertex index is quadID × 4 truncated to int.
void QuadBatch::setQuad(double quadID, Quad* quad) {
    int vertexID = static_cast<int>(quadID * 4);
    quad->copyVertexDataTransformedTo(mVertexData, vertexID, &quad->transformationMatrix());
    if (quad->alpha() != 1.0) mVertexData.scaleAlpha(vertexID, quad->alpha(), 4);
    invalidateUpload(vertexID / 4);
    mSyncRequired = true;
}

platform::Rectangle QuadBatch::getQuadBounds(int quadID, const platform::Matrix* transformationMatrix) const {
    return mVertexData.getBounds(transformationMatrix, quadID * 4, 4);
}

// Covers only the used quads. In the batch's own space no matrix is applied; otherwise the matrix
// to targetSpace is.
platform::Rectangle& QuadBatch::getBounds(DisplayObject* targetSpace, platform::Rectangle& resultRect) {
    if (targetSpace == this) return mVertexData.getBounds(nullptr, 0, mNumQuads * 4, resultRect);
    platform::Matrix matrix;
    getTransformationMatrix(targetSpace, matrix);
    return mVertexData.getBounds(&matrix, 0, mNumQuads * 4, resultRect);
}

// Batchable batches merge into the render support's current batch. Others first finish that batch,
// so draw order holds, then count one draw and render with the support's matrix and blend mode.
void QuadBatch::render(RenderSupport& support, double parentAlpha) {
    if (mNumQuads == 0) return;
    if (mBatchable) {
        support.batchQuadBatch(this, parentAlpha);
    } else {
        support.finishQuadBatch();
        support.raiseDrawCount(1);
        renderCustom(support.mvpMatrix3D(), alpha() * parentAlpha, &support.blendMode());
    }
}

platform::Program3D* QuadBatch::getProgram(bool tinted) {
    return programFor(tinted, mTexture && mTexture->mipMapping());
}

// Compiles a program only on first use and afterwards finds it by name. The name encodes every
// option the shader text depends on. Untextured programs multiply vertex colours, tinted ones
// sample and then multiply, and plain ones sample straight to output.
platform::Program3D* QuadBatch::programFor(bool tinted, bool mipMapping) {
    Engine* engine = Engine::current();
    if (!engine) throw MissingContextError();
    std::string name = mTexture ? getImageProgramName(tinted, mipMapping, mTexture->repeat(),
                                                      mTexture->format(), *mSmoothing)
                                : QUAD_PROGRAM_NAME;
    if (platform::Program3D* program = engine->getProgram(name)) return program;

    std::string vertexShader;
    std::string fragmentShader;
    if (!mTexture) {
        vertexShader = "m44 op, va0, vc1 \nmul v0, va1, vc0 \n";
        fragmentShader = "mov oc, v0       \n";
    } else if (tinted) {
        vertexShader = "m44 op, va0, vc1 \nmul v0, va1, vc0 \nmov v1, va2      \n";
        fragmentShader = "tex ft1,  v1, fs0 <??"
                         "?> \nmul  oc, ft1,  v0       \n";
    } else {
        vertexShader = "m44 op, va0, vc1 \nmov v1, va2      \n";
        fragmentShader = "tex  oc,  v1, fs0 <??"
                         "?> \n";
    }
    if (mTexture) {
        replaceFirst(fragmentShader, kLookupPlaceholder,
                     RenderSupport::getTextureLookupFlags(mTexture->format(), mipMapping, mTexture->repeat(),
                                                          *mSmoothing));
    }
    return engine->registerProgramFromSource(name, vertexShader, fragmentShader);
}

platform::Program3D* QuadBatch::mixProgram() {
    Engine* engine = Engine::current();
    if (!engine) throw MissingContextError();
    // Named after the sampling it shares with the image programs ("QB_m." and their bits).
    std::string name =
        "QB_m" +
        getImageProgramName(false, false, mTexture->repeat(), mTexture->format(), *mSmoothing).substr(4);
    if (platform::Program3D* program = engine->getProgram(name)) return program;
    // The lower quad's texels from v1, the upper one's from v0, mixed by the share in fc0.
    const std::string lookup =
        RenderSupport::getTextureLookupFlags(mTexture->format(), false, mTexture->repeat(), *mSmoothing);
    const std::string vertexShader = "m44 op, va0, vc1 \nmov v0, va1 \nmov v1, va2 \n";
    const std::string fragmentShader = "tex ft0, v1, fs0 " + lookup + " \ntex ft1, v0, fs0 " + lookup +
                                       " \nsub ft1, ft1, ft0 \nmul ft1, ft1, fc0 \nadd oc, ft0, ft1 \n";
    return engine->registerProgramFromSource(name, vertexShader, fragmentShader);
}

// Flattens object and its descendants into quadBatches, reusing batches already in the list. ID -1
// marks the root call.
void QuadBatch::compile(DisplayObject* object, std::vector<Ref<QuadBatch>>& quadBatches) {
    compileObject(object, quadBatches, -1, platform::Matrix(), 1.0, {}, false);
}

// Returns the index of the batch that took the last quad, so the next sibling continues there.
int QuadBatch::compileObject(DisplayObject* object, std::vector<Ref<QuadBatch>>& quadBatches, int quadBatchID,
                             const platform::Matrix& transformationMatrix, double alpha,
                             const std::string& blendMode, bool ignoreCurrentFilter) {
    if (!object) throw platform::ArgumentError("Cannot compile a null display object");
    if (dynamic_cast<const Sprite3D*>(object))
        throw platform::IllegalOperationError("Sprite3D objects cannot be flattened");

    double objectAlpha = object->alpha();
    auto* container = dynamic_cast<DisplayObjectContainer*>(object);
    auto* quad = dynamic_cast<Quad*>(object);
    auto* batch = dynamic_cast<QuadBatch*>(object);
    bool isRoot = quadBatchID == -1;
    std::string mode = blendMode;

    // The root's own alpha, transform and filter are ignored, so the result lies in the object's
    // own space.
    if (isRoot) {
        quadBatchID = 0;
        objectAlpha = 1.0;
        mode = object->blendMode();
        ignoreCurrentFilter = true;
        // The first batch is either created or reused after being emptied.
        if (quadBatches.empty())
            quadBatches.push_back(platform::make<QuadBatch>());
        else
            quadBatches[0]->reset();
    }

    // A filter's output stands in for the object, or goes above or below it; the object's own
    // alpha is applied inside the nested calls.
    FragmentFilter* filter = object->filter();
    // a includes the object's alpha, for children and the state check. Plain alpha goes to
    // addQuad, which multiplies by the quad's alpha itself.
    double a = alpha * objectAlpha;
    if (filter && !ignoreCurrentFilter) {
        // With ABOVE the object is compiled first and the filter output on top; with BELOW the
        // order is reversed.
        if (filter->mode() == FragmentFilterMode::ABOVE)
            quadBatchID =
                compileObject(object, quadBatches, quadBatchID, transformationMatrix, alpha, mode, true);
        const Ref<QuadBatch> output = filter->compile(object, Internal());
        quadBatchID =
            compileObject(output.get(), quadBatches, quadBatchID, transformationMatrix, alpha, mode, false);
        if (filter->mode() == FragmentFilterMode::BELOW)
            quadBatchID =
                compileObject(object, quadBatches, quadBatchID, transformationMatrix, alpha, mode, true);
    } else if (container) {
        platform::Matrix childMatrix;
        // Read each time: nothing here changes the list, but an index past the end is never read.
        for (int i = 0; i < container->numChildren(); ++i) {
            DisplayObject* child = container->getChildAt(i);
            // Children without a visible area are skipped.
            if (!child->hasVisibleArea()) continue;
            // The mode "auto" inherits the parent's mode.
            const std::string& childMode = child->blendMode() == "auto" ? mode : child->blendMode();
            childMatrix = transformationMatrix;
            RenderSupport::transformMatrixForObject(childMatrix, child);
            quadBatchID = compileObject(child, quadBatches, quadBatchID, childMatrix, a, childMode, false);
        }
    } else if (quad || batch) {
        Texture* texture = nullptr;
        std::string smoothing;
        bool tinted = false;
        bool premultipliedAlpha = true;
        int count = 1;
        if (quad) {
            if (auto* image = dynamic_cast<Image*>(quad)) {
                texture = image->texture();
                smoothing = image->smoothing();
            }
            tinted = quad->tinted();
            premultipliedAlpha = quad->premultipliedAlpha();
        } else {
            count = batch->numQuads();
            tinted = batch->tinted();
            texture = batch->texture();
            smoothing = batch->smoothing();
            premultipliedAlpha = batch->premultipliedAlpha();
        }
        auto index = static_cast<std::size_t>(quadBatchID);
        // A state change moves on to the next batch, creating one only past the end of the list.
        if (quadBatches[index]->isStateChange(tinted, a, texture, smoothing, mode, count,
                                              premultipliedAlpha)) {
            ++quadBatchID;
            ++index;
            if (quadBatches.size() <= index) quadBatches.push_back(platform::make<QuadBatch>());
            quadBatches[index]->reset();
        }
        if (quad)
            quadBatches[index]->addQuad(quad, alpha, texture, smoothing, &transformationMatrix, mode);
        else
            quadBatches[index]->addQuadBatch(batch, alpha, &transformationMatrix, mode);
    } else {
        // The demangled class name tells which object type could not be flattened.
        throw platform::Error("Unsupported display object: " + qualifiedClassName(*object));
    }

    // Batches left from an earlier compile beyond the last used one are disposed and removed: 5
    // old batches with a last ID of 2 leaves 3.
    if (isRoot) {
        while (quadBatches.size() > static_cast<std::size_t>(quadBatchID) + 1) {
            quadBatches.back()->dispose();
            quadBatches.pop_back();
        }
    }
    return quadBatchID;
}

// Merges any later batch that fits into an earlier one and removes it. After an erase, j stays
// put, because the next batch has moved into slot j.
void QuadBatch::optimize(std::vector<Ref<QuadBatch>>& quadBatches) {
    for (std::size_t i = 0; i < quadBatches.size(); ++i) {
        QuadBatch* first = quadBatches[i].get();
        std::size_t j = i + 1;
        while (j < quadBatches.size()) {
            QuadBatch* other = quadBatches[j].get();
            if (!first->isStateChange(other->tinted(), 1.0, other->texture(), other->smoothing(),
                                      other->blendMode(), other->numQuads(), other->premultipliedAlpha())) {
                first->addQuadBatch(other);
                other->dispose();
                quadBatches.erase(quadBatches.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
    }
}

// Packs the options into bits: tinted 1, mipMap 2, repeat 4, smoothing "none" 8 or "trilinear" 16,
// format "compressed" 32 or "compressedAlpha" 64. Tinted with repeat and "none" gives 1 + 4 + 8 =
// 13, which becomes "QB_i.d".
std::string QuadBatch::getImageProgramName(bool tinted, bool mipMap, bool repeat, const std::string& format,
                                           const std::string& smoothing) {
    std::uint32_t bits = 0;
    if (tinted) bits |= 1;
    if (mipMap) bits |= 1 << 1;
    if (repeat) bits |= 1 << 2;
    if (smoothing == "none")
        bits |= 1 << 3;
    else if (smoothing == "trilinear")
        bits |= 1 << 4;
    if (format == "compressed")
        bits |= 1 << 5;
    else if (format == "compressedAlpha")
        bits |= 1 << 6;

    auto& cache = programNameCache();
    auto found = cache.find(bits);
    if (found != cache.end()) return found->second;
    // The bits never exceed 0x7f, so at most two hex digits follow "QB_i." and the buffer holds
    // them.
    char text[16];
    std::snprintf(text, sizeof text, "QB_i.%x", bits);
    // emplace returns the stored entry, which stays in the cache for later calls.
    return cache.emplace(bits, text).first->second;
}

} // namespace engine
