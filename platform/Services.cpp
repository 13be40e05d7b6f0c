/*
 * Returns every service to its fresh-process state: it resets each service class in turn, turns
 * off share saving, clears the recorded calls and resets the wall clock.
 */
#include "platform/Services.h"

#include "platform/AdMob.h"
#include "platform/AdNetworks.h"
#include "platform/CanOpenUrl.h"
#include "platform/FPAdSettings.h"
#include "platform/GameCenter.h"
#include "platform/IAd.h"
#include "platform/RateBox.h"
#include "platform/ServiceCalls.h"
#include "platform/SocialUI.h"
#include "platform/WallClock.h"

namespace platform {

void Services::reset() {
    GameCenter::reset();
    RateBox::reset();
    AdMob::reset();
    IAd::reset();
    FPAdSettings::reset();
    AdNetworks::reset();
    CanOpenUrl::reset();
    SocialUI::setSavingEnabled(false);
    ServiceCalls::clear();
    WallClock::reset();
}

} // namespace platform
