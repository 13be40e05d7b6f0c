#pragma once

#include <string>

#include "platform/Value.h"

namespace engine {

// The settings `Texture::fromData` makes a texture with.
class TextureOptions {
public:
    // Stored as given (a scale of 0 stays 0 here; only `setScale` replaces it).
    explicit TextureOptions(double scale = 1.0, bool mipMapping = false, std::string format = "bgra",
                            bool repeat = false)
        : mScale(scale), mFormat(std::move(format)), mMipMapping(mipMapping), mRepeat(repeat) {}

    TextureOptions clone() const { return *this; }

    double scale() const noexcept { return mScale; }
    // A value not above 0 (NaN included) means the engine's content scale factor.
    void setScale(double value);
    const std::string& format() const noexcept { return mFormat; }
    void setFormat(std::string value) { mFormat = std::move(value); }
    bool mipMapping() const noexcept { return mMipMapping; }
    void setMipMapping(bool value) noexcept { mMipMapping = value; }
    bool optimizeForRenderToTexture() const noexcept { return mOptimizeForRenderToTexture; }
    void setOptimizeForRenderToTexture(bool value) noexcept { mOptimizeForRenderToTexture = value; }
    bool repeat() const noexcept { return mRepeat; }
    void setRepeat(bool value) noexcept { mRepeat = value; }
    // Called when an asynchronous compressed upload is done.
    const platform::Callable& onReady() const noexcept { return mOnReady; }
    void setOnReady(platform::Callable value) { mOnReady = std::move(value); }

private:
    double mScale;
    std::string mFormat;
    bool mMipMapping;
    bool mOptimizeForRenderToTexture = false;
    platform::Callable mOnReady;
    bool mRepeat;
};

} // namespace engine
