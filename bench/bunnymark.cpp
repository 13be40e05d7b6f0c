// The bunnymark, drawn by the engine: N images of 26 x 37 points, all showing one 32 x 32
// texture (premultiplied, no mip maps), bounce over the whole 640 x 1136 stage, moved by an
// "enterFrame" listener. One frame is one frame of the main loop (input, enter frame, juggler,
// render, present) followed by glFinish, so the driver's work is inside the time.
//
//   bench_bunnymark [--sprites N] [--frames N] [--warmup N]
//
// Prints one line: the median wall time and main-thread CPU time per frame in milliseconds,
// and the heap allocations per measured frame ("allocs", which should be 0). bunnymark.sh runs
// it beside its raw OpenGL ES twin, bench_bunnymark_gl.
#include "AllocationCounter.h"
#include "Bunnies.h"
#include "platform/BitmapData.h"
#include "platform/MainLoop.h"
#include "platform/Stage.h"
#include "render/Engine.h"
#include "render/Texture.h"
#include "scene/Image.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

using platform::make;
using platform::Ref;

bunnymark::Options gOptions;

// The root the engine creates: one image per bunny, moved to the bunny's place every frame.
class BunnyRoot : public engine::Sprite {
public:
    BunnyRoot() : mBunnies(gOptions.sprites) {
        auto pixels = bunnymark::bunnyPixels();
        auto bitmap = make<platform::BitmapData>(bunnymark::kTextureSize, bunnymark::kTextureSize, true, 0);
        std::copy(pixels.begin(), pixels.end(), bitmap->data());
        Ref<engine::Texture> texture = engine::Texture::fromBitmapData(bitmap, false);
        for (const bunnymark::Bunny& bunny : mBunnies.all()) {
            auto image = make<engine::Image>(texture);
            image->setWidth(bunnymark::kBunnyWidth);
            image->setHeight(bunnymark::kBunnyHeight);
            image->setX(bunny.x);
            image->setY(bunny.y);
            addChild(image);
            mImages.push_back(image.get());
        }
        addEventListener("enterFrame", engine::Listener::bind<&BunnyRoot::onEnterFrame>(this));
    }

private:
    void onEnterFrame() {
        mBunnies.step();
        const std::vector<bunnymark::Bunny>& bunnies = mBunnies.all();
        for (std::size_t i = 0; i < bunnies.size(); ++i) {
            mImages[i]->setX(bunnies[i].x);
            mImages[i]->setY(bunnies[i].y);
        }
    }

    bunnymark::Bunnies mBunnies;
    // The children, which the sprite owns.
    std::vector<engine::Image*> mImages;
};

} // namespace

int main(int argc, char** argv) {
    gOptions = bunnymark::parseOptions(argc, argv, "bench_bunnymark");
    try {
        // Frames follow each other at once, also in a window on a display.
        platform::MainLoop& loop = platform::MainLoop::instance();
        loop.useVirtualClock();
        auto nativeStage = make<platform::Stage>(bunnymark::kStageWidth, bunnymark::kStageHeight);
        nativeStage->setFrameRate(60);
        nativeStage->openWindow("bunnymark");
        auto engineObject =
            make<engine::Engine>(engine::Engine::rootClass<BunnyRoot>("BunnyRoot"), nativeStage);
        engineObject->start();
        engineObject->stage()->setColor(bunnymark::kBackground);

        // The context and the root arrive through the loop; the warm-up frames assemble the
        // program and grow the batch.
        auto frame = [&loop] {
            loop.advanceFrame();
            glFinish();
        };
        while (!engineObject->root())
            frame();
        for (int i = 0; i < gOptions.warmup; ++i)
            frame();

        bunnymark::FrameTimes times(gOptions.frames);
        long allocations = 0;
        for (int i = 0; i < gOptions.frames; ++i) {
            long before = bench::gAllocations.load();
            times.begin();
            frame();
            times.end();
            allocations += bench::gAllocations.load() - before;
        }
        char extra[64];
        std::snprintf(extra, sizeof extra, " allocs=%.2f",
                      static_cast<double>(allocations) / static_cast<double>(gOptions.frames));
        times.print("engine", gOptions, extra);
        engineObject->dispose();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_bunnymark: %s\n", error.what());
        return 1;
    }
}
