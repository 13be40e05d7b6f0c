#pragma once

#include "platform/BitmapData.h"
#include "platform/EventDispatcher.h"
#include "platform/Matrix3D.h"
#include "platform/Rectangle.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IndexBuffer3D;
class Program3D;
class RectangleTexture;
class Stage3D;
class Texture;
class TextureBase;
class VertexBuffer3D;

// A GPU context: the back buffer, the render state, and the buffers, programs and textures
// made from it. Drawn through OpenGL ES 3 (see Window).
//
// Conventions every caller may rely on: clip y = +1 is the first (top) row of every target,
// the back buffer and textures alike; texel rows are uploaded top first; colours are
// premultiplied; clip depth runs from 0 to w; the scissor rectangle counts from the top left.
//
// Misuse is refused with an Error whose message names the call ("Context3D.drawTriangles: ...").
// With `enableErrorChecking` each call is also checked against the driver's error state, as a
// debugging runtime does; tests turn it on.
//
// Once the context is lost or disposed, `driverInfo` reads "Disposed", its resources are dead
// (disposing them does nothing) and every other call raises Error.
class Context3D : public EventDispatcher {
public:
    // What every buffer, program and texture of a context shares: the context can kill it.
    class Resource {
    public:
        virtual ~Resource() = default;
        Context3D* context() const noexcept { return mContext; }
        // A serial number for traces ("Program3D#4").
        uint32_t id() const noexcept { return mID; }

    protected:
        explicit Resource(Context3D* context);
        // Frees the driver's object; afterwards the resource belongs to no context.
        void detach();
        virtual void releaseNative() = 0;

    private:
        friend class Context3D;
        Context3D* mContext;
        uint32_t mID;
    };

    static constexpr int kMaxVertexStreams = 8;
    static constexpr int kMaxSamplers = 8;
    static constexpr int kMaxBackBufferSize = 8192;
    static constexpr int kMaxTextureSize = 4096;

    Context3D(Stage3D* stage3D, std::string profile);
    ~Context3D() override;

    // "OpenGL ES ... Software" for a software renderer; "Disposed" once lost or disposed.
    const std::string& driverInfo() const noexcept;
    const std::string& profile() const noexcept { return mProfile; }
    bool isDisposed() const noexcept { return mDisposed; }

    bool enableErrorChecking() const noexcept { return mErrorChecking; }
    void setEnableErrorChecking(bool value) noexcept { mErrorChecking = value; }

    int backBufferWidth() const noexcept { return mBackBufferWidth; }
    int backBufferHeight() const noexcept { return mBackBufferHeight; }

    // Sizes from 1 to 8192 pixels. Anti-aliasing, depth and stencil are accepted and not used.
    void configureBackBuffer(int width, int height, int antiAlias, bool enableDepthAndStencil = true,
                             bool wantsBestResolution = false);
    // Fills the whole target, whatever the scissor rectangle. Components are clamped to 0..1.
    void clear(double red = 0.0, double green = 0.0, double blue = 0.0, double alpha = 1.0,
               double depth = 1.0, uint32_t stencil = 0, uint32_t mask = 0xffffffff);
    // Composites the overlay (if any) over the back buffer and shows it in the window.
    void present();

    // Factor names: "zero", "one", "sourceAlpha", "oneMinusSourceAlpha", "sourceColor",
    // "oneMinusSourceColor", "destinationAlpha", "oneMinusDestinationAlpha", "destinationColor",
    // "oneMinusDestinationColor". Colour and alpha both add.
    void setBlendFactors(std::string_view sourceFactor, std::string_view destinationFactor);
    // There is no depth buffer: only the arguments are checked and kept.
    void setDepthTest(bool depthMask, std::string_view passCompareMode);
    // "none", "back", "front" or "frontAndBack"; kept, not applied (everything is drawn 2D).
    void setCulling(std::string_view triangleFaceToCull);
    // Pixels from the top left of the target; none switches the scissor off.
    void setScissorRectangle(const std::optional<Rectangle>& rectangle);

    void setRenderToTexture(TextureBase* texture, bool enableDepthAndStencil = false, int antiAlias = 0,
                            int surfaceSelector = 0, int colorOutputIndex = 0);
    void setRenderToBackBuffer();

    Ref<Program3D> createProgram();
    void setProgram(Program3D* program);
    // "vertex" or "fragment"; four numbers per register. numRegisters -1 takes all the data.
    void setProgramConstantsFromVector(std::string_view programType, int firstRegister,
                                       std::span<const double> data, int numRegisters = -1);
    // Four registers; transposed, register i holds row i of the matrix (what m44 needs).
    void setProgramConstantsFromMatrix(std::string_view programType, int firstRegister,
                                       const Matrix3D& matrix, bool transposedMatrix = false);

    Ref<VertexBuffer3D> createVertexBuffer(int numVertices, int data32PerVertex,
                                           std::string_view bufferUsage = "staticDraw");
    Ref<IndexBuffer3D> createIndexBuffer(int numIndices, std::string_view bufferUsage = "staticDraw");
    // Formats "float1" to "float4" and "bytes4"; a missing component reads 0 (w reads 1).
    // A null buffer clears the stream.
    void setVertexBufferAt(int index, VertexBuffer3D* buffer, int bufferOffset = 0,
                           std::string_view format = "float4");

