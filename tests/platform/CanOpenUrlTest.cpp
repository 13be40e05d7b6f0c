#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "tests/helpers/DescriptorList.h"
#include "tests/helpers/InheritableDescriptors.h"
#include "tests/platform/ServiceFixture.h"

namespace {

namespace fs = std::filesystem;
using platform::CanOpenUrl;

class CanOpenUrlTest : public ServiceFixture {};

TEST_F(CanOpenUrlTest, HeadlessTheConfiguredSchemesAreInstalled) {
    CanOpenUrl::setInstalledSchemes({"quelm"});
    EXPECT_TRUE(CanOpenUrl::canOpen("quelm://"));
    EXPECT_TRUE(CanOpenUrl::canOpen("QUELM://"));
    EXPECT_FALSE(CanOpenUrl::canOpen("other://"));
    EXPECT_FALSE(CanOpenUrl::canOpen("quelm"));
}

// The desktop asked through a stand-in `xdg-mime` first on the PATH, which notes its arguments
// and names a handler for the scheme "known" only.
class DesktopQuery : public ServiceFixture {
protected:
    DesktopQuery() : mPath(std::getenv("PATH") ? std::getenv("PATH") : "") {
        fs::create_directories(folder / "bin");
        const fs::path program = folder / "bin" / "xdg-mime";
        std::ofstream(program) << "#!/bin/sh\n"
                                  "echo \"$@\" >> \""
                               << (folder / "asked.txt").string()
                               << "\"\n"
                                  "[ \"$3\" = x-scheme-handler/known ] && echo known.desktop\n"
                                  "exit 0\n";
        chmod(program.c_str(), 0755);
        setenv("PATH", ((folder / "bin").string() + ":" + mPath).c_str(), 1);
        CanOpenUrl::setDesktopEnabled(true);
    }
    ~DesktopQuery() override { setenv("PATH", mPath.c_str(), 1); }

    std::vector<std::string> asked() const {
        std::ifstream in(folder / "asked.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    std::string mPath;
};

TEST_F(DesktopQuery, TheDesktopsHandlerTableAnswersOncePerScheme) {
    CanOpenUrl::setInstalledSchemes({"other"});
    EXPECT_TRUE(CanOpenUrl::canOpen("known://"));
    EXPECT_FALSE(CanOpenUrl::canOpen("other://"));
    EXPECT_TRUE(CanOpenUrl::canOpen("KNOWN://"));
    // A malformed scheme never reaches the desktop.
    EXPECT_FALSE(CanOpenUrl::canOpen("x;echo://"));
    EXPECT_EQ(asked(), (std::vector<std::string>{"query default x-scheme-handler/known",
                                                 "query default x-scheme-handler/other"}));
}

TEST_F(DesktopQuery, WithoutTheToolNothingIsHandled) {
    fs::remove(folder / "bin" / "xdg-mime");
    setenv("PATH", (folder / "bin").string().c_str(), 1);
    EXPECT_FALSE(CanOpenUrl::canOpen("known://"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("CanOpenUrl: cannot start xdg-mime: ", 0), 0u);
}

// The handler table's tool answers on a pipe and gets nothing else of the game's: not its files,
// not a library's sockets, close-on-exec or not.
TEST_F(DesktopQuery, TheToolHoldsOnlyItsStandardStreams) {
    fs::remove(folder / "bin" / "xdg-mime");
    fs::create_symlink(ZOLVANE_DESCRIPTOR_LISTER, folder / "bin" / "xdg-mime");
    const fs::path list = folder / "descriptors.txt";
    setenv(testing_support::kDescriptorListVariable, list.c_str(), 1);
    {
        const testing_support::InheritableDescriptors held(ZOLVANE_DESCRIPTOR_LISTER);
        ASSERT_TRUE(held.held());
        // The lister names no handler.
        EXPECT_FALSE(CanOpenUrl::canOpen("known://"));
    }
    unsetenv(testing_support::kDescriptorListVariable);
    testing_support::DescriptorList listed = testing_support::readDescriptorList(list.string());
    // Its answer goes into a pipe, its complaints nowhere.
    EXPECT_EQ(listed[1].rfind("pipe:[", 0), 0u) << listed[1];
    testing_support::DescriptorList expected = testing_support::standardStreams();
    expected[1] = listed[1];
    expected[2] = "/dev/null";
    EXPECT_EQ(listed, expected);
}

} // namespace
