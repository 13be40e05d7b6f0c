/*
 * Checks that navigateToURL records http and https links in any letter case, plus mailto links. It
 * refuses other schemes, empty or host-less URLs and URLs holding a line break, and logs one line
 * per refusal, while desktop navigation is not enabled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Navigation.h"

namespace {

TEST(Navigation, WebAndMailLinksAreTakenAndOthersRefused) {
    platform::Navigation::clear();
    platform::LogCapture log;
    log.setQuiet(true);
    ASSERT_FALSE(platform::Navigation::desktopEnabled());
    const std::vector<std::string> taken{"https://example.com/game?id=1", "HTTP://example.com",
                                         "mailto://team@example.com"};
    for (const std::string& url : taken)
        platform::navigateToURL(url);
    for (const char* url :
         {"file:///etc/passwd", "javascript:alert(1)", "", "http://", "https://a\nb", "shop://app"})
        platform::navigateToURL(url);
    EXPECT_EQ(platform::Navigation::requested(), taken);
    // Six refused URLs give exactly six log lines.
    ASSERT_EQ(log.lines().size(), 6u);
    EXPECT_EQ(log.lines()[0], "navigateToURL: refused \"file:///etc/passwd\"");
    platform::Navigation::clear();
}

} // namespace
