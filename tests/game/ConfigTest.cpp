/*
 * Tests the configuration store: its built-in defaults, finding keys by name, overrides from a
 * JSON file, from ZOLVANE_ environment variables and from set, and the errors raised for bad
 * input. The fixture restores the defaults before and after each test, unsets every variable it
 * set and deletes the temporary file, so no test leaks into another. Errors are compared as
 * message text through argumentErrorOf. Refusal cases also check that values stayed unchanged,
 * showing that a refused input is not applied even in part.
 */
#include "game/Config.h"

#include "tests/support/ErrorText.h"
#include "tests/support/HostileFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

using namespace zolvane;
using testing_support::argumentErrorOf;
using Key = Config::Key;

class ConfigTest : public testing::Test {
protected:
    void SetUp() override { Config::restoreDefaults(); }
    void TearDown() override {
        // Every variable set through setVariable is unset here, even when an assertion failed
        // earlier in the test.
        for (const std::string& variable : mVariables)
            unsetenv(variable.c_str());
        Config::restoreDefaults();
        std::filesystem::remove(path());
    }

    std::string path() const { return testing::TempDir() + "zolvane-config-test.json"; }
    std::string write(const std::string& text) const {
        // The temporary stream is closed and flushed at the end of this statement, before the path
        // is returned and loaded.
        std::ofstream(path(), std::ios::binary) << text;
        return path();
    }
    void setVariable(const std::string& name, const std::string& value) {
        setenv(name.c_str(), value.c_str(), 1);
        mVariables.push_back(name);
    }

private:
    std::vector<std::string> mVariables;
};

// True only for non-empty text made wholly of the given characters; empty text gives false, so an
// empty ID fails the shape checks.
bool allOf(const std::string& text, const char* alphabet) {
    return !text.empty() && text.find_first_not_of(alphabet) == std::string::npos;
}

TEST_F(ConfigTest, DefaultsReachNoServerAndHaveTheShapesTheServicesExpect) {
    for (Key key : {Key::SettingsServer, Key::PromoServer, Key::AnalyticsServer}) {
        // rfind from position 0 tests a prefix: every server default points at the loopback
        // address, so tests reach no outside server.
        EXPECT_EQ(Config::get(key).rfind("http://127.0.0.1:", 0), 0u) << Config::name(key);
    }
    for (Key key : {Key::AdAndroidAdmobBanner, Key::AdAndroidAdmobInterstitial, Key::AdIosAdmobBanner,
                    Key::AdIosAdmobInterstitial}) {
        const std::string& id = Config::get(key);
        // 38 characters: an 11-character prefix, 16 digits at positions 11 to 26, a slash at 27,
        // then 10 digits.
        ASSERT_EQ(id.size(), 38u) << id;
        EXPECT_EQ(id.rfind("ca-app-pub-", 0), 0u) << id;
        EXPECT_TRUE(allOf(id.substr(11, 16), "0123456789") && id[27] == '/' &&
                    allOf(id.substr(28), "0123456789"));
    }
    for (Key key : {Key::AdAndroidFbBanner, Key::AdAndroidFbInterstitial, Key::AdIosFbBanner,
                    Key::AdIosFbInterstitial}) {
        const std::string& id = Config::get(key);
        // 31 characters: 15 digits, an underscore at position 15, then 15 more digits.
        ASSERT_EQ(id.size(), 31u) << id;
        EXPECT_TRUE(allOf(id.substr(0, 15), "0123456789") && id[15] == '_' &&
                    allOf(id.substr(16), "0123456789"));
    }
    EXPECT_EQ(Config::get(Key::AdTestDevice).size(), 40u);
    EXPECT_TRUE(allOf(Config::get(Key::AdTestDevice), "0123456789abcdef"));
    EXPECT_EQ(Config::get(Key::AppStoreId).size(), 9u);
    EXPECT_TRUE(allOf(Config::get(Key::AppStoreId), "0123456789"));
    EXPECT_NE(Config::get(Key::DeveloperNames).find('\n'), std::string::npos);
}

TEST_F(ConfigTest, KeysAreFoundByTheirNames) {
    std::set<std::string_view> names;
    for (Key key : Config::keys()) {
        names.insert(Config::name(key));
        EXPECT_EQ(Config::keyNamed(Config::name(key)), key);
    }
    // Equal counts mean no two keys share a name.
    EXPECT_EQ(names.size(), Config::keys().size());
    EXPECT_EQ(Config::keyNamed("settings_server"), Key::SettingsServer);
    // Lookup is case-sensitive, and an unknown name gives an empty result.
    EXPECT_FALSE(Config::keyNamed("Settings_Server"));
}

