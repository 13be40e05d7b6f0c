/*
 * Tests RateBox, the rating prompt, on ServiceFixture's virtual clock and data folder. It checks
 * which launches, events, days since the first launch and time since a "later" press meet its
 * conditions, and that these survive into a box read back from ratebox.json. It also checks that a
 * malformed file restarts the counts, and how rating, turning support off and direct construction
 * behave. start() imitates each new process by resetting the singletons and calling create again
 * with the same arguments.
 */
#include <cmath>
#include <fstream>
#include <optional>

#include "tests/platform/ServiceFixture.h"

namespace {

using platform::RateBox;
using platform::WallClock;
using Lines = std::vector<std::string>;

class RateBoxTest : public ServiceFixture {
protected:
    // The prompt is marked supported before any test body runs, because with support off create
    // makes no box (see the last test).
    RateBoxTest() { RateBox::setSupported(true); }

    // The prompt as a new process finds it: made again from its file.
    RateBox& start(int minDays = 0) {
        // Resetting RateBox and SharedObject drops what was held in memory, so the new box knows
        // only what reached its file; supported is set again after the reset.
        RateBox::reset();
        RateBox::setSupported(true);
        platform::SharedObject::reset();
        // The thresholds are 2 launches, 6 events and minDays days; the cases below also show a
        // one-day wait after a later press.
        RateBox::create("123456789", "", "", "", "", "", 2, 6, minDays, 1);
        return *RateBox::rateBox();
    }
};

TEST_F(RateBoxTest, TheConditionsNeedLaunchesEventsDaysAndACoolDownAfterLater) {
    struct Case {
        const char* name;
        int launches;
        int events;
        // Since the first launch, and since a "later" (none: never pressed).
        double days;
        std::optional<double> laterDaysAgo;
        bool rated;
        bool met;
    };
    // Each case gives launches, events, days since the first launch, optionally how long ago
    // "later" was pressed, and whether the app was rated. With start(3) only the unrated cases
    // reaching 2 launches, 6 events, 3 days and at least a day since any later press are met.
    const Case cases[] = {
        {"every threshold reached", 2, 6, 3, std::nullopt, false, true},
        {"one launch short", 1, 6, 3, std::nullopt, false, false},
        {"one event short", 2, 5, 3, std::nullopt, false, false},
        {"an hour short of three days", 2, 6, 3 - 1.0 / 24, std::nullopt, false, false},
        {"later half a day ago", 2, 6, 3, 0.5, false, false},
        {"later a day ago", 2, 6, 3, 1, false, true},
        {"rated", 2, 6, 3, std::nullopt, true, false},
        {"well past everything", 40, 90, 400, 30, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no file and with the clock reset, so counts and dates cannot carry
        // over from the previous case.
        std::filesystem::remove_all(folder);
        WallClock::reset();
        RateBox& box = start(3);
        for (int i = 0; i < c.launches; ++i)
            box.onLaunch();
        for (int i = 0; i < c.events; ++i)
            box.incrementEventCount();
        const double laterAgo = c.laterDaysAgo.value_or(0);
        // Time moves in two steps so that the later press falls laterDaysAgo before the end. For
        // "later half a day ago" that is 2.5 days, then the press, then 0.5 days, three days in
        // all.
        WallClock::advance((c.days - laterAgo) * WallClock::kDay);
        if (c.laterDaysAgo) box.recordCustomLaterButtonPress();
        WallClock::advance(laterAgo * WallClock::kDay);
        // Rating after every threshold is reached still makes the conditions false, as the "rated"
        // case shows.
        if (c.rated) box.gotoRatingsNow();
        EXPECT_EQ(box.areRatingConditionsMet(), c.met);
        // The same answer in the next process.
        EXPECT_EQ(start(3).areRatingConditionsMet(), c.met);
    }
}

TEST_F(RateBoxTest, TheCountsAndDatesOutliveTheProcess) {
    RateBox& first = start();
    first.onLaunch();
    for (int i = 0; i < 6; ++i)
        first.incrementEventCount();
    // The press happens at the same instant as the first launch, so the file holds the same time
    // for firstLaunch and lastLater.
    first.recordCustomLaterButtonPress();
    // Days later, in another process: the first launch stays where it was.
    WallClock::advance(2 * WallClock::kDay);
    RateBox& second = start();
    EXPECT_EQ(second.launches(), 1);
    EXPECT_EQ(second.events(), 6);
    second.onLaunch();
    // Two launches, six events, minDays 0 and a later press two days back satisfy every condition.
    EXPECT_TRUE(second.areRatingConditionsMet());

    std::ifstream file(folder / "ratebox.json");
    const nlohmann::json saved = nlohmann::json::parse(file);
    EXPECT_EQ(saved["launches"], 2);
    EXPECT_EQ(saved["events"], 6);
    EXPECT_EQ(saved["rated"], false);
    // lastLater is stored as a WallClock time, so adding the two days that were advanced gives the
    // current time.
    EXPECT_DOUBLE_EQ(saved["lastLater"].get<double>() + 2 * WallClock::kDay, WallClock::now());
    EXPECT_DOUBLE_EQ(saved["firstLaunch"].get<double>(), saved["lastLater"].get<double>());
}

TEST_F(RateBoxTest, ADamagedFileStartsTheCountsAgain) {
    std::filesystem::create_directories(folder);
    // Every field has a wrong type or a negative count; the box rejects each one and starts from
    // zero.
    std::ofstream(folder / "ratebox.json")
        << R"({"launches": "many", "events": -3, "firstLaunch": "yesterday", "rated": "yes", "lastLater": [1]})";
    RateBox& box = start();
    EXPECT_EQ(box.launches(), 0);
    EXPECT_EQ(box.events(), 0);
    EXPECT_FALSE(box.rated());
    box.onLaunch();
    box.onLaunch();
    for (int i = 0; i < 6; ++i)
        box.incrementEventCount();
    EXPECT_TRUE(box.areRatingConditionsMet());
}

TEST_F(RateBoxTest, RatingOpensTheStorePageAndEndsThePrompts) {
    RateBox& box = start();
    // The address is set after creation, and it is the only address Navigation records when
    // gotoRatingsNow runs.
    RateBox::setStoreAddress("https://apps.example/ios/zolvane");
    box.setAutoPrompt(false);
    box.setUseInlineStoreView(true);
    box.gotoRatingsNow();
    box.setUseInlineStoreView(false);
    EXPECT_EQ(platform::Navigation::requested(), Lines{"https://apps.example/ios/zolvane"});
    // A new box read from the file is still rated, so the rating was written to ratebox.json, not
    // only held in memory.
    EXPECT_TRUE(start().rated());
    // Each empty string argument adds a space, so the five empty ones plus the separator before 2
    // leave six spaces after the id. The second create comes from start() above, and
    // setStoreAddress does not appear among the recorded calls.
    EXPECT_EQ(platform::ServiceCalls::startingWith("RateBox."),
              (Lines{"RateBox.create 123456789      2 6 0 1", "RateBox.setAutoPrompt false",
                     "RateBox.setUseInlineStoreView true", "RateBox.gotoRatingsNow",
                     "RateBox.setUseInlineStoreView false", "RateBox.create 123456789      2 6 0 1"}));
}

TEST_F(RateBoxTest, WithoutThePromptNothingIsMadeAndAPromptMadeDirectlyKeepsNoFile) {
    RateBox::setSupported(false);
    RateBox::create("123456789", "", "", "", "", "", 2, 6, 0, 1);
    EXPECT_EQ(RateBox::rateBox(), nullptr);

    // A box made directly is not the one create keeps: setConditionsMet(true) forces the answer,
    // and nothing done to it writes ratebox.json.
    auto box = platform::make<RateBox>();
    box->onLaunch();
    box->setConditionsMet(true);
    EXPECT_TRUE(box->areRatingConditionsMet());
    EXPECT_FALSE(std::filesystem::exists(folder / "ratebox.json"));
}

} // namespace
