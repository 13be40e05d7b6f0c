#pragma once

namespace platform {

// The services the shell uses (leaderboards, the share sheet, the rating prompt, the
// installed-app check, the ad networks) taken together.
class Services {
public:
    Services() = delete;

    // Back to how a fresh process has them: no instances, nothing supported, every load
    // succeeding, no shares saved, no desktop asked, no calls recorded, the date unmoved.
    static void reset();
};

} // namespace platform
