#pragma once

#include "platform/Point.h"
#include "render/Texture.h"
#include "scene/Image.h"
#include "scene/Sprite.h"

namespace engine {

// The two markers of the simulated second touch: the real one under the mouse pointer and the
// mock one at the point mirrored through a centre. The touch processor shows it while the
// control key is held, moves it with the mouse and reads the mock position as the position of
// touch 1. Both markers are images of one circle texture, centred on their position; they
// never take part in hit tests.
//
// Making a marker needs a GPU context (else MissingContextError), as the circle is drawn into
// a texture at the engine's content scale factor.
class TouchMarker : public Sprite {
public:
    TouchMarker();
    ~TouchMarker() override;

    // Releases the circle texture. The processor may dispose a marker the stage's display tree
    // has disposed already: the texture is released once all the same.
    void dispose() override;

    // Places the real marker at (x, y) and the mock one at the mirrored point. With `withCenter`
    // the centre first moves by the real marker's displacement, so both move together.
    virtual void moveMarker(double x, double y, bool withCenter = false);
    // Moves the mirror centre and re-mirrors the mock marker.
    virtual void moveCenter(double x, double y);

    virtual Image* realMarker() const noexcept { return mRealMarker.get(); }
    virtual Image* mockMarker() const noexcept { return mMockMarker.get(); }
    virtual double realX() const noexcept { return mRealMarker->x(); }
    virtual double realY() const noexcept { return mRealMarker->y(); }
    virtual double mockX() const noexcept { return mMockMarker->x(); }
    virtual double mockY() const noexcept { return mMockMarker->y(); }

    const platform::Point& center() const noexcept { return mCenter; }
    Texture* texture() const noexcept { return mTexture.get(); }

    // The scale the circle is drawn at, 32 points square: a content scale factor that gives no
    // usable texture (under one pixel, or over the largest texture) is held to the nearest
    // usable scale, and NaN (a stage of no width) draws at 1.
    static double usableScale(double contentScaleFactor) noexcept;

protected:
    // A translucent white disc with an opaque white rim inside a faint dark ring, 32 points
    // square, drawn at the engine's content scale factor.
    virtual Ref<Texture> createTexture();

private:
    Ref<Image> addMarker();

    platform::Point mCenter;
    Ref<Texture> mTexture;
    bool mTextureDisposed = false;
    // Kept here as well as in the child list, so that a marker whose children were taken away
    // still answers its positions.
    Ref<Image> mRealMarker;
    Ref<Image> mMockMarker;
};

} // namespace engine
