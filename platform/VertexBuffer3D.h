#pragma once

#include "platform/Context3D.h"

#include <span>
#include <vector>

namespace platform {

// Vertices on the GPU: numVertices × data32PerVertex 32-bit values.
class VertexBuffer3D : public Object, public Context3D::Resource {
public:
    VertexBuffer3D(Context3D* context, int numVertices, int data32PerVertex);
    ~VertexBuffer3D() override;

    int numVertices() const noexcept { return mNumVertices; }
    int data32PerVertex() const noexcept { return mData32PerVertex; }

    // Uploads numVertices vertices from the start of `data` to startVertex onwards.
    void uploadFromVector(std::span<const double> data, int startVertex, int numVertices);
    void uploadFromVector(std::span<const float> data, int startVertex, int numVertices);
    // Idempotent; a buffer of a lost context has nothing left to free.
    void dispose();

    uint32_t native() const noexcept { return mBuffer; }

private:
    void releaseNative() override;
    void upload(const float* data, size_t available, int startVertex, int numVertices);

    int mNumVertices;
    int mData32PerVertex;
    uint32_t mBuffer = 0;
    std::vector<float> mScratch;
};

} // namespace platform
