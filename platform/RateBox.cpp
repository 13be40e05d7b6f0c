/*
 * Emulates a rating-prompt service. create builds one RateBox, only when support is on and none
 * exists yet, and loads its counters from the local shared object "ratebox". Every public call is
 * recorded with ServiceCalls, and each counting call saves the counters straight back.
 * areRatingConditionsMet tests launches, events, whole days since the first launch and days since
 * the last "later" press against the thresholds given at create, unless an answer has been
 * scripted. The support flag, the box and the store address live in one static that reset
 * restores.
 */
#include "platform/RateBox.h"

#include <algorithm>
#include <cmath>

#include "platform/Navigation.h"
#include "platform/ServiceCalls.h"
#include "platform/SharedObject.h"
#include "platform/WallClock.h"

namespace platform {

using nlohmann::json;

namespace {

struct RateBoxState {
    bool supported = false;
    Ref<RateBox> instance;
    std::string storeAddress;
};

RateBoxState& rateBoxState() {
    static RateBoxState sState;
    return sState;
}

// A count of the file: a whole number from 0, else 0.
int countIn(const json& data, const char* key) {
    const json value = data.value(key, json());
    if (!value.is_number()) return 0;
    const double number = value.get<double>();
    // A fractional count is truncated and anything else is clamped: 3.7 gives 3, -2 or infinity
    // gives 0, and values above 1e9 stop there so the int cast cannot overflow.
    return std::isfinite(number) && number > 0 ? static_cast<int>(std::min(number, 1e9)) : 0;
}

// A date of the file, NaN when there is none.
double dateIn(const json& data, const char* key) {
    const json value = data.value(key, json());
    // A non-number, including the null that save writes, reads as NaN.
    return value.is_number() ? value.get<double>() : std::nan("");
}

// Whole days from `since` to now; a date in the future (the clock was set back) counts as now.
double daysSince(double since) {
    // Only complete days count: a date 2.5 days ago gives 2.
    return std::floor(std::max(0.0, WallClock::now() - since) / WallClock::kDay);
}

} // namespace

bool RateBox::isSupported() noexcept {
    return rateBoxState().supported;
}
void RateBox::setSupported(bool value) noexcept {
    rateBoxState().supported = value;
}

void RateBox::create(const std::string& iosAppId, const std::string& title, const std::string& message,
                     const std::string& rateNowLabel, const std::string& declineLabel,
                     const std::string& neverAgainlabel, int minLaunchesTilPrompt, int minEventsTilPrompt,
                     int minDaysTilPrompt, int coolDownDays) {
    ServiceCalls::record("RateBox.create", iosAppId, title, message, rateNowLabel, declineLabel,
                         neverAgainlabel, minLaunchesTilPrompt, minEventsTilPrompt, minDaysTilPrompt,
                         coolDownDays);
    // A second create keeps the existing box and its thresholds, though the call is still
    // recorded.
    if (!rateBoxState().supported || rateBoxState().instance) return;
    auto box = make<RateBox>();
    box->mMinLaunches = minLaunchesTilPrompt;
    box->mMinEvents = minEventsTilPrompt;
    box->mMinDays = minDaysTilPrompt;
    box->mCoolDownDays = coolDownDays;
    box->mStore = SharedObject::getLocal("ratebox");
    // The store must be set before load, which reads it and may save to it.
    box->load();
    rateBoxState().instance = box;
}

RateBox* RateBox::rateBox() noexcept {
    return rateBoxState().instance.get();
}

void RateBox::setStoreAddress(std::string url) {
    rateBoxState().storeAddress = std::move(url);
}

void RateBox::reset() noexcept {
    rateBoxState() = RateBoxState();
}

RateBox::RateBox() : mFirstLaunch(WallClock::now()), mLastLater(std::nan("")) {}

void RateBox::load() {
    const json& data = mStore->data();
    mLaunches = countIn(data, "launches");
    mEvents = countIn(data, "events");
    // Only a real boolean true counts as rated; any other value leaves it false.
    mRated = data.value("rated", json()).is_boolean() && data["rated"].get<bool>();
    mLastLater = dateIn(data, "lastLater");
    const double first = dateIn(data, "firstLaunch");
    // The first start with this file: the first launch is today.
    if (std::isfinite(first)) {
        mFirstLaunch = first;
    } else {
        // With no valid first launch, the time taken in the constructor is kept and written at
        // once, so later starts read the same date.
        save();
    }
}

void RateBox::save() {
    if (!mStore) return;
    json& data = mStore->data();
    data["launches"] = mLaunches;
    data["events"] = mEvents;
    data["firstLaunch"] = mFirstLaunch;
    data["rated"] = mRated;
    // JSON has no NaN, so the absence of any "later" press is stored as null.
    data["lastLater"] = std::isfinite(mLastLater) ? json(mLastLater) : json();
    mStore->flush();
}

void RateBox::setAutoPrompt(bool useAutoPrompt) {
    ServiceCalls::record("RateBox.setAutoPrompt", useAutoPrompt);
    mAutoPrompt = useAutoPrompt;
}

void RateBox::onLaunch() {
    ServiceCalls::record("RateBox.onLaunch");
    ++mLaunches;
    save();
}

void RateBox::incrementEventCount() {
    ServiceCalls::record("RateBox.incrementEventCount");
    ++mEvents;
    save();
}

bool RateBox::areRatingConditionsMet() const {
    ServiceCalls::record("RateBox.areRatingConditionsMet");
    // A scripted answer overrides every threshold, even an earlier rating.
    if (mScriptedAnswer) return *mScriptedAnswer;
    if (mRated || mLaunches < mMinLaunches || mEvents < mMinEvents) return false;
    if (daysSince(mFirstLaunch) < mMinDays) return false;
    // Never having pressed "later" passes the cool-down; with coolDownDays 3, a press 2 days ago
    // still blocks.
    return !std::isfinite(mLastLater) || daysSince(mLastLater) >= mCoolDownDays;
}

void RateBox::setUseInlineStoreView(bool value) {
    ServiceCalls::record("RateBox.setUseInlineStoreView", value);
    mInlineStoreView = value;
}

void RateBox::gotoRatingsNow() {
    ServiceCalls::record("RateBox.gotoRatingsNow");
    // The visit is counted in whichever counter matches the current store-view setting.
    ++(mInlineStoreView ? mInlineRatingPages : mRatingPages);
    mRated = true;
    save();
    // Navigation happens only when a store address has been set.
    if (!rateBoxState().storeAddress.empty()) navigateToURL(rateBoxState().storeAddress);
}

void RateBox::recordCustomLaterButtonPress() {
    ServiceCalls::record("RateBox.recordCustomLaterButtonPress");
    ++mLaterPresses;
    // The cool-down is measured from this moment.
    mLastLater = WallClock::now();
    save();
}

} // namespace platform
