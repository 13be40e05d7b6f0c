#pragma once

#include <string>

#include "platform/Log.h"
#include "platform/Value.h"

namespace zolvane {

// Writes one log line of the game: the values as text (numbers in their shortest form, as the
// runtime prints them), joined by single blanks.
template <class... T> void log(const T&... values) {
    std::string line;
    bool first = true;
    ((line += first ? "" : " ", line += platform::Value(values).toString(), first = false), ...);
    platform::trace(line);
}

} // namespace zolvane
