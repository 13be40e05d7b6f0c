// Textures through the framework on this machine's driver: uploading a 2048 x 2048 atlas with
// all its mip levels (drawn on the CPU, level by level), and a frame of 5,000 images of atlas
// regions moving over a 640 x 1136 stage (the framework batches them into one draw). Each frame
// ends by reading one pixel back, so the driver's work is inside the time. The "allocs" counter
// is heap allocations per frame of images; the steady state should make none.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include "platform/BitmapData.h"
#include "platform/Context3D.h"
#include "platform/MainLoop.h"
#include "platform/Stage.h"
#include "render/ConcreteTexture.h"
#include "render/Engine.h"
#include "render/TextureAtlas.h"
#include "scene/Image.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::make;
using platform::Ref;

constexpr int kWidth = 640;
constexpr int kHeight = 1136;

engine::Engine& theEngine() {
    static Ref<platform::Stage> nativeStage = make<platform::Stage>(kWidth, kHeight);
    static Ref<engine::Engine> engineObject = [] {
        platform::MainLoop::instance().useVirtualClock();
        auto e = make<engine::Engine>(engine::Engine::rootClass<engine::Sprite>(), nativeStage, std::nullopt,
                                      nullptr, "auto", "baselineConstrained");
        e->start();
        platform::MainLoop::instance().runPending();
        return e;
    }();
    return *engineObject;
}

// A 2048 x 2048 atlas of 64 x 64 cells, each a different colour, and its description.
Ref<platform::BitmapData> atlasBitmap(std::string* xml = nullptr) {
    auto bitmap = make<platform::BitmapData>(2048, 2048, true, 0u);
    if (xml) *xml = "<TextureAtlas>";
    for (int cy = 0; cy < 32; ++cy) {
        for (int cx = 0; cx < 32; ++cx) {
            const std::uint32_t colour =
                0xFF000000u | static_cast<std::uint32_t>((cx * 8) << 16 | (cy * 8) << 8 | 0x80);
            bitmap->fillRect(platform::Rectangle(cx * 64, cy * 64, 64, 64), colour);
            if (xml) {
                *xml += "<SubTexture name=\"cell_" + std::to_string(cy * 32 + cx) + "\" x=\"" +
                        std::to_string(cx * 64) + "\" y=\"" + std::to_string(cy * 64) +
                        "\" width=\"64\" height=\"64\"/>";
            }
        }
    }
    if (xml) *xml += "</TextureAtlas>";
    return bitmap;
}

void BM_UploadAtlasWithMipMaps(benchmark::State& state) {
    theEngine();
    Ref<platform::BitmapData> bitmap = atlasBitmap();
    Ref<engine::Texture> texture = engine::Texture::fromBitmapData(bitmap, true);
    auto probe = make<platform::BitmapData>(1, 1, true, 0u);
    for (auto _ : state) {
        texture->root()->uploadBitmapData(*bitmap);
        engine::Engine::currentContext()->drawToBitmapData(*probe);
    }
    texture->dispose();
}
BENCHMARK(BM_UploadAtlasWithMipMaps)->Unit(benchmark::kMillisecond);

void BM_FrameOfAtlasImages(benchmark::State& state) {
    engine::Engine& e = theEngine();
    std::string xml;
    Ref<engine::Texture> texture = engine::Texture::fromBitmapData(atlasBitmap(&xml), true);
    auto atlas = make<engine::TextureAtlas>(texture, xml);
    std::vector<Ref<engine::Texture>> cells = atlas->getTextures("cell_");

    std::mt19937 random(42);
    std::uniform_real_distribution<double> x(0, kWidth - 32), y(0, kHeight - 32), speed(-2, 2);
    const int count = static_cast<int>(state.range(0));
    std::vector<Ref<engine::Image>> images;
    std::vector<std::pair<double, double>> velocities;
    for (int i = 0; i < count; ++i) {
        auto image = make<engine::Image>(cells[static_cast<std::size_t>(i) % cells.size()]);
        image->setScaleX(0.5);
        image->setScaleY(0.5);
        image->setX(x(random));
        image->setY(y(random));
        e.stage()->addChild(image);
        images.push_back(image);
        velocities.emplace_back(speed(random), speed(random));
    }
    auto probe = make<platform::BitmapData>(1, 1, true, 0u);
    // One frame first, so that buffers and programs exist before counting.
    e.render();
    const long before = bench::gAllocations.load();
    for (auto _ : state) {
        for (std::size_t i = 0; i < images.size(); ++i) {
            engine::Image& image = *images[i];
            auto& [vx, vy] = velocities[i];
            if (image.x() + vx < 0 || image.x() + vx > kWidth - 32) vx = -vx;
            if (image.y() + vy < 0 || image.y() + vy > kHeight - 32) vy = -vy;
            image.setX(image.x() + vx);
            image.setY(image.y() + vy);
        }
        e.render();
        engine::Engine::currentContext()->drawToBitmapData(*probe);
    }
    state.counters["allocs"] =
        benchmark::Counter(double(bench::gAllocations.load() - before), benchmark::Counter::kAvgIterations);
    e.stage()->removeChildren();
    atlas->dispose();
}
BENCHMARK(BM_FrameOfAtlasImages)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
