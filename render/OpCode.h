#pragma once

#include <cstdint>
#include <string>

namespace engine {

// One opcode the shader assembler knows: its mnemonic, operand count, bytecode number and rule flags
// (the OP_* constants of ShaderAssembler).
class OpCode {
public:
    OpCode(std::string name, uint32_t numRegister, uint32_t emitCode, uint32_t flags)
        : mEmitCode(emitCode), mFlags(flags), mName(std::move(name)), mNumRegister(numRegister) {}

    uint32_t emitCode() const noexcept { return mEmitCode; }
    uint32_t flags() const noexcept { return mFlags; }
    const std::string& name() const noexcept { return mName; }
    uint32_t numRegister() const noexcept { return mNumRegister; }

    std::string toString() const;

private:
    uint32_t mEmitCode;
    uint32_t mFlags;
    std::string mName;
    uint32_t mNumRegister;
};

} // namespace engine
