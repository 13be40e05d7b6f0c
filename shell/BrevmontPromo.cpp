/*
 * Fetches a campaign list from the promotion server, keeps a show count per campaign in a saved
 * record, picks one campaign and shows its picture over the game as a cover. load starts the
 * request and opens the counts. onLoadInfo takes the reply, gives new ids a count through
 * addCampaign and calls showBanner, which picks an entry and starts loading its picture. onLoadImg
 * builds the picture and buttons, raises the count and saves it. Every method reaches the counts
 * through mStats, which points at the panel's own object until the first show and into the record
 * after it.
 */
#include "shell/BrevmontPromo.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "game/Analytics.h"
#include "game/Config.h"
#include "game/Game.h"
#include "game/GameJuggler.h"
#include "game/GameLog.h"
#include "game/JsonFetch.h"
#include "game/R.h"
#include "game/Shell.h"
#include "game/StatsRecord.h"
#include "platform/Bitmap.h"
#include "platform/Error.h"
#include "platform/ErrorEvent.h"
#include "platform/EventListener.h"
#include "platform/IOErrorEvent.h"
#include "platform/Loader.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Number.h"
#include "platform/SecurityErrorEvent.h"
#include "platform/SharedObject.h"
#include "platform/URLRequest.h"
#include "platform/Url.h"
#include "render/Engine.h"
#include "render/TextureAtlas.h"
#include "scene/Button.h"
#include "scene/Image.h"
#include "scene/Touch.h"
#include "scene/TouchEvent.h"
#include "scene/TouchPhase.h"

