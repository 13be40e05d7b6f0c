/*
 * Drives the runtime's 3D rendering contexts on top of one shared OpenGL ES driver context. Each
 * call is validated and may be recorded as a text line; driver state is only touched when a clear,
 * draw, present or readback needs it. A context owns the resources it creates through a registered
 * list, and disposing or destroying it detaches them all. After that, calls on the context fail
 * and checkResource reports its resources as disposed. Because the driver is shared, methods that
 * touch it call activate first, and a global constants version tells a linked program when it must
 * upload its constants again. Blend factors, scissor and render target are kept as fields and
 * applied at draw time.
 */
#include "platform/Context3D.h"

#include "platform/Error.h"
#include "platform/IndexBuffer3D.h"
#include "platform/Number.h"
#include "platform/PixelBox.h"
#include "platform/Program3D.h"
#include "platform/RectangleTexture.h"
#include "platform/Stage3D.h"
#include "platform/Texture.h"
#include "platform/VertexBuffer3D.h"
#include "platform/Window.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

namespace platform {

namespace {

// Shared by every context, so resource ids are unique across contexts; they start at 1 and appear
// in recorded lines as "Program3D#1".
uint32_t sNextResourceID = 1;

// Every new context and every constants change takes the next value, so a program linked under one
// context never mistakes another context's constants for its own.
uint64_t sConstantsVersion = 1;

// The context whose state the driver holds now: several contexts share one driver context.
Context3D* sActive = nullptr;

// Maps the blend factor names callers pass to driver values; blendFactor searches the table in
// order.
struct BlendFactor {
    std::string_view name;
    GLenum value;
};

constexpr BlendFactor kBlendFactors[] = {
    {"zero", GL_ZERO},
    {"one", GL_ONE},
    {"sourceAlpha", GL_SRC_ALPHA},
    {"oneMinusSourceAlpha", GL_ONE_MINUS_SRC_ALPHA},
    {"sourceColor", GL_SRC_COLOR},
    {"oneMinusSourceColor", GL_ONE_MINUS_SRC_COLOR},
    {"destinationAlpha", GL_DST_ALPHA},
    {"oneMinusDestinationAlpha", GL_ONE_MINUS_DST_ALPHA},
    {"destinationColor", GL_DST_COLOR},
    {"oneMinusDestinationColor", GL_ONE_MINUS_DST_COLOR},
};

// An unknown name raises ArgumentError naming the call, so nothing is stored for it.
GLenum blendFactor(const char* call, std::string_view name) {
    for (const BlendFactor& factor : kBlendFactors) {
        if (factor.name == name) return factor.value;
    }
    throw ArgumentError(std::string(call) + ": unknown blend factor \"" + std::string(name) + "\"");
}

// Exact, case-sensitive comparison against a fixed list of names.
bool oneOf(std::string_view value, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), value) != names.end();
}

// Each failure message starts with the public call's name, as "Context3D.clear: the back buffer is
// not configured".
[[noreturn]] void fail(const char* call, const std::string& message) {
    throw Error(std::string(call) + ": " + message);
}

