#pragma once

#include "render/Texture.h"

namespace testing_support {

// A texture of a given size in points with no native texture behind it: enough for the
// coordinate mapping of sub-textures and atlases, which never touches the GPU.
class FakeTexture : public engine::Texture {
public:
    FakeTexture(double width, double height, double scale = 1.0, bool premultipliedAlpha = false)
        : mWidth(width), mHeight(height), mScale(scale), mPremultipliedAlpha(premultipliedAlpha) {}

    void dispose() override { ++disposeCount; }
    double width() const override { return mWidth; }
    double height() const override { return mHeight; }
    double nativeWidth() const override { return mWidth * mScale; }
    double nativeHeight() const override { return mHeight * mScale; }
    double scale() const override { return mScale; }
    bool premultipliedAlpha() const override { return mPremultipliedAlpha; }

    int disposeCount = 0;

private:
    double mWidth;
    double mHeight;
    double mScale;
    bool mPremultipliedAlpha;
};

} // namespace testing_support
