#pragma once

// What the bunnymark and its raw OpenGL ES twin share, so that both draw exactly the same
// pictures: the stage and sprite sizes, the bunny's pixels, the seeded motion, the command line
// and the timing of a frame.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace bunnymark {

constexpr int kStageWidth = 640;
constexpr int kStageHeight = 1136;
constexpr int kTextureSize = 32;
constexpr double kBunnyWidth = 26;
constexpr double kBunnyHeight = 37;
constexpr double kGravity = 0.5;
// The stage's colour, cleared every frame.
constexpr std::uint32_t kBackground = 0x1d2330;

// The bunny: a white body with two ears and an eye on a transparent ground, edges smoothed by
// 4 x 4 samples per pixel. Premultiplied 0xAARRGGBB words, top row first.
inline std::vector<std::uint32_t> bunnyPixels() {
    auto inEllipse = [](double x, double y, double cx, double cy, double rx, double ry) {
        double dx = (x - cx) / rx;
        double dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kTextureSize) * kTextureSize);
    for (int row = 0; row < kTextureSize; ++row) {
        for (int column = 0; column < kTextureSize; ++column) {
            int covered = 0;
            int eye = 0;
            for (int s = 0; s < 16; ++s) {
                double x = column + (s % 4 + 0.5) / 4;
                double y = row + (s / 4 + 0.5) / 4;
                bool body = inEllipse(x, y, 16, 22, 12, 9.5) || inEllipse(x, y, 11, 9, 3.5, 8.5) ||
                            inEllipse(x, y, 21, 9, 3.5, 8.5);
                if (!body) continue;
                ++covered;
                if (inEllipse(x, y, 21, 19, 1.8, 1.8)) ++eye;
            }
            // Coverage becomes alpha; the eye darkens the white, both stored premultiplied.
            std::uint32_t alpha = static_cast<std::uint32_t>(covered * 255 / 16);
            std::uint32_t white = static_cast<std::uint32_t>((covered - eye) * 255 / 16);
            std::uint32_t dark = static_cast<std::uint32_t>(eye * 40 / 16);
            std::uint32_t grey = white + dark;
            pixels[static_cast<std::size_t>(row) * kTextureSize + column] =
                alpha << 24 | grey << 16 | grey << 8 | grey;
        }
    }
    return pixels;
}

struct Bunny {
    double x;
    double y;
    double speedX;
    double speedY;
};

// The standard motion: bunnies fall, bounce off the floor (some with a random kick) and off the
// side walls, and stop rising at the ceiling. Positions are the sprites' top left corners, kept
// inside the stage. Seeded: both programs move every bunny the same way, frame after frame.
class Bunnies {
public:
    explicit Bunnies(int count) : mRandom(7) {
        mBunnies.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            mBunnies.push_back({unit() * kMaxX, unit() * kMaxY, unit() * 10, unit() * 10 - 5});
    }

    void step() {
        for (Bunny& b : mBunnies) {
            b.x += b.speedX;
            b.y += b.speedY;
            b.speedY += kGravity;
            if (b.x > kMaxX) {
                b.speedX *= -1;
                b.x = kMaxX;
            } else if (b.x < 0) {
                b.speedX *= -1;
                b.x = 0;
            }
            if (b.y > kMaxY) {
                b.speedY *= -0.85;
                b.y = kMaxY;
                if (unit() > 0.5) b.speedY -= unit() * 6;
            } else if (b.y < 0) {
                b.speedY = 0;
                b.y = 0;
            }
        }
    }

    const std::vector<Bunny>& all() const noexcept { return mBunnies; }

private:
    static constexpr double kMaxX = kStageWidth - kBunnyWidth;
    static constexpr double kMaxY = kStageHeight - kBunnyHeight;

    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(mRandom); }

    std::mt19937 mRandom;
    std::vector<Bunny> mBunnies;
};

struct Options {
    int sprites = 1000;
    int frames = 120;
    int warmup = 20;
};

// "--sprites N --frames N --warmup N"; anything else ends the program with the usage line.
inline Options parseOptions(int argc, char** argv, const char* program) {
    Options options;
    auto fail = [program](const std::string& why) {
        std::fprintf(stderr, "%s: %s\nusage: %s [--sprites N] [--frames N] [--warmup N]\n", program,
                     why.c_str(), program);
        std::exit(2);
    };
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        int* target = name == "--sprites"  ? &options.sprites
                      : name == "--frames" ? &options.frames
                      : name == "--warmup" ? &options.warmup
                                           : nullptr;
        if (!target) fail("unknown argument " + name);
        if (i + 1 >= argc) fail(name + " needs a number");
        char* end = nullptr;
        long value = std::strtol(argv[++i], &end, 10);
        if (*end != '\0' || value < 0 || value > 16383 || (value == 0 && name != "--warmup"))
            fail(name + " takes a whole number from 1 to 16383, not " + argv[i]);
        *target = static_cast<int>(value);
    }
    return options;
}

// Milliseconds of CPU time the calling thread has used.
inline double threadCpuMilliseconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) * 1e-6;
}

// Wall time and main-thread CPU time of every measured frame.
class FrameTimes {
public:
    explicit FrameTimes(int frames) {
        mWall.reserve(static_cast<std::size_t>(frames));
        mCpu.reserve(static_cast<std::size_t>(frames));
    }

    void begin() {
        mStart = std::chrono::steady_clock::now();
        mCpuStart = threadCpuMilliseconds();
    }
    void end() {
        mCpu.push_back(threadCpuMilliseconds() - mCpuStart);
        mWall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mStart).count());
    }

    // One line for the runner: the medians in milliseconds, then whatever the program adds.
    void print(const char* program, const Options& options, const std::string& extra = {}) {
        std::printf("program=%s sprites=%d frames=%d frame_ms=%.3f cpu_ms=%.3f%s\n", program, options.sprites,
                    options.frames, median(mWall), median(mCpu), extra.c_str());
    }

private:
    static double median(std::vector<double>& values) {
        if (values.empty()) return 0;
        std::sort(values.begin(), values.end());
        std::size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

    std::vector<double> mWall;
    std::vector<double> mCpu;
    std::chrono::steady_clock::time_point mStart;
    double mCpuStart = 0;
};

} // namespace bunnymark
