/*
 * Formats a sampler option's name, shift and field value as readable text.
 */
#include "render/Sampler.h"

namespace engine {

std::string Sampler::toString() const {
    return "[Sampler name=\"" + mName + "\", flag=\"" + std::to_string(mFlag) +
           "\", mask=" + std::to_string(mMask) + "]";
}

} // namespace engine
