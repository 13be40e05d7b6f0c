/*
 * Builds the credits overlay on the ScreenLayer base. A logo is centred across the screen, the
 * heading and studio lines are placed from its top edge, the names from its bottom edge, and a
 * contact line sits near the screen's bottom. A touch that ends on the base's dimming quad hides
 * the layer. The contact line takes its own touches and opens a mail link built from its text.
 */
#include "screens/AuthorsLayer.h"

#include "game/Config.h"
#include "game/R.h"
#include "game/Shell.h"
#include "platform/Navigation.h"
#include "render/TextField.h"
#include "render/TextureAtlas.h"
#include "scene/Image.h"
#include "scene/Touch.h"
#include "scene/TouchEvent.h"
#include "scene/TouchPhase.h"
#include "screens/Strings.h"

namespace zolvane {

namespace {

// Non-touchable, so a touch on the text falls through to the dimming quad and can close the layer.
platform::Ref<engine::TextField> line(int width, int height, const std::string& text, double size) {
    auto field = platform::make<engine::TextField>(width, height, text, "bebas", size, 0xffffff);
    field->setTouchable(false);
    return field;
}

} // namespace

AuthorsLayer::AuthorsLayer() {
    const int sw = R::main->screenWidth();
    const int sh = R::main->screenHeight();

    logo = platform::make<engine::Image>(R::atlasiface->getTexture("logo"));
    logo->alignPivot();
    logo->setX(sw >> 1);
    logo->setY(sh * 0.4);
    logo->setTouchable(false);
    addChild(logo);
    // The pivot is centred, so the logo's top edge lies half its height above its y.
    const double logoTop = logo->y() - logo->height() * 0.5;

    developedBy = line(sw, 50, Strings::str("developed by"), 32);
    developedBy->setY(logoTop - developedBy->height() - 50);
    developedBy->setAutoScale(true);
    addChild(developedBy);

    // Its box overlaps the lowest 10 points of the line above.
    studio = line(sw, 50, Strings::str("studio"), 40);
    studio->setY(logoTop - 50 - 10);
    addChild(studio);

    names = line(sw, 100, Strings::str("names"), 28);
    names->setY(logo->y() + logo->height() * 0.5 + 10);
    names->setAutoScale(true);
    addChild(names);

    contact = line(sw, 50, Config::get(Config::Key::ContactAddress), 24);
    contact->setY(sh - contact->height() - 60);
    contact->setUnderline(true);
    // Turned back on after the helper turned it off, so touches here stay off the quad's close
    // handler.
    contact->setTouchable(true);
    contact->addEventListener(engine::TouchEvent::TOUCH,
                              engine::Listener::bind<&AuthorsLayer::onContactTouch>(this));
    addChild(contact);
}

void AuthorsLayer::onTouchEnded(engine::Touch*) {
    hide();
}

void AuthorsLayer::onContactTouch(engine::TouchEvent* event) {
    engine::Touch* touch = event->getTouch(contact.get());
    // The address the line shows, read when the layer was built.
    if (touch && touch->phase() == engine::TouchPhase::BEGAN)
        platform::navigateToURL("mailto://" + contact->text());
}

} // namespace zolvane
