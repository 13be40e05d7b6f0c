#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <system_error>
#include <thread>

#include "platform/DesktopOpener.h"
#include "tests/helpers/DescriptorList.h"
#include "tests/helpers/InheritableDescriptors.h"
#include "tests/platform/ServiceFixture.h"
#include "tests/support/HttpTestServer.h"

namespace {

namespace fs = std::filesystem;
using platform::DesktopOpener;
using Lines = std::vector<std::string>;

// Links handed to the desktop through a stand-in `xdg-open` first on the PATH, which notes its
// arguments, one a line, and then does what the test says.
class DesktopOpenerTest : public ServiceFixture {
protected:
    DesktopOpenerTest() : mPath(std::getenv("PATH") ? std::getenv("PATH") : "") {
        fs::create_directories(folder / "bin");
        setenv("PATH", ((folder / "bin").string() + ":" + mPath).c_str(), 1);
        platform::Navigation::setDesktopEnabled(true);
    }
    ~DesktopOpenerTest() override {
        DesktopOpener::setThreadStarter(nullptr);
        platform::Navigation::setDesktopEnabled(false);
        setenv("PATH", mPath.c_str(), 1);
    }

    void opener(const std::string& then) {
        const fs::path program = folder / "bin" / "xdg-open";
        std::ofstream(program) << "#!/bin/sh\n"
                                  "echo $$ > \""
                               << (folder / "pid").string() << "\"\nfor a in \"$@\"; do echo \"$a\" >> \""
                               << (folder / "asked.txt").string() << "\"; done\n"
                               << then << "\n";
        chmod(program.c_str(), 0755);
    }

    Lines asked() const {
        std::ifstream in(folder / "asked.txt");
        Lines lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The texts of the notes on the stage, once one is there.
    Lines notes() {
        EXPECT_TRUE(waiter.waitUntil([&] { return stage->numChildren() > 0; }));
        return shownNotes();
    }

    Lines shownNotes() {
        Lines shown;
        for (int i = 0; i < stage->numChildren(); ++i)
            for (std::string& text : texts(*stage->getChildAt(i)))
                shown.push_back(std::move(text));
        return shown;
    }

    // Moves the main loop's clock on, 10 ms at a time, until `done` holds (false once ten seconds
    // of real time went by first): an opener watched without a thread is looked at on its timers.
    static bool runUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            platform::MainLoop::instance().advance(10);
        }
        return true;
    }

    testing_support::MainLoopWaiter waiter;

private:
    std::string mPath;
};

TEST_F(DesktopOpenerTest, ANoteSaysWhetherTheDesktopOpenedTheLink) {
    struct Case {
        const char* name;
        const char* then;
        std::string note;
        std::string logged;
    };
    // One argument, whatever the link holds: no shell comes between.
    const std::string link = "https://apps.example/a';echo$IFS'x";
    const Case cases[] = {
        {"handed on", "exit 0", "Opened " + link, "navigateToURL: opened " + link},
        {"nothing takes it", "exit 3", "No application opens " + link,
         "navigateToURL: no application opens " + link},
        {"the opener fails", "kill -9 $$", "No application opens " + link,
         "navigateToURL: no application opens " + link},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(folder / "asked.txt");
        opener(c.then);
        platform::navigateToURL(link);
        EXPECT_EQ(notes(), Lines{c.note});
        EXPECT_EQ(asked(), Lines{link});
        EXPECT_EQ(log.lines().back(), c.logged);
        // The note goes by itself.
        platform::MainLoop::instance().advance(DesktopOpener::kNoteTime + 1);
        EXPECT_EQ(stage->numChildren(), 0);
    }
}

TEST_F(DesktopOpenerTest, WithoutAnOpenerNothingOpensTheLink) {
    setenv("PATH", (folder / "bin").string().c_str(), 1);
    platform::navigateToURL("mailto:team@example.com");
    EXPECT_EQ(stage->numChildren(), 0) << "the note comes after the call";
    EXPECT_EQ(notes(), Lines{"No application opens mailto:team@example.com"});
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].rfind("navigateToURL: cannot start xdg-open: ", 0), 0u);
}

