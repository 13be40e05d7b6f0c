#pragma once

#include <string>
#include <vector>

#include "platform/Value.h"

namespace zolvane {

// The texts the player sees, in English, Russian and French. The language is the device's,
// read from the platform at every lookup, unless one was chosen with `setLanguage`. Store
// addresses, the credits and the contact address come from `Config` at every lookup.
class Strings {
public:
    Strings() = delete;

    // The text of `key` in the current language. Per key: the English text when that language
    // has none (or an empty one), and the key itself when English has none either, so a pattern
    // without a display name shows its id. Never fails.
    static std::string str(const std::string& key);

    // Chooses the language of every later lookup: "en", "ru" or "fr"; any other code gives "en".
    static void setLanguage(const std::string& code);
    // Drops that choice: lookups follow the device's language again.
    static void followDevice();
    // The code lookups use now: the chosen one, or the device's exactly as the platform reports
    // it (a code without a table, such as "de" or "fr_FR", gets the English texts).
    static std::string language();

    // The keys of a language's table in table order; none for a code without a table.
    static std::vector<std::string> keys(const std::string& code);
};

// Replaces every "{0}" in `text` with the value's text (a number in its shortest decimal form,
// an integral one without a decimal point). A list value fills "{0}", "{1}", ... from its
// elements, index after index, each over the text the earlier ones left: a value that brings in
// "{1}" has it filled by the next element, while a value's own "{0}" is not filled again. A
// placeholder without a value stays as it is.
std::string substitute(const std::string& text, const platform::Value& value);

} // namespace zolvane
