#pragma once

#include "screens/ScreenLayer.h"

namespace engine {
class Image;
class TextField;
} // namespace engine

namespace zolvane {

// The tutorial: one page for classic mode and one for dark mode, over the run that has just
// started, with a blinking "tap to continue" line that both pages share. The first touch on it
// closes it, except on that line.
class TutorLayer : public ScreenLayer {
public:
    TutorLayer();

    // Shows the page of the current play mode.
    void show() override;

    platform::Ref<engine::Sprite> holder;
    platform::Ref<engine::Sprite> holder_dark;
    platform::Ref<engine::TextField> tap1;
    platform::Ref<engine::TextField> txt1;
    platform::Ref<engine::TextField> tap2;
    platform::Ref<engine::TextField> txt2;
    platform::Ref<engine::Image> img1;
    platform::Ref<engine::Image> img2;
    platform::Ref<engine::TextField> txt3;
    platform::Ref<engine::TextField> txt4;
    platform::Ref<engine::TextField> tap;

protected:
    void onTouchBegan(engine::Touch* touch) override;
};

} // namespace zolvane
