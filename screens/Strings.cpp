#include "screens/Strings.h"

#include <map>

namespace zolvane {

namespace {

// The English texts the game root shows.
const std::map<std::string, std::string>& english() {
    static const std::map<std::string, std::string> table{
        {"new best", "new best!"},
        {"best", "best: {0}"},
        {"taptostart", "Tap to step"},
        {"stray", "Do not stray from the path!"},
        {"hesitate", "Do not hesitate!"},
        {"taptorestart", "Tap to restart"},
        {"unlock", "Congratulations!\nYou have unlocked a new pattern:\n{0}!\n"},
        {"next unlock", "Score {0} to unlock a new pattern!"},
        {"nomore unlock", "You have unlocked all patterns!"},
        {"classic mode", "classic mode"},
    };
    return table;
}

} // namespace

std::string Strings::str(const std::string& key) {
    auto found = english().find(key);
    return found == english().end() ? "" : found->second;
}

void Strings::setLanguage(const std::string&) {}

std::string substitute(const std::string& text, const platform::Value& value) {
    static const std::string placeholder = "{0}";
    const std::string replacement = value.toString();
    std::string result;
    size_t from = 0;
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, from)) {
        result.append(text, from, at - from).append(replacement);
        from = at + placeholder.size();
    }
    return result.append(text, from, std::string::npos);
}

} // namespace zolvane
