/*
 * Draws one circle texture at the engine's content scale and shows it twice, as two images that
 * take no part in hit tests. The real image follows the pointer. The mock image is always placed
 * at the point reflected through `mCenter`, so moving either the real marker or the centre
 * recomputes where it goes. `dispose` releases the texture only once and hides the sprite before
 * the base class disposes it.
 */
#include "scene/TouchMarker.h"

#include <algorithm>
#include <cmath>

#include "platform/BitmapData.h"
#include "platform/Context3D.h"
#include "platform/Shape.h"
#include "render/Engine.h"

namespace engine {

namespace {

// The marker's size in points at scale 1; the texture is this many points square and is multiplied
// by the scale to give pixels.
constexpr double kSize = 32;
constexpr double kRadius = 12;
constexpr double kThickness = 1.5;

} // namespace

TouchMarker::TouchMarker() {
    mTexture = createTexture();
    // The texture is made first, because `addMarker` builds each image from `mTexture`.
    mRealMarker = addMarker();
    mMockMarker = addMarker();
}

TouchMarker::~TouchMarker() = default;

Ref<Image> TouchMarker::addMarker() {
    auto image = platform::make<Image>(mTexture);
    // The pivot at half the texture's size centres each image on the position it is given.
    image->setPivotX(mTexture->width() / 2);
    image->setPivotY(mTexture->height() / 2);
    image->setTouchable(false);
    addChild(image);
    return image;
}

void TouchMarker::dispose() {
    if (mTexture && !mTextureDisposed) {
        mTextureDisposed = true;
        mTexture->dispose();
    }
    // A marker disposed while still on the stage must not draw its released texture.
    setVisible(false);
    Sprite::dispose();
}

void TouchMarker::moveMarker(double x, double y, bool withCenter) {
    // With the centre at (100,100), moving the real marker from (50,50) to (60,55) shifts the
    // centre to (110,105), so the mock marker lands at (160,155).
    if (withCenter) mCenter.offset(x - realX(), y - realY());
    mRealMarker->setX(x);
    mRealMarker->setY(y);
    // The mock marker is reflected through the centre: with the centre at (100,100) and the real
    // marker at (60,55), the mock one goes to (140,145).
    mMockMarker->setX(2 * mCenter.x - x);
    mMockMarker->setY(2 * mCenter.y - y);
}

void TouchMarker::moveCenter(double x, double y) {
    mCenter.setTo(x, y);
    // Putting the real marker back at its own position recomputes only the mock one against the
    // new centre.
    moveMarker(realX(), realY());
}

double TouchMarker::usableScale(double contentScaleFactor) noexcept {
    if (std::isnan(contentScaleFactor)) return 1.0;
    // These bounds keep `kSize * scale` between one pixel and the largest texture size. For
    // example, a scale of 2 gives a texture 64 pixels square.
    return std::clamp(contentScaleFactor, 1.0 / kSize, platform::Context3D::kMaxTextureSize / kSize);
}

Ref<Texture> TouchMarker::createTexture() {
    const double scale = usableScale(Engine::currentContentScaleFactor());
    // The cast truncates, so a scale of 1.5 gives a texture 48 pixels square, and a scale of 1.51
    // also gives 48 (48.32 truncated).
    const int size = static_cast<int>(kSize * scale);
    const double middle = size / 2.0;
    const double radius = kRadius * scale;
    const double thickness = kThickness * scale;

    auto shape = platform::make<platform::Shape>();
    platform::Graphics& graphics = shape->graphics();
    graphics.lineStyle(thickness, 0x000000, 0.3);
    // The dark ring is drawn one thickness further out, so it sits just outside the white rim
    // drawn below.
    graphics.drawCircle(middle, middle, radius + thickness);
    graphics.beginFill(0xFFFFFF, 0.4);
    graphics.lineStyle(thickness, 0xFFFFFF, 1.0);
    graphics.drawCircle(middle, middle, radius);
    graphics.endFill();

    auto bitmap = platform::make<platform::BitmapData>(size, size, true, 0x00000000);
    bitmap->draw(*shape);
    // Passing `scale` makes the texture report 32 points whatever its pixel size.
    return Texture::fromBitmapData(bitmap, false, false, scale, "bgra", false);
}

} // namespace engine
