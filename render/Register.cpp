/*
 * Builds a bracketed text of the register's names, bytecode type code, highest index and flags.
 */
#include "render/Register.h"

namespace engine {

std::string Register::toString() const {
    return "[Register name=\"" + mName + "\", longName=\"" + mLongName +
           "\", emitCode=" + std::to_string(mEmitCode) + ", range=" + std::to_string(mRange) +
           ", flags=" + std::to_string(mFlags) + "]";
}

} // namespace engine
