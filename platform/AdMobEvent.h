#pragma once

#include "platform/Event.h"

namespace platform {

// What AdMob announces: an ad received or not received (`isInterstitial` tells the formats
// apart), and a full-screen ad closed.
class AdMobEvent : public Event {
public:
    static constexpr const char* RECEIVED_AD = "RECEIVED_AD";
    static constexpr const char* FAILED_TO_RECEIVE_AD = "FAILED_TO_RECEIVE_AD";
    static constexpr const char* SCREEN_DISMISSED = "SCREEN_DISMISSED";

    explicit AdMobEvent(std::string type, bool isInterstitial = false)
        : Event(std::move(type)), mIsInterstitial(isInterstitial) {}

    bool isInterstitial() const noexcept { return mIsInterstitial; }

    Ref<Event> clone() const override { return make<AdMobEvent>(type(), mIsInterstitial); }

private:
    bool mIsInterstitial;
};

} // namespace platform
