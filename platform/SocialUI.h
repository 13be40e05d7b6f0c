#pragma once

#include <string>

#include "platform/Object.h"

namespace platform {

class BitmapData;

// The share sheet for one service ("Facebook", "Twitter"): a picture, a link and a message.
// On the desktop, `launch` saves the picture as a PNG with the message and the link beside it
// in a text file, in the folder "shares" of the data directory, and shows a short note saying
// where; headless runs and tests (saving off, the default) only record the call. Its outcome
// is not reported.
class SocialUI : public Object {
public:
    explicit SocialUI(std::string serviceType);

    // Each answers whether the sheet took it (a missing picture is refused).
    bool addImage(Ref<BitmapData> image);
    bool addURL(std::string url);
    bool setMessage(std::string text);
    void launch();

    const std::string& serviceType() const noexcept { return mServiceType; }
    const Ref<BitmapData>& image() const noexcept { return mImage; }
    const std::string& url() const noexcept { return mUrl; }
    const std::string& message() const noexcept { return mMessage; }
    // The files the last `launch` wrote (empty when it saved nothing).
    const std::string& savedImage() const noexcept { return mSavedImage; }
    const std::string& savedText() const noexcept { return mSavedText; }

    static bool savingEnabled() noexcept;
    static void setSavingEnabled(bool value) noexcept;

private:
    void save();

    std::string mServiceType;
    Ref<BitmapData> mImage;
    std::string mUrl;
    std::string mMessage;
    std::string mSavedImage;
    std::string mSavedText;
};

} // namespace platform
