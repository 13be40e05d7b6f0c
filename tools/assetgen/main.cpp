// The asset generator: draws the game's atlases and launch images, synthesises its sounds and
// copies its font into an asset folder.
//
//   assetgen [--font FILE] OUTDIR             writes every asset into OUTDIR
//   assetgen [--font FILE] --contact-sheet FILE [SCALE]
//                                             draws every picture with its name, for review
#include "tools/assetgen/Assets.h"
#include "tools/assetgen/ContactSheet.h"
#include "tools/assetgen/LaunchImages.h"
#include "tools/assetgen/Lettering.h"
#include "tools/assetgen/SoundSynth.h"

#include <cairo.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: assetgen [--font FILE] OUTDIR\n"
                         "       assetgen [--font FILE] --contact-sheet FILE [SCALE]\n");
    return 2;
}

int run(const std::vector<std::string>& args) {
    size_t i = 0;
    if (i + 1 < args.size() && args[i] == "--font") {
        assetgen::Lettering::setFontFile(args[i + 1]);
        i += 2;
    }
    if (i < args.size() && args[i] == "--contact-sheet") {
        if (i + 1 >= args.size() || i + 3 < args.size()) return usage();
        std::string scale = i + 2 < args.size() ? args[i + 2] : "2";
        if (scale != "1" && scale != "2" && scale != "4") {
            std::fprintf(stderr, "assetgen: the scale must be 1, 2 or 4, not \"%s\"\n", scale.c_str());
            return 2;
        }
        assetgen::ContactSheet::write(args[i + 1], scale[0] - '0');
        return 0;
    }
    if (i + 1 != args.size() || args[i].empty() || args[i][0] == '-') return usage();
    const std::string& outDir = args[i];

    assetgen::Assets::writeAtlases(outDir);
    assetgen::Assets::copyFont(outDir);

    assetgen::writeSounds(outDir);
    assetgen::writeLaunchImages(outDir, assetgen::Lettering::fontFile());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int status = 1;
    try {
        status = run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
    }
    return status;
}
