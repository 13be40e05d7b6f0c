/*
 * Holds the game's shared resources as statics of R: the sounds, the two texture atlases and the
 * juggler, plus hidden state for the assets folder and for atlases being prepared. `init` loads
 * the sounds and registers the font once. `prepareAtlases` starts decoding a resolution's two
 * atlases on the shared worker; `loadAtlases` later takes those results, or decodes on the spot,
 * and uploads them. Every asset path comes from `assetPath`, which needs the assets folder to be
 * found or set. `reset` drops all of it, so `init` and the loads start over.
 */
#include "game/R.h"

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>

#include "game/GameJuggler.h"
#include "game/GameLog.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Font.h"
#include "platform/Navigation.h"
#include "platform/PngCodec.h"
#include "platform/RegularFile.h"
#include "platform/Sound.h"
#include "platform/Worker.h"
#include "render/ConcreteTexture.h"
#include "render/Texture.h"
#include "render/TextureAtlas.h"

namespace zolvane {

namespace fs = std::filesystem;
using platform::Ref;

namespace {

struct SoundSlot {
    const char* asset;
    // Points at the static Ref in R itself, so loading through a slot fills that static.
    Ref<platform::Sound>* sound;
};

// The sounds in the order they are made.
const std::array<SoundSlot, 11>& soundSlots() {
    // `init`, `soundName` and `reset` all walk this one list, so a sound missing here is never
    // loaded, named or dropped.
    static const std::array<SoundSlot, 11> slots{{
        {R::ClickSound, &R::clickSound},
        {R::StepSound, &R::stepSound},
        {R::SolidSound, &R::solidSound},
        {R::JumpSound, &R::jumpSound},
        {R::FastSound, &R::fastSound},
        {R::SlowSound, &R::slowSound},
        {R::ReverseSound, &R::reverseSound},
        {R::GameoverSound, &R::gameoverSound},
        {R::UnlockedSound, &R::unlockedSound},
        {R::AmbientSound, &R::ambientSound},
        {R::AmbientDarkSound, &R::ambientDarkSound},
    }};
    return slots;
}

// The two files of one atlas.
struct AtlasFiles {
    std::string image;
    std::string xml;
    // Lets a prepared decode be matched to a later load by comparing the paths of both files.
    bool operator==(const AtlasFiles&) const = default;
};

// An atlas's image decoded and its description read, not yet on the GPU.
struct DecodedAtlas {
    Ref<platform::BitmapData> image;
    std::string xml;
};

// The game-art and interface atlases of one resolution, being decoded on the worker.
struct PreparedAtlases {
    AtlasFiles art;
    AtlasFiles iface;
    std::future<DecodedAtlas> decodedArt;
    std::future<DecodedAtlas> decodedIface;
};

// All the hidden state of R in one value, so `reset` clears it with a single assignment.
struct RState {
    bool initialised = false;
    std::string assetsDirectory;
    std::optional<PreparedAtlases> prepared;
};

RState& rState() {
    static RState sState;
    return sState;
}

std::string findAssetsDirectory() {
    // A non-empty ZOLVANE_ASSETS wins outright; its folder is not checked for content.
    if (const char* variable = std::getenv("ZOLVANE_ASSETS"); variable && *variable) return variable;
    std::error_code error;
    // Reads the running executable's path through the Linux proc link; if the link cannot be read,
    // no folder is found.
    fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error) return {};
    // Checks the executable's folder and at most two parents for assets/atlas.xml: for an
    // executable in a/b/c the folders tried are a/b/c, a/b and a.
    for (int up = 0; up <= 2 && !folder.empty(); ++up, folder = folder.parent_path()) {
        if (fs::exists(folder / "assets" / "atlas.xml", error)) return (folder / "assets").string();
    }
    return {};
}

std::string readText(const std::string& path) {
    // Far above an atlas description's size.
    constexpr std::size_t kMaxTextSize = 16 * 1024 * 1024;
    // The size cap keeps a wrong path to a huge file from being read whole into memory.
    platform::RegularFile::Contents text = platform::RegularFile::read(path, kMaxTextSize);
    if (!text) throw platform::Error("Cannot read the asset file " + path + ": " + text.problem);
    return std::move(text.bytes);
}

DecodedAtlas decodeAtlas(const AtlasFiles& files) {
    // Runs on the worker in `prepareAtlases`; any throw there surfaces at the future's `get` in
    // `loadAtlases`.
    return {platform::PngCodec::decodeFile(files.image), readText(files.xml)};
}

Ref<engine::TextureAtlas> makeAtlas(DecodedAtlas decoded, const std::string& imageFile, double scale) {
    auto bitmap = platform::make<platform::Bitmap>(std::move(decoded.image));
    Ref<engine::Texture> texture = engine::Texture::fromBitmap(*bitmap, true, false, scale, "bgra");
    // No decoded copy stays once the image is on the GPU: a lost context decodes the file again,
    // as a texture made from an embedded asset instantiates it again.
    engine::ConcreteTexture* root = texture->root();
    root->setOnRestore(
        [root, imageFile] { root->uploadBitmapData(*platform::PngCodec::decodeFile(imageFile)); });
    return platform::make<engine::TextureAtlas>(texture, decoded.xml);
}

} // namespace

