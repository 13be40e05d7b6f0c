#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Matrix.h"
#include "platform/Matrix3D.h"
#include "platform/Object.h"
#include "platform/Rectangle.h"
#include "render/VertexData.h"

namespace platform {
class Context3D;
class IndexBuffer3D;
class Program3D;
class Stage3D;
class VertexBuffer3D;
} // namespace platform

namespace engine {

class DisplayObject;
class QuadBatch;
class RenderSupport;
class Texture;
struct Internal;

// The base of GPU image filters that a display object can carry: the object's container asks
// the filter to draw the object instead. The filter draws the object into an off-screen
// texture, runs its passes over it (ping-ponging between at most two pass textures) and draws
// the last pass into the target that was active, at the object's stage position plus an offset.
// The output can be captured once into a cache and reused, or compiled into a quad batch.
//
// A concrete filter supplies its programs (`createPrograms`) and the per-pass state
// (`activate`, optionally `deactivate`). Programs are made at the first render and again
// whenever the layer announces a new context; buffers and pass textures follow the context too.
class FragmentFilter : public platform::Object {
public:
    template <class T> using Ref = platform::Ref<T>;

    static constexpr int MIN_TEXTURE_SIZE = 64;
    // The pass textures hold premultiplied alpha.
    static constexpr bool PMA = true;
    static inline const std::string STD_VERTEX_SHADER = "m44 op, va0, vc0 \n"
                                                        "mov v0, va1      \n";
    static inline const std::string STD_FRAGMENT_SHADER = "tex oc, v0, fs0 <2d, clamp, linear, mipnone>";

    ~FragmentFilter() override;

    // Draws `object` through the filter, in place of the object's own `render`.
    virtual void render(DisplayObject* object, RenderSupport& support, double parentAlpha);

    // The cache when there is one; otherwise the output of the object (unclipped by the stage)
    // in a new batch that shows it in the object's own space. The batch owns its texture; the
    // filter keeps nothing of it.
    virtual Ref<QuadBatch> compile(DisplayObject* object, Internal);

    // The next render captures the output once; later renders draw only that capture.
    void cache();
    void clearCache();
    bool isCached() const noexcept { return mCache != nullptr || mCacheRequested; }

    // Releases the filter's resources. A filter stays referenced by its object after disposal,
    // so this may be reached again: only the first call releases anything.
    void dispose();
    bool isDisposed() const noexcept { return mDisposed; }

    double resolution() const noexcept { return mResolution; }
    // Refuses anything but a positive number with ArgumentError "Resolution must be > 0".
    void setResolution(double value);
    // A FragmentFilterMode name.
    const std::string& mode() const noexcept { return mMode; }
    void setMode(std::string value) { mMode = std::move(value); }
    double offsetX() const noexcept { return mOffsetX; }
    void setOffsetX(double value) noexcept { mOffsetX = value; }
    double offsetY() const noexcept { return mOffsetY; }
    void setOffsetY(double value) noexcept { mOffsetY = value; }
    double marginX() const noexcept { return mMarginX; }
    void setMarginX(double value) noexcept { mMarginX = value; }
    double marginY() const noexcept { return mMarginY; }
    void setMarginY(double value) noexcept { mMarginY = value; }
    int numPasses() const noexcept { return mNumPasses; }
    // Below 1 raises ArgumentError "At least one pass is required.": without a last pass the
    // output would never reach the target, which would stay on a pass texture.
    void setNumPasses(int value);
    int vertexPosAtID() const noexcept { return mVertexPosAtID; }
    void setVertexPosAtID(int value) noexcept { mVertexPosAtID = value; }
    int texCoordsAtID() const noexcept { return mTexCoordsAtID; }
    void setTexCoordsAtID(int value) noexcept { mTexCoordsAtID = value; }
    int baseTextureID() const noexcept { return mBaseTextureID; }
    void setBaseTextureID(int value) noexcept { mBaseTextureID = value; }
    int mvpConstantID() const noexcept { return mMvpConstantID; }
    void setMvpConstantID(int value) noexcept { mMvpConstantID = value; }

    // What the filter currently holds (for the engine's own checks).
    int numPassTextures() const noexcept { return static_cast<int>(mPassTextures.size()); }
    Texture* passTexture(int index) const { return mPassTextures.at(static_cast<std::size_t>(index)).get(); }
    QuadBatch* cachedOutput() const noexcept { return mCache.get(); }

protected:
    // Fewer than one pass raises ArgumentError "At least one pass is required."; a resolution
    // that is not positive raises ArgumentError "Resolution must be > 0".
    explicit FragmentFilter(int numPasses = 1, double resolution = 1.0);

    // A concrete filter must supply the next two; the base raises Error "Method has to be
    // implemented in subclass!" when either is reached.
    // Makes the filter's programs on the current context (normally with `assembleAgal`).
    virtual void createPrograms();
    // Sets the program and any constants or extra textures of the pass; `texture` is the pass's
    // input, already bound to sampler `baseTextureID`.
    virtual void activate(int pass, platform::Context3D& context, Texture* texture);
    // Undoes pass-specific state after the pass was drawn.
    virtual void deactivate(int pass, platform::Context3D& context, Texture* texture);

    // Missing sources are the standard ones.
    Ref<platform::Program3D> assembleAgal(const std::string& fragmentShader = {},
                                          const std::string& vertexShader = {});

    // The pass texture that pass `pass` reads.
    Texture* getPassTexture(int pass) const;

    // What a concrete filter releases besides the base's resources; called once, by the first
    // `dispose`.
    virtual void disposeResources() {}

private:
    void onContextCreated();
    void ensurePrograms();
    Ref<QuadBatch> renderPasses(DisplayObject* object, RenderSupport& support, double parentAlpha,
                                bool intoCache);
    void updateBuffers(platform::Context3D& context, const platform::Rectangle& bounds);
    void updatePassTextures(double width, double height, double scale);
    void calculateBounds(DisplayObject* object, DisplayObject* targetSpace, double scale,
                         bool intersectWithStage, platform::Rectangle& resultRect,
                         platform::Rectangle& resultPotRect) const;
    void disposePassTextures();
    void disposeCache();

    int mVertexPosAtID = 0;
    int mTexCoordsAtID = 1;
    int mBaseTextureID = 0;
    int mMvpConstantID = 0;
    int mNumPasses = 1;
    std::vector<Ref<Texture>> mPassTextures;
    std::string mMode = "replace";
    double mResolution = 1.0;
    double mMarginX = 0;
    double mMarginY = 0;
    double mOffsetX = 0;
    double mOffsetY = 0;
    VertexData mVertexData{4, false};
    Ref<platform::VertexBuffer3D> mVertexBuffer;
    std::array<std::uint32_t, 6> mIndexData{0, 1, 2, 1, 3, 2};
    Ref<platform::IndexBuffer3D> mIndexBuffer;
    bool mCacheRequested = false;
    Ref<QuadBatch> mCache;
    // Programs exist for the current context.
    bool mProgramsCreated = false;
    bool mDisposed = false;
    platform::Matrix mHelperMatrix;
    platform::Matrix3D mHelperMatrix3D;
    platform::Rectangle mHelperRect;
    platform::Rectangle mHelperRect2;
    // The layer listened to for new contexts.
    Ref<platform::Stage3D> mStage3D;
};

} // namespace engine