TEST_F(ConfigTest, FileOverridesOnlyTheKeysItNames) {
    const std::string promo = Config::get(Key::PromoServer);
    Config::loadFile(write(R"({"settings_server": "https://settings.test:8443/",
                               "developer_names": "Ana\nBo", "studio_name": "Stüdio"})"));
    // The trailing slash of an address is dropped when it is stored, and non-ASCII text is kept as
    // given.
    EXPECT_EQ(Config::get(Key::SettingsServer), "https://settings.test:8443");
    EXPECT_EQ(Config::get(Key::DeveloperNames), "Ana\nBo");
    EXPECT_EQ(Config::get(Key::StudioName), "Stüdio");
    EXPECT_EQ(Config::get(Key::PromoServer), promo);

    // An empty object changes nothing: values from the earlier file stay until restoreDefaults.
    Config::loadFile(write("{}"));
    EXPECT_EQ(Config::get(Key::StudioName), "Stüdio");
    Config::restoreDefaults();
    EXPECT_EQ(Config::get(Key::StudioName), "Brevmont");
}

TEST_F(ConfigTest, BadFilesAreRefusedWholeWithTheKeyNamed) {
    const std::string file = "Configuration file \"" + path() + "\"";
    // The parser's own explanation follows the place of the fault.
    const std::string notJson = file + " is not valid JSON: parse error at line 1, column 1: ";
    // Each case pairs file text with the message expected. The cases cover parse failures, a wrong
    // top-level shape, an unknown key, each non-text JSON type, malformed server addresses, bad
    // URL schemes and a file over the 65536-byte limit.
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"", notJson},
        {"<html>", notJson},
        {"{\"studio_name\": \"A\"", file + " is not valid JSON: parse error at line 1, column 20: "},
        {R"(["studio_name"])", file + " must hold one JSON object of keys to texts"},
        {R"("text")", file + " must hold one JSON object of keys to texts"},
        {R"({"studio_name": "A", "studio": "B"})", file + ": unknown key \"studio\""},
        {R"({"app_store_id": 123456789})", file + ": key \"app_store_id\" needs a text, not a number"},
        {R"({"studio_name": null})", file + ": key \"studio_name\" needs a text, not null"},
        {R"({"studio_name": ["A"]})", file + ": key \"studio_name\" needs a text, not a list"},
        {R"({"studio_name": {"en": "A"}})", file + ": key \"studio_name\" needs a text, not an object"},
        {R"({"studio_name": true})", file + ": key \"studio_name\" needs a text, not a boolean"},
        {R"({"studio_name": "A", "settings_server": "ftp://files.test"})",
         file + ": key \"settings_server\" needs an http:// or https:// address, not \"ftp://files.test\""},
        {R"({"promo_server": "http://a b.test"})",
         file + ": key \"promo_server\" needs an http:// or https:// address, not \"http://a b.test\""},
        {R"({"analytics_server": "http:///"})",
         file + ": key \"analytics_server\" needs an http:// or https:// address, not \"http:///\""},
        {R"({"promo_server": "http://[:::::]:80"})",
         file + ": key \"promo_server\" needs an http:// or https:// address, not \"http://[:::::]:80\""},
        {"{\"settings_server\": \"http://" + std::string(254, 'a') + "/\"}",
         file + ": key \"settings_server\" needs an http:// or https:// address, not \"http://" +
             std::string(254, 'a') + "/\""},
        {R"({"analytics_server": "127.0.0.1:80"})",
         file + ": key \"analytics_server\" needs an http:// or https:// address, not \"127.0.0.1:80\""},
        {R"({"installed_apps": "quelm game2://"})",
         file +
             ": key \"installed_apps\" needs URL schemes (a letter, then letters, digits, '+', '-' or '.'), "
             "not \"quelm game2://\""},
        {"{\"studio_name\": \"" + std::string(70000, 'a') + "\"}", file + " is larger than 65536 bytes"},
    };
    for (const Case& c : cases) {
        const std::string error = argumentErrorOf([&] { Config::loadFile(write(c.text)); });
        // A message that ends in a space is compared only as a prefix, because the parser's own
        // explanation follows it; every other message must match exactly.
        if (c.message.back() == ' ') {
            EXPECT_EQ(error.substr(0, c.message.size()), c.message);
        } else {
            EXPECT_EQ(error, c.message);
        }
        // The studio name is still the default after each refused file, including files whose
        // studio_name was valid but whose other key failed.
        EXPECT_EQ(Config::get(Key::StudioName), "Brevmont") << c.text;
    }
}

TEST_F(ConfigTest, UnreadableFilesAreNamed) {
    const std::string missing = testing::TempDir() + "zolvane-no-such-config.json";
    // The system's error text follows the quoted path, for a missing file and for a directory
    // alike.
    EXPECT_EQ(argumentErrorOf([&] { Config::loadFile(missing); }),
              "Cannot read configuration file \"" + missing + "\": No such file or directory");
    EXPECT_EQ(argumentErrorOf([] { Config::loadFile(testing::TempDir()); }),
              "Cannot read configuration file \"" + testing::TempDir() + "\": Is a directory");
}

