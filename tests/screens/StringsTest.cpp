/*
 * Checks the string tables and the placeholder filler. Lookups go to the chosen table, then to
 * English, then to the key itself. Deployment values from Config come through the tables.
 * substitute fills the "{n}" markers. The device language is set through platform::Capabilities,
 * while Strings::setLanguage fixes a language until followDevice is called; SetUp and TearDown
 * reset both of these, and Config as well, so no test carries its language or values into the next
 * one.
 */
#include "screens/Strings.h"

#include "game/Config.h"
#include "game/PathPatterns.h"
#include "platform/Capabilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>

namespace {

using namespace zolvane;
using Key = Config::Key;

class StringsTest : public testing::Test {
protected:
    // Every test starts out following the device, whatever the previous test chose.
    void SetUp() override { Strings::followDevice(); }
    void TearDown() override {
        Strings::followDevice();
        // Puts back the device language captured when the fixture was built.
        platform::Capabilities::setLanguage(mDeviceLanguage);
        Config::restoreDefaults();
    }

    // Sets the device language and looks up one key; while no language is chosen, the lookup
    // follows the device.
    static std::string on(const std::string& device, const std::string& key) {
        platform::Capabilities::setLanguage(device);
        return Strings::str(key);
    }

private:
    // Read during construction, before any test changes the device language.
    std::string mDeviceLanguage = platform::Capabilities::language();
};

// Wraps the items in a list Value, the form substitute takes when there are several placeholders.
platform::Value list(std::initializer_list<platform::Value> items) {
    return platform::Value(std::make_shared<platform::ValueList>(items));
}

TEST_F(StringsTest, LooksUpPerKeyWithEnglishThenTheKeyAsFallback) {
    struct Case {
        const char* device;
        const char* key;
        std::string text;
    } cases[] = {
        {"en", "best", "best: {0}"},
        {"ru", "best", "рекорд: {0}"},
        {"fr", "best", "meilleur : {0}"},
        // Only the exact codes have tables.
        {"de", "best", "best: {0}"},
        {"fr_FR", "best", "best: {0}"},
        {"RU", "best", "best: {0}"},
        {"", "best", "best: {0}"},
        // Russian has no store addresses and no contact address: English gives them.
        {"ru", "quelm_link_ios", Config::get(Key::QuelmLinkIos)},
        {"ru", "zolvane_link_android", Config::get(Key::ZolvaneLinkAndroid)},
        {"ru", "mailto", Config::get(Key::ContactAddress)},
        {"ru", "studio", Config::get(Key::StudioName)},
        {"ru", "names", Config::get(Key::DeveloperNamesRu)},
        {"fr", "zolvane_link_ios", Config::get(Key::ZolvaneLinkIosFr)},
        {"fr", "names", Config::get(Key::DeveloperNames)},
        {"en", "zolvane_link_ios", Config::get(Key::ZolvaneLinkIos)},
        // A key no table has (a pattern without a display name) shows as itself.
        {"en", "stripes", "stripes"},
        {"ru", "stripes", "stripes"},
        {"fr", "stripes", "stripes"},
        {"de", "stack2", "stack2"},
        {"en", "", ""},
        {"ru", "stack", "колода"},
        {"fr", "guilotines", "guillotines"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(on(c.device, c.key), c.text) << c.device << " " << c.key;
}

TEST_F(StringsTest, DeploymentValuesAreReadAtEveryLookup) {
    // The value is set after the fixture's reset, so it shows up only if each lookup reads Config
    // afresh rather than once.
    Config::set(Key::QuelmLinkAndroid, "https://store.test/quelm");
    EXPECT_EQ(on("fr", "quelm_link_android"), "https://store.test/quelm");
    // The Russian table has no entry for this key, so the value arrives through English.
    EXPECT_EQ(on("ru", "quelm_link_android"), "https://store.test/quelm");
}

TEST_F(StringsTest, ChosenLanguageWinsUntilTheDeviceIsFollowedAgain) {
    EXPECT_EQ(on("fr", "new best"), "nouveau record !");
    EXPECT_EQ(on("ru", "new best"), "новый рекорд!");

    Strings::setLanguage("fr");
    // The chosen French wins over the Russian device.
    EXPECT_EQ(on("ru", "new best"), "nouveau record !");
    EXPECT_EQ(Strings::language(), "fr");
    Strings::setLanguage("de");
    // A language without a table is refused and English is used instead.
    EXPECT_EQ(Strings::language(), "en");
    // The text is "new best!" while the key is "new best", so this is the English table entry, not
    // the fallback to the key.
    EXPECT_EQ(on("ru", "new best"), "new best!");

    Strings::followDevice();
    EXPECT_EQ(Strings::language(), "ru");
    EXPECT_EQ(Strings::str("new best"), "новый рекорд!");
}

TEST_F(StringsTest, TablesHoldTheirKeysOnceWithTextsAndPlaceholders) {
    const std::vector<std::string> english = Strings::keys("en");
    // English and French hold 57 keys and Russian 52; the five missing from Russian are listed
    // below.
    EXPECT_EQ(english.size(), 57u);
    EXPECT_EQ(Strings::keys("ru").size(), 52u);
    EXPECT_EQ(Strings::keys("fr").size(), 57u);
    EXPECT_TRUE(Strings::keys("de").empty());

    const std::set<std::string> englishSet(english.begin(), english.end());
    std::set<std::string> russianMissing = englishSet;
    for (const std::string& key : Strings::keys("ru"))
        russianMissing.erase(key);
    EXPECT_EQ(russianMissing, (std::set<std::string>{"zolvane_link_ios", "zolvane_link_android",
                                                     "quelm_link_ios", "quelm_link_android", "mailto"}));
    const std::vector<std::string> french = Strings::keys("fr");
    EXPECT_EQ(std::set<std::string>(french.begin(), french.end()), englishSet);

    const std::set<std::string> templates = {"best", "unlock", "next unlock", "share_text"};
    for (const char* code : {"en", "ru", "fr"}) {
        Strings::setLanguage(code);
        const std::vector<std::string> keys = Strings::keys(code);
        // The set of keys is as large as the list only when no key is repeated.
        EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size()) << code;
        for (const std::string& key : keys) {
            const std::string text = Strings::str(key);
            EXPECT_FALSE(text.empty()) << code << " " << key;
            // Exactly the templates hold a placeholder, and it is always "{0}".
            const bool holdsPlaceholder = text.find("{0}") != std::string::npos;
            EXPECT_EQ(holdsPlaceholder, templates.count(key) == 1) << code << " " << key;
            // A template holds exactly one "{" and every other text holds none, so no other brace
            // can be mistaken for a placeholder.
            EXPECT_EQ(std::count(text.begin(), text.end(), '{'), holdsPlaceholder ? 1 : 0)
                << code << " " << key;
        }
    }
}

TEST_F(StringsTest, EveryUnlockablePatternButTwoHasADisplayName) {
    for (const char* code : {"en", "ru", "fr"}) {
        const std::vector<std::string> keys = Strings::keys(code);
        for (const Pattern& pattern : PathPatterns::patterns()) {
            // A pattern whose minBest is zero is not unlockable and needs no display name.
            if (!pattern.header.minBest) continue;
            const std::string& id = pattern.header.id;
            const bool named = std::find(keys.begin(), keys.end(), id) != keys.end();
            // Only stripes and stack2 go without a name, and they show as their ids, as the lookup
            // cases above confirm.
            EXPECT_EQ(named, id != "stripes" && id != "stack2") << code << " " << id;
        }
    }
}

TEST_F(StringsTest, SubstituteFillsPlaceholders) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* text;
        platform::Value value;
        const char* result;
    } cases[] = {
        {"best: {0}", 12, "best: 12"},
        {"{0} and {0}", 7, "7 and 7"},
        {"{0}", 3.0, "3"},
        {"{0}", 0.1 + 0.2, "0.30000000000000004"},
        {"{0}", 1e21, "1e+21"},
        {"{0}", -0.0, "0"},
        {"{0}", nan, "NaN"},
        {"{0}", "deck", "deck"},
        {"{0}-{1}", list({1.5, "x"}), "1.5-x"},
        {"{1}{0}", list({"a", "b"}), "ba"},
        // Placeholders without a value, and texts that only look like them, stay.
        {"{0} {1}", 5, "5 {1}"},
        {"{0}", list({}), "{0}"},
        {"{00} {01} {0x} {} { 0} {0", 5, "{00} {01} {0x} {} { 0} {0"},
        {"{99999999999999999999}", 5, "{99999999999999999999}"},
        {"{{0}}", 5, "{5}"},
        // Index after index over the text built so far: a later index fills what an earlier
        // value brought in, while a value is never searched for its own index again.
        {"{0} {1}", list({"{1}", "b"}), "b b"},
        {"{0}", list({"{1}", "x"}), "x"},
        {"{1}", list({"a", "{0}"}), "{0}"},
        {"{0}{0}", "{0}", "{0}{0}"},
        {"{0}", "{1}", "{1}"},
        {"$& {0} $1", "$&", "$& $& $1"},
        {"", 5, ""},
        {"no placeholder", 5, "no placeholder"},
    };
    // The numeric rows fix the number format: 3.0 prints as 3, 0.1 + 0.2 with seventeen
    // significant digits, 1e21 in exponent form, -0 as 0 and NaN as "NaN". The "$&" and "$1" in a
    // value are copied as plain text.
    for (const Case& c : cases)
        EXPECT_EQ(substitute(c.text, c.value), c.result) << c.text;
}

TEST_F(StringsTest, UnlockMessageEndsWithThePatternName) {
    const std::string english = on("en", "unlock");
    // The English display name of stack is "deck", so the message ends with the pattern name
    // followed by "!" and a newline.
    EXPECT_EQ(substitute(english, Strings::str("stack")),
              "Congratulations!\nYou have unlocked a new pattern:\ndeck!\n");
    const std::string russian = on("ru", "unlock");
    // The Russian template ends the same way, with the pattern name.
    EXPECT_EQ(substitute(russian, Strings::str("stack")),
              "Поздравляем!\nВы разблокировали новый участок пути:\nколода!\n");
}

} // namespace
