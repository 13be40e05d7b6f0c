#pragma once

#include <cstdint>
#include <string>

namespace engine {

// One sampler option word: the value it puts into one 4-bit field of the sampler word.
class Sampler {
public:
    Sampler(std::string name, uint32_t flag, uint32_t mask)
        : mFlag(flag), mMask(mask), mName(std::move(name)) {}

    // The shift of the field in the sampler word.
    uint32_t flag() const noexcept { return mFlag; }
    // The value placed in the field.
    uint32_t mask() const noexcept { return mMask; }
    const std::string& name() const noexcept { return mName; }

    std::string toString() const;

private:
    uint32_t mFlag;
    uint32_t mMask;
    std::string mName;
};

} // namespace engine