// A pipe would wait for a writer and a device never end: neither is opened.
TEST_F(ConfigTest, WhatIsNoRegularFileIsRefusedUnread) {
    // Each hostile entry makes a special file at the path. Each must be refused with its reported
    // reason, and for a folder that reason is "Is a directory".
    for (const auto& hostile : testing_support::hostileFiles()) {
        SCOPED_TRACE(hostile.name);
        std::filesystem::remove(path());
        ASSERT_TRUE(hostile.make(path()));
        const std::string found = hostile.found == std::string("a folder") ? "Is a directory" : hostile.found;
        EXPECT_EQ(argumentErrorOf([&] { Config::loadFile(path()); }),
                  "Cannot read configuration file \"" + path() + "\": " + found);
    }
}

TEST_F(ConfigTest, EnvironmentOverridesTheKeysItSets) {
    // As with files, the trailing slash is removed. An empty variable, such as the studio name
    // here, is ignored and keeps the default.
    setVariable("ZOLVANE_SETTINGS_SERVER", "http://127.0.0.1:8080/");
    setVariable("ZOLVANE_CONTACT_ADDRESS", "team@studio.test");
    setVariable("ZOLVANE_STUDIO_NAME", "");
    Config::applyEnvironment();
    EXPECT_EQ(Config::get(Key::SettingsServer), "http://127.0.0.1:8080");
    EXPECT_EQ(Config::get(Key::ContactAddress), "team@studio.test");
    EXPECT_EQ(Config::get(Key::StudioName), "Brevmont");

    Config::restoreDefaults();
    setVariable("ZOLVANE_ANALYTICS_SERVER", "analytics.test");
    EXPECT_EQ(argumentErrorOf([] { Config::applyEnvironment(); }),
              "Environment variable ZOLVANE_ANALYTICS_SERVER needs an http:// or https:// address, not "
              "\"analytics.test\"");
    // ZOLVANE_CONTACT_ADDRESS is still set from above, yet the contact address stays at its
    // default. So when one variable is refused, no variable's value is applied.
    EXPECT_EQ(Config::get(Key::ContactAddress), "hello@brevmont.example");
}

// A refused text from outside is shown escaped: the message stays one line, and neither starts a
// line of its own nor drives the terminal.
TEST_F(ConfigTest, RefusedTextsAreShownEscapedOnOneLine) {
    const std::string wanted = " needs an http:// or https:// address, not ";
    // The carriage return and line feed show in the message as the two-character escapes \r and
    // \n.
    setVariable("ZOLVANE_SETTINGS_SERVER", "http://127.0.0.1:9/s\r\nX-Injected: 1");
    EXPECT_EQ(argumentErrorOf([] { Config::applyEnvironment(); }),
              "Environment variable ZOLVANE_SETTINGS_SERVER" + wanted +
                  R"("http://127.0.0.1:9/s\r\nX-Injected: 1")");
    setVariable("ZOLVANE_SETTINGS_SERVER", "");

    const std::string file = "Configuration file \"" + path() + "\"";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {R"({"promo_server": "http://a.example/\u001b[2J\u007f\tx"})",
         file + ": key \"promo_server\"" + wanted + R"("http://a.example/\x1b[2J\x7f\tx")"},
        {R"({"studio\r\nname": "A"})", file + R"(: unknown key "studio\r\nname")"},
    };
    // Control characters become \x escapes and a tab becomes \t, in values and in key names alike.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(argumentErrorOf([&] { Config::loadFile(write(c.text)); }), c.message);
    }
    // Neither refused file changed the promo server, which keeps its default.
    EXPECT_EQ(Config::get(Key::PromoServer), "http://127.0.0.1:9");
}

TEST_F(ConfigTest, SetChecksAddressesToo) {
    Config::set(Key::PromoServer, "http://127.0.0.1:4000");
    EXPECT_EQ(Config::get(Key::PromoServer), "http://127.0.0.1:4000");
    // set checks addresses as file and environment loading do, and a refused value leaves the
    // previous one in place.
    EXPECT_EQ(argumentErrorOf([] { Config::set(Key::PromoServer, "promo"); }),
              "Configuration key \"promo_server\" needs an http:// or https:// address, not \"promo\"");
    EXPECT_EQ(Config::get(Key::PromoServer), "http://127.0.0.1:4000");
}

TEST_F(ConfigTest, InstalledAppsAreAListOfSchemes) {
    EXPECT_TRUE(Config::installedApps().empty());
    // The names are split on spaces and commas, with surrounding blanks trimmed, and the set
    // merges the repeated name.
    Config::set(Key::InstalledApps, " quelm, game2  shop-app,quelm ");
    EXPECT_EQ(Config::installedApps(), (std::set<std::string>{"game2", "quelm", "shop-app"}));
    // "1up" starts with a digit, so the whole value is refused and the three earlier schemes
    // remain.
    EXPECT_EQ(argumentErrorOf([] { Config::set(Key::InstalledApps, "quelm 1up"); }),
              "Configuration key \"installed_apps\" needs URL schemes (a letter, then letters, digits, '+', "
              "'-' or '.'), not \"quelm 1up\"");
    EXPECT_EQ(Config::installedApps().size(), 3u);
}

} // namespace