// Sampler objects by state, shared by every context (they belong to the one driver context).
GLuint samplerFor(const ShaderBytecode::Sampler& sampler) {
    using S = ShaderBytecode;
    static std::map<std::tuple<int, int, int>, GLuint> cache;
    auto key = std::make_tuple(static_cast<int>(sampler.wrap), static_cast<int>(sampler.mipmap),
                               static_cast<int>(sampler.filter));
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    GLuint id = 0;
    glGenSamplers(1, &id);
    bool linear = sampler.filter != S::SamplerFilter::Nearest;
    GLenum minFilter = linear ? GL_LINEAR : GL_NEAREST;
    if (sampler.mipmap == S::SamplerMipmap::Nearest)
        minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (sampler.mipmap == S::SamplerMipmap::Linear)
        minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(id, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glSamplerParameteri(id, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    bool repeatU = sampler.wrap == S::SamplerWrap::Repeat || sampler.wrap == S::SamplerWrap::RepeatUClampV;
    bool repeatV = sampler.wrap == S::SamplerWrap::Repeat || sampler.wrap == S::SamplerWrap::ClampURepeatV;
    glSamplerParameteri(id, GL_TEXTURE_WRAP_S, repeatU ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glSamplerParameteri(id, GL_TEXTURE_WRAP_T, repeatV ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    cache.emplace(key, id);
    return id;
}

// Draws a quad from gl_VertexID alone: vertices 0 to 3 become corners (0,0), (1,0), (0,1) and
// (1,1) for a triangle strip. rect holds position and size as fractions of the back buffer, and
// the shader maps them to clip space from -1 to 1.
const char* kOverlayVertex = R"(#version 300 es
precision highp float;
uniform vec4 rect;
out vec2 uv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    uv = corner;
    vec2 position = rect.xy + corner * rect.zw;
    gl_Position = vec4(position.x * 2.0 - 1.0, position.y * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kOverlayFragment = R"(#version 300 es
precision highp float;
uniform highp sampler2D image;
in vec2 uv;
out vec4 color;
void main() { color = texture(image, uv); }
)";

// Compile results are not read here; the overlay program is linked from both shaders right after.
GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

} // namespace

// --- Resource --------------------------------------------------------------------------------

Context3D::Resource::Resource(Context3D* context) : mContext(context), mID(sNextResourceID++) {
    // The context keeps only a raw pointer; detach removes it again.
    context->registerResource(this);
}

// Activates the owning context first so the native release happens against its driver state.
// Clearing mContext makes later calls return at once and makes checkResource report the resource
// as disposed.
void Context3D::Resource::detach() {
    if (!mContext) return;
    Context3D* context = mContext;
    context->activate();
    releaseNative();
    context->unregisterResource(this);
    mContext = nullptr;
}

// --- Context3D -------------------------------------------------------------------------------

Context3D::Context3D(Stage3D* stage3D, std::string profile)
    : mStage3D(stage3D), mProfile(std::move(profile)) {
    // The window and driver context must exist before any driver call, so the driver strings can
    // be read.
    Window& window = Window::instance();
    window.ensureOpen();
    std::string renderer = window.renderer();
    mDriverInfo =
        "OpenGL ES Vendor=" + window.vendor() + " Version=" + window.version() + " Renderer=" + renderer;
    // " Software" is added when the renderer string names a software rasteriser.
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "SwiftShader"}) {
        if (renderer.find(software) != std::string::npos) {
            mDriverInfo += " Software";
            break;
        }
    }
    // A fresh version forces every linked program to upload this context's constants on its first
    // draw here.
    mConstantsVersion = ++sConstantsVersion;
    // ONE and ZERO simply overwrite the target, which applyBlend treats as blending off.
    mBlendSource = GL_ONE;
    mBlendDestination = GL_ZERO;
    int vertexRegisters = ShaderBytecode::registerLimit(ShaderBytecode::RegisterType::Constant,
                                                        ShaderBytecode::ProgramType::Vertex, 2) +
                          1;
    int fragmentRegisters = ShaderBytecode::registerLimit(ShaderBytecode::RegisterType::Constant,
                                                          ShaderBytecode::ProgramType::Fragment, 2) +
                            1;
    // Four floats per register, with at least 128 vertex and 28 fragment registers; all start at
    // 0.
    mVertexConstants.assign(static_cast<size_t>(std::max(vertexRegisters, 128)) * 4, 0.0f);
    mFragmentConstants.assign(static_cast<size_t>(std::max(fragmentRegisters, 28)) * 4, 0.0f);
    // Makes this context the active one before its vertex array is created, so the array is bound
    // as the shared state now belongs to it.
    activate();
    glGenVertexArrays(1, &mVertexArray);
}

Context3D::~Context3D() {
    // If this context was the active one, sActive is cleared so a later context, even one at the
    // same address, binds its own state again.
    releaseAll();
    if (sActive == this) sActive = nullptr;
}

const std::string& Context3D::driverInfo() const noexcept {
    static const std::string disposed = "Disposed";
    // After disposal the text is "Disposed" whatever the driver was.
    return mDisposed ? disposed : mDriverInfo;
}

std::string Context3D::argumentText(double value) {
    return numberToString(value);
}

// The first matching type names the resource, as "VertexBuffer3D#4"; a null one gives "null".
std::string Context3D::argumentText(const Resource* resource) {
    if (!resource) return "null";
    const char* kind = "Resource";
    if (dynamic_cast<const Program3D*>(resource))
        kind = "Program3D";
    else if (dynamic_cast<const VertexBuffer3D*>(resource))
        kind = "VertexBuffer3D";
    else if (dynamic_cast<const IndexBuffer3D*>(resource))
        kind = "IndexBuffer3D";
    else if (dynamic_cast<const RectangleTexture*>(resource))
        kind = "RectangleTexture";
    else if (dynamic_cast<const Texture*>(resource))
        kind = "Texture";
    return std::string(kind) + "#" + std::to_string(resource->id());
}

// Builds lines of the form "name(a, b)" with the arguments already turned to text.
void Context3D::recordLine(std::string_view name, std::initializer_list<std::string> arguments) {
    std::string line(name);
    line += '(';
    bool first = true;
    for (const std::string& argument : arguments) {
        if (!first) line += ", ";
        line += argument;
        first = false;
    }
    line += ')';
    mRecorded.push_back(std::move(line));
}

std::vector<std::string> Context3D::recordedCalls(std::string_view name) const {
    std::vector<std::string> lines;
    for (const std::string& line : mRecorded) {
        // The '(' test keeps a search for "setProgram" from also returning
        // "setProgramConstantsFromVector(...)" lines.
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
            line[name.size()] == '(') {
            lines.push_back(line);
        }
    }
    return lines;
}

void Context3D::registerResource(Resource* resource) {
    mResources.push_back(resource);
}

void Context3D::unregisterResource(Resource* resource) {
    // Removes every entry equal to the resource, so a resource registered twice is still fully
    // removed.
    std::erase(mResources, resource);
}

void Context3D::checkAlive(const char* call) const {
    if (mDisposed) fail(call, "the context is disposed");
}

// A null resource passes, so each caller decides whether null is allowed. A resource detached from
// its context reads as disposed.
void Context3D::checkResource(const char* call, const Resource* resource, const char* kind) const {
    checkAlive(call);
    if (!resource) return;
    if (!resource->context()) fail(call, std::string("the ") + kind + " was disposed");
    if (resource->context() != this) fail(call, std::string("the ") + kind + " belongs to another context");
}

