#pragma once

#include "platform/Object.h"

namespace pugi {
class xml_document;
}

namespace platform {
class BitmapData;
}

namespace engine {

class Texture;

// The built-in pixel font "mini": its glyph image and description are compiled in, so that text
// can be shown without any asset. The image is kept as one zlib stream (big-endian words) and
// decoded anew for every texture and every restore, so no decoded copy stays in memory.
class MiniBitmapFont {
public:
    MiniBitmapFont() = default;

    // A new texture on every call (the caller owns it); it decodes the image again after a lost
    // context. Needs a GPU context (else MissingContextError).
    static platform::Ref<Texture> texture();
    // The description, parsed once; the same document on every call.
    static const pugi::xml_document& xml();

    // The decoded 128 × 64 image.
    static platform::Ref<platform::BitmapData> getBitmapData();

    static constexpr int BITMAP_WIDTH = 128;
    static constexpr int BITMAP_HEIGHT = 64;
};

} // namespace engine
