/*
 * Keeps every recorded call line in one function-local static list, created on first use; add
 * appends, all returns it, startingWith filters it, and clear empties it.
 */
#include "platform/ServiceCalls.h"

namespace platform {

namespace {

std::vector<std::string>& lines() {
    static std::vector<std::string> sLines;
    return sLines;
}

} // namespace

void ServiceCalls::add(std::string line) {
    lines().push_back(std::move(line));
}

const std::vector<std::string>& ServiceCalls::all() {
    return lines();
}

std::vector<std::string> ServiceCalls::startingWith(const std::string& prefix) {
    std::vector<std::string> result;
    for (const std::string& line : lines())
        if (line.rfind(prefix, 0) == 0) result.push_back(line);
    return result;
}

void ServiceCalls::clear() {
    lines().clear();
}

} // namespace platform
