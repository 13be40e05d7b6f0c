#pragma once

#include "platform/Context3D.h"

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// 16-bit vertex indices on the GPU; three per triangle.
class IndexBuffer3D : public Object, public Context3D::Resource {
public:
    IndexBuffer3D(Context3D* context, int numIndices);
    ~IndexBuffer3D() override;

    int numIndices() const noexcept { return mNumIndices; }

    // Uploads count indices from the start of `data` to startOffset onwards. Values above
    // 65535 are refused.
    void uploadFromVector(std::span<const uint32_t> data, int startOffset, int count);
    void uploadFromVector(std::span<const uint16_t> data, int startOffset, int count);
    void dispose();

    uint32_t native() const noexcept { return mBuffer; }
    // The highest index among count indices from first (kept from the last question asked, so
    // a batch drawn every frame costs one scan per upload).
    int maxIndex(int first, int count);

private:
    void releaseNative() override;
    void upload(const uint16_t* data, int startOffset, int count);

    int mNumIndices;
    uint32_t mBuffer = 0;
    std::vector<uint16_t> mIndices;
    int mCachedFirst = -1;
    int mCachedCount = -1;
    int mCachedMax = 0;
};

} // namespace platform
