#pragma once

#include "platform/ByteArray.h"
#include "platform/Context3D.h"
#include "platform/GlslTranslator.h"

#include <cstdint>

namespace platform {

// A vertex and fragment program pair, uploaded as shader bytecode. The bytecode is decoded and
// checked, then translated to GLSL; a program that does not decode, translate or link is
// refused with an Error naming "Program3D.upload" and the fault.
class Program3D : public Object, public Context3D::Resource {
public:
    explicit Program3D(Context3D* context);
    ~Program3D() override;

    void upload(const ByteArray& vertexProgram, const ByteArray& fragmentProgram);
    void dispose();

    // A driver program with the constants last given to it. Linked programs are kept for the
    // process by their GLSL text and shared: a new context (each test's, or the one after a
    // lost device) would otherwise pay the driver's compilation again for the same program.
    struct Linked {
        uint32_t program = 0;
        int vertexConstants = -1;
        int fragmentConstants = -1;
        // The version of the constants it holds (versions are unique across contexts).
        uint64_t constantsVersion = 0;
    };

    bool isUploaded() const noexcept { return mLinked != nullptr; }
    Linked& linked() const noexcept { return *mLinked; }
    const GlslTranslator::Result& translation() const noexcept { return mTranslation; }

private:
    void releaseNative() override;

    Linked* mLinked = nullptr;
    GlslTranslator::Result mTranslation;
};

} // namespace platform
