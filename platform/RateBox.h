#pragma once

#include "platform/Object.h"

namespace platform {

// The rating prompt: counts the application's launches and the player's events and tells
// whether it is time to ask for a rating. This stand-in keeps the counts and answers what it
// was told to answer (tests script it); it never shows a prompt of its own. Where the platform
// has no prompt (the default here), nothing is created and `rateBox()` is null.
class RateBox : public Object {
public:
    static bool isSupported() noexcept;
    static void setSupported(bool value) noexcept;
    // Makes the one instance (once); nothing where the prompt is not supported.
    static void create();
    static RateBox* rateBox() noexcept;
    // Tests: no instance, not supported.
    static void reset() noexcept;

    void onLaunch() noexcept { ++mLaunches; }
    void incrementEventCount() noexcept { ++mEvents; }
    bool areRatingConditionsMet() const noexcept { return mConditionsMet; }
    // Whether the store's rating page opens inside the application.
    void setUseInlineStoreView(bool value) noexcept { mInlineStoreView = value; }
    bool useInlineStoreView() const noexcept { return mInlineStoreView; }
    // Opens the store's rating page; here it only counts, telling the inline openings apart.
    void gotoRatingsNow() noexcept { ++(mInlineStoreView ? mInlineRatingPages : mRatingPages); }
    // A "later" answered in the game's own dialog.
    void recordCustomLaterButtonPress() noexcept { ++mLaterPresses; }

    int launches() const noexcept { return mLaunches; }
    int events() const noexcept { return mEvents; }
    void setConditionsMet(bool value) noexcept { mConditionsMet = value; }
    int ratingPagesOpened() const noexcept { return mRatingPages; }
    int inlineRatingPagesOpened() const noexcept { return mInlineRatingPages; }
    int laterPresses() const noexcept { return mLaterPresses; }

private:
    int mLaunches = 0;
    int mEvents = 0;
    bool mConditionsMet = false;
    bool mInlineStoreView = false;
    int mRatingPages = 0;
    int mInlineRatingPages = 0;
    int mLaterPresses = 0;
};

} // namespace platform
