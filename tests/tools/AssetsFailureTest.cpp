#include "tools/assetgen/Assets.h"
#include "tools/assetgen/Lettering.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A font file that cannot be read fails the run with a message naming it, leaves nothing
// half-made behind in memory, and does not disturb a later run with the right font.
TEST(AssetsFailure, AnUnreadableFontIsAClearError) {
    fs::path directory = fs::temp_directory_path() / ("zolvane-assets-fail-" + std::to_string(::getpid()));
    std::string good = assetgen::Lettering::fontFile();
    assetgen::Lettering::setFontFile("/nonexistent/font.otf");
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { assetgen::Assets::writeAtlases(directory.string()); },
         "cannot read the font file /nonexistent/font.otf"},
        {[&] { assetgen::Assets::copyFont(directory.string()); },
         "cannot copy the font /nonexistent/font.otf"},
    };
    for (const auto& [run, message] : cases) {
        try {
            run();
            ADD_FAILURE() << "expected: " << message;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    assetgen::Lettering::setFontFile(good);
    assetgen::Assets::copyFont(directory.string());
    EXPECT_EQ(fs::file_size(directory / assetgen::Assets::kFontName), fs::file_size(good));
    fs::remove_all(directory);
}

} // namespace
