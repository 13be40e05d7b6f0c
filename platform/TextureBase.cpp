/*
 * Owns one driver texture, plus a framebuffer made lazily, and allocates every mip level's storage
 * once at construction. mUploaded records which levels have received data, whether from an upload
 * or from framebuffer(). completeLevels reports the run of uploaded levels above level 0. Both
 * upload paths activate the context, bind the texture to unit 0 and write with glTexSubImage2D.
 * Each then marks its level uploaded and asks the context to check the driver. releaseNative
 * zeroes the handles it deletes.
 */
#include "platform/TextureBase.h"

#include "platform/Error.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <vector>

namespace platform {

TextureBase::TextureBase(Context3D* context, int width, int height, std::string format,
                         bool optimizeForRenderToTexture, int levels)
    : Resource(context), mWidth(width), mHeight(height), mFormat(std::move(format)),
      mOptimizeForRenderToTexture(optimizeForRenderToTexture), mLevels(levels),
      mUploaded(static_cast<size_t>(levels), false) {
    // The GL calls that follow act on whichever context is current, so this one is made current
    // first.
    context->activate();
    glGenTextures(1, &mTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, mTexture);
    // Immutable storage holds every level in RGBA8 whatever the format name says, so uploads only
    // ever fill sub-images of it.
    glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, width, height);
    // Sampling may use level 0 only, so a texture holding just its first level stays complete.
    // mAppliedMaxLevel mirrors this setting.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    mAppliedMaxLevel = 0;
}

TextureBase::~TextureBase() {
    detach();
}

void TextureBase::releaseNative() {
    if (mFramebuffer) glDeleteFramebuffers(1, &mFramebuffer);
    if (mTexture) glDeleteTextures(1, &mTexture);
    // Zeroing the handles means a second release deletes nothing.
    mFramebuffer = 0;
    mTexture = 0;
}

void TextureBase::dispose() {
    // A missing context means the texture is already disposed, which makes repeated calls do
    // nothing.
    if (!context()) return;
    context()->record("TextureBase.dispose", static_cast<const Context3D::Resource*>(this));
    detach();
}

uint32_t TextureBase::framebuffer() {
    if (!mFramebuffer) {
        glGenFramebuffers(1, &mFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mTexture, 0);
    }
    // Drawing into it counts as its first level's contents.
    mUploaded[0] = true;
    return mFramebuffer;
}

int TextureBase::completeLevels() const noexcept {
    int level = 0;
    // Counting stops at the first missing level. With levels 0, 1 and 3 uploaded the result is 1,
    // because level 2 is absent.
    while (level + 1 < mLevels && mUploaded[static_cast<size_t>(level + 1)])
        ++level;
    return level;
}

void TextureBase::markUploaded(int level) {
    mUploaded[static_cast<size_t>(level)] = true;
}

void TextureBase::uploadLevel(const char* call, const BitmapData& source, int level) {
    if (!context()) throw Error(std::string(call) + ": the texture was disposed");
    context()->checkAlive(call);
    if (source.disposed()) throw ArgumentError(std::string(call) + ": the bitmap is disposed");
    if (level < 0 || level >= mLevels) {
        throw ArgumentError(std::string(call) + ": mip level " + std::to_string(level) + " is outside 0 to " +
                            std::to_string(mLevels - 1));
    }
    // Each side halves per level but never drops below 1. For example, 256 x 64 at level 7 is 2 x
    // 1.
    int width = std::max(1, mWidth >> level);
    int height = std::max(1, mHeight >> level);
    if (source.width() < width || source.height() < height) {
        throw ArgumentError(std::string(call) + ": the bitmap of " + std::to_string(source.width()) + " x " +
                            std::to_string(source.height()) + " is smaller than level " +
                            std::to_string(level) + " (" + std::to_string(width) + " x " +
                            std::to_string(height) + ")");
    }
    context()->record(call, static_cast<const Context3D::Resource*>(this), source.width(), source.height(),
                      level);
    // Texels go up as RGBA bytes, rows top first, from the bitmap's top left corner: converted
    // a strip of rows at a time into one small buffer the thread keeps, rather than into a
    // fresh copy of the whole level.
    constexpr size_t kStripTexels = size_t(1) << 14;
    thread_local std::vector<uint32_t> strip;
    // A strip holds about 16384 texels and at least one row. Width 1024 gives 16 rows; width 32768
    // still gives 1.
    const int stripRows = static_cast<int>(std::max<size_t>(1, kStripTexels / static_cast<size_t>(width)));
    // The strip never needs more rows than the level has.
    strip.resize(static_cast<size_t>(std::min(stripRows, height)) * width);
    const uint32_t* pixels = source.data();
    const bool opaque = !source.transparent();
    context()->activate();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, mTexture);
    // Texels are 4 bytes each, so rows need no padding at this alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (int first = 0; first < height; first += stripRows) {
        const int rows = std::min(stripRows, height - first);
        for (int row = 0; row < rows; ++row) {
            // Rows advance by the bitmap's width, not the level's, which is how a larger bitmap
            // yields only its top left corner.
            const uint32_t* in = pixels + static_cast<size_t>(first + row) * source.width();
            uint32_t* out = strip.data() + static_cast<size_t>(row) * width;
            for (int column = 0; column < width; ++column) {
                uint32_t p = in[column];
                // An opaque bitmap's stored alpha byte is overridden to 255.
                if (opaque) p |= 0xff000000u;
                // Alpha stays in the top byte while bytes 0 and 2 trade places. For example,
                // 0x80112233 becomes 0x80332211.
                out[column] = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
            }
        }
        // Each strip is written at row offset `first` of the level.
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, first, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, strip.data());
    }
    // The level is marked only after every strip has gone up.
    markUploaded(level);
    context()->checkDriver(call);
}

void TextureBase::uploadTexels(const char* call, int level, const uint32_t* texels) {
    context()->activate();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, mTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The caller must supply a whole level of exactly this size.
    glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, std::max(1, mWidth >> level), std::max(1, mHeight >> level),
                    GL_RGBA, GL_UNSIGNED_BYTE, texels);
    markUploaded(level);
    context()->checkDriver(call);
}

} // namespace platform
