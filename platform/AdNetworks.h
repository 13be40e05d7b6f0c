#pragma once

#include "platform/ServiceAnswer.h"

namespace platform {

// How the three ad networks' stand-ins (the Audience Network classes FP*, AdMob, IAd) answer
// their loads, per network and format. They serve placeholder creatives, drawn as native
// views and marked as placeholders, so the whole advertising flow can be seen: every load
// succeeds by default (the program's "--ads placeholder"); `setAll` with a failure makes every
// load fail as on a device without a network ("--ads none"); tests script each network.
class AdNetworks {
public:
    AdNetworks() = delete;

    enum class Network { AudienceNetwork, AdMob, IAd };
    enum class Format { Banner, Interstitial };

    static ServiceAnswer answer(Network network, Format format);
    static void script(Network network, Format format, ServiceAnswer answer);
    static void setAll(const ServiceAnswer& answer);
    // Every load succeeds again.
    static void reset();

    // The network's name as its placeholders show it.
    static const char* name(Network network) noexcept;
    // What a load fails with where there is no network.
    static constexpr const char* kOffline = "The Internet connection appears to be offline.";
};

} // namespace platform
