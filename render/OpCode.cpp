/*
 * Formats an opcode's name, operand count, bytecode number and flags as one bracketed line of
 * text.
 */
#include "render/OpCode.h"

namespace engine {

std::string OpCode::toString() const {
    return "[OpCode name=\"" + mName + "\", numRegister=" + std::to_string(mNumRegister) +
           ", emitCode=" + std::to_string(mEmitCode) + ", flags=" + std::to_string(mFlags) + "]";
}

} // namespace engine
