#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/CrossPromo.h"

namespace engine {
class Button;
class Image;
class TouchEvent;
} // namespace engine
namespace platform {
class ErrorEvent;
class Loader;
class SharedObject;
} // namespace platform

namespace zolvane {

class JsonFetch;

// The cross-promotion panel: one full-screen picture advertising another game of the studio,
// with a close button and a validate button in its bottom corners. It asks the promotion server
// for its campaigns, picks the first one not yet shown as often as it allows and whose game is
// not installed, loads its picture and shows it over everything else. A tap on the picture
// (after its first second) or on validate opens the campaign's link; close only closes.
//
// How often each campaign was shown lives in the saved record "data" under "crosspromo", a map
// of campaign id to count that the panel works on in place once it is stored there. At most
// `kMaxCampaigns` ids are kept: a new one makes room by dropping ids the feed no longer names.
//
// The feed comes over plain HTTP, so nothing in it is trusted: pictures and links are taken
// only as http or https addresses (links also in the schemes of the configured store pages),
// and a picture is capped in bytes and pixels. Any failure leaves no panel, and the counts and
// the game's mode as they were. A shown panel is one of the game's covers (Game::openCover)
// until it closes.
class BrevmontPromo : public CrossPromo {
public:
    static constexpr std::size_t kMaxCampaigns = 100;
    static constexpr std::size_t kMaxPictureBytes = std::size_t{2} << 20;
    static constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{2048} * 2048;

    BrevmontPromo();
    ~BrevmontPromo() override;
    // Ends the loads still in flight and releases the picture's texture.
    void dispose() override;

    // Starts the feed request. Called once, right after the panel is added to the game.
    void load() override;
    // Chooses the campaign and starts loading its picture; true when one was chosen.
    bool showBanner();
    // Closes the panel for good, taking its cover away: the game goes back to its own mode once
    // no other cover is up.
    void hide();

    // The picture once shown, the campaign list of the last reply, the chosen campaign (null
    // until one is chosen) and the show counts by campaign id.
    engine::Image* banner() const noexcept { return mBanner.get(); }
    const nlohmann::json& bannersInfo() const noexcept { return mBannersInfo; }
    const nlohmann::json& bannerInfo() const noexcept { return mBannerInfo; }
    const nlohmann::json& stats() const noexcept { return *mStats; }
    engine::Button* closeButton() const noexcept { return mClose.get(); }
    engine::Button* validateButton() const noexcept { return mValidate.get(); }

    // The campaign's key in the counts: a text as it is, a finite number as its shortest text;
    // none for anything else.
    static std::optional<std::string> campaignId(const nlohmann::json& entry);
    // Whether the feed's address may be used: a picture only as a web address (platform::Url),
    // a link also as a configured store page's (platform::Navigation::isStorePage): never one the
    // link opener would refuse.
    static bool acceptedPicture(const std::string& url);
    static bool acceptedLink(const std::string& url);

private:
    // Takes the campaigns of the feed's reply; an error raised here is logged by the fetch.
    void onLoadInfo(const nlohmann::json& document);
    void onLoadImg();
    void onLoadImgError(platform::ErrorEvent& e);
    void onBannerTouch(engine::TouchEvent* e);
    void onCloseTouch(engine::TouchEvent* e);
    void onValidateTouch(engine::TouchEvent* e);
    void listenToBanner();
    // Closes the panel, reports the click and opens the campaign's link.
    void accept(double value);
    // Gives `id` a count of 0 when it has none, making room when the counts are full; false
    // when no room can be made.
    bool addCampaign(const std::string& id);
    // Points `mStats` at the stored counts, or at the panel's own while none are stored.
    void openStats();
    void uncover();

    platform::Ref<engine::Image> mBanner;
    nlohmann::json mBannersInfo;
    nlohmann::json mBannerInfo;
    nlohmann::json mOwnStats = nlohmann::json::object();
    nlohmann::json* mStats = &mOwnStats;
    platform::Ref<platform::SharedObject> mRecord;
    platform::Ref<JsonFetch> mFeed;
    platform::Ref<platform::Loader> mPicture;
    platform::Ref<engine::Button> mClose;
    platform::Ref<engine::Button> mValidate;
};

} // namespace zolvane
