// The CPU raster of the native overlay: what a frame costs while the overlay is shown (a
// dimmed phone-sized stage with a wrapped message), and its parts: the touch marker's circles
// and the typesetting of a paragraph.
#include <benchmark/benchmark.h>

#include "platform/BitmapData.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"

namespace {

using platform::BitmapData;
using platform::make;
using platform::Ref;
using platform::Shape;
using platform::Sprite;
using platform::TextField;
using platform::TextFormat;

// The overlay frame and the typesetting benchmark both lay out this same paragraph.
const char* kMessage =
    "Context3D not available! Possible reasons: wrong renderMode or missing device support.";

// The width is fixed and the text wraps with centre autosizing, so the height follows the text;
// the background is switched on so its fill is part of the raster.
Ref<TextField> message(double width) {
    auto field = make<TextField>();
    TextFormat format("Verdana", 14, 0xFFFFFF);
    format.align = "center";
    field->setDefaultTextFormat(format);
    field->setWordWrap(true);
    field->setWidth(width);
    field->setAutoSize("center");
    field->setText(kMessage);
    field->setBackground(true);
    field->setBackgroundColor(0x550000);
    return field;
}

// At scale 2 the 320 x 568 content covers the 640 x 1136 target, and the 240-wide field at x 40
// leaves 40 on each side (40 + 240 + 40 = 320), so it sits centred over the dimming rectangle.
void OverlayFrame(benchmark::State& state) {
    auto overlay = make<Sprite>();
    overlay->setScaleX(2);
    overlay->setScaleY(2);
    auto dim = make<Shape>();
    dim->graphics().beginFill(0, 0.8);
    dim->graphics().drawRect(0, 0, 320, 568);
    dim->graphics().endFill();
    overlay->addChild(dim);
    auto field = message(240);
    field->setX(40);
    field->setY(250);
    overlay->addChild(field);
    BitmapData target(640, 1136, true, 0);
    for (auto _ : state) {
        // Clearing first makes each frame blend over a transparent target rather than over the
        // last frame's pixels.
        target.fillRect(target.rect(), 0);
        overlay->renderInto(target);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(OverlayFrame)->Unit(benchmark::kMillisecond);

// The outer circle's 27 radius plus half its 3-pixel stroke reaches 28.5 from the centre at 32, so
// both circles fit in the 64 x 64 target.
void TouchMarker(benchmark::State& state) {
    auto shape = make<Shape>();
    auto& g = shape->graphics();
    g.lineStyle(3, 0x000000, 0.3);
    g.drawCircle(32, 32, 27);
    g.beginFill(0xFFFFFF, 0.4);
    g.lineStyle(3, 0xFFFFFF, 1.0);
    g.drawCircle(32, 32, 24);
    g.endFill();
    BitmapData target(64, 64, true, 0);
    for (auto _ : state) {
        target.draw(*shape);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TouchMarker)->Unit(benchmark::kMicrosecond);

// Reading textHeight uses the layout's result, so the typesetting done for the text cannot be
// dropped.
void TypesetParagraph(benchmark::State& state) {
    auto field = message(240);
    for (auto _ : state) {
        field->setText(kMessage);
        benchmark::DoNotOptimize(field->textHeight());
    }
}
BENCHMARK(TypesetParagraph)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