    Ref<Texture> createTexture(int width, int height, std::string_view format,
                               bool optimizeForRenderToTexture, int streamingLevels = 0);
    Ref<RectangleTexture> createRectangleTexture(int width, int height, std::string_view format,
                                                 bool optimizeForRenderToTexture);
    // Sampler state comes from the program's tex instruction at each draw.
    void setTextureAt(int sampler, TextureBase* texture);

    // numTriangles -1 draws up to the end of the index buffer.
    void drawTriangles(IndexBuffer3D* indexBuffer, int firstIndex = 0, int numTriangles = -1);

    // Copies the back buffer into the bitmap from its top left corner, top row first, as far as
    // both reach. An opaque bitmap keeps alpha 0xFF.
    void drawToBitmapData(BitmapData& destination);

    // Frees every resource; the context is dead afterwards. Idempotent.
    void dispose(bool recreate = true);

    // The native overlay: a premultiplied bitmap composited (source over) over the back buffer,
    // its top left corner at back-buffer pixel (x, y), each time the context presents. The
    // bitmap is read at every present, so changing its pixels is enough; null removes it.
    void setOverlay(Ref<BitmapData> bitmap, int x = 0, int y = 0);
    const Ref<BitmapData>& overlay() const noexcept { return mOverlay; }

    // Recording: while on, each state change, upload and draw appends one line such as
    // "setBlendFactors(one, oneMinusSourceAlpha)" or "drawTriangles(IndexBuffer3D#3, 0, 2)".
    void setRecording(bool recording) noexcept { mRecording = recording; }
    bool recording() const noexcept { return mRecording; }
    const std::vector<std::string>& recordedCalls() const noexcept { return mRecorded; }
    // The recorded lines whose call has that name.
    std::vector<std::string> recordedCalls(std::string_view name) const;
    void clearRecordedCalls() noexcept { mRecorded.clear(); }

    // Tests: what `driverInfo` answers while the context lives (a hardware driver, say).
    void setDriverInfo(std::string info) { mDriverInfo = std::move(info); }

    // What follows serves the layer's own classes (Stage3D and the resources), not callers.

    // The device is gone; resources die, "Disposed" from now on.
    void lose();

    // Resources: the call names a resource of this context, alive; else Error naming the call.
    void checkResource(const char* call, const Resource* resource, const char* kind) const;
    void checkAlive(const char* call) const;
    // Records a line when recording (the resources' uploads use it too).
    template <class... Args> void record(std::string_view name, const Args&... args) {
        if (mRecording) recordLine(name, {argumentText(args)...});
    }
    // How a value appears in a recorded line: numbers in their shortest form, resources as
    // "Program3D#4" (tests build the lines they expect with it too).
    static std::string argumentText(const std::string& text) { return text; }
    static std::string argumentText(std::string_view text) { return std::string(text); }
    static std::string argumentText(const char* text) { return text; }
    static std::string argumentText(bool value) { return value ? "true" : "false"; }
    static std::string argumentText(double value);
    static std::string argumentText(int value) { return std::to_string(value); }
    static std::string argumentText(uint32_t value) { return std::to_string(value); }
    static std::string argumentText(const Resource* resource);

    // Makes this context's framebuffer current (resources use it before touching the driver).
    void activate();
    // Checks the driver's error state when error checking is on.
    void checkDriver(const char* call);

private:
    friend class Resource;

    struct Stream {
        VertexBuffer3D* buffer = nullptr;
        Ref<Object> hold;
        int offset = 0;
        int components = 4;
        bool bytes = false;
    };

    void recordLine(std::string_view name, std::initializer_list<std::string> arguments);
    void registerResource(Resource* resource);
    void unregisterResource(Resource* resource);
    void releaseAll();
    void bindTarget();
    void applyScissor();
    void applyBlend();
    void compositeOverlay();
    void requireBackBuffer(const char* call) const;
    void setConstants(const char* call, std::string_view programType, int firstRegister, const float* values,
                      int registers);

    Stage3D* mStage3D;
    std::string mProfile;
    std::string mDriverInfo;
    bool mDisposed = false;
    bool mErrorChecking = false;
    bool mRecording = false;
    std::vector<std::string> mRecorded;
    std::vector<Resource*> mResources;

    int mBackBufferWidth = 0;
    int mBackBufferHeight = 0;
    uint32_t mBackFramebuffer = 0;
    uint32_t mBackRenderbuffer = 0;
    uint32_t mVertexArray = 0;

    // The state the next draw uses.
    uint32_t mBlendSource = 0;
    uint32_t mBlendDestination = 0;
    std::optional<Rectangle> mScissor;
    Ref<TextureBase> mRenderTarget;
    Ref<Program3D> mProgram;
    std::array<Stream, kMaxVertexStreams> mStreams{};
    // No initializer here: it would need the complete texture class in every includer.
    std::array<Ref<TextureBase>, kMaxSamplers> mTextures;
    std::vector<float> mVertexConstants;
    std::vector<float> mFragmentConstants;
    uint64_t mConstantsVersion = 0;
    std::vector<float> mScratch;
    // Pixels on their way to or from the driver, kept between frames.
    std::vector<uint32_t> mPixels;

    Ref<BitmapData> mOverlay;
    int mOverlayX = 0;
    int mOverlayY = 0;
    uint32_t mOverlayTexture = 0;
    uint32_t mOverlayProgram = 0;
};

} // namespace platform
