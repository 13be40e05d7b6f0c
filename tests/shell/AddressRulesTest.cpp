#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "game/Config.h"
#include "platform/CanOpenUrl.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Services.h"
#include "platform/URLTransport.h"
#include "platform/Url.h"
#include "shell/BrevmontPromo.h"

namespace {

using platform::URLTransport;
using zolvane::BrevmontPromo;
using zolvane::Config;

// Every part that takes an address reads it as one `platform::Url` and keeps its own schemes:
// links opened take web, store-page and mail addresses, transfers web addresses only, the
// promotion's picture a web address and its link a web or store-page address, never one the
// opener would refuse, and the installed-app check asks about any well-formed scheme. A store
// page is one in the scheme of a configured store page other than http and https.
TEST(AddressRules, EachUserTakesItsOwnSchemesOfOneReading) {
    struct Restore {
        ~Restore() {
            Config::restoreDefaults();
            platform::Services::reset();
            platform::Navigation::clear();
        }
    } restore;
    platform::Services::reset();
    platform::Navigation::clear();
    Config::set(Config::Key::QuelmLinkIos, "shop-app://apps.example/quelm");
    platform::LogCapture log;
    log.setQuiet(true);

    using Transfer = URLTransport::Address;
    const struct {
        std::string url;
        bool opened;
        Transfer transfer;
        bool picture;
        bool link;
        // The scheme the installed-app check asks about; none: it is never handled.
        const char* scheme;
    } cases[] = {
        {"http://a.example/p.png", true, Transfer::Http, true, true, "http"},
        {"HTTPS://a.example/p.png", true, Transfer::Http, true, true, "https"},
        {"mailto:someone@a.example", true, Transfer::NotHttp, false, false, "mailto"},
        {"mailto://team@a.example", true, Transfer::NotHttp, false, false, "mailto"},
        {"mailto:", false, Transfer::NotHttp, false, false, "mailto"},
        {"shop-app://apps.example/other", true, Transfer::NotHttp, false, true, "shop-app"},
        {"Shop-App://apps.example/other", true, Transfer::NotHttp, false, true, "shop-app"},
        {"shop-app:apps.example/other", false, Transfer::NotHttp, false, false, "shop-app"},
        {"shop-app://", false, Transfer::NotHttp, false, false, "shop-app"},
        {"market://details?id=x", false, Transfer::NotHttp, false, false, "market"},
        {"quelm://", false, Transfer::NotHttp, false, false, "quelm"},
        {"file:///etc/passwd", false, Transfer::NotHttp, false, false, "file"},
        {"javascript:alert(1)", false, Transfer::NotHttp, false, false, "javascript"},
        {"https://", false, Transfer::Malformed, false, false, "https"},
        {"http:///etc/passwd", false, Transfer::Malformed, false, false, "http"},
        {"https:///etc/passwd", false, Transfer::Malformed, false, false, "https"},
        {"http:a.example", false, Transfer::Malformed, false, false, "http"},
        {"https://a.example/a b", false, Transfer::Malformed, false, false, "https"},
        {"https://a.example/\n", false, Transfer::Malformed, false, false, "https"},
        {"//a.example/p.png", false, Transfer::NotHttp, false, false, ""},
        {"name;rm -rf ~://", false, Transfer::NotHttp, false, false, ""},
        {"", false, Transfer::NotHttp, false, false, ""},
    };
    std::set<std::string> schemes;
    for (const auto& c : cases)
        if (*c.scheme) schemes.insert(c.scheme);
    platform::CanOpenUrl::setInstalledSchemes(schemes);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(platform::Url(c.url).scheme(), c.scheme);
        platform::Navigation::clear();
        platform::navigateToURL(c.url);
        const bool opened = platform::Navigation::requested().size() == 1u;
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(URLTransport::check(c.url), c.transfer);
        EXPECT_EQ(BrevmontPromo::acceptedPicture(c.url), c.picture);
        EXPECT_EQ(BrevmontPromo::acceptedLink(c.url), c.link);
        // Whatever the panel shows, its tap opens.
        if (BrevmontPromo::acceptedLink(c.url)) {
            EXPECT_TRUE(opened);
        }
        EXPECT_EQ(platform::CanOpenUrl::canOpen(c.url), *c.scheme != '\0');
    }
    // A refused link is logged escaped.
    EXPECT_NE(
        std::find(log.lines().begin(), log.lines().end(), "navigateToURL: refused \"https://a.example/\\n\""),
        log.lines().end());
}

} // namespace