TEST_F(DesktopOpenerTest, AnOpenerStillBusyWithTheLinkHasOpenedIt) {
    // A browser started in the foreground keeps the opener running as long as it runs.
    opener("exec sleep 30");
    DesktopOpener::setPatience(100);
    platform::navigateToURL("https://apps.example/quelm");
    DesktopOpener::setPatience(DesktopOpener::kPatience);
    EXPECT_EQ(notes(), Lines{"Opened https://apps.example/quelm"});
    std::ifstream pid(folder / "pid");
    int opener = 0;
    ASSERT_TRUE(pid >> opener);
    kill(opener, SIGKILL);
}

// Where no thread can be made, the main loop watches the opener: the note comes all the same, and
// the opener is reaped once it ends, however long it ran.
TEST_F(DesktopOpenerTest, WithoutAThreadTheMainLoopWatchesTheOpener) {
    DesktopOpener::setThreadStarter([](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    const std::string link = "https://apps.example/quelm";
    const struct {
        const char* then;
        int patience;
        std::string note;
        std::string logged;
        // Still running once the note came: a browser in the foreground, ended here.
        bool lingers;
    } cases[] = {
        {"exit 0", DesktopOpener::kPatience, "Opened " + link, "navigateToURL: opened " + link, false},
        {"exit 3", DesktopOpener::kPatience, "No application opens " + link,
         "navigateToURL: no application opens " + link, false},
        {"exec sleep 30", 100, "Opened " + link, "navigateToURL: opened " + link, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.then);
        fs::remove(folder / "pid");
        opener(c.then);
        DesktopOpener::setPatience(c.patience);
        platform::navigateToURL(link);
        DesktopOpener::setPatience(DesktopOpener::kPatience);
        EXPECT_EQ(stage->numChildren(), 0) << "the note comes after the call";
        ASSERT_TRUE(runUntil([&] { return stage->numChildren() > 0; }));
        EXPECT_EQ(shownNotes(), Lines{c.note});
        EXPECT_EQ(log.lines().back(), c.logged);

        pid_t pid = 0;
        ASSERT_TRUE(runUntil([&] { return static_cast<bool>(std::ifstream(folder / "pid") >> pid); }));
        if (c.lingers) kill(pid, SIGKILL);
        // Gone once reaped: a zombie still answers.
        EXPECT_TRUE(runUntil([&] { return kill(pid, 0) != 0; })) << "the opener was not reaped";
        platform::MainLoop::instance().advance(DesktopOpener::kNoteTime + 1);
        EXPECT_EQ(stage->numChildren(), 0);
    }
}

// The opener hands what it holds on to the browser it starts, which may run for hours: none of
// the game's files, nor the sockets a library keeps, may go with it, close-on-exec or not.
TEST_F(DesktopOpenerTest, TheOpenerHoldsOnlyTheStandardStreams) {
    fs::create_symlink(ZOLVANE_DESCRIPTOR_LISTER, folder / "bin" / "xdg-open");
    const fs::path list = folder / "descriptors.txt";
    setenv(testing_support::kDescriptorListVariable, list.c_str(), 1);
    {
        const testing_support::InheritableDescriptors held(ZOLVANE_DESCRIPTOR_LISTER);
        ASSERT_TRUE(held.held());
        platform::navigateToURL("https://apps.example/quelm");
        // Noted once the opener has ended, its list written.
        EXPECT_EQ(notes(), Lines{"Opened https://apps.example/quelm"});
    }
    unsetenv(testing_support::kDescriptorListVariable);
    EXPECT_EQ(testing_support::readDescriptorList(list.string()), testing_support::standardStreams());
}

TEST(DesktopOpener, AVeryLongLinkIsShortenedInItsNote) {
    const std::string link = "https://apps.example/" + std::string(138, 'a') + "\u00e9\u00e9\u00e9";
    const std::string note = DesktopOpener::noteText(DesktopOpener::Outcome::Opened, link);
    // Cut after 160 bytes, but not inside the two bytes of a letter.
    EXPECT_EQ(note, "Opened " + link.substr(0, 159) + "\u2026");
    EXPECT_EQ(DesktopOpener::noteText(DesktopOpener::Outcome::NothingOpens, "https://a.example"),
              "No application opens https://a.example");
}

} // namespace
