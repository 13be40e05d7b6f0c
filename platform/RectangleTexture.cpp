/*
 * Builds a texture with a level count of 1 from TextureBase, and uploads each bitmap to level 0
 * only, passing along the operation's name.
 */
#include "platform/RectangleTexture.h"

namespace platform {

RectangleTexture::RectangleTexture(Context3D* context, int width, int height, std::string format,
                                   bool optimizeForRenderToTexture)
    : TextureBase(context, width, height, std::move(format), optimizeForRenderToTexture, 1) {}

void RectangleTexture::uploadFromBitmapData(const BitmapData& source) {
    uploadLevel("RectangleTexture.uploadFromBitmapData", source, 0);
}

} // namespace platform
