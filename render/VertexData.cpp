/*
 * Implements the flat vertex list. Per-vertex accessors validate indices with checkRange, and
 * range operations do so with clampedCount; values are then addressed through index(vertex,
 * offset). Colours are packed into 0..1 fractions by channel(). In premultiplied mode the colour
 * setters multiply by alpha and getColor divides by the stored alpha. The bounds passes collect
 * extremes with the local Extremes helper. The length changes only through setNumVertices and
 * append, and setNumVertices gives each new vertex alpha 1.
 */
#include "render/VertexData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/Error.h"
#include "platform/Number.h"
#include "scene/MathUtil.h"
#include "scene/MatrixUtil.h"

namespace engine {

using platform::Matrix;
using platform::Matrix3D;
using platform::Point;
using platform::Rectangle;
using platform::Vector3D;

namespace {

// Offset 5 within a vertex: r, g and b occupy offsets 2 to 4.
constexpr int kAlpha = VertexData::COLOR_OFFSET + 3;

// One 8-bit channel as a fraction: for 0x7f0000 at shift 16, the result is 127 / 255 ≈ 0.498.
double channel(std::uint32_t color, int shift) {
    return static_cast<double>((color >> shift) & 0xff) / 255.0;
}

// Grows the four extremes of a bounds pass by one point.
struct Extremes {
    // Starts at the opposite extremes, so the first point added sets all four values.
    double minX = std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    double maxX = -std::numeric_limits<double>::max();
    double maxY = -std::numeric_limits<double>::max();