platform::Ref<platform::Sound> R::clickSound;
platform::Ref<platform::Sound> R::stepSound;
platform::Ref<platform::Sound> R::solidSound;
platform::Ref<platform::Sound> R::jumpSound;
platform::Ref<platform::Sound> R::fastSound;
platform::Ref<platform::Sound> R::slowSound;
platform::Ref<platform::Sound> R::reverseSound;
platform::Ref<platform::Sound> R::gameoverSound;
platform::Ref<platform::Sound> R::unlockedSound;
platform::Ref<platform::Sound> R::ambientSound;
platform::Ref<platform::Sound> R::ambientDarkSound;
platform::Ref<engine::TextureAtlas> R::atlas;
platform::Ref<engine::TextureAtlas> R::atlasiface;
platform::Ref<GameJuggler> R::juggler;

// Euclidean distance: (0, 0) to (3, 4) gives 5.
double R::dist(double x1, double y1, double x2, double y2) {
    return std::sqrt((y2 - y1) * (y2 - y1) + (x2 - x1) * (x2 - x1));
}

// Accepts P when it lies on the same side of all three edges: A(0,0), B(1,0), C(0,1) with
// P(0.2,0.2) gives 0.2, 0.6 and 0.2, so true; taking the corners in the order A, C, B makes them
// negative, so false. Points on an edge count as inside, and the negated tests return false when a
// product is NaN.
bool R::pointInTriangle(const platform::Point& A, const platform::Point& B, const platform::Point& C,
                        const platform::Point& P) {
    const double e1 = (P.x - A.x) * (A.y - B.y) - (P.y - A.y) * (A.x - B.x);
    if (!(e1 >= 0)) return false;
    const double e2 = (P.x - B.x) * (B.y - C.y) - (P.y - B.y) * (B.x - C.x);
    if (!(e2 >= 0)) return false;
    const double e3 = (P.x - C.x) * (C.y - A.y) - (P.y - C.y) * (C.x - A.x);
    return e3 >= 0;
}

void R::openLink(const std::string& link) {
    platform::navigateToURL(link);
}

R::AtlasSet R::atlasSet(double contentScaleFactor) {
    // Scale 1 and below takes the low-detail files, above 1 and below 3 the standard ones, and 3
    // or more the high-detail ones: 2.5 gives scale 2, 3 gives 4.
    if (contentScaleFactor <= 1) return {atlasImgLD, atlasXmlLD, atlasifaceImgLD, atlasifaceXmlLD, 1};
    if (contentScaleFactor > 1 && contentScaleFactor < 3)
        return {atlasImg, atlasXml, atlasifaceImg, atlasifaceXml, 2};
    return {atlasImgHD, atlasXmlHD, atlasifaceImgHD, atlasifaceXmlHD, 4};
}

