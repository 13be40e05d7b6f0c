#pragma once

#include <cstdint>

#include "render/VertexData.h"
#include "scene/DisplayObject.h"

namespace engine {

// A rectangle of four coloured vertices: 0 top left (0, 0), 1 top right (width, 0), 2 bottom
// left (0, height), 3 bottom right (width, height), kept in local coordinates. Drawing hands it
// to the render support, which batches it with its neighbours.
class Quad : public DisplayObject {
public:
    // A width or height of exactly 0 raises ArgumentError.
    Quad(double width, double height, std::uint32_t color = 0xffffff, bool premultipliedAlpha = true);
    ~Quad() override;

    using DisplayObject::getBounds;
    platform::Rectangle& getBounds(DisplayObject* targetSpace, platform::Rectangle& resultRect) override;
    void render(RenderSupport& support, double parentAlpha) override;
    void setAlpha(double value) override;

    std::uint32_t getVertexColor(int vertexID) const { return mVertexData.getColor(vertexID); }
    void setVertexColor(int vertexID, std::uint32_t color);
    double getVertexAlpha(int vertexID) const { return mVertexData.getAlpha(vertexID); }
    void setVertexAlpha(int vertexID, double alpha);
    std::uint32_t color() const { return mVertexData.getColor(0); }
    void setColor(std::uint32_t value);

    virtual void copyVertexDataTo(VertexData& targetData, int targetVertexID = 0);
    virtual void copyVertexDataTransformedTo(VertexData& targetData, int targetVertexID = 0,
                                             const platform::Matrix* matrix = nullptr);
    // The four vertices as the two copies above copy them, read in place by a batch that
    // converts them straight into what the GPU takes. A class that changes those copies
    // changes this as well.
    virtual const VertexData& drawnVertexData() { return mVertexData; }

    // Whether the quad needs per-vertex colour: a vertex not white or not opaque, or an alpha
    // below 1.
    bool tinted() const noexcept { return mTinted; }
    bool premultipliedAlpha() const noexcept { return mVertexData.premultipliedAlpha(); }

protected:
    // Called after every change of the vertices.
    virtual void onVertexDataChanged() {}

    bool mTinted;
    VertexData mVertexData;

private:
    // The tint of the vertices, kept on while the object itself is translucent.
    bool tintedAfterVertexChange() const;
};

} // namespace engine
