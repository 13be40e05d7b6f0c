#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zolvane {

// Every value that belongs to whoever deploys the game rather than to the game itself: server
// addresses, advertising identifiers, store addresses and the credits. The defaults send nothing
// anywhere (each server address names a closed port on this machine) and name no real account,
// store entry or person. docs/CONFIGURATION.md lists the keys.
//
// Overrides come from a file (`loadFile`, the program's --config FILE) and from the environment
// (`applyEnvironment`, ZOLVANE_<KEY> in upper case). Either applies all of its values or, on the
// first bad one, none, and throws platform::ArgumentError naming the key.
class Config {
public:
    enum class Key {
        // Base addresses (http or https, no path): the game appends its own paths.
        SettingsServer,
        PromoServer,
        AnalyticsServer,
        // Advertising identifiers per platform, network and kind, and the test device's hash.
        AdAndroidAdmobBanner,
        AdAndroidAdmobInterstitial,
        AdAndroidFbBanner,
        AdAndroidFbInterstitial,
        AdIosAdmobBanner,
        AdIosAdmobInterstitial,
        AdIosFbBanner,
        AdIosFbInterstitial,
        AdTestDevice,
        // The game's numeric store id, for the rating prompt.
        AppStoreId,
        // Store pages: the game's own (with its French store page) and the sibling game's.
        ZolvaneLinkIos,
        ZolvaneLinkIosFr,
        ZolvaneLinkAndroid,
        QuelmLinkIos,
        QuelmLinkAndroid,
        // The credits: the studio, the two developers one per line (also in Cyrillic letters for
        // the Russian texts) and the contact address.
        StudioName,
        DeveloperNames,
        DeveloperNamesRu,
        ContactAddress,
        // The URL schemes ("name" of "name://") that count as installed apps where the desktop's
        // handler table is not asked (headless runs), separated by spaces or commas.
        InstalledApps,
    };

    Config() = delete;

    static const std::string& get(Key key);
    // Checks the value as a file's value is checked (server addresses must be http or https).
    static void set(Key key, std::string value);

    // The key's name in files ("settings_server"); the environment variable is ZOLVANE_ and the
    // name in upper case.
    static std::string_view name(Key key) noexcept;
    static std::optional<Key> keyNamed(std::string_view name) noexcept;
    static const std::vector<Key>& keys();

    // The schemes of InstalledApps, each once.
    static std::set<std::string> installedApps();

    // A JSON object of key names to texts.
    static void loadFile(const std::string& path);
    // Every ZOLVANE_<KEY> variable that is set and not empty.
    static void applyEnvironment();
    // Back to the built-in values.
    static void restoreDefaults();
};

} // namespace zolvane
