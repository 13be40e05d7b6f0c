#include "screens/Toolbar.h"

#include "game/R.h"
#include "game/Shell.h"
#include "render/TextField.h"
#include "screens/Strings.h"

namespace zolvane {

namespace {

platform::Ref<engine::TextField> label(int width, int height, const std::string& text, double size,
                                       std::uint32_t color, double x, double y) {
    auto field = platform::make<engine::TextField>(width, height, text, "bebas", size, color);
    field->alignPivot();
    field->setTouchable(false);
    field->setAutoScale(true);
    field->setX(x);
    field->setY(y);
    return field;
}

} // namespace

Toolbar::Toolbar() {
    const int sw = R::main->screenWidth();
    const int sh = R::main->screenHeight();
    scores = label(100, 75, "0", 48, 0xffffff, sw >> 1, 37);
    scores->setAutoScale(false);
    tapAnywhere = label(sw - 60, 50, Strings::str("taptostart") + "\n" + Strings::str("stray"), 24, 0xfeec9e,
                        sw >> 1, sh - 75);
    bestScores = label(sw - 120, 36, "", 28, 0xffffff, sw >> 1, sh - 140);
    newBest = label(sw - 120, 36, Strings::str("new best"), 24, 0xfeec9e, sw >> 1, sh - 168);
    newUnlock = label(static_cast<int>(sw - 20), 100, "", 24, 0xfeec9e, sw >> 1, 0);
    newUnlock->setY(10 + newUnlock->height() * 0.5);
    newUnlock->setVisible(false);
    addChild(scores);
    addChild(newUnlock);
    addChild(tapAnywhere);
    buttonHolder = platform::make<engine::Sprite>();
    buttonHolder->addChild(bestScores);
    buttonHolder->addChild(newBest);
    buttonHolder->setY(-60);
    addChild(buttonHolder);
}

void Toolbar::showMenu() {
    buttonHolder->setVisible(true);
    scores->setVisible(false);
}

void Toolbar::hideMenu() {
    buttonHolder->setVisible(false);
    scores->setVisible(true);
    newBest->setVisible(false);
}

} // namespace zolvane
