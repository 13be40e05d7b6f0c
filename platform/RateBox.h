#pragma once

#include <optional>
#include <string>

#include "platform/Object.h"

namespace platform {

class SharedObject;

// The rating prompt: counts the application's launches and the player's events and tells
// whether it is time to ask for a rating. Its conditions are met when the product is not rated
// yet, the launches reach `minLaunchesTilPrompt`, the events reach `minEventsTilPrompt`, at
// least `minDaysTilPrompt` days have passed since the first launch and at least `coolDownDays`
// since the last "later". Dates come from WallClock.
//
// The instance that `create` makes keeps the counts, the first launch's date, the rated flag
// and the last "later" in the shared object "ratebox" of the data directory; one made directly
// keeps them in memory only. It never shows a prompt of its own. `gotoRatingsNow` marks the
// product rated and opens the store address (`setStoreAddress`) through navigateToURL.
// Where the platform has no prompt (the default here), nothing is created and `rateBox()` is
// null.
class RateBox : public Object {
public:
    static bool isSupported() noexcept;
    static void setSupported(bool value) noexcept;
    // Makes the one instance (once), with its thresholds, where the prompt is supported. The
    // texts are those of the component's own prompt, which is never shown.
    static void create(const std::string& iosAppId, const std::string& title, const std::string& message,
                       const std::string& rateNowLabel, const std::string& declineLabel,
                       const std::string& neverAgainlabel, int minLaunchesTilPrompt, int minEventsTilPrompt,
                       int minDaysTilPrompt, int coolDownDays);
    static RateBox* rateBox() noexcept;
    // The product's rating page, opened by `gotoRatingsNow`.
    static void setStoreAddress(std::string url);
    // Tests: no instance, not supported, no store address.
    static void reset() noexcept;

    // In memory, with thresholds 2 launches, 6 events, 0 days and 1 day of cool-down.
    RateBox();

    void setAutoPrompt(bool useAutoPrompt);
    void onLaunch();
    void incrementEventCount();
    bool areRatingConditionsMet() const;
    void setUseInlineStoreView(bool value);
    void gotoRatingsNow();
    void recordCustomLaterButtonPress();

    int launches() const noexcept { return mLaunches; }
    int events() const noexcept { return mEvents; }
    bool rated() const noexcept { return mRated; }
    bool useInlineStoreView() const noexcept { return mInlineStoreView; }
    bool autoPrompt() const noexcept { return mAutoPrompt; }
    // Tests: the answer of `areRatingConditionsMet` from now on, whatever the counts.
    void setConditionsMet(bool value) noexcept { mScriptedAnswer = value; }
    // Tests: the rating pages opened (inside the application or not) and the "later" answers.
    int ratingPagesOpened() const noexcept { return mRatingPages; }
    int inlineRatingPagesOpened() const noexcept { return mInlineRatingPages; }
    int laterPresses() const noexcept { return mLaterPresses; }

private:
    void load();
    void save();

    int mMinLaunches = 2;
    int mMinEvents = 6;
    int mMinDays = 0;
    int mCoolDownDays = 1;
    int mLaunches = 0;
    int mEvents = 0;
    double mFirstLaunch;
    bool mRated = false;
    // No "later" yet: NaN.
    double mLastLater;
    bool mAutoPrompt = true;
    bool mInlineStoreView = false;
    std::optional<bool> mScriptedAnswer;
    int mRatingPages = 0;
    int mInlineRatingPages = 0;
    int mLaterPresses = 0;
    Ref<SharedObject> mStore;
};

} // namespace platform
