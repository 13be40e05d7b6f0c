// Decoding compressed texture data where the GPU cannot sample it: a 2048x2048 texture with
// all its mip levels, as an atlas upload after a lost context would decode it.
#include <benchmark/benchmark.h>

#include "platform/CompressedTextureData.h"

#include <vector>

namespace {

using platform::BitmapData;
using platform::ByteArray;
using platform::CompressedTextureData;
using platform::Ref;
using Format = CompressedTextureData::Format;

// Every level of a 2048x2048 texture with colour and alpha varying across each level.
ByteArray texture(Format format) {
    std::vector<Ref<BitmapData>> levels;
    for (int size = 2048; size >= 1; size /= 2) {
        auto level = platform::make<BitmapData>(size, size, true, 0);
        uint32_t* pixels = level->data();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                pixels[size_t(y) * size_t(size) + size_t(x)] =
                    BitmapData::premultiply(uint32_t(x * 7 + y) << 24 | uint32_t(x * 255 / size) << 16 |
                                            uint32_t(y * 255 / size) << 8 | 0x40);
        levels.push_back(level);
    }
    return CompressedTextureData::encode(levels, format);
}

void DecodeAllLevels(benchmark::State& state) {
    const Format format = static_cast<Format>(state.range(0));
    const ByteArray bytes = texture(format);
    std::vector<uint32_t> pixels(size_t(2048) * 2048);
    for (auto _ : state) {
        const auto data = CompressedTextureData::parse(bytes);
        for (size_t level = 0; level < data.levels().size(); ++level)
            data.decodeLevel(level, pixels, platform::DxtDecoder::Alpha::Straight);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetLabel(CompressedTextureData::formatName(format));
}
BENCHMARK(DecodeAllLevels)
    ->Arg(int(Format::Bgra))
    ->Arg(int(Format::Dxt1))
    ->Arg(int(Format::Dxt5))
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
