#include "screens/MenuLayer.h"

#include "game/Game.h"
#include "game/R.h"
#include "game/Shell.h"
#include "render/TextField.h"
#include "scene/Quad.h"
#include "scene/Touch.h"
#include "scene/TouchEvent.h"
#include "screens/Strings.h"

namespace zolvane {

MenuLayer::MenuLayer() {
    const int sw = R::main->screenWidth();
    const int sh = R::main->screenHeight();
    auto dim = platform::make<engine::Quad>(sw, sh, 0x000000);
    dim->setAlpha(0.7);
    addChild(dim);
    mPlayClassic = platform::make<engine::TextField>(sw - 80, 60, Strings::str("classic mode"), "bebas", 40, 0xfeec9e);
    mPlayClassic->setAutoScale(true);
    mPlayClassic->alignPivot();
    mPlayClassic->setX(sw >> 1);
    mPlayClassic->setY(sh >> 1);
    mPlayClassic->addEventListener("touch", engine::Listener::bind<&MenuLayer::onTouch>(this));
    addChild(mPlayClassic);
    setVisible(false);
}

void MenuLayer::show() {
    setVisible(true);
    R::game->mode = 0;
}

void MenuLayer::hide() { setVisible(false); }

void MenuLayer::startClassic() {
    R::game->playmode = 0;
    R::game->mode = 1;
    R::game->reset();
    hide();
}

void MenuLayer::onTouch(engine::TouchEvent* event) {
    engine::Touch* touch = event->getTouch(this);
    if (touch && touch->phase() == "began") startClassic();
}

} // namespace zolvane
