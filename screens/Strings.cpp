/*
 * Looks texts up in three constant tables of key and text pairs, chosen by a language code. A
 * lookup tries the current language's table, then the English one, and finally returns the key
 * itself. An entry made by `deployed` holds no text and reads it from Config at each lookup
 * instead. The chosen language is a process-wide optional; while it is empty, the platform's
 * reported language is used. `substitute` fills numbered placeholders in a looked-up text with
 * values.
 */
#include "screens/Strings.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "game/Config.h"
#include "platform/Capabilities.h"

namespace zolvane {
namespace {

using ConfigKey = Config::Key;

// A table entry: a text of the game, or a deployment value kept in `Config`.
struct Entry {
    // Matched by exact, case-sensitive comparison.
    std::string_view key;
    std::string_view text;
    // Set only through `deployed`; when present, `text` stays empty and the lookup reads this
    // Config key.
    std::optional<ConfigKey> config = std::nullopt;
};

// An entry whose text is the Config value for `config`, read at each lookup.
constexpr Entry deployed(std::string_view key, ConfigKey config) {
    return Entry{key, {}, config};
}

// The fallback for every language. A key missing or empty in the current table is looked up here,
// so a key absent from this table too shows as its own name.
constexpr std::array kEnglish = {
    Entry{"share_text", "OMG! I got {0} points in Zolvane #zolvane"},
    deployed("zolvane_link_ios", ConfigKey::ZolvaneLinkIos),
    deployed("zolvane_link_android", ConfigKey::ZolvaneLinkAndroid),
    deployed("quelm_link_ios", ConfigKey::QuelmLinkIos),
    deployed("quelm_link_android", ConfigKey::QuelmLinkAndroid),
    Entry{"new best", "new best!"},
    Entry{"best", "best: {0}"},
    Entry{"taptostart", "Tap to step"},
    Entry{"stray", "Do not stray from the path!"},
    Entry{"hesitate", "Do not hesitate!"},
    Entry{"taptorestart", "Tap to restart"},
    Entry{"unlock", "Congratulations!\nYou have unlocked a new pattern:\n{0}!\n"},
    Entry{"next unlock", "Score {0} to unlock a new pattern!"},
    Entry{"nomore unlock", "You have unlocked all patterns!"},
    Entry{"wetried", "thank you!"},
    Entry{"give5", "give 5!"},
    Entry{"developed by", "developed by:"},
    deployed("studio", ConfigKey::StudioName),
    deployed("names", ConfigKey::DeveloperNames),
    deployed("mailto", ConfigKey::ContactAddress),
    Entry{"abyss", "abyss 1"},
    Entry{"abyss_l", "abyss 2"},
    Entry{"abyss_r", "abyss 3"},
    Entry{"jump", "jump!"},
    Entry{"drift", "drift"},
    Entry{"run", "run, forrest, run"},
    Entry{"runup", "running start"},
    Entry{"stairs3", "stairs"},
    Entry{"leap", "leap of faith"},
    Entry{"bridge", "drawbridge"},
    Entry{"reactor", "reactor"},
    Entry{"gate", "gates"},
    Entry{"conveyor", "conveyor"},
    Entry{"guilotines", "guillotines"},
    Entry{"relax road", "alleyway"},
    Entry{"dizzy road", "dizzy road"},
    Entry{"pump", "pump"},
    Entry{"corkscrew", "corkscrew"},
    Entry{"passage", "passage"},
    Entry{"square", "square"},
    Entry{"arc", "arc"},
    Entry{"stack", "deck"},
    Entry{"elevator", "elevator"},
    Entry{"elevator2", "one chance elevator"},
    Entry{"floating", "floating points"},
    Entry{"passage2", "moving passage"},
    Entry{"deck2", "magician's deck"},
    Entry{"islands", "floating islands"},
    Entry{"tap", "tap!"},
    Entry{"over tile", "over the tile"},
    Entry{"dont tap", "don't tap!"},
    Entry{"over abyss", "over the abyss"},
    Entry{"classic mode", "classic mode"},
    Entry{"dark mode", "hardcore mode"},
    Entry{"warning", "warning!"},
    Entry{"dark desc",
          "In hardcore mode the game is constantly accelerating and you have only one round, so watch out!"},
    Entry{"tap to continue", "tap anywhere to start playing"},
};

// The store addresses and the contact address are left to the English table.
constexpr std::array kRussian = {
    Entry{"share_text", "Ничего себе! Я набрал {0} очков в Zolvane! #zolvane"},
    Entry{"new best", "новый рекорд!"},
    Entry{"best", "рекорд: {0}"},
    Entry{"taptostart", "Коснись экрана чтобы сделать шаг"},
    Entry{"stray", "Не сходи с пути!"},
    Entry{"hesitate", "Не медли!"},
    Entry{"taptorestart", "Коснись, чтобы начать заново"},
    Entry{"unlock", "Поздравляем!\nВы разблокировали новый участок пути:\n{0}!\n"},
    Entry{"next unlock", "Наберите {0} чтобы открыть новый участок!"},
    Entry{"nomore unlock", "Вы открыли все участки!"},
    Entry{"wetried", "спасибо!"},
    Entry{"give5", "Дать пять!"},
    Entry{"developed by", "разработчики:"},
    deployed("studio", ConfigKey::StudioName),
    deployed("names", ConfigKey::DeveloperNamesRu),
    Entry{"abyss", "пропасть 1"},
    Entry{"abyss_l", "пропасть 2"},
    Entry{"abyss_r", "пропасть 3"},
    Entry{"jump", "прыжок!"},
    Entry{"drift", "дрейф"},
    Entry{"run", "беги, форрест, беги"},
    Entry{"runup", "разбег"},
    Entry{"stairs3", "лестница"},
    Entry{"leap", "прыжок веры"},
    Entry{"bridge", "подъёмный мост"},
    Entry{"reactor", "реактор"},
    Entry{"gate", "ворота"},
    Entry{"conveyor", "конвейер"},
    Entry{"guilotines", "гильотины"},
    Entry{"relax road", "переулок"},
    Entry{"dizzy road", "петляющая дорога"},
    Entry{"pump", "насос"},
    Entry{"corkscrew", "штопор"},
    Entry{"passage", "проход"},
    Entry{"square", "квадрат"},
    Entry{"arc", "арка"},
    Entry{"stack", "колода"},
    Entry{"elevator", "лифт"},
    Entry{"elevator2", "лифт одного шанса"},
    Entry{"floating", "плавающие точки"},
    Entry{"passage2", "движущийся проход"},
    Entry{"deck2", "колода фокусника"},
    Entry{"islands", "парящие острова"},
    Entry{"tap", "жми!"},
    Entry{"over tile", "над плиткой"},
    Entry{"dont tap", "не жми!"},
    Entry{"over abyss", "над пропастью"},
    Entry{"classic mode", "обычная игра"},
    Entry{"dark mode", "сложный режим"},
    Entry{"warning", "внимание!"},
    Entry{"dark desc",
          "В сложном режиме игра всё время ускоряется, а попытка у тебя только одна, так что будь начеку!"},
    Entry{"tap to continue", "коснись экрана, чтобы начать"},
};

// Matches English in its deployed keys, except the first store link, which reads a separate Config
// key.
constexpr std::array kFrench = {
    Entry{"share_text", "OMG ! J'ai fait {0} points à Zolvane #zolvane"},
    deployed("zolvane_link_ios", ConfigKey::ZolvaneLinkIosFr),
    deployed("zolvane_link_android", ConfigKey::ZolvaneLinkAndroid),
    deployed("quelm_link_ios", ConfigKey::QuelmLinkIos),
    deployed("quelm_link_android", ConfigKey::QuelmLinkAndroid),
    Entry{"new best", "nouveau record !"},
    Entry{"best", "meilleur : {0}"},
    Entry{"taptostart", "Appuyez pour faire des pas"},
    Entry{"stray", "Ne vous éloignez pas du chemin"},
    Entry{"hesitate", "N'hésitez pas !"},
    Entry{"taptorestart", "Appuyez pour recommencer"},
    Entry{"unlock", "Félicitation !\nVous avez débloqué un nouveau modèle :\n{0}!\n"},
    Entry{"next unlock", "Atteignez {0} pour débloquer un nouveau modèle !"},
    Entry{"nomore unlock", "Vous avez débloqué tous les modèles !"},
    Entry{"wetried", "merci !"},
    Entry{"give5", "notez 5 !"},
    Entry{"developed by", "développé par :"},
    deployed("studio", ConfigKey::StudioName),
    deployed("names", ConfigKey::DeveloperNames),
    deployed("mailto", ConfigKey::ContactAddress),
    Entry{"abyss", "abîme 1"},
    Entry{"abyss_l", "abîme 2"},
    Entry{"abyss_r", "abîme 3"},
    Entry{"jump", "saut !"},
    Entry{"drift", "dérive"},
    Entry{"run", "cours, forrest, cours"},
    Entry{"runup", "élan"},
    Entry{"stairs3", "escalier"},
    Entry{"leap", "saut de la foi"},
    Entry{"bridge", "pont-levis"},
    Entry{"reactor", "réacteur"},
    Entry{"gate", "portes"},
    Entry{"conveyor", "convoyeur"},
    Entry{"guilotines", "guillotines"},
    Entry{"relax road", "ruelle"},
    Entry{"dizzy road", "route vertigineuse"},
    Entry{"pump", "pompe"},
    Entry{"corkscrew", "tire-bouchon"},
    Entry{"passage", "passage"},
    Entry{"square", "carré"},
    Entry{"arc", "arc"},
    Entry{"stack", "paquet"},
    Entry{"elevator", "ascenseur"},
    Entry{"elevator2", "ascenseur sans retour"},
    Entry{"floating", "points flottants"},
    Entry{"passage2", "passage mouvant"},
    Entry{"deck2", "paquet du magicien"},
    Entry{"islands", "îles flottantes"},
    Entry{"tap", "appuyez !"},
    Entry{"over tile", "sur la case"},
    Entry{"dont tap", "n'appuyez pas !"},
    Entry{"over abyss", "au-dessus de l'abîme"},
    Entry{"classic mode", "mode classique"},
    Entry{"dark mode", "mode hardcore"},
    Entry{"warning", "attention !"},
    Entry{"dark desc", "En mode hardcore, le jeu accélère sans cesse et vous n'avez qu'une seule manche : "
                       "restez vigilant !"},
    Entry{"tap to continue", "touchez l'écran pour jouer"},
};

// Codes must match exactly: "fr_FR" or "EN" get an empty span, and an empty span is how callers
// tell that there is no table.
std::span<const Entry> tableOf(std::string_view code) {
    if (code == "en") return kEnglish;
    if (code == "ru") return kRussian;
    if (code == "fr") return kFrench;
    return {};
}

// The text of `key` in one table; empty when the table lacks it.
std::string textIn(std::span<const Entry> table, std::string_view key) {
    // A linear search in which the first entry with the key wins; an empty span finds nothing.
    const auto found = std::find_if(table.begin(), table.end(), [&](const Entry& e) { return e.key == key; });
    if (found == table.end()) return {};
    // An empty Config value counts as missing, just like an absent key, so the caller's fallback
    // applies.
    return found->config ? Config::get(*found->config) : std::string(found->text);
}

// The language chosen for the program's run, if any.
std::optional<std::string>& chosenLanguage() {
    // A function-local static, built on first use and shared by every lookup for the rest of the
    // run; empty means follow the device.
    static std::optional<std::string> chosen;
    return chosen;
}

} // namespace

std::string Strings::str(const std::string& key) {
    // A code without a table gives the empty span, so this yields empty and English answers
    // instead.
    std::string text = textIn(tableOf(language()), key);
    // For example, in Russian "names" reads the Russian names key. If that Config value is empty,
    // English's "names" reads its own key, and if that is empty too the result is "names".
    if (text.empty()) text = textIn(kEnglish, key);
    // An entry whose text is empty also falls through, so an empty translation is never shown.
    return text.empty() ? key : text;
}

void Strings::setLanguage(const std::string& code) {
    // Unknown codes are stored as "en" rather than dropped, so after setLanguage("de") the
    // device's language is no longer followed.
    chosenLanguage() = tableOf(code).empty() ? "en" : code;
}

void Strings::followDevice() {
    chosenLanguage().reset();
}

std::string Strings::language() {
    // value_or evaluates its argument first, so the platform is asked for its language on every
    // call, even while a choice is set.
    return chosenLanguage().value_or(platform::Capabilities::language());
}

std::vector<std::string> Strings::keys(const std::string& code) {
    std::vector<std::string> keys;
    // Deployed entries are listed too. The Russian table has no store-link or contact keys, so its
    // list is shorter than English's.
    for (const Entry& entry : tableOf(code))
        keys.emplace_back(entry.key);
    return keys;
}

std::string substitute(const std::string& text, const platform::Value& value) {
    // A list value spreads its elements over indices 0, 1 and so on. Any other value is viewed as
    // a one-element span over itself, so it fills only {0}.
    const platform::Value::List list = value.list();
    const std::span<const platform::Value> args =
        list ? std::span<const platform::Value>(*list) : std::span<const platform::Value>(&value, 1);
    std::string result = text;
    std::string filled;
    for (std::size_t index = 0; index < args.size(); ++index) {
        const std::string placeholder = "{" + std::to_string(index) + "}";
        std::size_t found = result.find(placeholder);
        // An index whose placeholder is absent is skipped before its value is turned into text.
        if (found == std::string::npos) continue;
        const std::string filler = args[index].toString();
        filled.clear();
        std::size_t at = 0;
        // One pass over the text: what a value brings in lies behind the search.
        for (; found != std::string::npos; found = result.find(placeholder, at)) {
            // Copies the text between the previous match and this one, then the value. For
            // example, "{0}-{0}" with 7 builds "7", then "7-", then "7-7".
            filled.append(result, at, found - at);
            filled += filler;
            at = found + placeholder.size();
        }
        // The text after the last match.
        filled.append(result, at);
        // Swapping keeps both buffers' storage for the next index instead of copying.
        result.swap(filled);
    }
    return result;
}

} // namespace zolvane
