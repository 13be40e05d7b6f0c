/*
 * Tests how SystemUtil puts off callables while the native application is inactive and runs each
 * one once, in queue order, at the next activation. It also tests how SystemUtil splits the
 * capabilities version text into platform and version. The fixture's restore runs before and after
 * every test: it resets SystemUtil, makes an application object available and sets a desktop
 * version text, so no test sees state another left behind. record turns each run into a text
 * entry, so runs and their arguments can be compared as one list.
 */
#include "scene/SystemUtil.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Capabilities.h"
#include "platform/Error.h"
#include "platform/Log.h"
#include "platform/NativeApplication.h"
#include "scene/Internal.h"

namespace {

using engine::SystemUtil;
using platform::Callable;
using platform::NativeApplication;

// Every test starts from a runtime with an application object, as the program has.
class SystemUtilTest : public ::testing::Test {
protected:
    void SetUp() override { restore(); }
    void TearDown() override { restore(); }

    static void restore() {
        SystemUtil::resetForTests(engine::Internal{});
        NativeApplication::setAvailable(true);
        platform::Capabilities::setVersion("LNX 15,0,0,0");
    }
    static NativeApplication& application() { return *NativeApplication::lookup(); }

    std::vector<std::string> calls;
    // Each run appends the name followed by the argument's text; a call queued without an argument
    // shows up as "null", so "b" becomes "bnull".
    Callable record(std::string name) {
        return Callable([this, name](const platform::Value& arg) { calls.push_back(name + arg.toString()); });
    }
};

TEST_F(SystemUtilTest, ActiveFromTheStartSoCallsRunAtOnce) {
    EXPECT_TRUE(SystemUtil::isApplicationActive());
    EXPECT_TRUE(SystemUtil::isAIR());
    SystemUtil::executeWhenApplicationIsActive(record("a"), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1"}));
}

TEST_F(SystemUtilTest, CallsPutOffWhileInactiveRunOnceInOrderAtTheNextActivation) {
    // A second initialize must not double the activation handling, or the exact list checked at
    // the first activation would hold each entry twice.
    SystemUtil::initialize();
    SystemUtil::initialize();
    application().deactivate();
    EXPECT_FALSE(SystemUtil::isApplicationActive());
    SystemUtil::executeWhenApplicationIsActive(record("a"), 1);
    SystemUtil::executeWhenApplicationIsActive(record("b"));
    // An empty Callable is accepted but adds no entry, as the two-entry list below shows.
    SystemUtil::executeWhenApplicationIsActive(Callable());
    EXPECT_TRUE(calls.empty());

    application().activate();
    EXPECT_TRUE(SystemUtil::isApplicationActive());
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "bnull"}));
    // The queue is emptied once it has run, so a second activation finds nothing to call.
    application().activate();
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(SystemUtilTest, AFailingCallRunsOnceAndLetsTheOthersRun) {
    SystemUtil::initialize();
    application().deactivate();
    SystemUtil::executeWhenApplicationIsActive(record("a"));
    SystemUtil::executeWhenApplicationIsActive(
        Callable([] { throw platform::Error("deferred call failed"); }));
    SystemUtil::executeWhenApplicationIsActive(record("c"));

    platform::LogCapture log;
    log.setQuiet(true);
    application().activate();
    EXPECT_EQ(calls, (std::vector<std::string>{"anull", "cnull"}));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Error: deferred call failed"}));

    // The failed call is not put back in the queue: a further cycle runs nothing.
    application().deactivate();
    application().activate();
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(SystemUtilTest, ACallThatPutsItselfOffAgainWaitsForTheActivationAfter) {
    SystemUtil::initialize();
    application().deactivate();
    Callable again = record("again");
    // This call deactivates again and queues another call while the queue is running; that call
    // waits for the next activation and does not run in the same pass.
    SystemUtil::executeWhenApplicationIsActive(Callable([&] {
        application().deactivate();
        SystemUtil::executeWhenApplicationIsActive(again);
    }));
    application().activate();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(SystemUtil::isApplicationActive());
    application().activate();
    EXPECT_EQ(calls, (std::vector<std::string>{"againnull"}));
}

TEST_F(SystemUtilTest, WithoutAnApplicationObjectNothingEverWaits) {
    NativeApplication::setAvailable(false);
    EXPECT_FALSE(SystemUtil::isAIR());
    NativeApplication::setAvailable(true);
    // Nobody listens to this one.
    application().deactivate();
    EXPECT_TRUE(SystemUtil::isApplicationActive());
    SystemUtil::executeWhenApplicationIsActive(record("a"));
    EXPECT_EQ(calls, (std::vector<std::string>{"anull"}));
}

TEST_F(SystemUtilTest, PlatformAndVersionTexts) {
    struct Case {
        const char* text;
        const char* platform;
        const char* version;
        bool desktop;
        bool relaxed;
    };
    // Platform is the text before the space and version is the rest; a text without a space is all
    // platform with an empty version. Desktop holds for LNX, WIN and MAC; relaxed holds for
    // versions 18, 15 and 150 but not for 14, 9 or a non-numeric one.
    const Case cases[] = {
        {"IOS 18,0,0,161", "IOS", "18,0,0,161", false, true},
        {"IOS 14,0,0,179", "IOS", "14,0,0,179", false, false},
        {"LNX 15,0,0,0", "LNX", "15,0,0,0", true, true},
        {"WIN 9,2,0,0", "WIN", "9,2,0,0", true, false},
        {"MAC 150,1", "MAC", "150,1", true, true},
        {"AND beta", "AND", "beta", false, false},
        {"IO", "IO", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Reset for each case, so nothing derived from the previous case's text carries over.
        SystemUtil::resetForTests(engine::Internal{});
        platform::Capabilities::setVersion(c.text);
        EXPECT_EQ(SystemUtil::platform(), c.platform);
        EXPECT_EQ(SystemUtil::version(), c.version);
        EXPECT_EQ(SystemUtil::isDesktop(), c.desktop);
        EXPECT_EQ(SystemUtil::supportsRelaxedTargetClearRequirement(), c.relaxed);
    }
}

} // namespace
