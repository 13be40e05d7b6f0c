/*
 * Tests RegularFile, which reads a file whole only when it is a regular file, or a link to one, no
 * larger than a byte cap. Otherwise it reports in Contents a Found kind and a problem text with no
 * bytes. read returns the bytes, while look only checks. Contents converts to true for a readable
 * file and false for each hostile one. The last tests check that a sound decoded later holds its
 * file open with close-on-exec set, and that Sound, PngCodec and Font refuse the same hostile
 * paths with their own messages.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Error.h"
#include "platform/Font.h"
#include "platform/PngCodec.h"
#include "platform/Sound.h"

#include "tests/support/HostileFiles.h"

namespace {

namespace fs = std::filesystem;
using platform::RegularFile;
using Found = RegularFile::Found;

class RegularFileTest : public testing::Test {
protected:
    RegularFileTest() {
        // The folder name carries the process id and the test name, so separate runs and tests
        // never share files; the folder is emptied before and after each test.
        folder = fs::temp_directory_path() / ("zolvane-regular-" + std::to_string(getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~RegularFileTest() override { fs::remove_all(folder); }

    fs::path write(const std::string& name, const std::string& bytes) {
        // Binary mode lets embedded NUL bytes and newlines reach the file unchanged.
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    }

    fs::path folder;
};

TEST_F(RegularFileTest, AFileOrALinkToOneIsReadWhole) {
    // The length is given because the bytes hold a NUL: 9 bytes of JSON and newline, the NUL, and
    // 4 bytes of tail make 14.
    const std::string bytes("{\"a\": 1}\n\0tail", 14);
    const fs::path file = write("record.json", bytes);
    fs::create_symlink(file, folder / "link.json");
    for (const fs::path& path : {file, folder / "link.json"}) {
        const RegularFile::Contents contents = RegularFile::read(path.string(), 1024);
        EXPECT_EQ(contents.found, Found::File) << path;
        EXPECT_EQ(contents.bytes, bytes) << path;
        EXPECT_EQ(contents.problem, "") << path;
    }
    // An empty regular file still counts as found and succeeds.
    EXPECT_TRUE(RegularFile::read(write("empty.json", "").string(), 1024));
}

// None of them may block or read without end; each says what it was.
TEST_F(RegularFileTest, AnythingButARegularFileIsRefusedUnread) {
    for (const auto& hostile : testing_support::hostileFiles()) {
        SCOPED_TRACE(hostile.name);
        const fs::path path = folder / "record.json";
        // Each hostile entry makes its kind of file at the path and gives, in found, the text
        // RegularFile should report for it.
        ASSERT_TRUE(hostile.make(path));
        for (const auto& contents :
             {RegularFile::read(path.string(), 1024), RegularFile::look(path.string(), 1024)}) {
            EXPECT_FALSE(contents);
            EXPECT_EQ(contents.found,
                      std::string(hostile.found) == "a folder" ? Found::Folder : Found::Special);
            EXPECT_EQ(contents.problem, hostile.found);
            EXPECT_EQ(contents.bytes, "");
        }
        // The entry is removed so the next hostile kind can be made at the same path.
        fs::remove(path);
    }
    // Reads as empty when read plainly: no record at all is not an empty one.
    fs::create_symlink("/dev/null", folder / "null.json");
    // The link leads to a device, so the file is refused as special instead of being returned as
    // empty bytes.
    EXPECT_EQ(RegularFile::read((folder / "null.json").string(), 1024).found, Found::Special);
}

TEST_F(RegularFileTest, TheCapIsTheLargestSizeRead) {
    const fs::path file = write("record.json", std::string(4096, 'x'));
    // A cap equal to the size is allowed; one byte less makes both read and look refuse the file
    // as too large.
    EXPECT_EQ(RegularFile::read(file.string(), 4096).bytes.size(), 4096u);
    for (const auto& over :
         {RegularFile::read(file.string(), 4095), RegularFile::look(file.string(), 4095)}) {
        EXPECT_EQ(over.found, Found::TooLarge);
        EXPECT_EQ(over.problem, "larger than 4095 bytes");
        EXPECT_EQ(over.bytes, "");
    }
    // Looking reads nothing.
    const RegularFile::Contents looked = RegularFile::look(file.string(), 4096);
    EXPECT_TRUE(looked);
    EXPECT_EQ(looked.bytes, "");
}

TEST_F(RegularFileTest, AMissingFileIsToldFromOneThatCannotBeRead) {
    const fs::path file = write("record.json", "{}");
    struct Case {
        fs::path path;
        Found found;
        const char* problem;
    };
    // An absent file and a path that passes through a plain file both count as missing, while a
    // 5000-character name fails in another way and counts as unreadable. The problem texts are the
    // system's own error strings.
    const Case cases[] = {
        {folder / "none.json", Found::Missing, "No such file or directory"},
        // A file where a folder of the path should be.
        {file / "inner.json", Found::Missing, "Not a directory"},
        {folder / std::string(5000, 'n'), Found::Unreadable, "File name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        const RegularFile::Contents contents = RegularFile::read(c.path.string(), 1024);
        EXPECT_EQ(contents.found, c.found);
        EXPECT_EQ(contents.problem, c.problem);
    }
}

// A file of the kernel's has no size until it is read; the largest cap is no cap at all.
TEST_F(RegularFileTest, AFileThatReadsPastItsSizeIsReadWholeUpToTheCap) {
    // The names of its fields, which stay while their values change from one read to the next.
    auto fields = [](const std::string& text) {
        std::vector<std::string> names;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            names.push_back(line.substr(0, line.find(':')));
        return names;
    };
    std::ostringstream plainly;
    plainly << std::ifstream("/proc/self/status").rdbuf();
    // The plain read must have found several lines, so the later comparison is not trivially equal
    // on empty text.
    ASSERT_GT(fields(plainly.str()).size(), 1u);
    const struct {
        std::size_t cap;
        Found found;
    } cases[] = {{SIZE_MAX, Found::File}, {std::size_t{1} << 20, Found::File}, {16, Found::TooLarge}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        const RegularFile::Contents contents = RegularFile::read("/proc/self/status", c.cap);
        EXPECT_EQ(contents.found, c.found);
        if (c.found == Found::File) {
            EXPECT_EQ(fields(contents.bytes), fields(plainly.str()));
        } else {
            EXPECT_EQ(contents.problem, "larger than 16 bytes");
            EXPECT_EQ(contents.bytes, "");
        }
    }
}

// A sound decoded when it is first needed keeps its file open until then: a program started
// meanwhile, by a library that keeps nothing from it, must not get it.
TEST_F(RegularFileTest, AnAssetKeptOpenIsClosedOnExec) {
    // The path is made canonical because the links in /proc/self/fd name the resolved path, which
    // differs when the temp folder is reached through a link.
    const fs::path file = fs::canonical(write("sound.wav", "RIFF"));
    const platform::Ref<platform::Sound> sound =
        platform::Sound::fromFile(file.string(), platform::Sound::Decoding::WhenNeeded);
    int held = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        // With an error code, a descriptor that closes during the scan yields an empty path, which
        // matches nothing, instead of throwing.
        std::error_code gone;
        if (fs::read_symlink(entry.path(), gone) != file) continue;
        ++held;
        // The descriptor number is the entry's file name; a set FD_CLOEXEC bit means the
        // descriptor is closed when another program is executed.
        EXPECT_NE(fcntl(std::stoi(entry.path().filename().string()), F_GETFD) & FD_CLOEXEC, 0);
    }
    EXPECT_EQ(held, 1);
}

// The readers of pictures, sounds and fonts by path: none waits on a pipe or reads a device, and
// each names what it found.
TEST_F(RegularFileTest, ReadersOfAssetsRefuseAnythingElseUnread) {
    // Each reader is paired with the message it must raise for a given path and found text; the
    // Font message leaves the found text out.
    const struct {
        const char* reader;
        std::function<void(const std::string&)> read;
        std::function<std::string(const std::string& path, const std::string& found)> message;
    } readers[] = {
        {"PngCodec::decodeFile", [](const std::string& path) { (void)platform::PngCodec::decodeFile(path); },
         [](const std::string& path, const std::string& found) {
             return "Cannot read PNG file: " + path + " (" + found + ")";
         }},
        {"Sound::fromFile", [](const std::string& path) { platform::Sound::fromFile(path); },
         [](const std::string& path, const std::string& found) {
             return "Sound could not be loaded: " + path + ": " + found;
         }},
        {"Font::registerFont", [](const std::string& path) { platform::Font::registerFont("Hostile", path); },
         [](const std::string& path, const std::string&) { return "Font file cannot be read: " + path; }},
    };
    const std::string path = (folder / "asset").string();
    for (const auto& hostile : testing_support::hostileFiles()) {
        // This clears what the previous hostile kind left before the next one is made.
        fs::remove(path);
        ASSERT_TRUE(hostile.make(path));
        for (const auto& reader : readers) {
            SCOPED_TRACE(std::string(reader.reader) + ", " + hostile.name);
            try {
                reader.read(path);
                ADD_FAILURE() << "read";
            } catch (const platform::Error& error) {
                // The whole message is compared, so each reader must name the path and, all but
                // Font, the same found text RegularFile reports.
                EXPECT_EQ(error.message(), reader.message(path, hostile.found));
            }
        }
    }
}

} // namespace
