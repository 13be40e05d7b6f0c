/*
 * Implements a four-vertex rectangle whose positions and colours live in `mVertexData`, in local
 * coordinates. Every change to the vertices is followed by `onVertexDataChanged` and a new value
 * for `mTinted`, the flag that says whether per-vertex colour is needed. Bounds take a shortcut in
 * the quad's own space and in an unrotated, unskewed parent. Otherwise they go through the
 * projected 3D path or the general 2D transformation of all four corners.
 */
#include "scene/Quad.h"

#include "platform/Error.h"
#include "render/RenderSupport.h"
#include "scene/Stage.h"

namespace engine {

// At construction only the colour sets the tint; a white quad starts untinted.
Quad::Quad(double width, double height, std::uint32_t color, bool premultipliedAlpha)
    : mTinted(color != 0xffffff), mVertexData(4, premultipliedAlpha) {
    // Only an exact zero is refused; a negative width or height is stored and later turned over by
    // `getBounds`.
    if (width == 0.0 || height == 0.0) throw platform::ArgumentError("Invalid size: width and height must not be zero");
    mVertexData.setPosition(0, 0.0, 0.0);
    mVertexData.setPosition(1, width, 0.0);
    mVertexData.setPosition(2, 0.0, height);
    mVertexData.setPosition(3, width, height);
    mVertexData.setUniformColor(color);
    // Inside the constructor this call runs Quad's own empty version, since a derived override is
    // not yet active.
    onVertexDataChanged();
}

Quad::~Quad() = default;

bool Quad::tintedAfterVertexChange() const { return alpha() < 1.0 || mVertexData.tinted(); }

void Quad::setVertexColor(int vertexID, std::uint32_t color) {
    mVertexData.setColor(vertexID, color);
    onVertexDataChanged();
    // A non-white colour on this vertex tints at once; setting one vertex back to white keeps the
    // tint if another vertex or the object's alpha still needs it.
    mTinted = color != 0xffffff || tintedAfterVertexChange();
}

void Quad::setVertexAlpha(int vertexID, double alpha) {
    mVertexData.setAlpha(vertexID, alpha);
    onVertexDataChanged();
    mTinted = alpha != 1.0 || tintedAfterVertexChange();
}

void Quad::setColor(std::uint32_t value) {
    mVertexData.setUniformColor(value);
    onVertexDataChanged();
    // The uniform colour covers all four vertices, so the object's alpha and the vertex alphas
    // decide once the colour is white.
    mTinted = value != 0xffffff || alpha() != 1.0 || mVertexData.tinted();
}

void Quad::setAlpha(double value) {
    DisplayObject::setAlpha(value);
    // Raising alpha back to 1 clears the tint only when every vertex is white and opaque.
    mTinted = alpha() < 1.0 || mVertexData.tinted();
}

void Quad::copyVertexDataTo(VertexData& targetData, int targetVertexID) {
    mVertexData.copyTo(targetData, targetVertexID, 0, -1);
}

void Quad::copyVertexDataTransformedTo(VertexData& targetData, int targetVertexID, const platform::Matrix* matrix) {
    mVertexData.copyTransformedTo(targetData, targetVertexID, matrix, 0, 4);
}

// Nothing is drawn here; the support adds the quad to its current batch.
void Quad::render(RenderSupport& support, double parentAlpha) { support.batchQuad(this, parentAlpha, nullptr, {}); }

platform::Rectangle& Quad::getBounds(DisplayObject* targetSpace, platform::Rectangle& resultRect) {
    // Vertex 3 is the bottom-right corner, so it holds (width, height).
    platform::Point corner = mVertexData.getPosition(3);
    if (targetSpace == this) {
        // In its own space the box starts at the origin and keeps the stored size, negative values
        // included.
        resultRect.setTo(0, 0, corner.x, corner.y);
    } else if (targetSpace == parent() && rotation() == 0.0 && skewX() == 0.0 && skewY() == 0.0) {
        // The box scales with the object; skew (like rotation) needs the full transformation.
        double sx = scaleX();
        double sy = scaleY();
        // Example: x 10, pivotX 5, scaleX 2 and width 20 give a left edge of 0 and a width of 40.
        resultRect.setTo(x() - pivotX() * sx, y() - pivotY() * sy, corner.x * sx, corner.y * sy);
        // A negative scale or a negative size turns the box over; both together do not.
        if (resultRect.width < 0) {
            // Example: scaleX -1, width 20 and x 100 give width -20, which becomes x 80 and width
            // 20.
            resultRect.width *= -1;
            resultRect.x -= resultRect.width;
        }
        if (resultRect.height < 0) {
            resultRect.height *= -1;
            resultRect.y -= resultRect.height;
        }
    } else if (is3D() && stage()) {
        platform::Vector3D camera;
        stage()->getCameraPosition(targetSpace, camera);
        platform::Matrix3D matrix;
        getTransformationMatrix3D(targetSpace, matrix);
        mVertexData.getBoundsProjected(&matrix, &camera, 0, 4, resultRect);
    } else {
        platform::Matrix matrix;
        getTransformationMatrix(targetSpace, matrix);
        mVertexData.getBounds(&matrix, 0, 4, resultRect);
    }
    return resultRect;
}

} // namespace engine
