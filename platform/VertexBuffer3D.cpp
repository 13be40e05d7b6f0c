/*
 * Owns one GL array buffer of numVertices × data32PerVertex four-byte values, allocated empty at
 * construction. Both upload overloads lead into one checked path: it tests the context, the vertex
 * range and the data length, records the call with the context, and then writes with
 * glBufferSubData. dispose and the destructor both go through detach. releaseNative deletes the GL
 * name and zeroes it, so a second release does nothing.
 */
#include "platform/VertexBuffer3D.h"

#include "platform/Error.h"

#include <GLES3/gl3.h>

namespace platform {

VertexBuffer3D::VertexBuffer3D(Context3D* context, int numVertices, int data32PerVertex)
    : Resource(context), mNumVertices(numVertices), mData32PerVertex(data32PerVertex) {
    // The context is made current first, so the buffer name belongs to this context.
    context->activate();
    glGenBuffers(1, &mBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
    // A null source only reserves storage. For example, 4 vertices of 5 values take 80 bytes.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(numVertices) * data32PerVertex * 4, nullptr,
                 GL_DYNAMIC_DRAW);
}

VertexBuffer3D::~VertexBuffer3D() {
    detach();
}

void VertexBuffer3D::releaseNative() {
    if (mBuffer) glDeleteBuffers(1, &mBuffer);
    mBuffer = 0;
}

void VertexBuffer3D::dispose() {
    // Once disposed the buffer has no context, so a repeated call returns here.
    if (!context()) return;
    context()->record("VertexBuffer3D.dispose", static_cast<const Context3D::Resource*>(this));
    detach();
}

void VertexBuffer3D::uploadFromVector(std::span<const double> data, int startVertex, int numVertices) {
    // Only the values the upload needs are converted, or fewer if data is short. Passing
    // data.size() lets upload report the shortfall: needing 6 values with 4 given converts 4 and
    // then throws.
    size_t needed = numVertices > 0 ? static_cast<size_t>(numVertices) * mData32PerVertex : 0;
    mScratch.resize(std::min(needed, data.size()));
    for (size_t i = 0; i < mScratch.size(); ++i)
        mScratch[i] = static_cast<float>(data[i]);
    upload(mScratch.data(), data.size(), startVertex, numVertices);
}

void VertexBuffer3D::uploadFromVector(std::span<const float> data, int startVertex, int numVertices) {
    upload(data.data(), data.size(), startVertex, numVertices);
}

void VertexBuffer3D::upload(const float* data, size_t available, int startVertex, int numVertices) {
    const char* call = "VertexBuffer3D.uploadFromVector";
    if (!context()) throw Error(std::string(call) + ": the buffer was disposed");
    context()->checkAlive(call);
    // For example, with 10 vertices, start 8 and count 3 reach 11, which gives "vertices 8 to 10
    // are outside the buffer's 10".
    if (startVertex < 0 || numVertices < 0 || startVertex + numVertices > mNumVertices) {
        throw RangeError(std::string(call) + ": vertices " + std::to_string(startVertex) + " to " +
                         std::to_string(startVertex + numVertices - 1) + " are outside the buffer's " +
                         std::to_string(mNumVertices));
    }
    size_t needed = static_cast<size_t>(numVertices) * mData32PerVertex;
    if (available < needed) {
        throw RangeError(std::string(call) + ": " + std::to_string(numVertices) + " vertices need " +
                         std::to_string(needed) + " values, the vector holds " + std::to_string(available));
    }
    // The call is recorded before the zero-count return, so an empty upload is still recorded but
    // touches no GL state.
    context()->record(call, static_cast<const Context3D::Resource*>(this), startVertex, numVertices);
    if (numVertices == 0) return;
    context()->activate();
    glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
    // The byte offset is startVertex × data32PerVertex × 4, matching the layout allocated in the
    // constructor.
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(startVertex) * mData32PerVertex * 4,
                    static_cast<GLsizeiptr>(needed) * 4, data);
    context()->checkDriver(call);
}

} // namespace platform