void Context3D::checkDriver(const char* call) {
    // Driver errors are only read while error checking is on; otherwise they stay queued in the
    // driver.
    if (!mErrorChecking) return;
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    char text[16];
    // The code is printed as four hex digits, so 1282 becomes "0x0502".
    std::snprintf(text, sizeof text, "0x%04x", error);
    fail(call, std::string("the driver reported error ") + text);
}

void Context3D::activate() {
    if (sActive == this) return;
    sActive = this;
    // Another context left its state in the driver: the next draw sets everything again.
    if (mVertexArray) glBindVertexArray(mVertexArray);
}

void Context3D::releaseAll() {
    activate();
    // References held in slots are dropped first, so only the registered list still names the
    // resources.
    mProgram.reset();
    for (Stream& stream : mStreams)
        stream = Stream{};
    for (auto& texture : mTextures)
        texture.reset();
    mRenderTarget.reset();
    // detach unregisters the resource it is called on, so each pass shrinks the list and the loop
    // ends once every resource has been released.
    while (!mResources.empty())
        mResources.back()->detach();
    if (mBackFramebuffer) glDeleteFramebuffers(1, &mBackFramebuffer);
    if (mBackRenderbuffer) glDeleteRenderbuffers(1, &mBackRenderbuffer);
    if (mVertexArray) glDeleteVertexArrays(1, &mVertexArray);
    if (mOverlayTexture) glDeleteTextures(1, &mOverlayTexture);
    if (mOverlayProgram) glDeleteProgram(mOverlayProgram);
    // Zeroed names make requireBackBuffer and compositeOverlay treat the back buffer and overlay
    // as never made.
    mBackFramebuffer = mBackRenderbuffer = mVertexArray = mOverlayTexture = mOverlayProgram = 0;
    mBackBufferWidth = mBackBufferHeight = 0;
    mOverlay.reset();
}

void Context3D::lose() {
    // A second call returns at once, so resources are released only once.
    if (mDisposed) return;
    releaseAll();
    mDisposed = true;
    // The layer may go before the context does (someone else can still hold the context).
    mStage3D = nullptr;
}

void Context3D::dispose(bool recreate) {
    (void)recreate;
    if (mDisposed) return;
    // The call is recorded only on the first disposal; later calls return before recording.
    record("dispose");
    lose();
}

void Context3D::requireBackBuffer(const char* call) const {
    // While a texture is the target, only that texture must still be alive; otherwise the back
    // buffer must have been configured.
    if (mRenderTarget) {
        if (!mRenderTarget->context()) fail(call, "the texture rendered to was disposed");
        return;
    }
    if (mBackFramebuffer == 0) fail(call, "the back buffer is not configured");
}

void Context3D::configureBackBuffer(int width, int height, int antiAlias, bool enableDepthAndStencil,
                                    bool wantsBestResolution) {
    const char* call = "Context3D.configureBackBuffer";
    checkAlive(call);
    // Sizes are checked before recording and before any driver call, so a refused size leaves the
    // record and the old buffer as they were.
    if (width < 1 || height < 1 || width > kMaxBackBufferSize || height > kMaxBackBufferSize) {
        throw RangeError(std::string(call) + ": the size " + std::to_string(width) + " x " +
                         std::to_string(height) + " is outside 1 to " + std::to_string(kMaxBackBufferSize));
    }
    record("configureBackBuffer", width, height, antiAlias, enableDepthAndStencil, wantsBestResolution);
    activate();
    // The framebuffer and renderbuffer are made once and reused; each call gives the renderbuffer
    // new storage of the asked size.
    if (!mBackFramebuffer) glGenFramebuffers(1, &mBackFramebuffer);
    if (!mBackRenderbuffer) glGenRenderbuffers(1, &mBackRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, mBackRenderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, mBackFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mBackRenderbuffer);
    // Width and height are stored only after the driver accepts the framebuffer, so a failure
    // keeps the old size.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        fail(call, "the driver refused the size");
    mBackBufferWidth = width;
    mBackBufferHeight = height;
    checkDriver(call);
}

void Context3D::bindTarget() {
    // The viewport always covers the whole target: the texture's size or the back buffer's.
    if (mRenderTarget) {
        glBindFramebuffer(GL_FRAMEBUFFER, mRenderTarget->framebuffer());
        glViewport(0, 0, mRenderTarget->width(), mRenderTarget->height());
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, mBackFramebuffer);
        glViewport(0, 0, mBackBufferWidth, mBackBufferHeight);
    }
}

void Context3D::applyScissor() {
    if (!mScissor) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // Rows are stored top first, so the scissor's y counts from the top like the caller's.
    // A finite rectangle may still lie beyond any int (or span more than one): its sides are
    // held to a range no target comes near, so the size cannot wrap to a negative one.
    const Rectangle& r = *mScissor;
    // Sides are floored, not rounded: x 10.7 with width 5.6 gives left 10 and right floor(16.3) =
    // 16, so 6 pixels wide.
    int x = PixelBox::toPixel(std::floor(r.x));
    int y = PixelBox::toPixel(std::floor(r.y));
    int right = PixelBox::toPixel(std::floor(r.x + r.width));
    int bottom = PixelBox::toPixel(std::floor(r.y + r.height));
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, std::max(0, right - x), std::max(0, bottom - y));
}

