/*
 * Tests the share sheet on top of ServiceFixture. Each test builds a sheet through share(), which
 * adds a 4 by 3 picture, a link and a message and then launches it. With saving left off, the
 * sheet only records its calls in ServiceCalls. With setSavingEnabled(true), a launch writes a PNG
 * and a text file into the fixture folder's "shares" folder, named by local time, and shows a note
 * on the stage that advancing the main loop removes. A file standing where that folder should be
 * makes the save fail with one log line.
 */
#include <ctime>
#include <fstream>

#include "platform/BitmapData.h"
#include "platform/PngCodec.h"
#include "tests/platform/ServiceFixture.h"

namespace {

namespace fs = std::filesystem;
using platform::SocialUI;

class SocialUITest : public ServiceFixture {
protected:
    // Each add is expected to succeed, so a refusal fails the calling test. The returned Ref keeps
    // the sheet alive, so the tests can read savedImage and savedText after launch.
    platform::Ref<SocialUI> share(const char* type, uint32_t colour) {
        auto sheet = platform::make<SocialUI>(type);
        // The later test reads pixel (3, 2) of the saved PNG back as this colour.
        auto picture = platform::make<platform::BitmapData>(4, 3, true, colour);
        EXPECT_TRUE(sheet->addImage(picture));
        EXPECT_TRUE(sheet->addURL("https://apps.example/ios/zolvane"));
        EXPECT_TRUE(sheet->setMessage("I got 42 points"));
        sheet->launch();
        return sheet;
    }

    // The local time of now as the file names give it ("20160301-120000" in UTC).
    static std::string stamp() {
        // now() is divided by 1000 to whole seconds before conversion, so the milliseconds are
        // dropped, as they are in the names the sheet writes.
        const std::time_t seconds = static_cast<std::time_t>(platform::WallClock::now() / 1000);
        std::tm parts{};
        localtime_r(&seconds, &parts);
        char text[32];
        // The format gives 15 characters, for example "20160301-120000"; 32 bytes hold them and
        // the terminator.
        std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
        return text;
    }

    static std::string fileText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// Saving is not enabled here, so launch writes no folder and the sheet only records each call in
// order.
TEST_F(SocialUITest, HeadlessTheSheetOnlyRecords) {
    share("Twitter", 0xff336699);
    EXPECT_FALSE(fs::exists(folder / "shares"));
    EXPECT_EQ(platform::ServiceCalls::all(),
              (std::vector<std::string>{"SocialUI Twitter", "SocialUI.addImage 4x3",
                                        "SocialUI.addURL https://apps.example/ios/zolvane",
                                        "SocialUI.setMessage I got 42 points", "SocialUI.launch"}));
    // A null picture is refused with false rather than recorded.
    EXPECT_FALSE(platform::make<SocialUI>("Facebook")->addImage(nullptr));
}

TEST_F(SocialUITest, OnTheDesktopTheShareIsSavedAsAPictureAndAText) {
    SocialUI::setSavingEnabled(true);
    auto first = share("Twitter", 0xff336699);
    auto second = share("Twitter", 0xffcc0000);

    // Both within the same second: the second has a name of its own.
    EXPECT_EQ(fs::path(first->savedImage()), folder / "shares" / ("twitter-" + stamp() + ".png"));
    // The suffix "-2" goes before the extension, and the text file has the same base name.
    EXPECT_EQ(fs::path(second->savedImage()), folder / "shares" / ("twitter-" + stamp() + "-2.png"));
    EXPECT_EQ(fs::path(second->savedText()), folder / "shares" / ("twitter-" + stamp() + "-2.txt"));
    // The text file holds the message, then the link, each on its own line.
    EXPECT_EQ(fileText(first->savedText()), "I got 42 points\nhttps://apps.example/ios/zolvane\n");
    auto saved = platform::PngCodec::decodeFile(second->savedImage());
    EXPECT_EQ(saved->width(), 4);
    // Pixel (3, 2) is the bottom-right corner of the 4 by 3 picture.
    EXPECT_EQ(saved->getPixel32(3, 2), 0xffcc0000u);
    // A note says where, and goes by itself.
    ASSERT_EQ(stage->numChildren(), 2);
    EXPECT_EQ(texts(*stage->getChildAt(1))[0], "Shared to Twitter\nSaved in " + (folder / "shares").string() +
                                                   "\nas twitter-" + stamp() + "-2.png");
    // Advancing the main loop by 5000 removes the note from the stage.
    platform::MainLoop::instance().advance(5000);
    EXPECT_EQ(stage->numChildren(), 0);
}

TEST_F(SocialUITest, AShareThatCannotBeSavedIsLogged) {
    SocialUI::setSavingEnabled(true);
    fs::create_directories(folder);
    // A regular file named "shares" makes it impossible to create the folder.
    std::ofstream(folder / "shares") << "a file where the folder should be";
    auto sheet = share("Facebook", 0xff000000);
    EXPECT_TRUE(sheet->savedImage().empty());
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind with position 0 tests for a prefix; the reason after ": " is left unchecked.
    EXPECT_EQ(log.lines()[0].rfind("SocialUI: cannot create " + (folder / "shares").string() + ": ", 0), 0u);
}

} // namespace
