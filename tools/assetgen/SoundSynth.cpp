#include "tools/assetgen/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>

namespace assetgen {

namespace {

constexpr double kRate = kSampleRate;

using Signal = std::vector<double>;

// A fixed-seed generator of our own: the standard distributions may differ between
// library versions, and the files must not.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed) {}

    // Uniform in [-1, 1).
    double next() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

private:
    std::uint64_t state_;
};

// A state-variable filter in its trapezoidal form: stable under fast cutoff sweeps.
class Filter {
public:
    void tune(double cutoffHz, double q) {
        double g = std::tan(std::numbers::pi * std::min(cutoffHz, kRate * 0.45) / kRate);
        k_ = 1.0 / q;
        a1_ = 1.0 / (1.0 + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }

    void process(double x) {
        double v3 = x - ic2_;
        double v1 = a1_ * ic1_ + a2_ * v3;
        double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        low = v2;
        band = v1;
    }

    double low = 0.0;
    double band = 0.0;

private:
    double k_ = 1.0;
    double a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
    double ic1_ = 0.0, ic2_ = 0.0;
};

int frameAt(double seconds) {
    return static_cast<int>(std::lround(seconds * kRate));
}

// Rises along a quarter sine (no corner to click on), then decays exponentially.
double strike(double t, double attack, double decay) {
    if (t < 0.0) return 0.0;
    if (t < attack) return std::sin(0.5 * std::numbers::pi * t / attack);
    return std::exp(-(t - attack) / decay);
}

// A sine from `start` on whose pitch and level follow functions of the time since then. It
// starts at phase zero, so a tone entering the mix adds no step.
void addSine(Signal& out, double start, const std::function<double(double)>& hz,
             const std::function<double(double)>& level) {
    double phase = 0.0;
    for (size_t n = static_cast<size_t>(frameAt(start)), first = n; n < out.size(); ++n) {
        double t = static_cast<double>(n - first) / kRate;
        out[n] += level(t) * std::sin(phase);
        phase += 2.0 * std::numbers::pi * hz(t) / kRate;
        if (phase > 2.0 * std::numbers::pi) phase -= 2.0 * std::numbers::pi;
    }
}

// The short touch of two stones: a body whose pitch settles fast, an inharmonic overtone and
// a few milliseconds of band-passed grit.
void addKnock(Signal& out, double start, double pitch, double body, double level, std::uint64_t seed) {
    addSine(
        out, start, [=](double t) { return pitch * (1.0 + 0.7 * std::exp(-t / 0.012)); },
        [=](double t) { return level * strike(t, 0.001, body); });
    addSine(
        out, start, [=](double t) { return 2.71 * pitch * (1.0 + 0.3 * std::exp(-t / 0.01)); },
        [=](double t) { return 0.3 * level * strike(t, 0.001, body * 0.4); });
    Noise noise(seed);
    Filter grit;
    grit.tune(2200.0, 1.2);
    int first = frameAt(start);
    int last = std::min(static_cast<int>(out.size()), first + frameAt(0.04));
    for (int n = first; n < last; ++n) {
        grit.process(noise.next());
        out[static_cast<size_t>(n)] += 0.35 * level * strike((n - first) / kRate, 0.0005, 0.004) * grit.band;
    }
}

// A bell-like note: a few partials that fade the faster the higher they are.
void addBell(Signal& out, double start, double hz, double level, double decay) {
    struct Partial {
        double ratio, gain, decayScale;
    };
    for (Partial p : {Partial{1.0, 1.0, 1.0}, Partial{2.0, 0.45, 0.55}, Partial{3.0, 0.18, 0.3},
                      Partial{4.07, 0.07, 0.15}}) {
        addSine(
            out, start, [=](double) { return hz * p.ratio; },
            [=](double t) { return level * p.gain * strike(t, 0.002, decay * p.decayScale); });
    }
}

// A soft, round note: the fundamental with a little of its next two harmonics.
void addSoftNote(Signal& out, double start, const std::function<double(double)>& hz, double level,
                 double decay) {
    for (const auto& partial : {std::pair{1.0, 1.0}, std::pair{2.0, 0.25}, std::pair{3.0, 0.08}}) {
        // Named copies: lambdas capture variables, not the parts of a structured binding.
        const double harmonic = partial.first;
        const double gain = partial.second;
        addSine(
            out, start, [=](double t) { return harmonic * hz(t); },
            [=](double t) { return level * gain * strike(t, 0.006, decay); });
    }
}

void lowPass(Signal& s, double cutoffHz) {
    Filter filter;
    filter.tune(cutoffHz, 0.7071);
    for (double& x : s) {
        filter.process(x);
        x = filter.low;
    }
}

// Scales to the given peak and closes the tail smoothly to an exact zero, so that neither end
// of a one-shot clicks.
std::vector<float> finishOneShot(Signal s, double peak, double fadeSeconds) {
    size_t fade = std::min(s.size(), static_cast<size_t>(frameAt(fadeSeconds)));
    for (size_t i = 0; i < fade; ++i) {
        double u = static_cast<double>(i) / static_cast<double>(fade);
        s[s.size() - 1 - i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * u);
    }
    double top = 0.0;
    for (double x : s)
        top = std::max(top, std::abs(x));
    double gain = top > 0.0 ? peak / top : 0.0;
    std::vector<float> out(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<float>(s[i] * gain);
    return out;
}

std::vector<float> click(int frames) {
    Signal s(static_cast<size_t>(frames));
    addSine(
        s, 0.0, [](double) { return 1400.0; }, [](double t) { return 0.8 * strike(t, 0.0008, 0.010); });
    addSine(
        s, 0.0, [](double) { return 2300.0; }, [](double t) { return 0.3 * strike(t, 0.0005, 0.005); });
    return finishOneShot(std::move(s), 0.45, 0.015);
}

std::vector<float> drop(int frames) {
    Signal s(static_cast<size_t>(frames));
    addKnock(s, 0.0, 300.0, 0.045, 1.0, 11);
    return finishOneShot(std::move(s), 0.6, 0.04);
}

// A heavier stone: lower, longer, with a ringing second mode and a muffled thud under it.
std::vector<float> dropSolid(int frames) {
    Signal s(static_cast<size_t>(frames));
    addKnock(s, 0.0, 210.0, 0.09, 1.0, 12);
    addSine(
        s, 0.0, [](double) { return 210.0 * 2.02; }, [](double t) { return 0.35 * strike(t, 0.002, 0.07); });
    addSine(
        s, 0.0, [](double) { return 210.0 * 3.05; }, [](double t) { return 0.15 * strike(t, 0.002, 0.05); });
    Noise noise(13);
    Filter thud;
    thud.tune(500.0, 0.8);
    for (size_t n = 0; n < s.size(); ++n) {
        thud.process(noise.next());
        s[n] += 0.9 * strike(static_cast<double>(n) / kRate, 0.002, 0.02) * thud.low;
    }
    return finishOneShot(std::move(s), 0.7, 0.06);
}

// Air rushing past: noise through a resonant band that sweeps up and falls back.
std::vector<float> woosh(int frames) {
    Signal s(static_cast<size_t>(frames));
    Noise noise(14);
    Filter band1, band2;
    for (size_t n = 0; n < s.size(); ++n) {
        double u = static_cast<double>(n) / frames;
        double sweep = std::sin(std::numbers::pi * std::pow(u, 0.7));
        band1.tune(250.0 * std::pow(6.0, sweep), 1.6);
        band2.tune(350.0 * std::pow(4.0, sweep), 1.1);
        double x = noise.next();
        band1.process(x);
        band2.process(x);
        double swell = std::pow(std::sin(std::numbers::pi * std::pow(u, 0.8)), 2.0);
        s[n] = swell * (band1.band + 0.6 * band2.band);
    }
    addKnock(s, 0.0, 260.0, 0.03, 0.3, 15);
    lowPass(s, 3000.0);
    return finishOneShot(std::move(s), 0.55, 0.05);
}

// The landing, then three quick rising blips.
std::vector<float> dropFast(int frames) {
    Signal s(static_cast<size_t>(frames));
    addKnock(s, 0.0, 330.0, 0.04, 1.0, 16);
    struct Blip {
        double start, from, to, level;
    };
    for (Blip b : {Blip{0.05, 880.0, 1100.0, 0.5}, Blip{0.11, 1175.0, 1480.0, 0.45},
                   Blip{0.17, 1568.0, 1900.0, 0.4}}) {
        addSine(
            s, b.start, [=](double t) { return b.from + (b.to - b.from) * (1.0 - std::exp(-t / 0.015)); },
            [=](double t) { return b.level * strike(t, 0.002, 0.035); });
    }
    lowPass(s, 6000.0);
    return finishOneShot(std::move(s), 0.6, 0.04);
}

// The landing, then a tone that sinks slowly by an octave.
std::vector<float> dropSlow(int frames) {
    Signal s(static_cast<size_t>(frames));
    addKnock(s, 0.0, 240.0, 0.05, 1.0, 17);
    auto glide = [](double t) { return 260.0 + 260.0 * std::exp(-t / 0.16); };
    auto level = [](double t) { return 0.5 * strike(t, 0.03, 0.2); };
    addSine(s, 0.03, glide, level);
    addSine(
        s, 0.03, [=](double t) { return 0.5 * glide(t); }, [=](double t) { return 0.35 * level(t); });
    return finishOneShot(std::move(s), 0.6, 0.08);
}

// The landing, then a bell played backwards: it swells instead of fading, and stops.
std::vector<float> dropReverse(int frames) {
    Signal s(static_cast<size_t>(frames));
    addKnock(s, 0.0, 300.0, 0.04, 1.0, 18);
    constexpr double peakAt = 0.35;
    constexpr double stopAt = 0.42;
    auto swell = [=](double t) {
        double at = t + 0.03;
        if (at < peakAt) return std::exp((at - peakAt) / 0.07) * std::min(1.0, t / 0.01);
        if (at < stopAt) return 0.5 + 0.5 * std::cos(std::numbers::pi * (at - peakAt) / (stopAt - peakAt));
        return 0.0;
    };
    for (const auto& partial : {std::pair{1.0, 0.55}, std::pair{2.76, 0.2}, std::pair{5.4, 0.07}}) {
        const double ratio = partial.first;
        const double gain = partial.second;
        addSine(
            s, 0.03, [=](double) { return 587.33 * ratio; }, [=](double t) { return gain * swell(t); });
    }
    return finishOneShot(std::move(s), 0.6, 0.02);
}

// A low thud and three falling notes, the last one sagging.
std::vector<float> dropFail(int frames) {
    Signal s(static_cast<size_t>(frames));
    addKnock(s, 0.0, 140.0, 0.12, 0.8, 19);
    addSoftNote(
        s, 0.06, [](double) { return 392.0; }, 0.5, 0.18);
    addSoftNote(
        s, 0.24, [](double) { return 311.13; }, 0.5, 0.18);
    addSoftNote(
        s, 0.42, [](double t) { return 261.63 * (1.0 - 0.06 * (1.0 - std::exp(-t / 0.4))); }, 0.6, 0.45);
    lowPass(s, 3000.0);
    return finishOneShot(std::move(s), 0.65, 0.1);
}

// A rising major arpeggio of bells, the last one left to ring.
std::vector<float> unlocked(int frames) {
    Signal s(static_cast<size_t>(frames));
    addBell(s, 0.00, 523.25, 0.5, 0.45);
    addBell(s, 0.09, 659.26, 0.5, 0.45);
    addBell(s, 0.18, 783.99, 0.5, 0.45);
    addBell(s, 0.27, 1046.50, 0.55, 0.6);
    lowPass(s, 7000.0);
    return finishOneShot(std::move(s), 0.6, 0.12);
}

// Runs a causal filter over a loop as if it had been playing forever: a first pass settles
// its state, the second pass gives the output. Every filter used decays within milliseconds,
// far shorter than a loop, so the result wraps around without a seam.
template <class Step> void filterCircular(Signal& s, Step step) {
    for (double x : s)
        step(x);
    for (double& x : s)
        x = step(x);
}

struct LoopVoice {
    double hz;    // pitch of the note, rounded to whole cycles per loop
    double level; // loudness of the note
    int swells;   // slow swells of its level per loop
    double phase; // where in its swell the note starts
};

struct LoopRecipe {
    std::vector<LoopVoice> voices;
    double secondHarmonic; // brightness of every voice
    double windCentre;     // band of the wind noise
    double windCutoff;     // top of the wind noise
    double windLevel;
    double peak;
    std::uint64_t seed;
};

// A quiet pad that repeats seamlessly: every oscillator and every slow swell runs a whole
// number of cycles per loop, so the sample after the last one is the first one.
std::vector<float> ambientLoop(int frames, const LoopRecipe& recipe) {
    const std::int64_t length = frames;
    const double seconds = frames / kRate;
    Signal s(static_cast<size_t>(frames), 0.0);
    // The phase of k cycles per loop at sample n, computed exactly so that it wraps exactly.
    auto cycle = [=](std::int64_t k, std::int64_t n) {
        return 2.0 * std::numbers::pi * static_cast<double>((k * n) % length) / static_cast<double>(length);
    };
    for (const LoopVoice& v : recipe.voices) {
        auto k = static_cast<std::int64_t>(std::lround(v.hz * seconds));
        // Two voices one cycle apart either side beat slowly against each other. They differ in
        // loudness so the beat never falls silent, and every note beats at its own time so the
        // chord as a whole keeps an even level.
        struct Detuned {
            std::int64_t k;
            double gain, phase;
        };
        for (Detuned voice : {Detuned{k - 1, 0.62, 0.0}, Detuned{k + 1, 0.38, 2.0 * v.phase}}) {
            for (std::int64_t n = 0; n < length; ++n) {
                double swell = 0.55 + 0.45 * std::sin(cycle(v.swells, n) + v.phase);
                double tone = std::sin(cycle(voice.k, n) + voice.phase) +
                              recipe.secondHarmonic * std::sin(cycle(2 * voice.k, n) + 2.0 * voice.phase) +
                              0.05 * std::sin(cycle(3 * voice.k, n) + 3.0 * voice.phase);
                s[static_cast<size_t>(n)] += v.level * voice.gain * swell * tone;
            }
        }
    }

    Signal wind(s.size());
    Noise noise(recipe.seed);
    for (double& x : wind)
        x = noise.next();
    Filter band, ceiling;
    band.tune(recipe.windCentre, 0.7);
    ceiling.tune(recipe.windCutoff, 0.7071);
    filterCircular(wind, [&](double x) {
        band.process(x);
        ceiling.process(band.band);
        return ceiling.low;
    });
    double windTop = 0.0;
    for (double x : wind)
        windTop = std::max(windTop, std::abs(x));
    for (std::int64_t n = 0; n < length; ++n) {
        double gust = 0.5 + 0.3 * std::sin(cycle(2, n) + 1.0) + 0.2 * std::sin(cycle(5, n) + 2.0);
        s[static_cast<size_t>(n)] += recipe.windLevel * gust * wind[static_cast<size_t>(n)] / windTop;
    }

    // Start on a rising zero crossing, so that the first play begins from silence; turning a
    // loop around keeps it seamless.
    size_t start = 0;
    double best = 1e9;
    for (size_t n = 1; n < static_cast<size_t>(frameAt(1.0)); ++n) {
        if (s[n - 1] < 0.0 && s[n] >= 0.0 && s[n] < best) {
            best = s[n];
            start = n;
        }
    }
    std::rotate(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(start), s.end());

    double top = 0.0;
    for (double x : s)
        top = std::max(top, std::abs(x));
    std::vector<float> out(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<float>(s[i] * recipe.peak / top);
    return out;
}

// A warm A major with an added ninth, light wind.
std::vector<float> ambient(int frames) {
    return ambientLoop(frames, {{{220.0, 1.0, 1, 0.0},
                                 {329.63, 0.75, 2, 1.3},
                                 {440.0, 0.5, 1, 2.6},
                                 {554.37, 0.35, 3, 4.0},
                                 {659.26, 0.2, 2, 5.1},
                                 {987.77, 0.08, 1, 3.3}},
                                0.18,
                                800.0,
                                2000.0,
                                0.6,
                                0.22,
                                21});
}

// A low D minor, duller and quieter, over a muffled wind.
std::vector<float> ambientDark(int frames) {
    return ambientLoop(frames, {{{73.42, 0.5, 1, 0.0},
                                 {146.83, 1.0, 1, 2.0},
                                 {220.0, 0.7, 2, 3.5},
                                 {293.66, 0.45, 1, 4.7},
                                 {349.23, 0.3, 3, 1.1}},
                                0.1,
                                300.0,
                                500.0,
                                0.6,
                                0.16,
                                22});
}

const SoundAsset* findAsset(std::string_view name) {
    for (const SoundAsset& a : kSoundAssets) {
        std::string_view file = a.file;
        if (file.substr(0, file.rfind('.')) == name) return &a;
    }
    return nullptr;
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

} // namespace

std::vector<float> synthesizeSound(std::string_view name) {
    const SoundAsset* asset = findAsset(name);
    if (!asset) throw std::invalid_argument("Unknown sound: " + std::string(name));
    using Maker = std::vector<float> (*)(int);
    static constexpr std::pair<std::string_view, Maker> makers[] = {
        {"click", click},
        {"drop", drop},
        {"drop_solid", dropSolid},
        {"woosh", woosh},
        {"drop_fast", dropFast},
        {"drop_slow", dropSlow},
        {"drop_reverse", dropReverse},
        {"drop_fail", dropFail},
        {"unlocked", unlocked},
        {"ambient", ambient},
        {"ambient_dark", ambientDark},
    };
    for (auto [stem, make] : makers) {
        if (stem == name) return make(asset->frames);
    }
    throw std::invalid_argument("Unknown sound: " + std::string(name));
}

std::vector<std::uint8_t> encodeWav(const std::vector<float>& samples) {
    constexpr std::uint32_t channels = 1;
    constexpr std::uint32_t bytesPerSample = 2;
    // The RIFF sizes are 32-bit: refuse what they cannot describe rather than wrap around.
    if (samples.size() > (0xFFFFFFFFull - 36) / bytesPerSample)
        throw std::length_error("Too many samples for a WAV file: " + std::to_string(samples.size()));
    auto dataBytes = static_cast<std::uint32_t>(samples.size() * bytesPerSample);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // integer PCM
    put16(out, channels);
    put32(out, kSampleRate);
    put32(out, kSampleRate * channels * bytesPerSample);
    put16(out, channels * bytesPerSample);
    put16(out, bytesPerSample * 8);
    putTag(out, "data");
    put32(out, dataBytes);
    for (float x : samples) {
        double clamped = std::isnan(x) ? 0.0 : std::clamp(static_cast<double>(x), -1.0, 1.0);
        auto value = static_cast<std::int16_t>(std::lround(clamped * 32767.0));
        put16(out, static_cast<std::uint16_t>(value));
    }
    return out;
}

void writeSounds(const std::filesystem::path& outDir) {
    std::error_code error;
    std::filesystem::create_directories(outDir, error);
    if (error)
        throw std::runtime_error("Cannot create sound folder " + outDir.string() + ": " + error.message());
    for (const SoundAsset& asset : kSoundAssets) {
        std::string_view file = asset.file;
        std::vector<std::uint8_t> bytes = encodeWav(synthesizeSound(file.substr(0, file.rfind('.'))));
        std::filesystem::path path = outDir / file;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) throw std::runtime_error("Cannot write sound file " + path.string());
    }
}

} // namespace assetgen