void Context3D::applyBlend() {
    // ONE and ZERO copy the source unchanged, so blending is switched off rather than computed.
    if (mBlendSource == GL_ONE && mBlendDestination == GL_ZERO) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(mBlendSource, mBlendDestination);
}

void Context3D::clear(double red, double green, double blue, double alpha, double depth, uint32_t stencil,
                      uint32_t mask) {
    const char* call = "Context3D.clear";
    checkAlive(call);
    requireBackBuffer(call);
    record("clear", red, green, blue, alpha, depth, stencil, mask);
    // Only bit 0, the colour bit, clears anything; without it the call is recorded and returns.
    if (!(mask & 1)) return;
    activate();
    bindTarget();
    // A clear always covers the whole target, whatever scissor or colour mask a draw left behind.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // NaN becomes 0 and other values are held to 0 to 1, so 1.5 clears to 1.
    auto unit = [](double v) { return static_cast<float>(std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0)); };
    glClearColor(unit(red), unit(green), unit(blue), unit(alpha));
    glClear(GL_COLOR_BUFFER_BIT);
    checkDriver(call);
}

void Context3D::present() {
    const char* call = "Context3D.present";
    checkAlive(call);
    requireBackBuffer(call);
    // Presenting needs the back buffer as target; setRenderToBackBuffer must come first.
    if (mRenderTarget) fail(call, "cannot present while rendering to a texture");
    record("present");
    activate();
    // The overlay is drawn into the back buffer before the window shows it, so it appears above
    // the 3D content.
    compositeOverlay();
    // The layer's position shifts the image in the window; after loss the layer is gone and 0,0 is
    // used.
    int x = static_cast<int>(mStage3D ? mStage3D->x() : 0);
    int y = static_cast<int>(mStage3D ? mStage3D->y() : 0);
    glDisable(GL_SCISSOR_TEST);
    Window::instance().present(mBackFramebuffer, mBackBufferWidth, mBackBufferHeight, x, y);
    // The back framebuffer is bound again after the window's copy.
    glBindFramebuffer(GL_FRAMEBUFFER, mBackFramebuffer);
    checkDriver(call);
}

void Context3D::setOverlay(Ref<BitmapData> bitmap, int x, int y) {
    // The overlay is only drawn at present time; a null bitmap stops it.
    mOverlay = std::move(bitmap);
    mOverlayX = x;
    mOverlayY = y;
}

void Context3D::compositeOverlay() {
    if (!mOverlay || mOverlay->disposed() || mBackFramebuffer == 0) return;
    // Program and texture are made on the first overlay drawn and kept until releaseAll.
    if (!mOverlayProgram) {
        GLuint vs = compileShader(GL_VERTEX_SHADER, kOverlayVertex);
        GLuint fs = compileShader(GL_FRAGMENT_SHADER, kOverlayFragment);
        mOverlayProgram = glCreateProgram();
        glAttachShader(mOverlayProgram, vs);
        glAttachShader(mOverlayProgram, fs);
        glLinkProgram(mOverlayProgram);
        glDeleteShader(vs);
        glDeleteShader(fs);
        glGenTextures(1, &mOverlayTexture);
    }
    const BitmapData& bitmap = *mOverlay;
    std::vector<uint32_t>& rgba = mPixels;
    rgba.resize(static_cast<size_t>(bitmap.width()) * bitmap.height());
    const uint32_t* argb = bitmap.data();
    for (size_t i = 0; i < rgba.size(); ++i) {
        uint32_t p = argb[i];
        // Swaps the red and blue bytes: ARGB 0x80FF0000 becomes 0x800000FF, which in little-endian
        // memory reads R, G, B, A as FF, 00, 00, 80.
        rgba[i] = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, mOverlayTexture);
    // Sampler object 0 lets the texture's own nearest and clamp parameters apply instead of a
    // cached sampler left on unit 0.
    glBindSampler(0, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bitmap.width(), bitmap.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, mBackFramebuffer);
    glViewport(0, 0, mBackBufferWidth, mBackBufferHeight);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // ONE and ONE_MINUS_SRC_ALPHA lay premultiplied pixels over what is there. This state stays
    // set until the next draw's applyBlend.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(mOverlayProgram);
    // In the framebuffer's own units (row 0 first): rows are stored top first here.
    glUniform4f(glGetUniformLocation(mOverlayProgram, "rect"),
                static_cast<float>(mOverlayX) / mBackBufferWidth,
                static_cast<float>(mOverlayY) / mBackBufferHeight,
                static_cast<float>(bitmap.width()) / mBackBufferWidth,
                static_cast<float>(bitmap.height()) / mBackBufferHeight);
    // An overlay at 100, 50 of size 200x100 over an 800x600 buffer gives rect 0.125, 0.0833, 0.25
    // and 0.1667.
    glUniform1i(glGetUniformLocation(mOverlayProgram, "image"), 0);
    // The shader reads no attributes, so arrays enabled by an earlier draw are switched off.
    for (int i = 0; i < kMaxVertexStreams; ++i)
        glDisableVertexAttribArray(static_cast<GLuint>(i));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glUseProgram(0);
}

