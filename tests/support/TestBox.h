#pragma once

#include "scene/DisplayObject.h"

namespace testing_support {

// A leaf of given size with its top-left corner at its origin, standing in for a drawn quad.
// Drawing it through a RecordingSupport logs "draw <name> <alpha>".
class TestBox : public engine::DisplayObject {
public:
    explicit TestBox(double width = 10, double height = 10) : mBoxWidth(width), mBoxHeight(height) {}

    using engine::DisplayObject::getBounds;
    platform::Rectangle& getBounds(engine::DisplayObject* targetSpace,
                                   platform::Rectangle& resultRect) override;
    void render(engine::RenderSupport& support, double parentAlpha) override;

private:
    double mBoxWidth;
    double mBoxHeight;
};

} // namespace testing_support
