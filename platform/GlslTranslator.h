#pragma once

#include "platform/ShaderBytecode.h"

#include <array>
#include <optional>
#include <string>

namespace platform {

// Turns a decoded vertex and fragment program into a pair of GLSL ES 3.00 shaders.
//
// Everything runs at high precision: a software rasteriser really computes medium precision at
// low precision, which shows as banding and wobbling texture coordinates.
//
// The programs keep the GPU layer's conventions, not OpenGL's: clip y = +1 is the first row of
// every target (the translation negates y, and the whole layer stores rows top first), and
// depth runs from 0 to w (mapped onto OpenGL's -w to w).
class GlslTranslator {
public:
    GlslTranslator() = delete;

    static constexpr int kMaxAttributes = 8;
    static constexpr int kMaxSamplers = 8;

    struct Result {
        std::string vertexSource;
        std::string fragmentSource;
        // Attributes read by the vertex program: va{i} is bound to location i.
        std::array<bool, kMaxAttributes> attributes{};
        // The sampler state of each sampler the fragment program reads, from its first tex.
        std::array<std::optional<ShaderBytecode::Sampler>, kMaxSamplers> samplers{};
        // Sizes of the uniform arrays vc and fc.
        int vertexConstants = 0;
        int fragmentConstants = 0;
    };

    // Raises Error when the programs use what this layer cannot run (cube or volume samplers).
    static Result translate(const ShaderBytecode::Program& vertex, const ShaderBytecode::Program& fragment);
};

} // namespace platform
