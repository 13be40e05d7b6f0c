#pragma once

#include <cstdint>
#include <string>

namespace engine {

// One register type the shader assembler knows: its bytecode type code, the highest index it
// accepts and the program kinds it belongs to (the REG_* constants of ShaderAssembler).
class Register {
public:
    Register(std::string name, std::string longName, uint32_t emitCode, uint32_t range, uint32_t flags)
        : mEmitCode(emitCode), mName(std::move(name)), mLongName(std::move(longName)), mFlags(flags),
          mRange(range) {}

    uint32_t emitCode() const noexcept { return mEmitCode; }
    const std::string& longName() const noexcept { return mLongName; }
    const std::string& name() const noexcept { return mName; }
    uint32_t flags() const noexcept { return mFlags; }
    uint32_t range() const noexcept { return mRange; }

    std::string toString() const;

private:
    uint32_t mEmitCode;
    std::string mName;
    std::string mLongName;
    uint32_t mFlags;
    uint32_t mRange;
};

} // namespace engine
