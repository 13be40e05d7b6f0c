#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/VertexData.h"
#include "scene/DisplayObject.h"

namespace platform {
class Event;
class IndexBuffer3D;
class Program3D;
class Stage3D;
class VertexBuffer3D;
} // namespace platform

namespace engine {

class Image;
struct Internal;
class Quad;
class Texture;

// Up to 16,383 quads that share one texture (or none), smoothing, tint state, premultiplied
// mode and blend mode, drawn with one GPU draw call. The render support feeds quads into a list
// of these; containers that flatten their content and text keep their own.
//
// The GPU buffers always cover the whole capacity; they are made at the first draw and remade
// whenever the layer announces a new context. A draw uploads only the quads in use.
class QuadBatch : public DisplayObject {
public:
    static constexpr int MAX_NUM_QUADS = 16383;
    static inline const std::string QUAD_PROGRAM_NAME = "QB_q";

    // Needs a current engine.
    QuadBatch();
    ~QuadBatch() override;

    void dispose() override;
    using DisplayObject::getBounds;
    platform::Rectangle& getBounds(DisplayObject* targetSpace, platform::Rectangle& resultRect) override;
    void render(RenderSupport& support, double parentAlpha) override;

    Ref<QuadBatch> clone() const;
    void onVertexDataChanged() noexcept { mSyncRequired = true; }

    void renderCustom(const platform::Matrix3D& mvpMatrix, double parentAlpha = 1.0,
                      const std::string* blendMode = nullptr);
    void reset();

    // An image with its own texture and smoothing, as `addQuad` takes them.
    void addImage(Image* image, double parentAlpha = 1.0, const platform::Matrix* modelViewMatrix = nullptr,
                  const std::string& blendMode = {});
    // Raises Error "Exceeded maximum number of quads!" when the batch is full.
    void addQuad(Quad* quad, double parentAlpha = 1.0, Texture* texture = nullptr,
                 const std::string& smoothing = {}, const platform::Matrix* modelViewMatrix = nullptr,
                 const std::string& blendMode = {});
    // Raises Error "Exceeded maximum number of quads!" when the sum would not fit.
    void addQuadBatch(QuadBatch* quadBatch, double parentAlpha = 1.0,
                      const platform::Matrix* modelViewMatrix = nullptr, const std::string& blendMode = {});
    // True when content of this state must go into a new batch; never for an empty batch.
    bool isStateChange(bool tinted, double parentAlpha, Texture* texture, const std::string& smoothing,
                       const std::string& blendMode, int numQuads = 1, bool premultipliedAlpha = true) const {
        // Asked for every quad drawn, and mostly about the state the batch already has, named
        // by the very texts it holds: that answer needs no closer look.
        if (texture == mTexture && &smoothing == mSmoothing && &blendMode == &this->blendMode() &&
            premultipliedAlpha == mVertexData.premultipliedAlpha() &&
            mTinted == (tinted || parentAlpha != 1.0) && mNumQuads + numQuads <= MAX_NUM_QUADS)
            return false;
        return stateDiffers(tinted, parentAlpha, texture, smoothing, blendMode, numQuads, premultipliedAlpha);
    }

    void transformQuad(int quadID, const platform::Matrix& matrix);
    std::uint32_t getVertexColor(int quadID, int vertexID) const;
    void setVertexColor(int quadID, int vertexID, std::uint32_t color);
    double getVertexAlpha(int quadID, int vertexID) const;
    void setVertexAlpha(int quadID, int vertexID, double alpha);
    std::uint32_t getQuadColor(int quadID) const;
    void setQuadColor(int quadID, std::uint32_t color);
    double getQuadAlpha(int quadID) const;
    void setQuadAlpha(int quadID, double alpha);
    void setQuad(double quadID, Quad* quad);
    platform::Rectangle getQuadBounds(int quadID,
                                      const platform::Matrix* transformationMatrix = nullptr) const;

    int numQuads() const noexcept { return mNumQuads; }
    bool tinted() const noexcept { return mTinted; }
    Texture* texture() const noexcept { return mTexture; }
    const std::string& smoothing() const noexcept { return *mSmoothing; }
    bool premultipliedAlpha() const noexcept { return mVertexData.premultipliedAlpha(); }
    bool batchable() const noexcept { return mBatchable; }
    void setBatchable(bool value) noexcept { mBatchable = value; }
    int capacity() const noexcept { return mVertexData.numVertices() / 4; }
    // Below 1 raises Error "Capacity must be > 0"; above the maximum becomes the maximum.
    void setCapacity(int value);
    const VertexData& vertexData() const noexcept { return mVertexData; }
    const std::vector<std::uint16_t>& indexData() const noexcept { return mIndexData; }
    bool hasBuffers() const noexcept { return mVertexBuffer != nullptr; }

    platform::Program3D* getProgram(bool tinted);