void Context3D::setBlendFactors(std::string_view sourceFactor, std::string_view destinationFactor) {
    const char* call = "Context3D.setBlendFactors";
    checkAlive(call);
    // Both names are looked up before anything is stored, so a bad second name leaves the old
    // factors in place.
    GLenum source = blendFactor(call, sourceFactor);
    GLenum destination = blendFactor(call, destinationFactor);
    record("setBlendFactors", sourceFactor, destinationFactor);
    mBlendSource = source;
    mBlendDestination = destination;
}

void Context3D::setDepthTest(bool depthMask, std::string_view passCompareMode) {
    const char* call = "Context3D.setDepthTest";
    checkAlive(call);
    // Only the names are checked and recorded here.
    if (!oneOf(passCompareMode,
               {"always", "equal", "greater", "greaterEqual", "less", "lessEqual", "never", "notEqual"})) {
        throw ArgumentError(std::string(call) + ": unknown compare mode \"" + std::string(passCompareMode) +
                            "\"");
    }
    record("setDepthTest", depthMask, passCompareMode);
}

void Context3D::setCulling(std::string_view triangleFaceToCull) {
    const char* call = "Context3D.setCulling";
    checkAlive(call);
    if (!oneOf(triangleFaceToCull, {"none", "back", "front", "frontAndBack"})) {
        throw ArgumentError(std::string(call) + ": unknown face \"" + std::string(triangleFaceToCull) + "\"");
    }
    record("setCulling", triangleFaceToCull);
}

void Context3D::setScissorRectangle(const std::optional<Rectangle>& rectangle) {
    const char* call = "Context3D.setScissorRectangle";
    checkAlive(call);
    if (rectangle) {
        const Rectangle& r = *rectangle;
        // Non-finite sides are refused here, so applyScissor only ever floors finite values.
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
            !std::isfinite(r.height)) {
            throw ArgumentError(std::string(call) + ": the rectangle must be finite");
        }
        record("setScissorRectangle", r.x, r.y, r.width, r.height);
    } else {
        record("setScissorRectangle", "null");
    }
    mScissor = rectangle;
}

void Context3D::setRenderToTexture(TextureBase* texture, bool enableDepthAndStencil, int antiAlias,
                                   int surfaceSelector, int colorOutputIndex) {
    const char* call = "Context3D.setRenderToTexture";
    // A null texture passes checkResource and is refused just after with its own message.
    checkResource(call, texture, "texture");
    if (!texture) fail(call, "the texture is null");
    // Only surface 0 and colour output 0 are accepted.
    if (surfaceSelector != 0 || colorOutputIndex != 0) fail(call, "only surface 0 and colour output 0 exist");
    record("setRenderToTexture", texture, enableDepthAndStencil, antiAlias, surfaceSelector,
           colorOutputIndex);
    // The texture becomes the target for later clears and draws; it is bound only at draw or clear
    // time.
    mRenderTarget = texture;
}

void Context3D::setRenderToBackBuffer() {
    checkAlive("Context3D.setRenderToBackBuffer");
    record("setRenderToBackBuffer");
    mRenderTarget.reset();
}

Ref<Program3D> Context3D::createProgram() {
    checkAlive("Context3D.createProgram");
    auto program = make<Program3D>(this);
    record("createProgram", program.get());
    return program;
}

void Context3D::setProgram(Program3D* program) {
    const char* call = "Context3D.setProgram";
    checkResource(call, program, "Program3D");
    record("setProgram", program);
    mProgram = program;
}

void Context3D::setConstants(const char* call, std::string_view programType, int firstRegister,
                             const float* values, int registers) {
    std::vector<float>* target = nullptr;
    int limit = 0;
    if (programType == "vertex") {
        target = &mVertexConstants;
    } else if (programType == "fragment") {
        target = &mFragmentConstants;
    } else {
        throw ArgumentError(std::string(call) +
                            ": the program type must be \"vertex\" or \"fragment\", not \"" +
                            std::string(programType) + "\"");
    }
    // limit is in registers, so with 128 vertex registers, first 126 and count 4 fail as
    // "registers 126 to 129 are outside 0 to 127".
    limit = static_cast<int>(target->size() / 4);
    if (firstRegister < 0 || registers < 0 || firstRegister + registers > limit) {
        throw RangeError(std::string(call) + ": registers " + std::to_string(firstRegister) + " to " +
                         std::to_string(firstRegister + registers - 1) + " are outside 0 to " +
                         std::to_string(limit - 1));
    }
    // Four floats per register are copied, starting at float firstRegister * 4.
    std::copy(values, values + registers * 4, target->begin() + firstRegister * 4);
    // Unique across contexts: linked programs are shared between them.
    mConstantsVersion = ++sConstantsVersion;
}

void Context3D::setProgramConstantsFromVector(std::string_view programType, int firstRegister,
                                              std::span<const double> data, int numRegisters) {
    const char* call = "Context3D.setProgramConstantsFromVector";
    checkAlive(call);
    int available = static_cast<int>(data.size() / 4);
    // -1 means every whole register the vector holds: 10 numbers give 2 registers and the last 2
    // numbers are ignored.
    if (numRegisters == -1) numRegisters = available;
    if (numRegisters < 0 || numRegisters > available) {
        throw RangeError(std::string(call) + ": " + std::to_string(numRegisters) + " registers need " +
                         std::to_string(std::max(0, numRegisters) * 4) + " numbers, the vector holds " +
                         std::to_string(data.size()));
    }
    // Values are narrowed to float in a reused buffer before the range check in setConstants.
    mScratch.resize(static_cast<size_t>(numRegisters) * 4);
    for (size_t i = 0; i < mScratch.size(); ++i)
        mScratch[i] = static_cast<float>(data[i]);
    // The text of every number is built only while recording.
    if (mRecording) {
        std::string numbers = "[";
        for (int i = 0; i < numRegisters * 4; ++i)
            numbers += (i ? ", " : "") + numberToString(data[static_cast<size_t>(i)]);
        numbers += "]";
        record("setProgramConstantsFromVector", programType, firstRegister, numbers, numRegisters);
    }
    setConstants(call, programType, firstRegister, mScratch.data(), numRegisters);
}

