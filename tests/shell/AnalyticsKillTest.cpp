#include <random>
#include <string>
#include <vector>

#include "tests/shell/AnalyticsFixture.h"
#include "tests/support/ChildProcess.h"

namespace {

using nlohmann::json;
using testing_support::AnalyticsFixture;

// Whether the stored queue is one a start can use as it is: the five categories, each a list
// of at most 100 records.
::testing::AssertionResult wholeQueue(const json& queue) {
    if (!queue.is_object() || queue.size() != 5) return ::testing::AssertionFailure() << queue.dump();
    for (const char* category : {"business", "design", "error", "quality", "user"}) {
        const json& list = queue.value(category, json());
        if (!list.is_array() || list.size() > 100) return ::testing::AssertionFailure() << category;
        for (const json& record : list)
            if (!record.is_object())
                return ::testing::AssertionFailure() << category << ": " << record.dump();
    }
    return ::testing::AssertionSuccess();
}

using AnalyticsKill = AnalyticsFixture;

// The writer (tests/helpers/analytics_writer.cpp) starts the client on the store and queues
// numbered design events, announcing each once queuing it has returned; it is killed at once
// after 1 to 4 announcements, wherever it then is.
TEST_F(AnalyticsKill, AKillAtAnyInstantKeepsEveryEventWhoseQueuingReturned) {
    std::string writer = ZOLVANE_ANALYTICS_WRITER;
    std::string store = (folder / "store").string();
    const std::vector<std::string> arguments{store};
    std::mt19937 random(2025);
    double newest = 0;
    std::size_t starts = 0;
    for (int kill = 0; kill < 200; ++kill) {
        const int announced = 1 + static_cast<int>(random() % 4);
        ASSERT_EQ(testing_support::killAfterAnnouncements(writer, arguments, announced), announced)
            << "the writer ended early";
        ++starts;

        // The store as the next start finds it.
        platform::SharedObject::reset();
        log.clear();
        const json queue =
            platform::SharedObject::getLocal("ANALYTICS_SDK")->data().value("ANALYTICS_EVENTQUEUE", json());
        ASSERT_TRUE(log.lines().empty()) << "kill " << kill << ": " << log.lines()[0];
        ASSERT_TRUE(wholeQueue(queue)) << "kill " << kill;
        const json& design = queue["design"];
        ASSERT_FALSE(design.empty()) << "kill " << kill;
        const double last = design.back()["value"].get<double>();
        ASSERT_GE(last, newest + announced) << "kill " << kill;
        // Nothing lost on the way: the newest 100 in order.
        ASSERT_EQ(design.size(), std::min<std::size_t>(100, static_cast<std::size_t>(last)))
            << "kill " << kill;
        for (std::size_t i = 0; i < design.size(); ++i)
            ASSERT_EQ(design[i]["value"].get<double>(), last - static_cast<double>(design.size() - 1 - i));
        ASSERT_EQ(queue["user"].size(), std::min<std::size_t>(100, starts)) << "kill " << kill;
        newest = last;

        // The client restores it as it was stored.
        auto client =
            platform::make<zolvane::AnalyticsCore>(platform::make<zolvane::AnalyticsDeviceUtilMobile>(false));
        const zolvane::AnalyticsCore::EventQueue restored = client->getEventsQueue();
        ASSERT_EQ(restored.at("design").size(), design.size());
        ASSERT_EQ(restored.at("design").back().record, design.back());
        ASSERT_TRUE(client->debugHistory().empty()) << client->debugHistory()[0];
    }
}

} // namespace
