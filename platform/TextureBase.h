#pragma once

#include "platform/BitmapData.h"
#include "platform/Context3D.h"
#include "platform/EventDispatcher.h"

#include <cstdint>
#include <string>

namespace platform {

// What every GPU texture shares: a size, a format name and the driver's RGBA texture.
// Whatever the format asked for, texels are kept as 8-bit premultiplied RGBA.
class TextureBase : public EventDispatcher, public Context3D::Resource {
public:
    ~TextureBase() override;

    int width() const noexcept { return mWidth; }
    int height() const noexcept { return mHeight; }
    const std::string& format() const noexcept { return mFormat; }
    bool optimizeForRenderToTexture() const noexcept { return mOptimizeForRenderToTexture; }

    // Idempotent; a texture of a lost context has nothing left to free.
    void dispose();

    uint32_t native() const noexcept { return mTexture; }
    // The framebuffer that renders into level 0, made on first use.
    uint32_t framebuffer();
    // The highest mip level the sampler may use: levels 0..n are all uploaded.
    int completeLevels() const noexcept;
    bool hasData() const noexcept { return mUploaded[0]; }

protected:
    TextureBase(Context3D* context, int width, int height, std::string format,
                bool optimizeForRenderToTexture, int levels);
    // Uploads the bitmap's top left corner as a level (its size is the level's); the bitmap
    // must be at least that large.
    void uploadLevel(const char* call, const BitmapData& source, int level);
    // Uploads a whole level of RGBA texels (memory order), rows top first.
    void uploadTexels(const char* call, int level, const uint32_t* texels);
    void markUploaded(int level);
    int levels() const noexcept { return mLevels; }

private:
    void releaseNative() override;

    int mWidth;
    int mHeight;
    std::string mFormat;
    bool mOptimizeForRenderToTexture;
    int mLevels;
    uint32_t mTexture = 0;
    uint32_t mFramebuffer = 0;
    std::vector<bool> mUploaded;
    int mAppliedMaxLevel = -1;

    friend class Context3D;
};

} // namespace platform
