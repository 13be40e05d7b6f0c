#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Log.h"
#include "platform/SharedObject.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HostileFiles.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::SharedObject;

class SharedObjectTest : public testing::Test {
protected:
    SharedObjectTest() {
        folder = fs::temp_directory_path() / ("zolvane-so-" + std::to_string(getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        SharedObject::reset();
        SharedObject::setDirectory((folder / "data").string());
        log.setQuiet(true);
    }
    ~SharedObjectTest() override {
        SharedObject::reset();
        fs::remove_all(folder);
    }

    std::string fileText(const std::string& name) {
        std::ifstream in(folder / "data" / (name + ".json"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path folder;
    platform::LogCapture log;
};

TEST_F(SharedObjectTest, OneObjectPerNameWhoseFlushOutlivesTheProcess) {
    auto data = SharedObject::getLocal("data");
    EXPECT_EQ(SharedObject::getLocal("data"), data);
    EXPECT_EQ(data->data(), json::object());
    data->data()["stats"] = {{"best", 3}, {"speed", NAN}};
    data->data()["muted"] = true;
    // The folder is made by the first write.
    ASSERT_TRUE(data->flush());

    SharedObject::reset();
    auto again = SharedObject::getLocal("data");
    EXPECT_NE(again, data);
    // JSON has no NaN: it is kept as null.
    EXPECT_EQ(again->data(), (json{{"stats", {{"best", 3}, {"speed", nullptr}}}, {"muted", true}}));
    EXPECT_TRUE(log.lines().empty());
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "data"), fs::directory_iterator()), 1);
}

TEST_F(SharedObjectTest, NamesThatAreNoPlainFileNamesAreRefused) {
    for (const char* name : {"", "../data", "a/b", ".hidden", "a b", "x:y"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(SharedObject::getLocal(name), platform::ArgumentError);
    }
    EXPECT_NO_THROW(SharedObject::getLocal("ANALYTICS_SDK"));
}

TEST_F(SharedObjectTest, ADamagedFileIsMovedAsideEachTimeAndTheObjectStartsEmpty) {
    fs::create_directories(folder / "data");
    for (int round = 0; round < 2; ++round) {
        std::ofstream(folder / "data" / "data.json") << R"({"stats": {"best": )";
        SharedObject::reset();
        log.clear();
        EXPECT_EQ(SharedObject::getLocal("data")->data(), json::object());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("is damaged"), std::string::npos) << log.lines()[0];
    }
    EXPECT_TRUE(fs::exists(folder / "data" / "data.json.damaged"));
    EXPECT_TRUE(fs::exists(folder / "data" / "data.json.damaged.1"));
    EXPECT_FALSE(fs::exists(folder / "data" / "data.json"));
}

// In place of a record: reading must neither wait on it nor read it without end.
TEST_F(SharedObjectTest, WhatIsNoRegularFileOrTooLargeIsSetAsideAndTheObjectStartsEmpty) {
    struct Case {
        std::string name;
        std::string found;
        bool (*make)(const fs::path&);
    };
    std::vector<Case> cases;
    for (const auto& hostile : testing_support::hostileFiles())
        cases.push_back({hostile.name, hostile.found, hostile.make});
    cases.push_back(
        {"a file too large", "larger than " + std::to_string(SharedObject::kMaxFileSize) + " bytes",
         [](const fs::path& path) {
             // A valid record, only too long.
             std::ofstream(path) << "{\"a\": \"" << std::string(SharedObject::kMaxFileSize, 'a') << "\"}";
             return true;
         }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder / "data");
        fs::create_directories(folder / "data");
        const fs::path file = folder / "data" / "data.json";
        ASSERT_TRUE(c.make(file));
        SharedObject::reset();
        log.clear();
        auto data = SharedObject::getLocal("data");
        EXPECT_EQ(data->data(), json::object());
        ASSERT_EQ(log.lines().size(), 1u);
        const bool folderInPlace = c.found == "a folder";
        EXPECT_EQ(log.lines()[0],
                  "SharedObject \"data\": " + file.string() + " is damaged (" + c.found + "); " +
                      (folderInPlace ? "it is left where it is" : "moved to " + file.string() + ".damaged") +
                      "; starting from defaults");
        if (folderInPlace) {
            EXPECT_TRUE(fs::is_directory(file));
            continue;
        }
        EXPECT_TRUE(fs::exists(fs::symlink_status(file.string() + ".damaged")));
        // The place is free for the next save.
        data->data()["a"] = 1;
        EXPECT_TRUE(data->flush());
        EXPECT_EQ(fileText("data"), "{\n  \"a\": 1\n}\n");
    }
}

TEST_F(SharedObjectTest, TemporariesThatNameNoRunningWriterAreRemoved) {
    fs::create_directories(folder / "data");
    const struct {
        std::string suffix;
        bool kept;
    } cases[] = {
        // The writers AtomicFile names: a running one's stays.
        {std::to_string(getppid()), true},
        {std::to_string(getpid()), false},
        // Never a writer's, though a cast would take them for the caller's own process group
        // (0) or for every process (-1).
        {"0", false},
        {"4294967296", false},
        {"4294967295", false},
        {"-1", false},
        {"99999999999999999999", false},
        {"0" + std::to_string(getppid()), false},
        {"+1", false},
        {"1x", false},
        {"abc", false},
        {"", false},
    };
    for (const auto& c : cases)
        std::ofstream(folder / "data" / ("data.json.tmp-" + c.suffix)) << "{\"counter\": 1, \"pay";
    // Another record's temporaries are its own business.
    std::ofstream(folder / "data" / "other.json.tmp-0") << "{";

    EXPECT_EQ(SharedObject::getLocal("data")->data(), json::object());
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(folder / "data" / ("data.json.tmp-" + c.suffix)), c.kept)
            << '"' << c.suffix << '"';
    EXPECT_TRUE(fs::exists(folder / "data" / "other.json.tmp-0"));
}

// The temporary's name is the process's own: whatever holds it is replaced, not written
// through, and a pipe there is not waited on.
TEST_F(SharedObjectTest, WhatHoldsTheTemporarysNameIsReplaced) {
    for (const auto& hostile : testing_support::hostileFiles()) {
        // A folder there is the failed write's case.
        if (std::string(hostile.found) == "a folder") continue;
        SCOPED_TRACE(hostile.name);
        fs::remove_all(folder / "data");
        fs::create_directories(folder / "data");
        const fs::path temporary = folder / "data" / ("data.json.tmp-" + std::to_string(getpid()));
        // Put there after the load, which clears the process's own leftovers.
        auto data = SharedObject::getLocal("data");
        ASSERT_TRUE(hostile.make(temporary));
        data->data()["a"] = 2;
        EXPECT_TRUE(data->flush());
        EXPECT_EQ(fileText("data"), "{\n  \"a\": 2\n}\n");
        EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SharedObjectTest, AFailedWriteIsLoggedAndLeavesTheOldFile) {
    auto data = SharedObject::getLocal("data");
    data->data()["a"] = 1;
    ASSERT_TRUE(data->flush());
    const std::string before = fileText("data");
    // The temporary file's name taken by a folder: refused to anyone, root included.
    const fs::path temporary = folder / "data" / ("data.json.tmp-" + std::to_string(getpid()));
    fs::create_directory(temporary);
    data->data()["a"] = 2;
    const bool written = data->flush();
    fs::remove(temporary);
    EXPECT_FALSE(written);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("cannot write"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(fileText("data"), before);
}

// Whether a record is one the kill test's writer (tests/helpers/record_writer.cpp) writes whole:
// its number, repeated 2000 times, so that a part of one or a mix of two is recognised.
bool wholeRecord(const json& record) {
    if (!record.contains("counter") || !record.contains("payload")) return false;
    const json& payload = record["payload"];
    return payload.size() == 2000 && std::all_of(payload.begin(), payload.end(), [&](const json& entry) {
               return entry == record["counter"];
           });
}

TEST_F(SharedObjectTest, ATemporaryOfAWriterNoLongerRunningGoesAlsoBeforeTheFirstRecord) {
    fs::create_directories(folder / "data");
    // A killed writer's pid names no running process; another writer may still be at work.
    pid_t ended = 0;
    char program[] = "true";
    char* argv[] = {program, nullptr};
    ASSERT_EQ(posix_spawnp(&ended, "true", nullptr, nullptr, argv, environ), 0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const fs::path stale = folder / "data" / ("data.json.tmp-" + std::to_string(ended));
    const fs::path running = folder / "data" / ("data.json.tmp-" + std::to_string(getppid()));
    std::ofstream(stale) << "{\"counter\": 1, \"pay";
    std::ofstream(running) << "{\"counter\": 2, \"pay";

    EXPECT_EQ(SharedObject::getLocal("data")->data(), json::object());
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running));
}

TEST_F(SharedObjectTest, AKillAtAnyInstantLeavesTheOldOrTheNewRecord) {
    std::string writer = ZOLVANE_RECORD_WRITER;
    std::string dataFolder = (folder / "data").string();
    const std::vector<std::string> arguments{dataFolder};

    // The record before the first kill.
    SharedObject::getLocal("data")->data() = {{"counter", 0}, {"payload", std::vector<long>(2000, 0)}};
    ASSERT_TRUE(SharedObject::getLocal("data")->flush());
    std::mt19937 random(2024);
    long last = 0;
    for (int kill = 0; kill < 200; ++kill) {
        // Killed while it writes the k-th record of its run, or a little later.
        const int announced = 1 + static_cast<int>(random() % 3);
        ASSERT_EQ(testing_support::killAfterAnnouncements(writer, arguments, announced), announced)
            << "the writer ended early";

        SharedObject::reset();
        log.clear();
        const json record = SharedObject::getLocal("data")->data();
        ASSERT_TRUE(log.lines().empty()) << "kill " << kill << ": " << log.lines()[0];
        ASSERT_TRUE(wholeRecord(record)) << "kill " << kill;
        const long number = record["counter"].get<long>();
        // Every record before the announced one was complete.
        ASSERT_GE(number, last + announced - 1) << "kill " << kill;
        last = number;
    }
    // No temporary file outlives its writer.
    for (const auto& entry : fs::directory_iterator(folder / "data"))
        EXPECT_EQ(entry.path().filename(), "data.json");
}

} // namespace
