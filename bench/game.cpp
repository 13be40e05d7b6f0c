// The game under play: a classic run at 640 x 1136 played by the harness's perfect player until
// the score reaches 150, headless, every frame rendered. Each frame is timed in three parts:
//   update   the engine's advance: queued touches, the game's update (its juggler, the pair,
//            every tile of the run), the engine's juggler
//   batch    walking the display tree and collecting quads into batches
//   gpu      drawing the last batch, presenting, and reading one pixel back so that the driver's
//            work is inside the time
// and reports the median, 95th and 99th percentile of each part and of the whole frame, in
// milliseconds, over the frames of play (the first second, while the map slides in and the
// programs are made, is left out). "draws" is the most draw calls of a frame. Heap allocations
// are counted per frame by kind: "allocs_quiet" in frames without input or landing, and
// "quiet_frames_allocating" how many of those allocated at all; "allocs_release" in the frame
// after a tap, where the touch ends and the touch processor hit-tests it once more (a landing,
// with its new tiles, tweens and sounds, does allocate and is not counted). A run that stops
// short of the score (the player's taps never reach the play field, or it loses) is an error,
// not a figure.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "game/Duet.h"
#include "game/Game.h"
#include "game/R.h"
#include "game/Random.h"
#include "game/World.h"
#include "platform/AdNetworks.h"
#include "platform/BitmapData.h"
#include "platform/Context3D.h"
#include "platform/MainLoop.h"
#include "platform/MouseEvent.h"
#include "platform/SharedObject.h"
#include "platform/Stage.h"
#include "render/Engine.h"
#include "render/RenderSupport.h"
#include "scene/Stage.h"
#include "shell/Autoplay.h"
#include "shell/MainIOS.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::make;
using platform::Ref;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640;
constexpr int kHeight = 1136;
constexpr double kFrame = 1.0 / 60;
constexpr int kWarmupFrames = 60;
constexpr int kTargetScore = 150;
// A run that stops scoring ends here.
constexpr int kMaxFrames = 20000;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Samples {
    std::vector<double> values;
    double at(double fraction) {
        if (values.empty()) return 0;
        std::sort(values.begin(), values.end());
        return values[static_cast<std::size_t>(static_cast<double>(values.size() - 1) * fraction)];
    }
};

// The program's set-up without its window or frame loop: the frames are driven here.
class PlayedRun {
public:
    PlayedRun() : mFolder(fs::temp_directory_path() / ("zolvane-bench-game-" + std::to_string(getpid()))) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        platform::MainLoop::instance().useVirtualClock();
        fs::create_directories(mFolder);
        platform::SharedObject::setDirectory(mFolder.string());
        // As in a headless run of the program: no network, so no interstitial covers the run.
        platform::AdNetworks::setAll(platform::ServiceAnswer::fail(platform::AdNetworks::kOffline));
        zolvane::Random::seed(42);
        mNativeStage = make<platform::Stage>(kWidth, kHeight);
        mShell = make<zolvane::MainIOS>(mNativeStage);
        while (!zolvane::R::game)
            platform::MainLoop::instance().runPending();
        mEngine = mShell->engine();
        // The frames are driven here, not by the native stage.
        mEngine->setShareContext(true);
        zolvane::Autoplay::startRun(*zolvane::R::game, zolvane::PlayMode::Classic);
    }
    ~PlayedRun() {
        mShell->dispose();
        platform::SharedObject::reset();
        platform::AdNetworks::reset();
        zolvane::R::reset();
        fs::remove_all(mFolder);
    }

    zolvane::Game& game() { return *zolvane::R::game; }

    // The player's tap, pressed before the frame and released before the next one. Whether
    // anything was delivered.
    bool input() {
        const bool released = mPressed;
        if (mPressed) {
            mNativeStage->deliverEvent(make<platform::MouseEvent>(platform::MouseEvent::MOUSE_UP,
                                                                  kWidth / 2.0, kHeight / 2.0, false));
            mPressed = false;
        }
        if (mPlayer.wantsTap(game())) {
            mNativeStage->deliverEvent(make<platform::MouseEvent>(platform::MouseEvent::MOUSE_DOWN,
                                                                  kWidth / 2.0, kHeight / 2.0, true));
            mPressed = true;
        }
        return released || mPressed;
    }

    void update() { mEngine->advanceTime(kFrame); }

    // What the engine's render does, split where the timing wants it.
    void batch() {
        engine::RenderSupport& support = *mEngine->support();
        engine::Stage& stage = *mEngine->stage();
        platform::Context3D& context = *mEngine->context();
        support.nextFrame();
        context.setDepthTest(false, "always");
        context.setCulling("none");
        support.setRenderTarget(nullptr);
        support.setProjectionMatrix(0, 0, stage.stageWidth(), stage.stageHeight(), stage.stageWidth(),
                                    stage.stageHeight(), &stage.cameraPosition());
        support.clearBeforeDrawing(stage.color(), 1.0);
        stage.render(support, 1.0);
    }

    void draw() {
        mEngine->support()->finishQuadBatch();
        mEngine->context()->present();
        mEngine->context()->drawToBitmapData(*mProbe);
    }

    int drawCount() const { return mEngine->support()->drawCount(); }
    const zolvane::Tile* stand() { return game().world->duet->lastStand.get(); }

