#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Matrix.h"
#include "platform/Matrix3D.h"
#include "platform/Point.h"
#include "platform/Rectangle.h"
#include "platform/Vector3D.h"

namespace engine {

// The CPU-side vertex list every visible quad is drawn from: eight doubles per vertex
// (x, y, r, g, b, a, u, v), value k of vertex n at index n × 8 + k. Colour channels are
// fractions of 255; in premultiplied-alpha mode r, g and b are stored already multiplied by the
// vertex's alpha (the alpha itself is always stored as is).
//
// The list changes length only through `setNumVertices` and `append`. A vertex index outside the
// list, or a copy that does not fit its target, raises RangeError: nothing is read or written
// outside the list.
class VertexData {
public:
    static constexpr int ELEMENTS_PER_VERTEX = 8;
    static constexpr int POSITION_OFFSET = 0;
    static constexpr int COLOR_OFFSET = 2;
    static constexpr int TEXCOORD_OFFSET = 6;

    // Every value 0.0 except each alpha, which is 1.0.
    explicit VertexData(int numVertices, bool premultipliedAlpha = false);

    // Several operations take a range of vertices: a negative count, or one that runs past the
    // end, means "up to the last vertex".

    // A new list in the same mode with copies of the vertices of the range.
    VertexData clone(int vertexID = 0, int numVertices = -1) const;
    void copyTo(VertexData& targetData, int targetVertexID = 0, int vertexID = 0, int numVertices = -1) const;
    // Copies the range into `targetData` from vertex `targetVertexID` on (the target must already
    // hold those vertices); with a matrix each position is replaced by its transformed point.
    // Values are copied as stored: the target's premultiplied mode is not looked at.
    void copyTransformedTo(VertexData& targetData, int targetVertexID = 0,
                           const platform::Matrix* matrix = nullptr, int vertexID = 0,
                           int numVertices = -1) const;
    // Appends the values of `data` as stored.
    void append(const VertexData& data);

    void setPosition(int vertexID, double x, double y);
    platform::Point getPosition(int vertexID) const;
    platform::Point& getPosition(int vertexID, platform::Point& position) const;

    void setColorAndAlpha(int vertexID, std::uint32_t color, double alpha);
    void setColor(int vertexID, std::uint32_t color);
    // 0xRRGGBB, each channel truncated toward zero: a colour stored premultiplied may read back
    // one step darker (0x070000 at alpha 0.3 reads 0x060000).
    std::uint32_t getColor(int vertexID) const;
    void setAlpha(int vertexID, double alpha);
    double getAlpha(int vertexID) const;

    void setTexCoords(int vertexID, double u, double v);
    platform::Point getTexCoords(int vertexID) const;
    platform::Point& getTexCoords(int vertexID, platform::Point& texCoords) const;

    void translateVertex(int vertexID, double deltaX, double deltaY);
    // Transforms the positions of `numVertices` vertices from `vertexID` on; nothing for a count
    // below 1 (this one takes the count literally).
    void transformVertex(int vertexID, const platform::Matrix& matrix, int numVertices = 1);
    void setUniformColor(std::uint32_t color);
    void setUniformAlpha(double alpha);
    void scaleAlpha(int vertexID, double factor, int numVertices = 1);

    // The axis-aligned bounds of the range's positions, transformed when a matrix is given. With
    // no vertices: the transformed origin (or the origin) with size 0.
    platform::Rectangle getBounds(const platform::Matrix* transformationMatrix = nullptr, int vertexID = 0,
                                  int numVertices = -1) const;
    platform::Rectangle& getBounds(const platform::Matrix* transformationMatrix, int vertexID,
                                   int numVertices, platform::Rectangle& resultRect) const;
    // The bounds of the range projected from the camera at `camPos` onto the plane z = 0.
    // A missing camera raises ArgumentError "camPos must not be null".
    platform::Rectangle getBoundsProjected(const platform::Matrix3D* transformationMatrix,
                                           const platform::Vector3D* camPos, int vertexID = 0,
                                           int numVertices = -1) const;
    platform::Rectangle& getBoundsProjected(const platform::Matrix3D* transformationMatrix,
                                            const platform::Vector3D* camPos, int vertexID, int numVertices,
                                            platform::Rectangle& resultRect) const;

    std::string toString() const;

    // True when any stored r, g, b or a differs from 1.0.
    bool tinted() const;

    // Switches the colour storage mode; with `updateData` the stored colours are converted
    // (vertices with alpha 0 cannot be divided and keep their values).
    void setPremultipliedAlpha(bool value, bool updateData = true);
    bool premultipliedAlpha() const noexcept { return mPremultipliedAlpha; }

    int numVertices() const noexcept { return mNumVertices; }
    // Grows with vertices of alpha 1.0 and all other values 0.0, or drops the tail.
    void setNumVertices(int value);

    // The live values, not a copy; their number is fixed between resizes.
    std::span<double> rawData() noexcept { return mRawData; }
    std::span<const double> rawData() const noexcept { return mRawData; }

private:
    // The count rule of the range operations; raises RangeError for a start outside the list.
    int clampedCount(int vertexID, int numVertices) const;
    // Raises RangeError unless vertices vertexID .. vertexID + count - 1 exist.
    void checkRange(int vertexID, int count) const {
        if (vertexID < 0 || count < 0 || vertexID > mNumVertices - count) throwRangeError(vertexID);
    }
    [[noreturn]] void throwRangeError(int vertexID) const;
    std::size_t index(int vertexID, int offset) const noexcept {
        return static_cast<std::size_t>(vertexID) * ELEMENTS_PER_VERTEX + static_cast<std::size_t>(offset);
    }

    std::vector<double> mRawData;
    bool mPremultipliedAlpha = false;
    int mNumVertices = 0;
};

} // namespace engine
