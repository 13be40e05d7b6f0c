/*
 * Stands in for a share sheet: each call is recorded through ServiceCalls, and the image, URL and
 * message are kept, each replacing the last. Only with the process-wide saving flag on does
 * launch() call save(), which writes a PNG and a message-and-URL text file into a "shares" folder
 * beside the shared objects, logs them and shows a note. Failures are only logged.
 */
#include "platform/SocialUI.h"

#include <cctype>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/BitmapData.h"
#include "platform/Log.h"
#include "platform/NativeOverlay.h"
#include "platform/PngCodec.h"
#include "platform/ServiceCalls.h"
#include "platform/SharedObject.h"
#include "platform/WallClock.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr double kNoteTime = 4000;

// One flag for every SocialUI in the process, off until setSavingEnabled(true).
bool& saving() {
    static bool sSaving = false;
    return sSaving;
}

// "twitter-20160301-120000": the service in lower-case letters and the local time.
std::string baseName(const std::string& serviceType) {
    // Keeps only letters and digits, lower-cased: "Twitter!" gives "twitter"; a type with neither
    // falls back to "share".
    std::string name;
    for (char c : serviceType)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.empty()) name = "share";
    // Floors milliseconds to whole seconds, e.g. 1456833600999 becomes 1456833600.
    const std::time_t seconds = static_cast<std::time_t>(std::floor(WallClock::now() / 1000.0));
    std::tm parts{};
    char stamp[32] = "";
    // If localtime_r fails, the stamp stays empty and the name is just the service.
    if (localtime_r(&seconds, &parts)) std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &parts);
    return name + stamp;
}

} // namespace

SocialUI::SocialUI(std::string serviceType) : mServiceType(std::move(serviceType)) {
    ServiceCalls::record("SocialUI", mServiceType);
}

// A null image is recorded as "none", returns false and keeps any image added before.
bool SocialUI::addImage(Ref<BitmapData> image) {
    ServiceCalls::record("SocialUI.addImage",
                         image ? std::to_string(image->width()) + "x" + std::to_string(image->height())
                               : std::string("none"));
    if (!image) return false;
    mImage = std::move(image);
    return true;
}

bool SocialUI::addURL(std::string url) {
    ServiceCalls::record("SocialUI.addURL", url);
    mUrl = std::move(url);
    return true;
}

bool SocialUI::setMessage(std::string text) {
    ServiceCalls::record("SocialUI.setMessage", text);
    mMessage = std::move(text);
    return true;
}

void SocialUI::launch() {
    ServiceCalls::record("SocialUI.launch");
    if (saving()) save();
}

void SocialUI::save() {
    // Follows SharedObject::directory(), so setDirectory moves the shares too.
    const fs::path folder = fs::path(SharedObject::directory()) / "shares";
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        trace("SocialUI: cannot create " + folder.string() + ": " + error.message());
        return;
    }
    // A second share within the same second gets a number of its own.
    const std::string base = baseName(mServiceType);
    fs::path image = folder / (base + ".png");
    fs::path text = folder / (base + ".txt");
    // Both names advance together so the PNG and text share a base, and a failed check counts as
    // absent. With "x.png" taken, the names become "x-2.png" and "x-2.txt".
    for (int i = 2; fs::exists(image, error) || fs::exists(text, error); ++i) {
        image = folder / (base + "-" + std::to_string(i) + ".png");
        text = folder / (base + "-" + std::to_string(i) + ".txt");
    }
    std::string failure;
    if (mImage) {
        try {
            const std::vector<uint8_t> png = PngCodec::encode(*mImage);
            failure = AtomicFile::write(
                image.string(), std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    // The text is written only once the image is written or absent; a failed text write leaves the
    // PNG behind.
    if (failure.empty()) failure = AtomicFile::write(text.string(), mMessage + "\n" + mUrl + "\n");
    if (!failure.empty()) {
        trace("SocialUI: cannot save the share: " + failure);
        return;
    }
    // The saved paths change only on full success; a share without an image clears the image path.
    mSavedImage = mImage ? image.string() : "";
    mSavedText = text.string();
    trace("SocialUI: saved the " + mServiceType + " share as " + (mImage ? image.string() + " and " : "") +
          text.string());
    // Names the image file when there is one, else the text file.
    NativeOverlay::note("Shared to " + mServiceType + "\nSaved in " + folder.string() + "\nas " +
                            (mImage ? image.filename().string() : text.filename().string()),
                        kNoteTime);
}

bool SocialUI::savingEnabled() noexcept {
    return saving();
}
void SocialUI::setSavingEnabled(bool value) noexcept {
    saving() = value;
}

} // namespace platform
