#pragma once

#include "platform/DisplayObjectContainer.h"
#include "platform/LoaderInfo.h"
#include "platform/URLLoader.h"

#include <cstddef>
#include <cstdint>

namespace platform {

class HTTPStatusEvent;
class IOErrorEvent;
class SecurityErrorEvent;

// Loads a PNG or JPEG picture from an http or https address and shows it as its one child, a
// Bitmap. Its `contentLoaderInfo` announces the outcome after `load` has returned: "complete"
// with the content in place, or "ioError" (the transfer failed, the data is no picture of a
// known kind, it cannot be decoded, or it exceeds the caps) or "securityError"; "httpStatus"
// comes first whenever the server answered.
//
// Pictures are capped in bytes and in pixels, the pixels counted from the image header before
// any pixel memory is taken. While a load is in flight the loader keeps itself alive.
class Loader : public DisplayObjectContainer {
public:
    static constexpr std::size_t kDefaultMaxBytes = std::size_t{8} << 20;
    static constexpr std::uint64_t kDefaultMaxPixels = std::uint64_t{4096} * 4096;

    Loader();
    ~Loader() override;

    const Ref<LoaderInfo>& contentLoaderInfo() const noexcept { return mInfo; }
    const Ref<DisplayObject>& content() const noexcept { return mInfo->content(); }

    // Unloads the current content and starts loading; a load in flight is closed first.
    // Raises ArgumentError, as URLLoader does, for a request header that cannot be sent.
    void load(const URLRequest& request);
    // Ends the load in flight, if any; nothing of it is announced afterwards.
    void close();
    // Removes the content.
    void unload();

    // At least 1 byte, or RangeError; applies to the next load.
    std::size_t maxBytes() const noexcept { return mFetch->maxReplyBytes(); }
    void setMaxBytes(std::size_t bytes) { mFetch->setMaxReplyBytes(bytes); }
    // At least 1 pixel, or RangeError; applies to the next load.
    std::uint64_t maxPixels() const noexcept { return mMaxPixels; }
    void setMaxPixels(std::uint64_t pixels);
    // As URLLoader's, for the next load.
    double connectTimeout() const noexcept { return mFetch->connectTimeout(); }
    void setConnectTimeout(double milliseconds) { mFetch->setConnectTimeout(milliseconds); }
    double timeout() const noexcept { return mFetch->timeout(); }
    void setTimeout(double milliseconds) { mFetch->setTimeout(milliseconds); }

private:
    void onStatus(HTTPStatusEvent& event);
    void onComplete();
    void onIOError(IOErrorEvent& event);
    void onSecurityError(SecurityErrorEvent& event);
    // Stops listening to the transfer.
    void stopListening();
    void fail(const std::string& reason, int errorID);

    Ref<LoaderInfo> mInfo;
    Ref<URLLoader> mFetch;
    std::uint64_t mMaxPixels = kDefaultMaxPixels;
};

} // namespace platform
