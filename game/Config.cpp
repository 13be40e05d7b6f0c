#include "game/Config.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/Error.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/RegularFile.h"
#include "platform/Url.h"

namespace zolvane {
namespace {

using Key = Config::Key;

struct Entry {
    Key key;
    const char* name;
    const char* fallback;
    // Server addresses must be usable as the start of a request's URL.
    bool address = false;
    // A list of URL schemes.
    bool schemes = false;
};

// Port 9 (discard) on this machine: a request is refused at once and nothing leaves it.
constexpr const char* kNowhere = "http://127.0.0.1:9";

constexpr std::array kEntries = {
    Entry{Key::SettingsServer, "settings_server", kNowhere, true},
    Entry{Key::PromoServer, "promo_server", kNowhere, true},
    Entry{Key::AnalyticsServer, "analytics_server", kNowhere, true},
    Entry{Key::AdAndroidAdmobBanner, "ad_android_admob_banner", "ca-app-pub-0000000000000000/0000000001"},
    Entry{Key::AdAndroidAdmobInterstitial, "ad_android_admob_interstitial",
          "ca-app-pub-0000000000000000/0000000002"},
    Entry{Key::AdAndroidFbBanner, "ad_android_fb_banner", "000000000000000_000000000000001"},
    Entry{Key::AdAndroidFbInterstitial, "ad_android_fb_interstitial", "000000000000000_000000000000002"},
    Entry{Key::AdIosAdmobBanner, "ad_ios_admob_banner", "ca-app-pub-0000000000000000/0000000003"},
    Entry{Key::AdIosAdmobInterstitial, "ad_ios_admob_interstitial", "ca-app-pub-0000000000000000/0000000004"},
    Entry{Key::AdIosFbBanner, "ad_ios_fb_banner", "000000000000000_000000000000003"},
    Entry{Key::AdIosFbInterstitial, "ad_ios_fb_interstitial", "000000000000000_000000000000004"},
    Entry{Key::AdTestDevice, "ad_test_device", "0000000000000000000000000000000000000000"},
    Entry{Key::AppStoreId, "app_store_id", "000000000"},
    Entry{Key::ZolvaneLinkIos, "zolvane_link_ios", "https://apps.example/ios/zolvane"},
    Entry{Key::ZolvaneLinkIosFr, "zolvane_link_ios_fr", "https://apps.example/ios/fr/zolvane"},
    Entry{Key::ZolvaneLinkAndroid, "zolvane_link_android", "https://apps.example/android/zolvane"},
    Entry{Key::QuelmLinkIos, "quelm_link_ios", "https://apps.example/ios/quelm"},
    Entry{Key::QuelmLinkAndroid, "quelm_link_android", "https://apps.example/android/quelm"},
    Entry{Key::StudioName, "studio_name", "Brevmont"},
    Entry{Key::DeveloperNames, "developer_names", "Oren Vale\nIda Marsh"},
    Entry{Key::DeveloperNamesRu, "developer_names_ru", "Орен Вейл\nИда Марш"},
    Entry{Key::ContactAddress, "contact_address", "hello@brevmont.example"},
    Entry{Key::InstalledApps, "installed_apps", "", false, true},
};

// Values are found by the key's number.
constexpr bool inKeyOrder() {
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        if (static_cast<std::size_t>(kEntries[i].key) != i) return false;
    }
    return kEntries.size() == static_cast<std::size_t>(Key::InstalledApps) + 1;
}
static_assert(inKeyOrder());

// The largest configuration file read: far above any real one, so a wrong path (a log, a
// picture) is refused quickly with a clear message.
constexpr std::size_t kMaxFileSize = 64 * 1024;

const Entry& entryOf(Key key) {
    return kEntries.at(static_cast<std::size_t>(key));
}

std::array<std::string, kEntries.size()> defaults() {
    std::array<std::string, kEntries.size()> values;
    for (std::size_t i = 0; i < kEntries.size(); ++i)
        values[i] = kEntries[i].fallback;
    return values;
}

// The store pages, whose schemes the links opened take besides the web's.
constexpr std::array kStorePages = {Key::ZolvaneLinkIos, Key::ZolvaneLinkIosFr, Key::ZolvaneLinkAndroid,
                                    Key::QuelmLinkIos, Key::QuelmLinkAndroid};

// Tells the link opener the store pages' schemes: called whenever values change.
void publishStorePages(const std::array<std::string, kEntries.size()>& current) {
    std::vector<std::string> schemes;
    for (Key key : kStorePages) {
        const platform::Url page(current[static_cast<std::size_t>(key)]);
        if (page.hierarchical()) schemes.push_back(page.scheme());
    }
    platform::Navigation::setStoreSchemes(std::move(schemes));
}

std::array<std::string, kEntries.size()>& values() {
    static std::array<std::string, kEntries.size()> current = [] {
        std::array<std::string, kEntries.size()> made = defaults();
        publishStorePages(made);
        return made;
    }();
    return current;
}

std::vector<std::string> schemesIn(const std::string& list) {
    std::vector<std::string> schemes;
    std::size_t start = 0;
    while (start < list.size()) {
        const std::size_t end = std::min(list.find_first_of(" ,", start), list.size());
        if (end > start) schemes.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return schemes;
}

// What a value must be, for the message that refuses it.
std::string wanted(Key key) {
    return entryOf(key).schemes ? "URL schemes (a letter, then letters, digits, '+', '-' or '.')"
                                : "an http:// or https:// address";
}

// The value as it will be kept, or none when it cannot be. A server address may end in "/",
// which is dropped, since the game appends paths that begin with one.
std::optional<std::string> accepted(Key key, std::string value) {
    if (entryOf(key).schemes) {
        for (const std::string& scheme : schemesIn(value)) {
            if (platform::Url(scheme + ":").scheme().size() != scheme.size()) return std::nullopt;
        }
        return value;
    }
    if (!entryOf(key).address) return value;
    while (!value.empty() && value.back() == '/')
        value.pop_back();
    if (!platform::Url(value).web()) return std::nullopt;
    return value;
}

// Outside text (a value, a key or path as given) in a message: escaped, so that the message stays
// one line and drives no terminal.
std::string inQuotes(std::string_view text) {
    return "\"" + platform::logSafe(text) + "\"";
}

std::string kindOf(const nlohmann::json& value) {
    if (value.is_number()) return "a number";
    if (value.is_boolean()) return "a boolean";
    if (value.is_null()) return "null";
    if (value.is_array()) return "a list";
    return "an object";
}

std::string environmentVariable(Key key) {
    std::string variable = "ZOLVANE_";
    for (char c : Config::name(key)) {
        variable += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return variable;
}

// Checks every pair first and keeps them only when all are good, so a bad override never
// leaves half of a file applied. `describe` names a key as its source knows it.
template <class Describe> void applyAll(std::vector<std::pair<Key, std::string>> pairs, Describe describe) {
    for (auto& [key, value] : pairs) {
        std::optional<std::string> kept = accepted(key, value);
        if (!kept) {
            throw platform::ArgumentError(describe(key) + " needs " + wanted(key) + ", not " +
                                          inQuotes(value));
        }
        value = std::move(*kept);
    }
    for (auto& [key, value] : pairs)
        values()[static_cast<std::size_t>(key)] = std::move(value);
    publishStorePages(values());
}

std::string readFile(const std::string& path) {
    platform::RegularFile::Contents contents = platform::RegularFile::read(path, kMaxFileSize);
    if (contents.found == platform::RegularFile::Found::TooLarge) {
        throw platform::ArgumentError("Configuration file " + inQuotes(path) + " is larger than " +
                                      std::to_string(kMaxFileSize) + " bytes");
    }
    if (contents.found == platform::RegularFile::Found::Folder) contents.problem = std::strerror(EISDIR);
    if (!contents) {
        throw platform::ArgumentError("Cannot read configuration file " + inQuotes(path) + ": " +
                                      contents.problem);
    }
    return std::move(contents.bytes);
}

} // namespace

const std::string& Config::get(Key key) {
    return values().at(static_cast<std::size_t>(key));
}

void Config::set(Key key, std::string value) {
    applyAll({{key, std::move(value)}}, [](Key k) { return "Configuration key " + inQuotes(name(k)); });
}

std::string_view Config::name(Key key) noexcept {
    const auto index = static_cast<std::size_t>(key);
    return index < kEntries.size() ? kEntries[index].name : "";
}

std::optional<Config::Key> Config::keyNamed(std::string_view name) noexcept {
    for (const Entry& entry : kEntries) {
        if (entry.name == name) return entry.key;
    }
    return std::nullopt;
}

const std::vector<Config::Key>& Config::keys() {
    static const std::vector<Key> all = [] {
        std::vector<Key> list;
        for (const Entry& entry : kEntries)
            list.push_back(entry.key);
        return list;
    }();
    return all;
}

std::set<std::string> Config::installedApps() {
    const std::vector<std::string> schemes = schemesIn(get(Key::InstalledApps));
    return {schemes.begin(), schemes.end()};
}

void Config::loadFile(const std::string& path) {
    const std::string text = readFile(path);
    const std::string prefix = "Configuration file " + inQuotes(path);
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // The library's messages begin with its own bracketed error code.
        std::string message = e.what();
        if (const std::size_t end = message.find("] "); end != std::string::npos) message.erase(0, end + 2);
        throw platform::ArgumentError(prefix + " is not valid JSON: " + platform::logSafe(message));
    }
    if (!document.is_object()) {
        throw platform::ArgumentError(prefix + " must hold one JSON object of keys to texts");
    }
    std::vector<std::pair<Key, std::string>> pairs;
    for (const auto& [name, value] : document.items()) {
        const std::optional<Key> key = keyNamed(name);
        if (!key) throw platform::ArgumentError(prefix + ": unknown key " + inQuotes(name));
        if (!value.is_string()) {
            throw platform::ArgumentError(prefix + ": key " + inQuotes(name) + " needs a text, not " +
                                          kindOf(value));
        }
        pairs.emplace_back(*key, value.get<std::string>());
    }
    applyAll(std::move(pairs), [&](Key k) { return prefix + ": key " + inQuotes(Config::name(k)); });
}

void Config::applyEnvironment() {
    std::vector<std::pair<Key, std::string>> pairs;
    for (const Entry& entry : kEntries) {
        const char* value = std::getenv(environmentVariable(entry.key).c_str());
        if (value && *value) pairs.emplace_back(entry.key, value);
    }
    applyAll(std::move(pairs), [](Key k) { return "Environment variable " + environmentVariable(k); });
}

void Config::restoreDefaults() {
    values() = defaults();
    publishStorePages(values());
}

} // namespace zolvane
