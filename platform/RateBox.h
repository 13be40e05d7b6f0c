#pragma once

#include "platform/Object.h"

namespace platform {

// The rating prompt: counts the application's launches and the player's events and tells
// whether it is time to ask for a rating. This stand-in keeps the counts and answers what it
// was told to answer (tests script it); it never shows a prompt of its own.
class RateBox : public Object {
public:
    void onLaunch() noexcept { ++mLaunches; }
    void incrementEventCount() noexcept { ++mEvents; }
    bool areRatingConditionsMet() const noexcept { return mConditionsMet; }

    int launches() const noexcept { return mLaunches; }
    int events() const noexcept { return mEvents; }
    void setConditionsMet(bool value) noexcept { mConditionsMet = value; }

private:
    int mLaunches = 0;
    int mEvents = 0;
    bool mConditionsMet = false;
};

} // namespace platform