    // For the render support's own batches, whose vertices nobody reads back: a quad added
    // alone passes through a four-vertex scratch list on its way to the upload copy, and the
    // vertex list is left as it was.
    void setUploadOnly(Internal);
    // The render support's word, given once the first quad is in: every quad of this batch is
    // opaque throughout and reads the first mip level only, so blending would leave exactly
    // its own colours (source × 1 + target × 0) and mip-level selection would pick level 0.
    // It is drawn without either. Only ever drawn with alpha 1; `reset` forgets it.
    void setSolid(Internal) noexcept;
    bool solid() const noexcept { return mSolid; }
    // Lays `quad`, drawn at `alpha` (0 < alpha < 1), over the one quad of a solid batch when,
    // transformed by `modelViewMatrix`, it has the same corners. The batch then draws both in
    // one pass, mixing the upper one's texels into the lower one's by `alpha`, instead of a
    // second pass that blends them. The render support vouches for the rest: the quad is white,
    // opaque throughout, read at level 0 and sampled as the lower one. False, with nothing
    // changed, when the corners differ.
    bool mixOver(Quad* quad, const platform::Matrix& modelViewMatrix, double alpha, Internal);
    bool mixed() const noexcept { return mMixAlpha > 0.0; }
    // Turns the drawing of `object`'s subtree into batches in the object's own space (its own
    // transformation, alpha and filter are left to whoever draws them), reusing the batches
    // already in the list and disposing the ones left over. A batch may keep the blend mode
    // "auto", which the drawer resolves. A 3D container in the subtree raises
    // IllegalOperationError "Sprite3D objects cannot be flattened"; an object that is neither
    // container, quad nor batch raises Error "Unsupported display object: " and its class.
    static void compile(DisplayObject* object, std::vector<Ref<QuadBatch>>& quadBatches);
    // The recursive step of `compile`: appends the drawing of `object` from batch
    // `quadBatchID` on (-1 for the root) and returns the index of the batch written last.
    static int compileObject(DisplayObject* object, std::vector<Ref<QuadBatch>>& quadBatches, int quadBatchID,
                             const platform::Matrix& transformationMatrix, double alpha = 1.0,
                             const std::string& blendMode = {}, bool ignoreCurrentFilter = false);
    // Merges every batch into the first earlier one it can join, so drawing order is lost.
    static void optimize(std::vector<Ref<QuadBatch>>& quadBatches);

    static std::string getImageProgramName(bool tinted, bool mipMap = true, bool repeat = false,
                                           const std::string& format = "bgra",
                                           const std::string& smoothing = "bilinear");

private:
    platform::Program3D* programFor(bool tinted, bool mipMapping);
    platform::Program3D* mixProgram();
    bool stateDiffers(bool tinted, double parentAlpha, Texture* texture, const std::string& smoothing,
                      const std::string& blendMode, int numQuads, bool premultipliedAlpha) const;
    [[gnu::noinline]] void addQuadInFull(Quad* quad, double parentAlpha, Texture* texture,
                                         const std::string& smoothing,
                                         const platform::Matrix* modelViewMatrix,
                                         const std::string& blendMode);
    void onContextCreated();
    void setSmoothing(const std::string& value);
    void expand();
    void createBuffers();
    void destroyBuffers();
    void syncBuffers();
    // Brings the upload copy of the quads before `toQuad` up to date with the vertex list.
    void updateUpload(int toQuad);
    // The upload copy of `count` vertices from `targetVertex` on, made from `source`.
    void writeUpload(const VertexData& source, int sourceVertex, int targetVertex, int count);
    // The upload copy of one quad at `targetVertex`: the first four vertices of `source` with
    // their positions transformed by `matrix`, every value as the copy through a vertex list
    // would leave it.
    void writeUploadTransformed(const VertexData& source, const platform::Matrix& matrix, int targetVertex);
    // The vertices of quads from `quad` on changed: their upload copy is out of date.
    void invalidateUpload(int quad) noexcept {
        mUploadValidQuads = std::max(0, std::min(mUploadValidQuads, quad));
    }

    int mNumQuads = 0;
    bool mSyncRequired = false;
    bool mBatchable = false;
    bool mTinted = false;
    // The quads' owners keep it alive while it is batched; a reset forgets it.
    Texture* mTexture = nullptr;
    // A shared name (TextureSmoothing::standardName) or `mOwnSmoothing`: compared for every
    // quad added, mostly by address.
    const std::string* mSmoothing = &mOwnSmoothing;
    std::string mOwnSmoothing;
    Ref<platform::VertexBuffer3D> mVertexBuffer;
    // Indices fit 16 bits: 16,383 quads use vertices up to 65,531.
    std::vector<std::uint16_t> mIndexData;
    Ref<platform::IndexBuffer3D> mIndexBuffer;
    VertexData mVertexData{0, true};
    // The vertices as the GPU takes them, 32-bit floats in the vertex list's layout; the first
    // `mUploadValidQuads` quads match the list. A quad added alone is converted at once, while
    // its values are at hand; what other changes leave behind is converted at the next upload.
    std::vector<float> mUploadData;
    int mUploadValidQuads = 0;
    bool mUploadOnly = false;
    bool mSolid = false;
    // The upper quad's share when two are mixed (its texture coordinates sit where the colours
    // would), else 0.
    double mMixAlpha = 0.0;
    VertexData mQuadScratch{0, true};
    // The layer listened to for new contexts.
    Ref<platform::Stage3D> mStage3D;
};

} // namespace engine
