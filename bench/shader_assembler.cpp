// Assembling and decoding the quad batch's programs: every vertex program and the fragment
// program of every texture-flag variant.
#include "platform/Log.h"
#include "platform/ShaderBytecode.h"
#include "render/ShaderAssembler.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using platform::ShaderBytecode;

// Each program transforms va0 by the matrix starting at vc1 into op; they differ in whether v0
// gets va1 times vc0 and whether va2 passes through as v1.
const std::vector<std::string> kVertexPrograms = {
    "m44 op, va0, vc1 \nmul v0, va1, vc0 \n",
    "m44 op, va0, vc1 \nmul v0, va1, vc0 \nmov v1, va2      \n",
    "m44 op, va0, vc1 \nmov v1, va2      \n",
};

// The options the renderer asks for, per texture format, mipmapping, wrapping and smoothing.
std::string lookupFlags(const std::string& format, bool mipMapping, bool repeat,
                        const std::string& smoothing) {
    // Example: "compressed", mipmapping on, clamp, "trilinear" builds "<2d,clamp", then ",dxt1",
    // ",linear", ",miplinear" and ">".
    std::string options = std::string("<2d,") + (repeat ? "repeat" : "clamp");
    // Any other format, such as "bgra", adds no format flag.
    if (format == "compressed") options += ",dxt1";
    if (format == "compressedAlpha") options += ",dxt5";
    // Both "bilinear" and "trilinear" sample linearly; only "none" gives nearest.
    options += smoothing == "none" ? ",nearest" : ",linear";
    if (!mipMapping)
        options += ",mipnone";
    else
        options += smoothing == "trilinear" ? ",miplinear" : ",mipnearest";
    return options + ">";
}

std::vector<std::string> fragmentPrograms() {
    // One untextured program, then two per flag combination: 3 × 2 × 2 × 3 = 36 combinations, 73
    // programs in all.
    std::vector<std::string> programs = {"mov oc, v0       \n"};
    for (const std::string format : {"bgra", "compressed", "compressedAlpha"})
        for (const bool mipMapping : {false, true})
            for (const bool repeat : {false, true})
                for (const std::string smoothing : {"none", "bilinear", "trilinear"}) {
                    const std::string flags = lookupFlags(format, mipMapping, repeat, smoothing);
                    // The first variant multiplies the texel by v0; the second writes the texel
                    // straight to the output.
                    programs.push_back("tex ft1,  v1, fs0 " + flags + " \nmul  oc, ft1,  v0       \n");
                    programs.push_back("tex  oc,  v1, fs0 " + flags + " \n");
                }
    return programs;
}

void BM_AssembleVertexPrograms(benchmark::State& state) {
    engine::ShaderAssembler assembler;
    for (auto _ : state)
        for (const std::string& source : kVertexPrograms)
            benchmark::DoNotOptimize(assembler.assemble("vertex", source));
    // Items count single programs, so the rate is per assembly, not per loop pass.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kVertexPrograms.size()));
}
BENCHMARK(BM_AssembleVertexPrograms);

void BM_AssembleFragmentVariants(benchmark::State& state) {
    // Built before timing starts, so string assembly stays out of the measurement.
    const std::vector<std::string> programs = fragmentPrograms();
    engine::ShaderAssembler assembler;
    for (auto _ : state)
        for (const std::string& source : programs)
            benchmark::DoNotOptimize(assembler.assemble("fragment", source));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(programs.size()));
}
BENCHMARK(BM_AssembleFragmentVariants);

void BM_DecodeQuadBatchPrograms(benchmark::State& state) {
    engine::ShaderAssembler assembler;
    std::vector<std::pair<platform::ByteArray, ShaderBytecode::ProgramType>> programs;
    // Everything is assembled before the timed loop, so only decoding is measured.
    for (const std::string& source : kVertexPrograms)
        programs.emplace_back(assembler.assemble("vertex", source), ShaderBytecode::ProgramType::Vertex);
    for (const std::string& source : fragmentPrograms())
        programs.emplace_back(assembler.assemble("fragment", source), ShaderBytecode::ProgramType::Fragment);
    for (auto _ : state)
        for (const auto& [bytes, type] : programs)
            benchmark::DoNotOptimize(ShaderBytecode::decode(bytes, type));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(programs.size()));
}
BENCHMARK(BM_DecodeQuadBatchPrograms);

} // namespace

BENCHMARK_MAIN();