void R::prepareAtlases(const AtlasSet& set) {
    AtlasFiles art;
    AtlasFiles iface;
    try {
        // `assetPath` throws when no assets folder is known.
        art = {assetPath(set.image), assetPath(set.xml)};
        iface = {assetPath(set.ifaceImage), assetPath(set.ifaceXml)};
    } catch (const platform::Error&) {
        // Without an asset folder there is nothing to prepare; `loadAtlases` says so.
        return;
    }
    std::optional<PreparedAtlases>& prepared = rState().prepared;
    // A repeated call for the same files keeps the jobs already running instead of decoding twice.
    if (prepared && prepared->art == art && prepared->iface == iface) return;
    platform::Worker& worker = platform::Worker::shared();
    prepared = PreparedAtlases{art, iface, worker.run([art] { return decodeAtlas(art); }),
                               worker.run([iface] { return decodeAtlas(iface); })};
}

void R::loadAtlases(const AtlasSet& set) {
    // Unlike `prepareAtlases`, a missing assets folder throws here.
    const AtlasFiles art{assetPath(set.image), assetPath(set.xml)};
    const AtlasFiles iface{assetPath(set.ifaceImage), assetPath(set.ifaceXml)};
    // What was prepared for another resolution is dropped (its job finishes unseen).
    std::optional<PreparedAtlases> prepared = std::move(rState().prepared);
    // Moving out of an optional leaves it engaged with moved-from contents, so it is cleared
    // explicitly; a prepared decode is used by one load at most.
    rState().prepared.reset();
    if (!prepared || prepared->art != art || prepared->iface != iface) prepared.reset();
    // Uses the worker's result only when it was made from these same files; otherwise it decodes
    // here on the calling thread.
    atlas = makeAtlas(prepared ? prepared->decodedArt.get() : decodeAtlas(art), art.image, set.scale);
    atlasiface =
        makeAtlas(prepared ? prepared->decodedIface.get() : decodeAtlas(iface), iface.image, set.scale);
}

void R::init() {
    // Runs once until `reset` clears the flag.
    if (rState().initialised) return;
    rState().initialised = true;
    for (const SoundSlot& slot : soundSlots()) {
        try {
            // The classic ambient loop plays as soon as the game exists: it decodes on the
            // worker meanwhile. Every other sound decodes when it first plays, if ever.
            *slot.sound = platform::Sound::fromFile(
                assetPath(slot.asset), slot.sound == &ambientSound ? platform::Sound::Decoding::InBackground
                                                                   : platform::Sound::Decoding::WhenNeeded);
        } catch (const platform::Error& error) {
            log("sound", slot.asset, "not loaded:", error.message());
        }
    }
    try {
        platform::Font::registerFont("bebas", assetPath(fontBebas));
    } catch (const platform::Error& error) {
        log("font", fontBebas, "not registered:", error.message());
    }
}

std::string R::soundName(const platform::Sound* sound) {
    for (const SoundSlot& slot : soundSlots())
        if (sound && slot.sound->get() == sound) return slot.asset;
    return {};
}

std::string R::assetsDirectory() {
    // Searched on demand and cached, but an empty result is not cached, so each later call
    // searches again.
    if (rState().assetsDirectory.empty()) rState().assetsDirectory = findAssetsDirectory();
    return rState().assetsDirectory;
}

void R::setAssetsDirectory(std::string directory) {
    // An empty directory makes the next `assetsDirectory` call search again.
    rState().assetsDirectory = std::move(directory);
}

std::string R::assetPath(const std::string& asset) {
    const std::string folder = assetsDirectory();
    if (folder.empty())
        throw platform::Error(
            "The game's assets were not found: build the target \"assets\" or set ZOLVANE_ASSETS");
    std::string file = asset;
    // The last underscore becomes the extension's dot, and an mp3 extension becomes wav: "a_b_mp3"
    // gives "a_b.wav"; a name with no underscore is used unchanged.
    const size_t underscore = file.rfind('_');
    if (underscore != std::string::npos) {
        std::string extension = file.substr(underscore + 1);
        if (extension == "mp3") extension = "wav";
        file = file.substr(0, underscore) + "." + extension;
    }
    return (fs::path(folder) / file).string();
}

void R::reset() {
    // Drops every resource R holds and all of its hidden state, including prepared decodes and the
    // cached assets folder, so the next `init` and atlas load start from nothing.
    for (const SoundSlot& slot : soundSlots())
        slot.sound->reset();
    atlas = nullptr;
    atlasiface = nullptr;
    game = nullptr;
    main = nullptr;
    juggler = nullptr;
    rState() = RState();
}

} // namespace zolvane
