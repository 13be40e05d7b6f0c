/*
 * Checks smoothing names against the three fixed modes by exact text comparison, and maps each
 * valid name to one long-lived canonical string.
 */
#include "render/TextureSmoothing.h"

#include <array>

namespace engine {

bool TextureSmoothing::isValid(std::string_view smoothing) noexcept {
    return smoothing == NONE || smoothing == BILINEAR || smoothing == TRILINEAR;
}

const std::string* TextureSmoothing::standardName(std::string_view smoothing) noexcept {
    // A function-local static, built on the first call. The pointers returned into it stay valid
    // and equal for the rest of the run.
    static const std::array<const std::string, 3> names{NONE, BILINEAR, TRILINEAR};
    for (const std::string& name : names) {
        if (name == smoothing) return &name;
    }
    return nullptr;
}

} // namespace engine
