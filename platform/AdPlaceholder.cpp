/*
 * Builds two placeholder ad views on a NativeOverlay out of boxes, text and one circle: a passive
 * banner of the size it is given, and a modal interstitial that fills the NativeViews width and
 * height. The close glyph is drawn around closeX/closeY, and tapped measures the tap's distance
 * from that same centre against kCloseRadius, so the drawn button and its hit area move together.
 * place turns a position in points into pixels through pixelsPerPoint before setting it.
 */
#include "platform/AdPlaceholder.h"

#include <cmath>
#include <string>

#include "platform/NativeViews.h"
#include "platform/Shape.h"

namespace platform {

namespace {

// Colours as 0xRRGGBB: the marker fills the bright panel, the ink draws outlines and text, the
// sheet is the interstitial's backdrop.
constexpr uint32_t kMarker = 0xffd23f;
constexpr uint32_t kInk = 0x1d1d1d;
constexpr uint32_t kSheet = 0x262b36;

} // namespace

// The centre lies 34 in from the right edge and 34 down; the circle drawn there has radius 16,
// while a tap within kCloseRadius (22) still counts, so taps just outside the circle close it too.
double AdPlaceholder::closeX() {
    return NativeViews::width() - 34;
}
double AdPlaceholder::closeY() {
    return 34;
}

Ref<AdPlaceholder> AdPlaceholder::banner(const char* network, double width, double height) {
    auto view = make<AdPlaceholder>(Input::Passive);
    view->addBox(0, 0, width, height, kInk);
    // The ink box shows as a 2-unit border because the marker box is inset by 2 on each side,
    // hence width - 4 and height - 4.
    view->addBox(2, 2, width - 4, height - 4, kMarker);
    view->addText("PLACEHOLDER AD", 0, height / 2 - 17, width, 18, 13, kInk, "center", true);
    view->addText(std::string(network) + " banner \u00b7 not a real advertisement", 0, height / 2 + 1, width,
                  16, 9, kInk, "center");
    return view;
}

Ref<AdPlaceholder> AdPlaceholder::interstitial(const char* network) {
    auto view = make<AdPlaceholder>(Input::Modal);
    const double width = NativeViews::width();
    const double height = NativeViews::height();
    view->addBox(0, 0, width, height, kSheet);
    // The panel is 150 tall from height / 2 - 90, so it sits 15 above the middle; with height 640
    // it spans 230 to 380, and the texts below are placed inside it.
    view->addBox(16, height / 2 - 90, width - 32, 150, kMarker);
    view->addText("PLACEHOLDER AD", 16, height / 2 - 66, width - 32, 34, 26, kInk, "center", true);
    view->addText(std::string(network) + " interstitial", 16, height / 2 - 24, width - 32, 22, 15, kInk,
                  "center");
    view->addText("Not a real advertisement: it stands in\nfor the network's full-screen ad.", 16,
                  height / 2 + 8, width - 32, 40, 11, kInk, "center");
    view->addText("Close with \u2715 or Back", 0, height - 40, width, 18, 11, 0xb8c0cc, "center");
    auto button = make<Shape>();
    button->graphics().beginFill(0xffffff, 0.95);
    button->graphics().drawCircle(closeX(), closeY(), 16);
    button->graphics().endFill();
    view->addChild(button);
    // The glyph's 32 by 22 text box is centred on the circle: its left is closeX - 16 and its top
    // closeY - 11.
    view->addText("\u2715", closeX() - 16, closeY() - 11, 32, 22, 15, kInk, "center", true);
    return view;
}

void AdPlaceholder::place(double x, double y) {
    // With pixelsPerPoint 2, place(10, 50) sets the position to (20, 100).
    const double scale = NativeViews::pixelsPerPoint();
    setX(x * scale);
    setY(y * scale);
}

void AdPlaceholder::tapped(double x, double y) {
    // A Euclidean distance test: a tap on the circle or up to kCloseRadius from its centre calls
    // close, and any other tap is ignored.
    if (std::hypot(x - closeX(), y - closeY()) <= kCloseRadius) close();
}

} // namespace platform
