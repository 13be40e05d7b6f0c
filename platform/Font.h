#pragma once

#include <memory>
#include <string>

namespace platform {

class FontFace;

// Fonts by name. A name the application registered with a font file comes first; otherwise the
// system's fonts are asked through fontconfig, where an installed font stands in for a name the
// system lacks. Names are compared without regard to case.
class Font {
public:
    Font() = delete;

    // Makes the font file available under the name (replacing an earlier registration).
    // Raises ArgumentError, registering nothing, when the file cannot be read as a font.
    static void registerFont(const std::string& name, const std::string& path);
    // Forgets every registered font.
    static void unregisterAll();

    // The face for a name and style: a registered font, or with `registeredOnly` false, the
    // system's best match. None when nothing fits (the system has no fonts at all, or the name
    // is not registered and only registered fonts may be used).
    static std::shared_ptr<FontFace> find(const std::string& name, bool bold, bool italic,
                                          bool registeredOnly);
    // A system face that has a glyph for the character, for text whose own font lacks it.
    static std::shared_ptr<FontFace> fallback(char32_t character, bool bold, bool italic);
};

} // namespace platform