void Context3D::setProgramConstantsFromMatrix(std::string_view programType, int firstRegister,
                                              const Matrix3D& matrix, bool transposedMatrix) {
    const char* call = "Context3D.setProgramConstantsFromMatrix";
    checkAlive(call);
    float values[16];
    const auto& raw = matrix.rawData();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The raw data are column by column; transposed, register r holds row r.
            values[r * 4 + c] = static_cast<float>(transposedMatrix ? raw[static_cast<size_t>(c * 4 + r)]
                                                                    : raw[static_cast<size_t>(r * 4 + c)]);
        }
    }
    if (mRecording) {
        std::string numbers = "[";
        for (int i = 0; i < 16; ++i)
            numbers += (i ? ", " : "") + numberToString(raw[static_cast<size_t>(i)]);
        numbers += "]";
        record("setProgramConstantsFromMatrix", programType, firstRegister, numbers, transposedMatrix);
    }
    // A matrix always fills 4 registers from firstRegister on.
    setConstants(call, programType, firstRegister, values, 4);
}

Ref<VertexBuffer3D> Context3D::createVertexBuffer(int numVertices, int data32PerVertex,
                                                  std::string_view bufferUsage) {
    const char* call = "Context3D.createVertexBuffer";
    checkAlive(call);
    // Each check raises before anything is created or recorded.
    if (numVertices < 1 || numVertices > 65536) {
        throw RangeError(std::string(call) + ": " + std::to_string(numVertices) +
                         " vertices are outside 1 to 65536");
    }
    if (data32PerVertex < 1 || data32PerVertex > 64) {
        throw RangeError(std::string(call) + ": " + std::to_string(data32PerVertex) +
                         " values per vertex are outside 1 to 64");
    }
    if (!oneOf(bufferUsage, {"staticDraw", "dynamicDraw"})) {
        throw ArgumentError(std::string(call) + ": unknown buffer usage \"" + std::string(bufferUsage) +
                            "\"");
    }
    // The buffer registers itself with this context when it is made, so releaseAll detaches it
    // later.
    auto buffer = make<VertexBuffer3D>(this, numVertices, data32PerVertex);
    record("createVertexBuffer", buffer.get(), numVertices, data32PerVertex);
    return buffer;
}

Ref<IndexBuffer3D> Context3D::createIndexBuffer(int numIndices, std::string_view bufferUsage) {
    const char* call = "Context3D.createIndexBuffer";
    checkAlive(call);
    if (numIndices < 1 || numIndices > 524287) {
        throw RangeError(std::string(call) + ": " + std::to_string(numIndices) +
                         " indices are outside 1 to 524287");
    }
    if (!oneOf(bufferUsage, {"staticDraw", "dynamicDraw"})) {
        throw ArgumentError(std::string(call) + ": unknown buffer usage \"" + std::string(bufferUsage) +
                            "\"");
    }
    auto buffer = make<IndexBuffer3D>(this, numIndices);
    record("createIndexBuffer", buffer.get(), numIndices);
    return buffer;
}

void Context3D::setVertexBufferAt(int index, VertexBuffer3D* buffer, int bufferOffset,
                                  std::string_view format) {
    const char* call = "Context3D.setVertexBufferAt";
    // A null buffer passes the resource check and clears the stream's slot below.
    checkResource(call, buffer, "VertexBuffer3D");
    if (index < 0 || index >= kMaxVertexStreams) {
        throw RangeError(std::string(call) + ": stream " + std::to_string(index) + " is outside 0 to " +
                         std::to_string(kMaxVertexStreams - 1));
    }
    Stream stream;
    if (buffer) {
        if (format == "float1")
            stream.components = 1;
        else if (format == "float2")
            stream.components = 2;
        else if (format == "float3")
            stream.components = 3;
        else if (format == "float4")
            stream.components = 4;
        else if (format == "bytes4")
            stream.bytes = true;
        else
            throw ArgumentError(std::string(call) + ": unknown format \"" + std::string(format) + "\"");
        // bytes4 takes one 32-bit value per vertex; floatN takes N.
        int used = stream.bytes ? 1 : stream.components;
        // The format must fit inside one vertex: with 5 values per vertex, float3 at offset 3
        // needs 6 and raises RangeError.
        if (bufferOffset < 0 || bufferOffset + used > buffer->data32PerVertex()) {
            throw RangeError(std::string(call) + ": offset " + std::to_string(bufferOffset) +
                             " with format " + std::string(format) + " reaches past the " +
                             std::to_string(buffer->data32PerVertex()) + " values of a vertex");
        }
        stream.buffer = buffer;
        // hold keeps the buffer alive while the slot uses it; buffer is the raw pointer read at
        // draw time.
        stream.hold = buffer;
        stream.offset = bufferOffset;
        record("setVertexBufferAt", index, buffer, bufferOffset, format);
    } else {
        record("setVertexBufferAt", index, "null");
    }
    // A default Stream clears the slot when the buffer is null.
    mStreams[static_cast<size_t>(index)] = std::move(stream);
}

