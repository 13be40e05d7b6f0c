#pragma once

#include "platform/TextureBase.h"

namespace platform {

// A texture of any size, without mip levels.
class RectangleTexture : public TextureBase {
public:
    RectangleTexture(Context3D* context, int width, int height, std::string format,
                     bool optimizeForRenderToTexture);

    // Uploads the bitmap's top left width × height pixels; a smaller bitmap is refused.
    void uploadFromBitmapData(const BitmapData& source);
};

} // namespace platform
