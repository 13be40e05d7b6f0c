#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ByteArray.h"
#include "platform/TextureBase.h"
#include "platform/Value.h"
#include "render/Texture.h"
#include "render/TextureOpacity.h"

namespace platform {
class Bitmap;
class BitmapData;
class Event;
} // namespace platform

namespace engine {

class Engine;
struct Internal;

// The one kind of texture that owns a native GPU texture: a power-of-two texture with mip
// levels or a rectangle texture of any size. Its size here is in pixels; `width` and `height`
// are in points (pixels / scale).
//
// After a lost GPU context, a texture with a restore function gets a new native texture of the
// same kind, size and format and calls the function to upload its contents again; when the
// function uploads nothing the texture is cleared to transparent black. Restore functions only
// arm while `Engine::handleLostContext()` is on, and run in the order they were last assigned;
// when all have run the engine dispatches "texturesRestored".
class ConcreteTexture : public Texture {
public:
    using RestoreFunction = std::function<void()>;

    // A scale of 0 or below becomes 1 (NaN stays NaN).
    ConcreteTexture(Ref<platform::TextureBase> base, std::string format, int width, int height,
                    bool mipMapping, bool premultipliedAlpha, bool optimizedForRenderTexture = false,
                    double scale = 1.0, bool repeat = false);
    ~ConcreteTexture() override;

    // Frees the native texture and disarms restoration.
    void dispose() override;

    void uploadBitmap(const platform::Bitmap& bitmap);
    // A bitmap of another size is copied into a transparent one of the texture's size first
    // (top-left aligned). With mip mapping the smaller levels are drawn from it, each half the
    // size of the one before.
    void uploadBitmapData(const platform::BitmapData& data);
    // Compressed data, header included, from `offset` on; power-of-two textures only (else
    // Error "This texture type does not support ATF data"). `async` is true or a callable
    // (given this texture when it declares one parameter) called when the upload is done. An
    // upload the platform refuses raises its error and leaves the texture without data.
    void uploadAtfData(const platform::ByteArray& data, int offset = 0, const platform::Value& async = {});
    // Fills the texture with a colour (0xRRGGBB) and alpha; premultiplied when the texture is.
    void clear(std::uint32_t color = 0, double alpha = 0.0);

    // A fresh native texture of the same kind, size and format; the old one is dropped.
    void createBase(Internal);
    // The engine's "context3DCreate" listener: new native texture, then the restore function.
    void onContextCreated();

    bool optimizedForRenderTexture() const noexcept { return mOptimizedForRenderTexture; }
    const RestoreFunction& onRestore() const noexcept { return mOnRestore; }
    // Stored (and armed) only while lost contexts are handled; otherwise none is stored.
    // Assigning moves the texture to the end of the restoration order.
    void setOnRestore(RestoreFunction value);
    // Whether the native texture holds data (an upload or a clear since it was created).
    bool dataUploaded() const noexcept { return mDataUploaded; }

    // Whether every texel that filtered drawing of `area` (normalised coordinates) can read is
    // opaque in the pixels last uploaded: the texels under it and the next one on each side.
    // Pixels drawn into the texture, compressed data and a new native texture count as not
    // opaque.
    bool opaqueArea(const platform::Rectangle& area) const;
    // The render support draws into it: its pixels are no longer the ones uploaded.
    void markRenderedInto(Internal);

    double width() const override { return mWidth / mScale; }
    double height() const override { return mHeight / mScale; }
    double nativeWidth() const override { return mWidth; }
    double nativeHeight() const override { return mHeight; }
    double scale() const override { return mScale; }
    platform::TextureBase* base() const override { return mBase.get(); }
    ConcreteTexture* root() const override { return const_cast<ConcreteTexture*>(this); }
    const std::string& format() const override { return mFormat; }
    bool mipMapping() const override { return mMipMapping; }
    bool premultipliedAlpha() const override { return mPremultipliedAlpha; }
    bool repeat() const override { return mRepeat; }

private:
    void removeRestoreListener();
    void onTextureReady(platform::Event& event);
    void setOpacity(TextureOpacity opacity);

    Ref<platform::TextureBase> mBase;
    std::string mFormat;
    int mWidth;
    int mHeight;
    bool mMipMapping;
    bool mPremultipliedAlpha;
    bool mOptimizedForRenderTexture;
    double mScale;
    bool mRepeat;
    RestoreFunction mOnRestore;
    bool mDataUploaded = false;
    // The engine the restore listener was added to, while it is.
    Engine* mRestoreEngine = nullptr;
    TextureOpacity mOpacity;
    // The callables of asynchronous uploads that wait for their "textureReady", oldest first.
    std::vector<platform::Callable> mPendingReady;
};

} // namespace engine
