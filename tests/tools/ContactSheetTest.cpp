/*
 * Writes a contact sheet of every game and interface picture to a temporary PNG, decodes it to
 * check its size, and checks that a path that cannot be written is named in the error.
 */
#include "tools/assetgen/ContactSheet.h"

#include "tools/assetgen/Assets.h"

#include "platform/PngCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(ContactSheet, DrawsEveryPictureIntoOneImage) {
    fs::path file =
        fs::temp_directory_path() / ("zolvane-contact-sheet-" + std::to_string(::getpid()) + ".png");
    assetgen::ContactSheet::write(file.string(), 1);
    auto image = platform::PngCodec::decodeFile(file.string());
    fs::remove(file);
    // Eight cells of 112 points a row; at least one row per eight pictures.
    EXPECT_EQ(image->width(), 8 * 112);
    size_t pictures = assetgen::Assets::gameArt().size() + assetgen::Assets::interfaceArt().size();
    // Integer division floors, so 20 pictures give 2 * 112 = 224 and the sheet must be taller than
    // that, leaving room for a partial last row.
    EXPECT_GT(image->height(), int(pictures / 8 * 112));
}

TEST(ContactSheet, AFileThatCannotBeWrittenIsAClearError) {
    try {
        assetgen::ContactSheet::write("/nonexistent-folder/sheet.png", 1);
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot write /nonexistent-folder/sheet.png"), std::string::npos)
            << e.what();
    }
}

} // namespace
