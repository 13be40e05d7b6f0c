/*
 * Fetches the bytes through a URLLoader, then sniffs the format, checks the declared pixel count
 * against the cap before decoding, and shows the bitmap as this loader's child. The transfer
 * listeners are added for each load and removed on every outcome or close, and each end handler
 * holds a reference to itself while it stops listening. It then announces the result through its
 * LoaderInfo.
 */
#include "platform/Loader.h"

#include "platform/Bitmap.h"
#include "platform/Error.h"
#include "platform/HTTPStatusEvent.h"
#include "platform/IOErrorEvent.h"
#include "platform/JpegDecoder.h"
#include "platform/PngCodec.h"
#include "platform/SecurityErrorEvent.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace platform {

namespace {

enum class PictureKind { Png, Jpeg, Unknown };

struct PictureSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

// Only the leading signature decides: eight bytes for PNG, three for JPEG; shorter input is
// Unknown.
PictureKind sniff(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::equal(bytes.begin(), bytes.begin() + 8, kPngSignature))
        return PictureKind::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return PictureKind::Jpeg;
    return PictureKind::Unknown;
}

uint32_t bigEndian32(std::span<const uint8_t> bytes, std::size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}

// The size a PNG declares in its first chunk, which must be the header chunk; a picture without
// one is left to the decoder to refuse.
PictureSize pngSize(std::span<const uint8_t> bytes) {
    // After the 8-byte signature and the chunk's 4-byte length, the type stands at byte 12, and
    // the width and height at 16 and 20.
    if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return {};
    return {bigEndian32(bytes, 16), bigEndian32(bytes, 20)};
}

} // namespace

Loader::Loader() : mInfo(make<LoaderInfo>(this)), mFetch(make<URLLoader>()) {
    mFetch->setMaxReplyBytes(kDefaultMaxBytes);
}

Loader::~Loader() {
    // The LoaderInfo may outlive this loader, so its back pointer is cleared; closing the transfer
    // ends a load still in flight.
    mInfo->mLoader = nullptr;
    mFetch->close();
}

void Loader::setMaxPixels(std::uint64_t pixels) {
    if (pixels == 0) throw RangeError("The picture cap must be at least 1 pixel");
    mMaxPixels = pixels;
}

void Loader::load(const URLRequest& request) {
    // The transfer checks the request before it closes the load in flight, whose listeners
    // are the same ones.
    mFetch->load(request);
    // Reached only if the request was accepted, so a refused request leaves the current picture
    // shown.
    unload();
    mInfo->mUrl = request.url();
    mFetch->addEventListener(HTTPStatusEvent::HTTP_STATUS, EventListener::bind<&Loader::onStatus>(this));
    mFetch->addEventListener(Event::COMPLETE, EventListener::bind<&Loader::onComplete>(this));
    mFetch->addEventListener(IOErrorEvent::IO_ERROR, EventListener::bind<&Loader::onIOError>(this));
    mFetch->addEventListener(SecurityErrorEvent::SECURITY_ERROR,
                             EventListener::bind<&Loader::onSecurityError>(this));
}

void Loader::close() {
    stopListening();
    mFetch->close();
}

void Loader::unload() {
    if (!mInfo->mContent) return;
    // The content leaves the display list only while it is still this loader's child; it may have
    // been moved elsewhere.
    if (mInfo->mContent->parent() == this) removeChild(mInfo->mContent.get());
    mInfo->mContent.reset();
}

void Loader::stopListening() {
    mFetch->removeEventListener(HTTPStatusEvent::HTTP_STATUS, EventListener::bind<&Loader::onStatus>(this));
    mFetch->removeEventListener(Event::COMPLETE, EventListener::bind<&Loader::onComplete>(this));
    mFetch->removeEventListener(IOErrorEvent::IO_ERROR, EventListener::bind<&Loader::onIOError>(this));
    mFetch->removeEventListener(SecurityErrorEvent::SECURITY_ERROR,
                                EventListener::bind<&Loader::onSecurityError>(this));
}

void Loader::onStatus(HTTPStatusEvent& event) {
    mInfo->deliverEvent(make<HTTPStatusEvent>(HTTPStatusEvent::HTTP_STATUS, false, false, event.status()));
}

void Loader::onIOError(IOErrorEvent& event) {
    // Listening is what held this loader during the transfer.
    Ref<Loader> self(this);
    stopListening();
    mInfo->deliverEvent(make<IOErrorEvent>(IOErrorEvent::IO_ERROR, event.text(), event.errorID()));
}

void Loader::onSecurityError(SecurityErrorEvent& event) {
    Ref<Loader> self(this);
    stopListening();
    mInfo->deliverEvent(
        make<SecurityErrorEvent>(SecurityErrorEvent::SECURITY_ERROR, event.text(), event.errorID()));
}

void Loader::fail(const std::string& reason, int errorID) {
    // Failures found after the transfer become an ioError with the address appended, e.g. "Error
    // #2124: Loaded file is an unknown type. URL: " then the URL.
    mInfo->deliverEvent(
        make<IOErrorEvent>(IOErrorEvent::IO_ERROR, reason + ". URL: " + mInfo->mUrl, errorID));
}

void Loader::onComplete() {
    Ref<Loader> self(this);
    stopListening();
    const std::string& data = mFetch->data();
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    PictureKind kind = sniff(bytes);
    if (kind == PictureKind::Unknown) return fail("Error #2124: Loaded file is an unknown type", 2124);

    Ref<BitmapData> bitmap;
    try {
        // Both sides are 64-bit, so their product cannot overflow; e.g. 5000x4000 gives
        // 20,000,000, over the default 16,777,216, and is refused before any pixels are taken.
        PictureSize size = pngSize(bytes);
        if (kind == PictureKind::Jpeg) {
            JpegDecoder::Size header = JpegDecoder::readSize(bytes);
            size = {static_cast<std::uint64_t>(header.width), static_cast<std::uint64_t>(header.height)};
        }
        if (size.width * size.height > mMaxPixels) {
            return fail("Picture of " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                            " pixels is over the cap of " + std::to_string(mMaxPixels) + " pixels",
                        0);
        }
        bitmap = kind == PictureKind::Png ? PngCodec::decode(bytes) : JpegDecoder::decode(bytes);
    } catch (const Error& error) {
        return fail(error.message(), 0);
    }
    // The reply is not kept twice.
    mFetch->setData("");
    // The content is set before "complete" goes out, so listeners find it through content().
    mInfo->mContent = make<Bitmap>(std::move(bitmap));
    addChild(mInfo->mContent);
    mInfo->deliverEvent(make<Event>(Event::COMPLETE));
}

} // namespace platform
