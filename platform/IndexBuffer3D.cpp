/*
 * Holds 16-bit indices twice: in the CPU copy mIndices and in a GL element array buffer of the
 * same size. Every upload writes both. maxIndex reads only the copy, through a one-entry cache
 * that uploads clear.
 */
#include "platform/IndexBuffer3D.h"

#include "platform/Error.h"

#include <GLES3/gl3.h>

#include <algorithm>

namespace platform {

IndexBuffer3D::IndexBuffer3D(Context3D* context, int numIndices)
    : Resource(context), mNumIndices(numIndices), mIndices(static_cast<size_t>(numIndices), 0) {
    // The context is activated first so the GL calls below act on its context. The store starts
    // zero-filled at two bytes per index, so later partial uploads always fit.
    context->activate();
    glGenBuffers(1, &mBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(numIndices) * 2, mIndices.data(),
                 GL_DYNAMIC_DRAW);
}

IndexBuffer3D::~IndexBuffer3D() {
    detach();
}

void IndexBuffer3D::releaseNative() {
    // The zero marks the buffer as released, so a second call deletes nothing.
    if (mBuffer) glDeleteBuffers(1, &mBuffer);
    mBuffer = 0;
}

void IndexBuffer3D::dispose() {
    // A buffer that is already detached does nothing here, not even logging the call.
    if (!context()) return;
    context()->record("IndexBuffer3D.dispose", static_cast<const Context3D::Resource*>(this));
    detach();
}

void IndexBuffer3D::uploadFromVector(std::span<const uint32_t> data, int startOffset, int count) {
    const char* call = "IndexBuffer3D.uploadFromVector";
    // The 16-bit check runs only when the vector holds count values. For count 5 and a vector of
    // 3, the length error below is thrown instead.
    if (count > 0 && data.size() >= static_cast<size_t>(count)) {
        for (int i = 0; i < count; ++i) {
            if (data[static_cast<size_t>(i)] > 0xffff) {
                throw RangeError(std::string(call) + ": index " +
                                 std::to_string(data[static_cast<size_t>(i)]) + " does not fit in 16 bits");
            }
        }
    }
    // At most min(size, count) values are narrowed. A negative count narrows none and is rejected
    // in upload.
    std::vector<uint16_t> narrow(std::min(data.size(), static_cast<size_t>(std::max(count, 0))));
    for (size_t i = 0; i < narrow.size(); ++i)
        narrow[i] = static_cast<uint16_t>(data[i]);
    if (data.size() < static_cast<size_t>(std::max(count, 0))) {
        throw RangeError(std::string(call) + ": " + std::to_string(count) +
                         " indices asked for, the vector holds " + std::to_string(data.size()));
    }
    upload(narrow.data(), startOffset, count);
}

void IndexBuffer3D::uploadFromVector(std::span<const uint16_t> data, int startOffset, int count) {
    if (data.size() < static_cast<size_t>(std::max(count, 0))) {
        throw RangeError("IndexBuffer3D.uploadFromVector: " + std::to_string(count) +
                         " indices asked for, the vector holds " + std::to_string(data.size()));
    }
    upload(data.data(), startOffset, count);
}

void IndexBuffer3D::upload(const uint16_t* data, int startOffset, int count) {
    const char* call = "IndexBuffer3D.uploadFromVector";
    if (!context()) throw Error(std::string(call) + ": the buffer was disposed");
    context()->checkAlive(call);
    // With 6 indices, startOffset 4 and count 3 reach 7 > 6, and the message names indices 4 to 6.
    if (startOffset < 0 || count < 0 || startOffset + count > mNumIndices) {
        throw RangeError(std::string(call) + ": indices " + std::to_string(startOffset) + " to " +
                         std::to_string(startOffset + count - 1) + " are outside the buffer's " +
                         std::to_string(mNumIndices));
    }
    context()->record(call, static_cast<const Context3D::Resource*>(this), startOffset, count);
    // A zero count is still logged, but nothing is written to the copy or to GL.
    if (count == 0) return;
    std::copy(data, data + count, mIndices.begin() + startOffset);
    // Any write may change the maximum, so the cached range is cleared.
    mCachedFirst = mCachedCount = -1;
    context()->activate();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mBuffer);
    // Offsets and sizes are doubled because each index takes two bytes.
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(startOffset) * 2,
                    static_cast<GLsizeiptr>(count) * 2, data);
    context()->checkDriver(call);
}

// The cache hits only for the same (first, count) pair. The range must lie inside the buffer
// because it is not checked here. A count of 0 gives 0.
int IndexBuffer3D::maxIndex(int first, int count) {
    if (first == mCachedFirst && count == mCachedCount) return mCachedMax;
    auto begin = mIndices.begin() + first;
    mCachedMax = count > 0 ? *std::max_element(begin, begin + count) : 0;
    mCachedFirst = first;
    mCachedCount = count;
    return mCachedMax;
}

} // namespace platform