    void add(double x, double y) {
        if (minX > x) minX = x;
        if (maxX < x) maxX = x;
        if (minY > y) minY = y;
        if (maxY < y) maxY = y;
    }
    Rectangle& writeTo(Rectangle& result) const {
        // A single point, or all points equal, gives width and height 0.
        result.setTo(minX, minY, maxX - minX, maxY - minY);
        return result;
    }
};

} // namespace

// Goes through setNumVertices, so a negative count raises RangeError and each alpha starts at 1.0.
VertexData::VertexData(int numVertices, bool premultipliedAlpha) : mPremultipliedAlpha(premultipliedAlpha) {
    setNumVertices(numVertices);
}

void VertexData::throwRangeError(int vertexID) const {
    throw platform::RangeError("Invalid vertex index: " + std::to_string(vertexID) + " (list of " +
                               std::to_string(mNumVertices) + " vertices)");
}

int VertexData::clampedCount(int vertexID, int numVertices) const {
    checkRange(vertexID, 0);
    // Example: with 10 vertices and vertexID 7, a count of −1 or 5 becomes 3. A vertexID equal to
    // the vertex count passes the check and yields 0.
    if (numVertices < 0 || vertexID + numVertices > mNumVertices) numVertices = mNumVertices - vertexID;
    return numVertices;
}

VertexData VertexData::clone(int vertexID, int numVertices) const {
    numVertices = clampedCount(vertexID, numVertices);
    // Built empty and then filled by assignment, so the values are copied as stored and no alpha
    // defaults are written.
    VertexData clone(0, mPremultipliedAlpha);
    auto first = mRawData.begin() + static_cast<std::ptrdiff_t>(index(vertexID, 0));
    clone.mRawData.assign(first, first + static_cast<std::ptrdiff_t>(numVertices) * ELEMENTS_PER_VERTEX);
    clone.mNumVertices = numVertices;
    return clone;
}

void VertexData::copyTo(VertexData& targetData, int targetVertexID, int vertexID, int numVertices) const {
    copyTransformedTo(targetData, targetVertexID, nullptr, vertexID, numVertices);
}

void VertexData::copyTransformedTo(VertexData& targetData, int targetVertexID, const Matrix* matrix,
                                   int vertexID, int numVertices) const {
    numVertices = clampedCount(vertexID, numVertices);
    // The check runs on the clamped count: the target must hold the whole clamped range, and an
    // error is raised before anything is written.
    targetData.checkRange(targetVertexID, numVertices);

    const double* source = mRawData.data() + index(vertexID, 0);
    double* target = targetData.mRawData.data() + targetData.index(targetVertexID, 0);
    const std::size_t count = static_cast<std::size_t>(numVertices) * ELEMENTS_PER_VERTEX;
    if (&targetData != this) {
        // Two lists never overlap: whole vertices at once (every quad drawn passes here).
        constexpr std::size_t kRest = (ELEMENTS_PER_VERTEX - 2) * sizeof(double);
        for (std::size_t i = 0; i < count; i += ELEMENTS_PER_VERTEX) {
            const double x = source[i];
            const double y = source[i + 1];
            if (matrix) {
                target[i] = matrix->a * x + matrix->c * y + matrix->tx;
                target[i + 1] = matrix->b * x + matrix->d * y + matrix->ty;
            } else {
                target[i] = x;
                target[i + 1] = y;
            }
            std::memcpy(target + i + 2, source + i + 2, kRest);
        }
        return;
    }
    // Vertex after vertex and value after value, front to back: a copy within one list behaves
    // the same however its ranges overlap.
    if (!matrix) {
        for (std::size_t i = 0; i < count; ++i)
            target[i] = source[i];
        return;
    }
    for (std::size_t i = 0; i < count; i += ELEMENTS_PER_VERTEX) {
        // Both coordinates are read before either is written, so a range transformed onto itself
        // uses the original x when computing the new y.
        double x = source[i];
        double y = source[i + 1];
        target[i] = matrix->a * x + matrix->c * y + matrix->tx;
        target[i + 1] = matrix->b * x + matrix->d * y + matrix->ty;
        for (std::size_t k = 2; k < ELEMENTS_PER_VERTEX; ++k)
            target[i + k] = source[i + k];
    }
}

void VertexData::append(const VertexData& data) {
    // Grown first, then copied: appending a list to itself copies what was there before.
    std::size_t oldSize = mRawData.size();
    // Read before the resize; for a self-append it is the old size, so only the original values
    // are copied.
    std::size_t count = data.mRawData.size();
    mRawData.resize(oldSize + count);
    std::copy_n(data.mRawData.begin(), count, mRawData.begin() + static_cast<std::ptrdiff_t>(oldSize));
    mNumVertices += data.mNumVertices;
}

void VertexData::setPosition(int vertexID, double x, double y) {
    checkRange(vertexID, 1);
    std::size_t i = index(vertexID, POSITION_OFFSET);
    mRawData[i] = x;
    mRawData[i + 1] = y;
}

Point VertexData::getPosition(int vertexID) const {
    Point position;
    return getPosition(vertexID, position);
}

Point& VertexData::getPosition(int vertexID, Point& position) const {
    checkRange(vertexID, 1);
    std::size_t i = index(vertexID, POSITION_OFFSET);
    position.setTo(mRawData[i], mRawData[i + 1]);
    return position;
}

void VertexData::setColorAndAlpha(int vertexID, std::uint32_t color, double alpha) {
    checkRange(vertexID, 1);
    // An alpha floor keeps a premultiplied colour recoverable.
    if (alpha < 0.001)
        alpha = 0.001;
    else if (alpha > 1.0)
        alpha = 1.0;
    std::size_t i = index(vertexID, COLOR_OFFSET);
    // In straight mode the channels are stored unscaled and alpha is kept beside them.
    double multiplier = mPremultipliedAlpha ? alpha : 1.0;
    mRawData[i] = channel(color, 16) * multiplier;
    mRawData[i + 1] = channel(color, 8) * multiplier;
    mRawData[i + 2] = channel(color, 0) * multiplier;
    mRawData[i + 3] = alpha;
}

void VertexData::setColor(int vertexID, std::uint32_t color) {
    checkRange(vertexID, 1);
    std::size_t i = index(vertexID, COLOR_OFFSET);
    // Scales by the vertex's stored alpha: 0xff0000 at alpha 0.5 stores r = 0.5.
    double multiplier = mPremultipliedAlpha ? mRawData[i + 3] : 1.0;
    mRawData[i] = channel(color, 16) * multiplier;
    mRawData[i + 1] = channel(color, 8) * multiplier;
    mRawData[i + 2] = channel(color, 0) * multiplier;
}

std::uint32_t VertexData::getColor(int vertexID) const {
    checkRange(vertexID, 1);
    std::size_t i = index(vertexID, COLOR_OFFSET);
    double divisor = mPremultipliedAlpha ? mRawData[i + 3] : 1.0;
    // A zero stored alpha cannot be divided, so the colour reads as 0.
    if (divisor == 0) return 0;
    // Multiplying by 255 reverses channel(); toInt32 then truncates the result.
    std::int32_t red = platform::toInt32(mRawData[i] / divisor * 255);
    std::int32_t green = platform::toInt32(mRawData[i + 1] / divisor * 255);
    std::int32_t blue = platform::toInt32(mRawData[i + 2] / divisor * 255);
    return static_cast<std::uint32_t>((red << 16) | (green << 8) | blue);
}

void VertexData::setAlpha(int vertexID, double alpha) {
    if (mPremultipliedAlpha) {
        // In premultiplied mode the colour is recovered and stored again, so the alpha floor and
        // clamp of setColorAndAlpha apply; in straight mode the alpha is stored unclamped.
        setColorAndAlpha(vertexID, getColor(vertexID), alpha);
    } else {
        checkRange(vertexID, 1);
        mRawData[index(vertexID, kAlpha)] = alpha;
    }
}

double VertexData::getAlpha(int vertexID) const {
    checkRange(vertexID, 1);
    return mRawData[index(vertexID, kAlpha)];
}

void VertexData::setTexCoords(int vertexID, double u, double v) {
    checkRange(vertexID, 1);
    std::size_t i = index(vertexID, TEXCOORD_OFFSET);
    mRawData[i] = u;
    mRawData[i + 1] = v;
}

Point VertexData::getTexCoords(int vertexID) const {
    Point texCoords;
    return getTexCoords(vertexID, texCoords);
}

Point& VertexData::getTexCoords(int vertexID, Point& texCoords) const {
    checkRange(vertexID, 1);
    std::size_t i = index(vertexID, TEXCOORD_OFFSET);
    texCoords.setTo(mRawData[i], mRawData[i + 1]);
    return texCoords;
}

void VertexData::translateVertex(int vertexID, double deltaX, double deltaY) {
    checkRange(vertexID, 1);
    std::size_t i = index(vertexID, POSITION_OFFSET);
    mRawData[i] += deltaX;
    mRawData[i + 1] += deltaY;
}

void VertexData::transformVertex(int vertexID, const Matrix& matrix, int numVertices) {
    if (numVertices < 1) return;
    checkRange(vertexID, numVertices);
    for (int v = vertexID; v < vertexID + numVertices; ++v) {
        std::size_t i = index(v, POSITION_OFFSET);
        double x = mRawData[i];
        double y = mRawData[i + 1];
        mRawData[i] = matrix.a * x + matrix.c * y + matrix.tx;
        mRawData[i + 1] = matrix.b * x + matrix.d * y + matrix.ty;
    }
}

void VertexData::setUniformColor(std::uint32_t color) {
    for (int v = 0; v < mNumVertices; ++v)
        setColor(v, color);
}

void VertexData::setUniformAlpha(double alpha) {
    for (int v = 0; v < mNumVertices; ++v)
        setAlpha(v, alpha);
}

void VertexData::scaleAlpha(int vertexID, double factor, int numVertices) {
    // Returns before any range check, so a factor of 1 never raises RangeError.
    if (factor == 1.0) return;
    numVertices = clampedCount(vertexID, numVertices);
    for (int v = vertexID; v < vertexID + numVertices; ++v) {
        // The premultiplied path goes through setAlpha, so the result is clamped to 0.001 to 1.
        // The straight path multiplies the stored value, unclamped.
        if (mPremultipliedAlpha)
            setAlpha(v, getAlpha(v) * factor);
        else
            mRawData[index(v, kAlpha)] *= factor;
    }
}

Rectangle VertexData::getBounds(const Matrix* transformationMatrix, int vertexID, int numVertices) const {
    Rectangle result;
    return getBounds(transformationMatrix, vertexID, numVertices, result);
}

Rectangle& VertexData::getBounds(const Matrix* transformationMatrix, int vertexID, int numVertices,
                                 Rectangle& resultRect) const {
    numVertices = clampedCount(vertexID, numVertices);
    // An empty range gives a zero-size rectangle: empty without a matrix, or at the transformed
    // origin with one.
    if (numVertices == 0) {
        if (!transformationMatrix) {
            resultRect.setEmpty();
        } else {
            Point origin = MatrixUtil::transformCoords(*transformationMatrix, 0, 0);
            resultRect.setTo(origin.x, origin.y, 0, 0);
        }
        return resultRect;
    }
    Extremes extremes;
    Point point;
    for (int v = vertexID; v < vertexID + numVertices; ++v) {
        std::size_t i = index(v, POSITION_OFFSET);
        if (transformationMatrix) {
            MatrixUtil::transformCoords(*transformationMatrix, mRawData[i], mRawData[i + 1], point);
            extremes.add(point.x, point.y);
        } else {
            extremes.add(mRawData[i], mRawData[i + 1]);
        }
    }
    return extremes.writeTo(resultRect);
}

Rectangle VertexData::getBoundsProjected(const Matrix3D* transformationMatrix, const Vector3D* camPos,
                                         int vertexID, int numVertices) const {
    Rectangle result;
    return getBoundsProjected(transformationMatrix, camPos, vertexID, numVertices, result);
}

Rectangle& VertexData::getBoundsProjected(const Matrix3D* transformationMatrix, const Vector3D* camPos,
                                          int vertexID, int numVertices, Rectangle& resultRect) const {
    // Checked before the range, so a missing camera is reported first.
    if (!camPos) throw platform::ArgumentError("camPos must not be null");
    numVertices = clampedCount(vertexID, numVertices);

    Vector3D point3D;
    Point projected;
    // Writes its result to the shared `projected`, which each caller reads right after the call.
    auto project = [&](double x, double y) {
        if (transformationMatrix)
            MatrixUtil::transformCoords3D(*transformationMatrix, x, y, 0, point3D);
        else
            point3D.setTo(x, y, 0);
        MathUtil::intersectLineWithXYPlane(*camPos, point3D, projected);
    };
    if (numVertices == 0) {
        project(0, 0);
        resultRect.setTo(projected.x, projected.y, 0, 0);
        return resultRect;
    }
    Extremes extremes;
    for (int v = vertexID; v < vertexID + numVertices; ++v) {
        std::size_t i = index(v, POSITION_OFFSET);
        project(mRawData[i], mRawData[i + 1]);
        extremes.add(projected.x, projected.y);
    }
    return extremes.writeTo(resultRect);
}

std::string VertexData::toString() const {
    std::string result = "[VertexData \n";
    Point position;
    Point texCoords;
    char rgb[16];
    for (int i = 0; i < mNumVertices; ++i) {
        getPosition(i, position);
        getTexCoords(i, texCoords);
        // Plain hex with no leading zeros: 0x00ff00 prints as ff00.
        std::snprintf(rgb, sizeof rgb, "%x", static_cast<unsigned>(getColor(i)));
        result += "  [Vertex " + std::to_string(i) + ": x=" + platform::toFixed(position.x, 1) +
                  ", y=" + platform::toFixed(position.y, 1) + ", rgb=" + rgb +
                  ", a=" + platform::toFixed(getAlpha(i), 2) + ", u=" + platform::toFixed(texCoords.x, 4) +
                  ", v=" + platform::toFixed(texCoords.y, 4) + "]";
        // Every vertex line but the last ends with a comma.
        result += i == mNumVertices - 1 ? "\n" : ",\n";
    }
    return result + "]";
}

bool VertexData::tinted() const {
    for (int v = 0; v < mNumVertices; ++v) {
        std::size_t i = index(v, COLOR_OFFSET);
        // Offsets 0 to 3 are r, g, b and a. In premultiplied mode, any alpha below 1 makes the r,
        // g and b values differ from 1, so the vertex counts as tinted.
        for (int k = 0; k < 4; ++k)
            if (mRawData[i + k] != 1.0) return true;
    }
    return false;
}

void VertexData::setPremultipliedAlpha(bool value, bool updateData) {
    if (value == mPremultipliedAlpha) return;
    if (updateData) {
        for (int v = 0; v < mNumVertices; ++v) {
            std::size_t i = index(v, COLOR_OFFSET);
            double alpha = mRawData[i + 3];
            // Divides by the old alpha and multiplies by the new one. Example: going from
            // premultiplied to straight at alpha 0.5, a stored r of 0.5 becomes 1.0.
            double divisor = mPremultipliedAlpha ? alpha : 1.0;
            double multiplier = value ? alpha : 1.0;
            if (divisor == 0) continue;
            for (int k = 0; k < 3; ++k)
                mRawData[i + k] = mRawData[i + k] / divisor * multiplier;
        }
    }
    // Without updateData the stored numbers stay the same and are only read in the new mode.
    mPremultipliedAlpha = value;
}

void VertexData::setNumVertices(int value) {
    if (value < 0) throw platform::RangeError("Invalid vertex count: " + std::to_string(value));
    int old = mNumVertices;
    // Growing fills the new values with 0.0; shrinking drops the tail.
    mRawData.resize(static_cast<std::size_t>(value) * ELEMENTS_PER_VERTEX, 0.0);
    // Only the added vertices get alpha 1.0; existing vertices keep their values.
    for (int v = old; v < value; ++v)
        mRawData[index(v, kAlpha)] = 1.0;
    mNumVertices = value;
}

} // namespace engine