private:
    fs::path mFolder;
    Ref<platform::Stage> mNativeStage;
    Ref<zolvane::MainIOS> mShell;
    engine::Engine* mEngine = nullptr;
    zolvane::Autoplay mPlayer{zolvane::Autoplay::Mode::Perfect, std::nullopt, zolvane::Autoplay::Mode::Idle};
    bool mPressed = false;
    Ref<platform::BitmapData> mProbe = make<platform::BitmapData>(1, 1, true, 0);
};

void PerfectClassicRun(benchmark::State& state) {
    for (auto _ : state) {
        PlayedRun run;
        Samples update, batching, gpu, whole;
        int draws = 0;
        long quietAllocations = 0;
        int quietFrames = 0;
        int quietFramesAllocating = 0;
        long releaseAllocations = 0;
        int releaseFrames = 0;
        int landings = 0;
        for (int frame = 0; run.game().mode() == zolvane::GameMode::Playing &&
                            run.game().scores() < kTargetScore && frame < kMaxFrames;
             ++frame) {
            const zolvane::Tile* before = run.stand();
            const bool input = run.input();
            const long allocations = bench::gAllocations.load();
            Clock::time_point start = Clock::now();
            run.update();
            const double updateTime = millisecondsSince(start);
            start = Clock::now();
            run.batch();
            const double batchTime = millisecondsSince(start);
            start = Clock::now();
            run.draw();
            const double gpuTime = millisecondsSince(start);
            const long allocated = bench::gAllocations.load() - allocations;
            if (frame < kWarmupFrames) continue;

            update.values.push_back(updateTime);
            batching.values.push_back(batchTime);
            gpu.values.push_back(gpuTime);
            whole.values.push_back(updateTime + batchTime + gpuTime);
            draws = std::max(draws, run.drawCount());
            if (run.stand() != before) {
                ++landings;
            } else if (input) {
                ++releaseFrames;
                releaseAllocations += allocated;
            } else {
                ++quietFrames;
                quietAllocations += allocated;
                quietFramesAllocating += allocated > 0 ? 1 : 0;
            }
        }
        if (run.game().scores() < kTargetScore) {
            state.SkipWithError("the run ended short of its score: the figures would not be of play");
            break;
        }
        state.counters["frames"] = static_cast<double>(whole.values.size());
        state.counters["landings"] = landings;
        state.counters["score"] = run.game().scores();
        for (auto& [name, samples] : {std::pair<const char*, Samples*>{"update", &update},
                                      {"batch", &batching},
                                      {"gpu", &gpu},
                                      {"frame", &whole}}) {
            state.counters[std::string(name) + "_p50"] = samples->at(0.5);
            state.counters[std::string(name) + "_p95"] = samples->at(0.95);
            state.counters[std::string(name) + "_p99"] = samples->at(0.99);
        }
        state.counters["draws"] = draws;
        state.counters["allocs_quiet"] =
            quietFrames ? static_cast<double>(quietAllocations) / static_cast<double>(quietFrames) : 0;
        state.counters["quiet_frames_allocating"] = quietFramesAllocating;
        state.counters["allocs_release"] =
            releaseFrames ? static_cast<double>(releaseAllocations) / static_cast<double>(releaseFrames) : 0;
    }
}
BENCHMARK(PerfectClassicRun)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
