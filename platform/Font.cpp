#include "platform/Font.h"

#include "platform/FontFace.h"

#include <fontconfig/fontconfig.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>

namespace platform {

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

struct Registry {
    std::map<std::string, std::shared_ptr<FontFace>> registered;
    // Every system face opened so far, by file and index: a file is opened once.
    std::map<std::pair<std::string, int>, std::shared_ptr<FontFace>> opened;
    std::map<std::tuple<std::string, bool, bool>, std::shared_ptr<FontFace>> byName;
    std::map<std::tuple<char32_t, bool, bool>, std::shared_ptr<FontFace>> byCharacter;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// Like the font library, the configuration lives as long as the program and stays reachable.
FcConfig* config() {
    static FcConfig* instance = [] {
#if defined(__SANITIZE_ADDRESS__)
        // Parsing the system's configuration loses a block inside fontconfig itself, once;
        // the leak checker is told to overlook what that parse allocates.
        __lsan_disable();
        FcConfig* loaded = FcInitLoadConfigAndFonts();
        __lsan_enable();
        return loaded;
#else
        return FcInitLoadConfigAndFonts();
#endif
    }();
    return instance;
}

// The best system match for a pattern to which the caller added what it asks for.
std::shared_ptr<FontFace> match(FcPattern* pattern, bool bold, bool italic, char32_t needed = 0) {
    FcConfig* cfg = config();
    std::shared_ptr<FontFace> face;
    if (!cfg) return face;
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(cfg, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(cfg, pattern, &result);
    if (!found) return face;
    FcChar8* file = nullptr;
    int index = 0;
    FcCharSet* charset = nullptr;
    bool usable = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch;
    if (usable && needed)
        usable = FcPatternGetCharSet(found, FC_CHARSET, 0, &charset) == FcResultMatch &&
                 FcCharSetHasChar(charset, needed);
    if (usable) {
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        auto key = std::make_pair(std::string(reinterpret_cast<const char*>(file)), index);
        auto& opened = registry().opened;
        if (auto it = opened.find(key); it != opened.end()) {
            face = it->second;
        } else {
            // A file fontconfig lists but FreeType cannot read counts as no match.
            try {
                face = FontFace::open(key.first, key.second);
                opened.emplace(key, face);
            } catch (const std::exception&) {
            }
        }
    }
    FcPatternDestroy(found);
    return face;
}

} // namespace

void Font::registerFont(const std::string& name, const std::string& path) {
    auto face = FontFace::open(path);
    registry().registered[lowerCase(name)] = std::move(face);
}

void Font::unregisterAll() {
    registry().registered.clear();
}

std::shared_ptr<FontFace> Font::find(const std::string& name, bool bold, bool italic, bool registeredOnly) {
    Registry& r = registry();
    std::string key = lowerCase(name);
    if (auto it = r.registered.find(key); it != r.registered.end()) return it->second;
    if (registeredOnly) return nullptr;

    auto cacheKey = std::make_tuple(key, bold, italic);
    if (auto it = r.byName.find(cacheKey); it != r.byName.end()) return it->second;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    auto face = match(pattern, bold, italic);
    FcPatternDestroy(pattern);
    // A failed search is not kept: fonts may be registered before the next one.
    if (face) r.byName[cacheKey] = face;
    return face;
}

std::shared_ptr<FontFace> Font::fallback(char32_t character, bool bold, bool italic) {
    Registry& r = registry();
    auto cacheKey = std::make_tuple(character, bold, italic);
    if (auto it = r.byCharacter.find(cacheKey); it != r.byCharacter.end()) return it->second;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* charset = FcCharSetCreate();
    FcCharSetAddChar(charset, character);
    FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    FcCharSetDestroy(charset);
    auto face = match(pattern, bold, italic, character);
    FcPatternDestroy(pattern);
    // A character no font has is remembered as such, so that it is not searched for again.
    r.byCharacter[cacheKey] = face;
    return face;
}

} // namespace platform
