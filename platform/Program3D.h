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

    bool isUploaded() const noexcept { return mProgram != 0; }
    uint32_t native() const noexcept { return mProgram; }
    const GlslTranslator::Result& translation() const noexcept { return mTranslation; }

    // Where the context keeps track of what it last gave this program.
    int vertexConstantsLocation() const noexcept { return mVertexConstants; }
    int fragmentConstantsLocation() const noexcept { return mFragmentConstants; }
    uint64_t uploadedConstantsVersion = 0;

private:
    void releaseNative() override;

    uint32_t mProgram = 0;
    GlslTranslator::Result mTranslation;
    int mVertexConstants = -1;
    int mFragmentConstants = -1;
};

} // namespace platform