namespace zolvane {

using nlohmann::json;
using platform::make;

namespace {

// The picture takes taps only after this much game time, so that a tap meant for the game
// underneath does not open the store.
constexpr double kBannerTouchDelay = 1.0;

// The member as the runtime would turn it into a text: a missing one reads "undefined".
std::string text(const json& entry, const char* member) {
    const auto found = entry.find(member);
    if (found == entry.end()) return "undefined";
    if (found->is_string()) return found->get<std::string>();
    // Numbers go through the platform's number text; anything else (a bool, null, list or object)
    // reads as its JSON text, so true reads "true".
    if (found->is_number()) return platform::numberToString(found->get<double>());
    return found->dump();
}

double number(const json& entry, const char* member) {
    const auto found = entry.find(member);
    // A missing member gives NaN, so any comparison with it is false: a campaign without Repeat
    // fails the test in showBanner and is never shown.
    return found == entry.end() ? std::nan("") : StatsRecord::number(*found);
}

} // namespace

// Null means no campaign is chosen; showBanner tests for it after its search.
BrevmontPromo::BrevmontPromo() : mBannerInfo(nullptr) {}

BrevmontPromo::~BrevmontPromo() {
    // A panel destroyed while shown still takes its cover away.
    uncover();
}

void BrevmontPromo::dispose() {
    // A panel taken away while shown must not leave the game covered for good.
    uncover();
    if (mFeed) mFeed->close();
    if (mPicture) mPicture->close();
    // The texture was made by onLoadImg for the shown picture and belongs to the panel.
    if (mBanner) mBanner->texture()->dispose();
    CrossPromo::dispose();
}

std::optional<std::string> BrevmontPromo::campaignId(const json& entry) {
    const auto id = entry.find("Id");
    if (id == entry.end()) return std::nullopt;
    if (id->is_string()) return id->get<std::string>();
    // NaN and infinities are refused, so every key is a finite number's text or a text as given.
    if (id->is_number() && std::isfinite(id->get<double>()))
        return platform::numberToString(id->get<double>());
    return std::nullopt;
}

bool BrevmontPromo::acceptedPicture(const std::string& url) {
    return platform::Url(url).web();
}

bool BrevmontPromo::acceptedLink(const std::string& url) {
    const platform::Url link(url);
    return link.web() || platform::Navigation::isStorePage(link);
}

void BrevmontPromo::load() {
    // An os() of 2 asks for the iphone list; any other value asks for the ipad one.
    const std::string address = Config::get(Config::Key::PromoServer) +
                                "/iphone/pushnotification/interstitiel_quelm.php?app=zolvane&plateform=" +
                                (R::main->os() == 2 ? "iphone" : "ipad");
    log("loading crosspromo from: ", address);
    mFeed = make<JsonFetch>("something wrong on brevmont server",
                            [this](const json& document) { onLoadInfo(document); });
    mFeed->load(address);
    // onLoadInfo and showBanner read the counts through mStats, which openStats points at the
    // saved record.
    openStats();
}

void BrevmontPromo::openStats() {
    mRecord = platform::SharedObject::getLocal("data");
    json& data = mRecord->data();
    const auto stored = data.find("crosspromo");
    // A stored object is used in place, so later changes go straight into the record's data.
    if (stored != data.end() && stored->is_object()) {
        mStats = &*stored;
        return;
    }
    // Counts of another kind could take no campaign id: they are replaced when a panel is shown.
    if (stored != data.end() && StatsRecord::truthy(*stored))
        log("crosspromo: stored counts are not a record:", platform::logSafe(stored->dump()));
    // Counts start empty here; the first shown panel moves them into the record, replacing
    // whatever was stored under "crosspromo".
    mOwnStats = json::object();
    mStats = &mOwnStats;
}

void BrevmontPromo::onLoadInfo(const json& document) {
    // A reply that is not an object, or whose apps is missing or falsy, is ignored; a truthy value
    // that is not a list throws.
    if (!document.is_object()) return;
    const auto apps = document.find("apps");
    if (apps == document.end() || !StatsRecord::truthy(*apps)) return;
    if (!apps->is_array()) throw platform::Error("the campaign list is not a list: " + apps->dump());
    // Kept so that addCampaign and showBanner can search the same list later.
    mBannersInfo = *apps;
    for (const json& entry : mBannersInfo) {
        if (!entry.is_object()) throw platform::Error("a campaign is not an object: " + entry.dump());
        const std::optional<std::string> id = campaignId(entry);
        if (!id) {
            log("crosspromo: campaign skipped, its Id is neither a text nor a number:",
                platform::logSafe(text(entry, "Id")));
            continue;
        }
        // Ids that already have a count keep it across replies; only new ones start at 0.
        if (!mStats->contains(*id) && addCampaign(*id))
            log("new capaign into stats:", platform::logSafe(*id), 0);
    }
    showBanner();
}

bool BrevmontPromo::addCampaign(const std::string& id) {
    json& counts = *mStats;
    // When full, counts whose ids the current list does not name are dropped first.
    if (counts.size() >= kMaxCampaigns) {
        std::set<std::string> named;
        for (const json& entry : mBannersInfo)
            if (entry.is_object())
                if (std::optional<std::string> other = campaignId(entry)) named.insert(*other);
        // Erasing stops as soon as there is room: with 100 counts of which 3 are no longer
        // offered, only the first of them is dropped, leaving 99.
        for (auto it = counts.begin(); it != counts.end() && counts.size() >= kMaxCampaigns;) {
            if (named.count(it.key())) {
                ++it;
            } else {
                log("crosspromo: campaign", platform::logSafe(it.key()),
                    "no longer offered, its count dropped");
                it = counts.erase(it);
            }
        }
    }
    // Every counted id is still offered, so none can be dropped.
    if (counts.size() >= kMaxCampaigns) {
        log("crosspromo: campaign", platform::logSafe(id), "skipped, already", kMaxCampaigns,
            "campaigns counted");
        return false;
    }
    counts[id] = 0;
    return true;
}

bool BrevmontPromo::showBanner() {
    // Reset first, so that a search finding nothing leaves the panel with no chosen campaign.
    mBannerInfo = nullptr;
    for (const json& entry : mBannersInfo) {
        if (!entry.is_object()) throw platform::Error("a campaign is not an object: " + entry.dump());
        const std::optional<std::string> id = campaignId(entry);
        // A campaign without a count (no usable Id, or no room for it) is never shown.
        if (!id || !mStats->contains(*id)) continue;
        // Shown only while its count is below Repeat: with Repeat 3, counts 0, 1 and 2 pass and 3
        // stops it.
        if (!(StatsRecord::number((*mStats)[*id]) < number(entry, "Repeat"))) continue;
        const std::string image = text(entry, "Image");
        const std::string link = text(entry, "Link");
        // Both addresses are checked before any load starts.
        if (!acceptedPicture(image) || !acceptedLink(link)) {
            log("crosspromo: campaign", platform::logSafe(*id),
                "skipped, its picture or link is not a web address:", platform::logSafe(image),
                platform::logSafe(link));
            continue;
        }
        // A campaign whose game is already installed is skipped.
        if (R::main->hasApp(text(entry, "Appname"))) continue;
        mBannerInfo = entry;
        // The first entry that passes wins, in the list's order.
        break;
    }
    if (mBannerInfo.is_null()) {
        log("no available banners for crosspromo");
        return false;
    }
    // The caps are set before the load starts, so an oversized picture never reaches onLoadImg.
    mPicture = make<platform::Loader>();
    mPicture->setMaxBytes(kMaxPictureBytes);
    mPicture->setMaxPixels(kMaxPicturePixels);
    mPicture->load(platform::URLRequest(text(mBannerInfo, "Image")));
    platform::LoaderInfo& info = *mPicture->contentLoaderInfo();
    info.addEventListener(platform::Event::COMPLETE,
                          platform::EventListener::bind<&BrevmontPromo::onLoadImg>(this), 0, true);
    info.addEventListener(platform::IOErrorEvent::IO_ERROR,
                          platform::EventListener::bind<&BrevmontPromo::onLoadImgError>(this), 0, true);
    info.addEventListener(platform::SecurityErrorEvent::SECURITY_ERROR,
                          platform::EventListener::bind<&BrevmontPromo::onLoadImgError>(this), 0, true);
    return true;
}

// A failed load is only logged: nothing is shown and the counts stay as they were.
void BrevmontPromo::onLoadImgError(platform::ErrorEvent& e) {
    log("crosspromo picture not loaded:", platform::logSafe(e.text()));
}

void BrevmontPromo::onLoadImg() {
    // Everything that can fail comes first: a picture that cannot be shown leaves the panel
    // empty and the counts and the game's mode as they were.
    platform::Ref<engine::Texture> texture;
    platform::Ref<engine::Image> banner;
    platform::Ref<engine::Button> close;
    platform::Ref<engine::Button> validate;
    std::string id;
    try {
        // The checks run inside the try, so a missing game or engine ends in a log line instead of
        // a half-built panel.
        if (!R::game || !R::main->engine() || !R::atlasiface || !R::juggler)
            throw platform::Error("no game to show it over");
        auto* bitmap = dynamic_cast<platform::Bitmap*>(mPicture->content().get());
        if (!bitmap || !bitmap->bitmapData()) throw platform::Error("the picture holds no bitmap");
        // Disposed in the catch below if any later step throws.
        texture = engine::Texture::fromBitmapData(bitmap->bitmapData(), true, false, 1, "bgra");
        banner = make<engine::Image>(texture);
        // Read afresh: the engine's factor follows its view port.
        const auto scaleFactor = [] { return R::main->engine()->contentScaleFactor(); };
        // The smallest of three scales: with a factor of 2, a 640 by 960 screen and an 800 by 600
        // picture, 640/800/2 = 0.4, 960/600/2 = 0.8 and 2*0.5 = 1, so 0.4.
        const double fit =
            std::min({R::main->fscreenWidth() / banner->width() / scaleFactor(),
                      R::main->fscreenHeight() / banner->height() / scaleFactor(), scaleFactor() * 0.5});
        banner->setScaleY(fit);
        banner->setScaleX(fit);
        banner->alignPivot("center", "center");
        // With the pivot at the centre, half the screen size puts the picture in the middle.
        banner->setX(R::main->screenWidth() >> 1);
        banner->setY(R::main->screenHeight() >> 1);

        close = make<engine::Button>(R::atlasiface->getTexture("close@2x"));
        // width() and height() already include the scale, so close sits in the bottom-left corner
        // and validate in the bottom-right.
        close->setX(banner->x() - banner->width() * 0.5);
        close->setY(banner->y() + banner->height() * 0.5 - close->height());
        validate = make<engine::Button>(R::atlasiface->getTexture("validate@2x"));
        validate->setX(banner->x() + banner->width() * 0.5 - validate->width());
        validate->setY(banner->y() + banner->height() * 0.5 - validate->height());

        // Checked before anything on screen changes, since the count is raised below.
        if (!mStats->is_object()) throw platform::Error("the stored counts are no longer a record");
        const std::optional<std::string> chosen = campaignId(mBannerInfo);
        if (!chosen) throw platform::Error("the campaign has no Id");
        id = *chosen;
    } catch (const std::exception& error) {
        if (texture) texture->dispose();
        log("crosspromo picture not shown:", platform::logSafe(error.what()));
        return;
    }

    // From here on nothing throws by design: the old picture's texture is released before the new
    // one takes its place.
    removeChildren();
    if (mBanner) mBanner->texture()->dispose();
    mBanner = banner;
    addChildAt(mBanner, 0);
    R::game->openCover(*this);
    // The picture takes taps only after the delay; the buttons listen at once.
    R::juggler->delayCall(platform::Callable::bind<&BrevmontPromo::listenToBanner>(this), kBannerTouchDelay);

    mClose = close;
    mClose->addEventListener(engine::TouchEvent::TOUCH,
                             engine::Listener::bind<&BrevmontPromo::onCloseTouch>(this));
    addChild(mClose);
    mValidate = validate;
    mValidate->addEventListener(engine::TouchEvent::TOUCH,
                                engine::Listener::bind<&BrevmontPromo::onValidateTouch>(this));
    addChild(mValidate);

    json& counts = *mStats;
    // The count goes up once per shown picture, not per load.
    StatsRecord::setNumber(counts[id], StatsRecord::number(counts[id]) + 1);
    json& data = mRecord->data();
    // On the first show the own counts move into the record, mStats follows them there and
    // mOwnStats is reset so it stays an object.
    if (mStats == &mOwnStats) {
        data["crosspromo"] = std::move(mOwnStats);
        mOwnStats = json::object();
        mStats = &data["crosspromo"];
    }
    // The count must survive the application being killed while the panel is shown, or the
    // campaign would be shown once more than it allows.
    mRecord->flush();

    R::main->hideBanner();
}

void BrevmontPromo::listenToBanner() {
    // Does nothing when no picture was shown.
    if (mBanner)
        mBanner->addEventListener(engine::TouchEvent::TOUCH,
                                  engine::Listener::bind<&BrevmontPromo::onBannerTouch>(this));
}

void BrevmontPromo::onBannerTouch(engine::TouchEvent* e) {
    engine::Touch* touch = e->getTouch(mBanner.get());
    // Acts only on a touch that ends on the picture itself.
    if (touch && touch->phase() == engine::TouchPhase::ENDED) accept(0);
}

void BrevmontPromo::onCloseTouch(engine::TouchEvent* e) {
    engine::Touch* touch = e->getTouch(mClose.get());
    if (touch && touch->phase() == engine::TouchPhase::ENDED) hide();
}

void BrevmontPromo::onValidateTouch(engine::TouchEvent* e) {
    engine::Touch* touch = e->getTouch(mValidate.get());
    if (touch && touch->phase() == engine::TouchPhase::ENDED) accept(1);
}

// The value tells the analytics where the click came from: 0 for the picture, 1 for validate.
void BrevmontPromo::accept(double value) {
    hide();
    if (Analytics* analytics = R::main->analytics()) analytics->newDesignEvent("crosspromo click", value, "");
    // The link passed acceptedLink when showBanner chose this entry.
    platform::navigateToURL(text(mBannerInfo, "Link"));
}

void BrevmontPromo::hide() {
    // The children stay in place; the panel is only hidden.
    setVisible(false);
    uncover();
}

void BrevmontPromo::uncover() {
    // With no game left there is no cover to take away, which lets the destructor run after the
    // game is gone.
    if (R::game) R::game->closeCover(*this);
}

} // namespace zolvane
