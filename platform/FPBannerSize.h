#pragma once

namespace platform {

// The size of an Audience Network banner in points; a width of 0 fills the screen's width.
struct FPBannerSize {
    double width = 0;
    double height = 0;

    static const FPBannerSize height50Banner;
};

inline const FPBannerSize FPBannerSize::height50Banner{0, 50};

} // namespace platform
