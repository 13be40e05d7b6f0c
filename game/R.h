#pragma once

#include <string>

#include "platform/Object.h"
#include "platform/Point.h"

namespace engine {
class TextureAtlas;
}
namespace platform {
class Sound;
}

namespace zolvane {

class Game;
class GameJuggler;
class Shell;

// The registry every part of the game reaches what it shares through: the sounds, the asset
// names of the atlases and the font, the running game, the shell, the game's juggler and the
// two texture atlases, and three small helpers.
//
// Assets are files of the generated asset folder (docs/ASSETS.md): an asset name maps to its
// file by writing its last underscore as a dot, the sounds being WAV files ("click_mp3" is
// "click.wav"). The folder is $ZOLVANE_ASSETS when set, else the nearest "assets" folder beside
// the program or up to two levels above it.
class R {
public:
    R() = delete;

    // Sound assets, in the order they are made.
    static constexpr const char* ClickSound = "click_mp3";
    static constexpr const char* StepSound = "drop_mp3";
    static constexpr const char* SolidSound = "drop_solid_mp3";
    static constexpr const char* JumpSound = "woosh_mp3";
    static constexpr const char* FastSound = "drop_fast_mp3";
    static constexpr const char* SlowSound = "drop_slow_mp3";
    static constexpr const char* ReverseSound = "drop_reverse_mp3";
    static constexpr const char* GameoverSound = "drop_fail_mp3";
    static constexpr const char* UnlockedSound = "unlocked_mp3";
    static constexpr const char* AmbientSound = "ambient_mp3";
    static constexpr const char* AmbientDarkSound = "ambient_dark_mp3";

    static platform::Ref<platform::Sound> clickSound;
    static platform::Ref<platform::Sound> stepSound;
    static platform::Ref<platform::Sound> solidSound;
    static platform::Ref<platform::Sound> jumpSound;
    static platform::Ref<platform::Sound> fastSound;
    static platform::Ref<platform::Sound> slowSound;
    static platform::Ref<platform::Sound> reverseSound;
    static platform::Ref<platform::Sound> gameoverSound;
    static platform::Ref<platform::Sound> unlockedSound;
    static platform::Ref<platform::Sound> ambientSound;
    static platform::Ref<platform::Sound> ambientDarkSound;

    // Atlas and font assets. The plain names hold the double resolution, HD the quadruple and
    // LD the base one.
    static constexpr const char* atlasImg = "atlas-hd_png";
    static constexpr const char* atlasXml = "atlas-hd_xml";
    static constexpr const char* atlasImgHD = "atlas-ipadhd_png";
    static constexpr const char* atlasXmlHD = "atlas-ipadhd_xml";
    static constexpr const char* atlasImgLD = "atlas_png";
    static constexpr const char* atlasXmlLD = "atlas_xml";
    static constexpr const char* atlasifaceImg = "atlasiface-hd_png";
    static constexpr const char* atlasifaceXml = "atlasiface-hd_xml";
    static constexpr const char* atlasifaceImgHD = "atlasiface-ipadhd_png";
    static constexpr const char* atlasifaceXmlHD = "atlasiface-ipadhd_xml";
    static constexpr const char* atlasifaceImgLD = "atlasiface_png";
    static constexpr const char* atlasifaceXmlLD = "atlasiface_xml";
    static constexpr const char* fontBebas = "BebasNeue Bold_otf";

    // The shared references. `game` and `main` only point: the engine owns the game, the
    // program owns the shell, and each clears its entry when it goes.
    static platform::Ref<engine::TextureAtlas> atlas;
    static platform::Ref<engine::TextureAtlas> atlasiface;
    static inline Game* game = nullptr;
    static inline Shell* main = nullptr;
    static platform::Ref<GameJuggler> juggler;

    static double dist(double x1, double y1, double x2, double y2);
    // Whether P lies in the triangle ABC or on its outline, for corners that run clockwise on
    // the screen (y pointing down). A coordinate that is not a number fails.
    static bool pointInTriangle(const platform::Point& A, const platform::Point& B, const platform::Point& C,
                                const platform::Point& P);
    // Hands the link to the system; nothing is reported back.
    static void openLink(const std::string& link);

    // One resolution of both atlases.
    struct AtlasSet {
        const char* image;
        const char* xml;
        const char* ifaceImage;
        const char* ifaceXml;
        double scale;
    };
    static AtlasSet atlasSet(double contentScaleFactor);
    // Starts decoding the set's images and reading its descriptions on the worker thread, so
    // that `loadAtlases` of the same set finds them ready; a set prepared before is dropped.
    static void prepareAtlases(const AtlasSet& set);
    // Builds `atlas` and `atlasiface` from the set's files (a GPU context must exist), taking
    // what was prepared for it, waiting for it if need be. The textures keep no decoded copy:
    // after a lost context they decode their files again.
    static void loadAtlases(const AtlasSet& set);

    // Makes the sounds and registers the font as "bebas", once; an asset that cannot be opened
    // is logged and left out. A sound's samples are decoded when it first plays (the classic
    // ambient loop's, which the game plays at once, on the worker thread meanwhile).
    static void init();
    // The asset name of one of the sounds, or "" for another sound.
    static std::string soundName(const platform::Sound* sound);

    static std::string assetsDirectory();
    static void setAssetsDirectory(std::string directory);
    // The file of an asset; raises platform::Error when no asset folder can be found.
    static std::string assetPath(const std::string& asset);

    // Tests: everything back to its state before the first use.
    static void reset();
};

} // namespace zolvane
