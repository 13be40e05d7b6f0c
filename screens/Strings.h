#pragma once

#include <string>

#include "platform/Value.h"

namespace zolvane {

// The texts the player sees, by key, in the current language.
class Strings {
public:
    Strings() = delete;

    // The text of `key` in the current language, else in English, else "".
    static std::string str(const std::string& key);
    // "en", "ru" or "fr"; any other code selects English.
    static void setLanguage(const std::string& code);
};

// Replaces "{0}" with the value's text (numbers in their shortest decimal form).
std::string substitute(const std::string& text, const platform::Value& value);

} // namespace zolvane