Ref<Texture> Context3D::createTexture(int width, int height, std::string_view format,
                                      bool optimizeForRenderToTexture, int streamingLevels) {
    const char* call = "Context3D.createTexture";
    checkAlive(call);
    // A power of two has one bit set: 64 & 63 is 0, but 48 & 47 is 32.
    auto powerOfTwo = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
    if (!powerOfTwo(width) || !powerOfTwo(height) || width > kMaxTextureSize || height > kMaxTextureSize) {
        throw ArgumentError(std::string(call) + ": the size " + std::to_string(width) + " x " +
                            std::to_string(height) + " is not a power of two up to " +
                            std::to_string(kMaxTextureSize));
    }
    if (!oneOf(format, {"bgra", "bgraPacked4444", "bgrPacked565", "compressed", "compressedAlpha",
                        "rgbaHalfFloat"})) {
        throw ArgumentError(std::string(call) + ": unknown format \"" + std::string(format) + "\"");
    }
    // streamingLevels is checked for sign and recorded.
    if (streamingLevels < 0) throw RangeError(std::string(call) + ": streaming levels must not be negative");
    auto texture = make<Texture>(this, width, height, std::string(format), optimizeForRenderToTexture);
    record("createTexture", texture.get(), width, height, format, optimizeForRenderToTexture,
           streamingLevels);
    return texture;
}

Ref<RectangleTexture> Context3D::createRectangleTexture(int width, int height, std::string_view format,
                                                        bool optimizeForRenderToTexture) {
    const char* call = "Context3D.createRectangleTexture";
    checkAlive(call);
    if (width < 1 || height < 1 || width > kMaxTextureSize || height > kMaxTextureSize) {
        throw ArgumentError(std::string(call) + ": the size " + std::to_string(width) + " x " +
                            std::to_string(height) + " is outside 1 to " + std::to_string(kMaxTextureSize));
    }
    if (!oneOf(format, {"bgra", "bgraPacked4444", "bgrPacked565", "rgbaHalfFloat"})) {
        throw ArgumentError(std::string(call) + ": unknown format \"" + std::string(format) + "\"");
    }
    auto texture =
        make<RectangleTexture>(this, width, height, std::string(format), optimizeForRenderToTexture);
    record("createRectangleTexture", texture.get(), width, height, format, optimizeForRenderToTexture);
    return texture;
}

void Context3D::setTextureAt(int sampler, TextureBase* texture) {
    const char* call = "Context3D.setTextureAt";
    checkResource(call, texture, "texture");
    if (sampler < 0 || sampler >= kMaxSamplers) {
        throw RangeError(std::string(call) + ": sampler " + std::to_string(sampler) + " is outside 0 to " +
                         std::to_string(kMaxSamplers - 1));
    }
    record("setTextureAt", sampler, texture);
    // A null texture clears the slot; drawTriangles then fails only if the program samples that
    // slot.
    mTextures[static_cast<size_t>(sampler)] = texture;
}

