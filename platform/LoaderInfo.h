#pragma once

#include "platform/DisplayObject.h"
#include "platform/EventDispatcher.h"
#include "platform/UncaughtErrorEvents.h"

#include <string>

namespace platform {

class Loader;

// What a Loader tells about its load: the notifications ("httpStatus", "complete", "ioError",
// "securityError"), the address and, once complete, the content.
class LoaderInfo : public EventDispatcher {
public:
    // Made by its loader.
    explicit LoaderInfo(Loader* loader) : mLoader(loader) {}

    // The loader this belongs to; null once that loader is gone.
    Loader* loader() const noexcept { return mLoader; }
    // The picture (a Bitmap) once "complete" has come; null before, and after an unload.
    const Ref<DisplayObject>& content() const noexcept { return mContent; }
    // The address of the last load started.
    const std::string& url() const noexcept { return mUrl; }
    // Where errors that no code caught are announced ("uncaughtError").
    UncaughtErrorEvents& uncaughtErrorEvents() const noexcept { return UncaughtErrorEvents::application(); }

private:
    friend class Loader;

    Loader* mLoader;
    Ref<DisplayObject> mContent;
    std::string mUrl;
};

} // namespace platform
