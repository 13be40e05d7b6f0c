/*
 * Keeps one scriptable `ServiceAnswer` per network and format in a static 3-by-2 table indexed by
 * the enums' order. Callers read a copy with `answer`, and `script`, `setAll` and `reset`
 * overwrite entries.
 */
#include "platform/AdNetworks.h"

#include <array>

namespace platform {

namespace {

using Answers = std::array<std::array<ServiceAnswer, 2>, 3>;

Answers& answers() {
    static Answers sAnswers;
    return sAnswers;
}

ServiceAnswer& slot(AdNetworks::Network network, AdNetworks::Format format) {
    // AdMob (1) with Interstitial (1) reads the entry at row 1, column 1.
    return answers()[static_cast<size_t>(network)][static_cast<size_t>(format)];
}

} // namespace

ServiceAnswer AdNetworks::answer(Network network, Format format) {
    // A copy is returned, so scripting later does not change an answer already taken.
    return slot(network, format);
}

void AdNetworks::script(Network network, Format format, ServiceAnswer answer) {
    slot(network, format) = std::move(answer);
}

void AdNetworks::setAll(const ServiceAnswer& answer) {
    for (auto& network : answers())
        network.fill(answer);
}

void AdNetworks::reset() {
    setAll(ServiceAnswer::succeed());
}

const char* AdNetworks::name(Network network) noexcept {
    switch (network) {
    case Network::AudienceNetwork:
        return "Audience Network";
    case Network::AdMob:
        return "AdMob";
    case Network::IAd:
        return "iAd";
    }
    return "";
}

} // namespace platform
