#pragma once

// The framework's internal access group: members that framework classes share but applications
// must not call take an `Internal` pass key. Only the engine library (and its tests) may include
// this header, so only they can make one.
#ifndef ZOLVANE_ENGINE_INTERNAL
#error "scene/Internal.h is private to the engine library"
#endif

namespace engine {

struct Internal {
    explicit constexpr Internal() = default;
};

} // namespace engine
