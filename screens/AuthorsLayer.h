#pragma once

#include "screens/ScreenLayer.h"

namespace engine {
class Image;
class TextField;
} // namespace engine

namespace zolvane {

// The credits: the studio above a logo, the developers' names below it and a contact address at
// the bottom that opens a mail link. A touch that ends anywhere but on the contact line closes it.
class AuthorsLayer : public ScreenLayer {
public:
    AuthorsLayer();

    platform::Ref<engine::Image> logo;
    platform::Ref<engine::TextField> developedBy;
    platform::Ref<engine::TextField> studio;
    platform::Ref<engine::TextField> names;
    platform::Ref<engine::TextField> contact;

protected:
    void onTouchEnded(engine::Touch* touch) override;

private:
    void onContactTouch(engine::TouchEvent* event);
};

} // namespace zolvane
