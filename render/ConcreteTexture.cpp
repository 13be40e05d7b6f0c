#include "render/ConcreteTexture.h"

#include <algorithm>
#include <cmath>

#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Context3D.h"
#include "platform/Error.h"
#include "platform/Log.h"
#include "platform/RectangleTexture.h"
#include "platform/Texture.h"
#include "render/Engine.h"
#include "render/RenderSupport.h"
#include "scene/Color.h"
#include "scene/Event.h"
#include "scene/Internal.h"
#include "scene/MissingContextError.h"

namespace engine {

using platform::BitmapData;
using platform::make;

namespace {

const std::string kContextCreate = "context3DCreate";

bool isAlive(const Engine* engine) {
    const auto& all = Engine::all();
    return std::find(all.begin(), all.end(), engine) != all.end();
}

} // namespace

ConcreteTexture::ConcreteTexture(Ref<platform::TextureBase> base, std::string format, int width, int height,
                                 bool mipMapping, bool premultipliedAlpha, bool optimizedForRenderTexture,
                                 double scale, bool repeat)
    : mBase(std::move(base)), mFormat(std::move(format)), mWidth(width), mHeight(height),
      mMipMapping(mipMapping), mPremultipliedAlpha(premultipliedAlpha),
      mOptimizedForRenderTexture(optimizedForRenderTexture), mScale(scale <= 0 ? 1.0 : scale),
      mRepeat(repeat) {}

ConcreteTexture::~ConcreteTexture() {
    removeRestoreListener();
}

void ConcreteTexture::dispose() {
    if (mBase) mBase->dispose();
    setOnRestore(nullptr);
    Texture::dispose();
}

void ConcreteTexture::removeRestoreListener() {
    if (mRestoreEngine && isAlive(mRestoreEngine)) {
        mRestoreEngine->removeEventListener(kContextCreate,
                                            Listener::bind<&ConcreteTexture::onContextCreated>(this));
    }
    mRestoreEngine = nullptr;
}

void ConcreteTexture::setOnRestore(RestoreFunction value) {
    removeRestoreListener();
    Engine* engine = Engine::current();
    if (Engine::handleLostContext() && value && engine) {
        mOnRestore = std::move(value);
        engine->addEventListener(kContextCreate, Listener::bind<&ConcreteTexture::onContextCreated>(this));
        mRestoreEngine = engine;
    } else {
        mOnRestore = nullptr;
    }
}

void ConcreteTexture::uploadBitmap(const platform::Bitmap& bitmap) {
    if (!bitmap.bitmapData()) throw platform::ArgumentError("Bitmap has no bitmap data");
    uploadBitmapData(*bitmap.bitmapData());
}

void ConcreteTexture::uploadBitmapData(const BitmapData& source) {
    const BitmapData* data = &source;
    Ref<BitmapData> padded;
    if (source.width() != mWidth || source.height() != mHeight) {
        // The picture in the top left corner, transparent pixels to its right and below it:
        // only those are cleared.
        padded = make<BitmapData>(mWidth, mHeight, true, BitmapData::Unfilled{});
        padded->copyPixels(source, source.rect(), platform::Point(0, 0), nullptr, {}, false);
        padded->fillRect(platform::Rectangle(source.width(), 0, mWidth - source.width(), source.height()), 0);
        padded->fillRect(platform::Rectangle(0, source.height(), mWidth, mHeight - source.height()), 0);
        data = padded.get();
    }

    if (auto* texture = dynamic_cast<platform::Texture*>(mBase.get())) {
        texture->uploadFromBitmapData(*data, 0);
        if (mMipMapping && data->width() > 1 && data->height() > 1) {
            int w = data->width() >> 1;
            int h = data->height() >> 1;
            // Every level clears what it uses first.
            auto canvas = make<BitmapData>(w, h, true, BitmapData::Unfilled{});
            // One canvas of level 1's size serves every level: each image sits in its top-left
            // corner, the whole image drawn at 1 / 2^level of its size, smoothed. A side that
            // reached 0 is still one pixel on the GPU, so it is cleared too.
            for (std::uint32_t level = 1; w > 0 || h > 0; ++level) {
                canvas->fillRect(platform::Rectangle(0, 0, std::max(w, 1), std::max(h, 1)), 0);
                canvas->drawReduced(*data, static_cast<int>(level));
                texture->uploadFromBitmapData(*canvas, level);
                w >>= 1;
                h >>= 1;
            }
            canvas->dispose();
        }
    } else if (auto* rectangle = dynamic_cast<platform::RectangleTexture*>(mBase.get())) {
        rectangle->uploadFromBitmapData(*data);
    }
    // Judged from the first level as it went up, padding included.
    setOpacity(data->transparent()
                   ? TextureOpacity::fromPixels(data->data(), data->width(), data->height(), data->width())
                   : TextureOpacity::uniform(data->width(), data->height(), true));

    if (padded) padded->dispose();
    mDataUploaded = true;
}

void ConcreteTexture::uploadAtfData(const platform::ByteArray& data, int offset,
                                    const platform::Value& async) {
    const bool isAsync = async.isCallable() || (async.isBool() && async.toBoolean());
    auto* texture = dynamic_cast<platform::Texture*>(mBase.get());
    if (!texture) throw platform::Error("This texture type does not support ATF data");
    if (offset < 0) throw platform::RangeError("Invalid ATF data offset: " + std::to_string(offset));

    // A refused upload raises here, before the texture counts as holding data or waits for a
    // "textureReady" that will never come.
    texture->uploadCompressedTextureFromByteArray(data, static_cast<std::uint32_t>(offset), isAsync);
    mDataUploaded = true;
    setOpacity({});

    if (async.isCallable()) {
        if (mPendingReady.empty()) {
            texture->addEventListener(platform::Texture::TEXTURE_READY,
                                      platform::EventListener::bind<&ConcreteTexture::onTextureReady>(this));
        }
        mPendingReady.push_back(async.callable());
    }
}

void ConcreteTexture::onTextureReady(platform::Event& event) {
    platform::Callable onReady;
    if (!mPendingReady.empty()) {
        onReady = mPendingReady.front();
        mPendingReady.erase(mPendingReady.begin());
    }
    if (mPendingReady.empty()) {
        if (auto* target = dynamic_cast<platform::EventDispatcher*>(event.target())) {
            target->removeEventListener(
                platform::Texture::TEXTURE_READY,
                platform::EventListener::bind<&ConcreteTexture::onTextureReady>(this));
        }
    }
    if (!onReady) return;
    if (onReady.paramCount() == 1) {
        onReady(platform::Value(Ref<platform::Object>(this)));
    } else {
        onReady();
    }
}

void ConcreteTexture::clear(std::uint32_t color, double alpha) {
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError();

    if (mPremultipliedAlpha && alpha < 1.0) {
        color = Color::rgb(static_cast<std::int32_t>(Color::getRed(color) * alpha),
                           static_cast<std::int32_t>(Color::getGreen(color) * alpha),
                           static_cast<std::int32_t>(Color::getBlue(color) * alpha));
    }
    context->setRenderToTexture(mBase.get(), false, 0, 0, 0);
    try {
        RenderSupport::clearContext(color, alpha);
        // Alpha is clamped to 1 on its way to the texels.
        setOpacity(TextureOpacity::uniform(mWidth, mHeight, alpha >= 1.0));
    } catch (const platform::Error&) {
        // A clear the driver refuses leaves the texture as it is; the target goes back all the same.
        setOpacity({});
    }
    context->setRenderToBackBuffer();
    mDataUploaded = true;
}

void ConcreteTexture::createBase(Internal) {
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError();
    if (dynamic_cast<platform::Texture*>(mBase.get())) {
        mBase = context->createTexture(mWidth, mHeight, mFormat, mOptimizedForRenderTexture, 0);
    } else {
        mBase = context->createRectangleTexture(mWidth, mHeight, mFormat, mOptimizedForRenderTexture);
    }
    mPendingReady.clear();
    mDataUploaded = false;
    setOpacity({});
}

void ConcreteTexture::markRenderedInto(Internal) {
    setOpacity({});
}

void ConcreteTexture::setOpacity(TextureOpacity opacity) {
    mOpacity = std::move(opacity);
    Texture::pixelsChanged();
}

bool ConcreteTexture::opaqueArea(const platform::Rectangle& area) const {
    const double left = area.x * mWidth;
    const double top = area.y * mHeight;
    const double right = area.right() * mWidth;
    const double bottom = area.bottom() * mHeight;
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom))
        return false;
    // Linear filtering reads the texels around a texel's centre: from floor(t − 0.5) to one past it.
    auto first = [](double t, int size) { return std::clamp(std::floor(t - 0.5), -1.0, size + 1.0); };
    int x0 = static_cast<int>(first(left, mWidth));
    int y0 = static_cast<int>(first(top, mHeight));
    int x1 = static_cast<int>(first(right, mWidth)) + 2;
    int y1 = static_cast<int>(first(bottom, mHeight)) + 2;
    if (mRepeat) {
        // Wrapped reads come from the other side: only a texture opaque throughout is sure.
        if (x0 < 0 || y0 < 0 || x1 > mWidth || y1 > mHeight) return mOpacity.opaque(0, 0, mWidth, mHeight);
    } else {
        // Clamped reads repeat the edge texels.
        x0 = std::clamp(x0, 0, mWidth - 1);
        y0 = std::clamp(y0, 0, mHeight - 1);
        x1 = std::clamp(x1, x0 + 1, mWidth);
        y1 = std::clamp(y1, y0 + 1, mHeight);
    }
    return mOpacity.opaque(x0, y0, x1, y1);
}

void ConcreteTexture::onContextCreated() {
    createBase(Internal());
    try {
        if (mOnRestore) mOnRestore();
    } catch (const platform::Error& error) {
        // One texture that cannot be restored must not keep the others from it: it is reported
        // and shows transparent black instead of stale or undefined contents.
        platform::trace("[Engine] Texture restoration failed: " + error.message());
        mDataUploaded = false;
    }
    if (!mDataUploaded) clear(0, 0.0);
}

} // namespace engine