void Context3D::drawTriangles(IndexBuffer3D* indexBuffer, int firstIndex, int numTriangles) {
    const char* call = "Context3D.drawTriangles";
    // Every check comes before recording and before any driver call, so a refused draw leaves no
    // trace and no state.
    checkResource(call, indexBuffer, "IndexBuffer3D");
    if (!indexBuffer) fail(call, "the index buffer is null");
    requireBackBuffer(call);
    if (!mProgram) fail(call, "no program is set");
    checkResource(call, mProgram.get(), "Program3D");
    if (!mProgram->isUploaded()) fail(call, "the program was never uploaded");
    int available = indexBuffer->numIndices() - firstIndex;
    // -1 draws every whole triangle left: 10 indices from index 3 leave 7, so 2 triangles.
    if (numTriangles == -1) numTriangles = std::max(0, available) / 3;
    // A first index past the end fails even for zero triangles, since 0 exceeds the negative
    // remainder.
    if (firstIndex < 0 || numTriangles < 0 || numTriangles * 3 > available) {
        throw RangeError(std::string(call) + ": " + std::to_string(numTriangles) + " triangles from index " +
                         std::to_string(firstIndex) + " reach past the " +
                         std::to_string(indexBuffer->numIndices()) + " indices of the buffer");
    }
    const GlslTranslator::Result& translation = mProgram->translation();
    int vertexLimit = 65536;
    for (int i = 0; i < kMaxVertexStreams; ++i) {
        const Stream& stream = mStreams[static_cast<size_t>(i)];
        if (!translation.attributes[static_cast<size_t>(i)]) continue;
        if (!stream.buffer)
            fail(call, "the program reads va" + std::to_string(i) + " but no vertex buffer is set there");
        checkResource(call, stream.buffer, "VertexBuffer3D");
        // vertexLimit becomes the smallest vertex count among the streams the program reads,
        // starting from 65536.
        vertexLimit = std::min(vertexLimit, stream.buffer->numVertices());
    }
    for (int i = 0; i < kMaxSamplers; ++i) {
        if (!translation.samplers[static_cast<size_t>(i)]) continue;
        TextureBase* texture = mTextures[static_cast<size_t>(i)].get();
        if (!texture)
            fail(call, "the program samples fs" + std::to_string(i) + " but no texture is set there");
        checkResource(call, texture, "texture");
        // A texture may not be sampled while it is the target being drawn to.
        if (texture == mRenderTarget.get()) {
            fail(call, "the texture at fs" + std::to_string(i) + " is also the render target");
        }
    }
    // Indices are checked against vertexLimit through maxIndex over the drawn range, so no
    // attribute read goes past a buffer the program uses.
    if (numTriangles > 0 && indexBuffer->maxIndex(firstIndex, numTriangles * 3) >= vertexLimit) {
        fail(call,
             "an index reaches past the " + std::to_string(vertexLimit) + " vertices of the vertex buffers");
    }
    record("drawTriangles", indexBuffer, firstIndex, numTriangles);
    // An empty draw is checked and recorded but reaches no driver call.
    if (numTriangles == 0) return;

    activate();
    bindTarget();
    applyScissor();
    applyBlend();
    Program3D::Linked& linked = mProgram->linked();
    glUseProgram(linked.program);
    // Constants are uploaded only when the program last received a different version, such as
    // after setConstants or a draw from another context.
    if (linked.constantsVersion != mConstantsVersion) {
        if (linked.vertexConstants >= 0) {
            glUniform4fv(linked.vertexConstants, translation.vertexConstants, mVertexConstants.data());
        }
        if (linked.fragmentConstants >= 0) {
            glUniform4fv(linked.fragmentConstants, translation.fragmentConstants, mFragmentConstants.data());
        }
        linked.constantsVersion = mConstantsVersion;
    }
    for (int i = 0; i < kMaxVertexStreams; ++i) {
        const Stream& stream = mStreams[static_cast<size_t>(i)];
        GLuint location = static_cast<GLuint>(i);
        // Attributes the program does not read are disabled, so arrays left by another program are
        // not read.
        if (!translation.attributes[static_cast<size_t>(i)]) {
            glDisableVertexAttribArray(location);
            continue;
        }
        glBindBuffer(GL_ARRAY_BUFFER, stream.buffer->native());
        // The stride is the vertex size in bytes, and the offset counts 32-bit values: offset 3
        // starts at byte 12.
        GLsizei stride = stream.buffer->data32PerVertex() * 4;
        const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(stream.offset) * 4);
        if (stream.bytes) {
            // bytes4 reads four unsigned bytes, normalised to 0 to 1.
            glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset);
        } else {
            glVertexAttribPointer(location, stream.components, GL_FLOAT, GL_FALSE, stride, offset);
        }
        glEnableVertexAttribArray(location);
    }
    for (int i = 0; i < kMaxSamplers; ++i) {
        const auto& sampler = translation.samplers[static_cast<size_t>(i)];
        if (!sampler) continue;
        TextureBase* texture = mTextures[static_cast<size_t>(i)].get();
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, texture->native());
        // Mip sampling stops at the last level uploaded. Sampling without mip levels reads the
        // first one whatever the limit, so it is left as it is: a texture drawn both ways in one
        // frame (an atlas's magnified background and its shrunk sprites) keeps its state.
        if (sampler->mipmap != ShaderBytecode::SamplerMipmap::None) {
            const int maxLevel = texture->completeLevels();
            if (texture->mAppliedMaxLevel != maxLevel) {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, maxLevel);
                texture->mAppliedMaxLevel = maxLevel;
            }
        }
        glBindSampler(static_cast<GLuint>(i), samplerFor(*sampler));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->native());
    // Indices are 16-bit, so the byte offset is firstIndex * 2: index 6 starts at byte 12.
    glDrawElements(GL_TRIANGLES, numTriangles * 3, GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndex) * 2));
    checkDriver(call);
}

void Context3D::drawToBitmapData(BitmapData& destination) {
    const char* call = "Context3D.drawToBitmapData";
    checkAlive(call);
    // Reads the back buffer whatever the render target is; only its existence is required.
    if (mBackFramebuffer == 0) fail(call, "the back buffer is not configured");
    if (destination.disposed()) throw ArgumentError(std::string(call) + ": the bitmap is disposed");
    record("drawToBitmapData", destination.width(), destination.height());
    activate();
    // Only the part both share is copied; destination pixels outside it keep their values.
    int width = std::min(destination.width(), mBackBufferWidth);
    int height = std::min(destination.height(), mBackBufferHeight);
    std::vector<uint32_t>& rgba = mPixels;
    rgba.resize(static_cast<size_t>(width) * height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mBackFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    bool opaque = !destination.transparent();
    uint32_t* out = destination.data();
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            uint32_t p = rgba[static_cast<size_t>(row) * width + column];
            // The same red and blue swap as the overlay, reversed. An opaque destination gets
            // alpha 0xff whatever the buffer held.
            uint32_t argb = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
            if (opaque) argb |= 0xff000000u;
            // Output rows use the destination's width as stride, while input rows use the copied
            // width.
            out[static_cast<size_t>(row) * destination.width() + column] = argb;
        }
    }
    checkDriver(call);
}

} // namespace platform
