/*
 * Builds and runs the play field: the constructor stacks the background, a camera sprite holding
 * the tile holder, the pair and the bird, and the score panel. `init` and `reset` start a map, and
 * `nextTile` lays tiles one pattern step at a time, drawing a new pattern through `drawPattern`
 * whenever `path` is null or used up; `path` and `pathPointer` are the state these calls share.
 * Each tile is placed from the previous tile's base position using the previous face's `TileShift`
 * entry, and is inserted before or after that tile in the holder to keep the drawing order.
 * Background changes run as a cross-fade held in `mFadingBg` and `mNextBg` until `finishFade`
 * swaps them. `showUnlock` replaces the map with a demonstration of one pattern.
 */
#include "game/World.h"

#include <algorithm>

#include "game/Analytics.h"
#include "game/Birdie.h"
#include "game/Dancer.h"
#include "game/DigitPanel.h"
#include "game/Duet.h"
#include "game/Game.h"
#include "game/GameJuggler.h"
#include "game/GameLog.h"
#include "game/PathPatterns.h"
#include "game/R.h"
#include "game/Random.h"
#include "game/Shell.h"
#include "game/StatsRecord.h"
#include "game/Tile.h"
#include "platform/SoundChannel.h"
#include "render/TextField.h"
#include "render/TextureAtlas.h"
#include "scene/Image.h"
#include "scene/TouchEvent.h"
#include "screens/Toolbar.h"

namespace zolvane {

using platform::Callable;
using platform::make;
using platform::Ref;

namespace {

// The ambient loop repeats for good in practice.
constexpr int kAmbientLoops = 100500;

// The first number of a name: int(1 + random * count), 1 to count.
std::string numbered(const char* prefix, int count) {
    // With count 9 and a random value of 0.5, int(5.5) gives 5, so the prefix "decor_" yields
    // "decor_5".
    return prefix + std::to_string(static_cast<int>(1 + Random::next() * count));
}

} // namespace

World::World() {
    bg = makeBackground(1);
    bg->addEventListener("touch", engine::Listener::bind<&World::doTouch>(this));
    addChild(bg);

    const int width = R::main->screenWidth();
    const int height = R::main->screenHeight();
    camSpace = make<engine::Sprite>();
    // Taps go through the path, the pair and the bird to the background.
    camSpace->setTouchable(false);
    // This is the same focus point (half the width, three quarters of the height) that
    // `focusCamera` aims its target at, so a target at the camera's origin starts out in focus.
    camSpace->setX(width >> 1);
    camSpace->setY(height * 0.75);

    mapHolder = make<engine::Sprite>();
    duet = make<Duet>();
    bird = make<Birdie>();
    scorePanel = make<DigitPanel>();
    scorePanel->setX(width >> 1);
    // For a screen height of 480 the panel sits at (480 - 60) * 0.4 = 168.
    scorePanel->setY((height - 60) * 0.4);

    addChild(camSpace);
    camSpace->addChild(mapHolder);
    camSpace->addChild(duet);
    camSpace->addChild(bird);
    addChild(scorePanel);
}

const std::vector<Pattern>& World::mapPatterns() {
    return PathPatterns::patterns();
}

const TileShift& World::tileShift(Face face) noexcept {
    return PathPatterns::tileShift(face);
}

Ref<engine::Image> World::makeBackground(unsigned number) const {
    auto image = make<engine::Image>(R::atlas->getTexture("bg_" + std::to_string(number)));
    // Each axis is scaled on its own, so the texture is stretched to exactly fill the screen
    // whatever its aspect.
    image->setScaleX(R::main->screenWidth() / image->width());
    image->setScaleY(R::main->screenHeight() / image->height());
    return image;
}

void World::startMap() {
    // Only the vector is cleared; the holder's old tiles must be removed by the caller, as `reset`
    // and `showUnlock` do first.
    map.clear();
    auto first = make<Tile>(0, Face::Top);
    map.push_back(first);
    first->solid = true;
    first->setPosition(0, 0);
    mapHolder->addChild(first);
}

void World::init() {
    // The zero pivot undoes the centring that `showUnlock` applies to the holder.
    mapHolder->setPivotX(0);
    mapHolder->setPivotY(0);
    // The previous map's tiles were taken out of the holder by the caller.
    startMap();
    // A zero pointer and a null path make the first `nextTile` draw a pattern.
    pathPointer = 0;
    path = nullptr;
    // `queue` is set before the loop, so every `drawPattern` call during this laying skips any
    // pattern whose maxQueue is below 20.
    queue = 20;
    for (unsigned i = 0; i < queue; ++i)
        nextTile(false)->fadeIn(0.5);
    bird->reset();
    duet->placeToTile(map.front().get());
    focusCamera(duet->waiter);
    // Asset 0 gives background 1 in classic mode (0 % 18 + 1) and background 19 in other modes (0
    // % 2 + 19).
    applyColors(0);
    R::game->toolbar->newUnlock->setVisible(false);
    if (Analytics* analytics = R::main->analytics()) analytics->newDesignEvent("start journey", 0, "");
}

void World::drawPattern() {
    const std::vector<Pattern>& patterns = mapPatterns();
    Game& game = *R::game;
    const double best = StatsRecord::number(game.stats(), "best");
    // A uniform choice among the patterns whose conditions hold; the first one always does.
    while (true) {
        pathPointer = 0;
        // With 5 patterns and a random value of 0.62, int(3.1) picks pattern 3.
        const int k = static_cast<int>(Random::next() * static_cast<double>(patterns.size()));
        path = &patterns.at(static_cast<std::size_t>(k));
        const PatternHeader& h = path->header;
        // A pointer of 1 makes the caller, `nextTile`, read steps[0] next.
        pathPointer = 1;
        if (h.maxQueue && *h.maxQueue < static_cast<int>(queue)) {
            log("pattern condition maxQueue not met yet, skip it");
        } else if (h.minBest && best < *h.minBest) {
            log("pattern condition minBest not met yet, skip it");
        } else if (h.minScores && game.scores() < *h.minScores) {
            log("pattern condition minScores not met yet, skip it");
        } else if (h.notForModes && std::count(h.notForModes->begin(), h.notForModes->end(),
                                               static_cast<int>(code(game.playmode()))) > 0) {
            log("pattern doesnt fit current playmode, skip it");
        } else {
            log("next path:", k);
            return;
        }
        // The rejected pattern is cleared before the next draw.
        path = nullptr;
    }
}

Tile* World::nextTile(bool demo) {
    ++pathPointer;
    // The pointer is advanced before the check: for a pattern of 3 steps, the pointer reaching 4
    // draws a new pattern, which resets the pointer to 1.
    if (!path || pathPointer > path->steps.size()) drawPattern();
    const PatternStep& step = path->steps[pathPointer - 1];
    Tile& prev = *map.back();
    const Face prevFace = prev.face();
    const TileShift::Entry& e = tileShift(prevFace).entry(step.code, step.turn);

    // Steps away from the viewer go behind the tile before them.
    const bool behind = (prevFace == Face::Top && (step.code == 1 || step.code == 2)) ||
                        (prevFace == Face::Left && (step.code == 2 || step.code == 3)) ||
                        (prevFace == Face::Right && (step.code == 3 || step.code == 4));

    // A straight step keeps the previous face and only a turn takes the entry's face. The new
    // index is one more than the previous tile's, which keeps `map[i]` at index i.
    auto tile = make<Tile>(prev.index() + 1, step.turn ? e.face : prevFace);
    // From where the previous tile belongs, never from where it slides or swings.
    tile->setPosition(prev.baseX() + e.dx, prev.baseY() + e.dy);
    if (step.options) {
        const StepOptions& o = *step.options;
        // The table only ever sets a flag; an unset option leaves the tile's flag alone.
        if (o.empty) tile->empty = true;
        if (o.expander) tile->expander = true;
        if (o.fast) tile->fast = true;
        if (o.reverse) tile->reverse = true;
        if (o.solid) tile->solid = true;
        if (!o.moving.empty()) tile->setMoving(o.moving);
        if (o.decorInfo) tile->decorInfo = o.decorInfo;
    }

    if (!demo && !(tile->empty || tile->expander || tile->fast || tile->slow || tile->reverse)) {
        // Only plain tiles in real play can become special. A value u below 0.05 maps to v = u *
        // 2000, in 0 to 100: v up to 30 (u up to 0.015) reverses the tile, 30 to 60 makes it slow,
        // 60 to 90 makes it fast, and above 90 nothing changes.
        const double u = Random::next();
        if (u < 0.05) {
            const double v = u * 2000;
            // Slow and fast are applied only to tiles without a moving path; reverse applies
            // either way.
            const bool still = tile->moving().empty();
            if (v > 0 && v <= 30) {
                tile->reverse = true;
            } else if (v > 30 && v <= 60) {
                if (still) tile->slow = true;
            } else if (v > 60 && v <= 90) {
                if (still) tile->fast = true;
            }
        }
    }

    // When the previous tile is at holder index 5, a step going behind is inserted at 5, which
    // pushes the previous tile to 6 so it draws over the new one; any other step goes in at 6. A
    // negative index appends the tile.
    const int at = mapHolder->getChildIndex(&prev);
    if (at < 0) {
        mapHolder->addChild(tile);
    } else {
        mapHolder->addChildAt(tile, behind ? at : at + 1);
    }
    map.push_back(tile);

    // Decor is added before the icon.
    if (tile->decorInfo) decorate(*tile);
    tile->addIcon();
    // A gap is never the last tile laid.
    if (tile->empty && !demo) nextTile(false);
    return tile.get();
}

void World::decorate(Tile& tile) {
    const StepOptions::DecorInfo info = *tile.decorInfo;
    // `placed` is the index of the decor child that gets the bottom pivot: 1 when the ground block
    // was added first, 0 otherwise.
    int placed = 0;
    if (R::game->playmode() == PlayMode::Classic) {
        if (Random::next() > 0.2) {
            // A block of ground with a plant on it: the plant's top is the bird's perch.
            tile.addDecor(numbered("decor_found_full_", 3), true);
            engine::DisplayObject& ground = *tile.decor->getChildAt(0);
            ground.setPivotX(static_cast<int>(ground.width() * 0.5));
            ground.setPivotY(16);
            tile.addDecor(numbered("decor_", 9), info.under);
            placed = 1;
        } else {
            tile.addDecor(numbered("decor_big_", 11), info.under);
        }
    } else {
        tile.addDecor(numbered("decor_m_", 7), info.under);
    }
    engine::DisplayObject& image = *tile.decor->getChildAt(placed);
    image.setPivotX(static_cast<int>(image.width() * 0.5));
    // The pivot sits 16 pixels above the image's bottom edge, matching the ground block's pivot Y
    // of 16.
    image.setPivotY(image.height() - 16);
    // The decor is pushed `dist` straight steps toward `dir` on the tile's face; for example, dist
    // 2 with an entry of (16, -8) moves it by (32, -16).
    const TileShift::Entry& e = tileShift(tile.face()).entry(info.dir, false);
    tile.decor->setX(tile.decor->x() + info.dist * e.dx);
    tile.decor->setY(tile.decor->y() + info.dist * e.dy);
}

std::vector<UnlockRecord> World::checkForUnlocks() {
    nlohmann::json& stats = R::game->stats();
    nlohmann::json& list = stats["unlocked_patterns"];
    // A missing or malformed list is replaced by an empty array before it is searched.
    if (!list.is_array()) list = nlohmann::json::array();
    const double best = StatsRecord::number(stats, "best");
    const std::vector<Pattern>& patterns = mapPatterns();
    std::vector<UnlockRecord> result;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const PatternHeader& h = patterns[i].header;
        // Only patterns that have a minBest at or below the best score count. Their ids are added
        // to the list as they are found, so each pattern is reported once.
        if (!h.minBest || !(*h.minBest <= best)) continue;
        if (std::find(list.begin(), list.end(), h.id) != list.end()) continue;
        // For example, with a best of 40 and minBest values of 0, 30 and 60, the first two
        // patterns unlock with nextAt 30 and 60. The last pattern, or one followed by a pattern
        // without a minBest, gets -1.
        const int nextAt = i + 1 < patterns.size() ? patterns[i + 1].header.minBest.value_or(-1) : -1;
        result.push_back(UnlockRecord{h.id, static_cast<int>(i), nextAt});
        list.push_back(h.id);
    }
    return result;
}

void World::collapse() {
    for (const Ref<Tile>& tile : map) {
        if (!tile->visible()) continue;
        // Each tile gets its own random delay (random times 0.2) and its own duration (0.5 plus
        // random times 0.5), so the path breaks up unevenly.
        const double delay = Random::next() * 0.2;
        const double duration = 0.5 + Random::next() * 0.5;
        R::juggler->delayCall(Callable::bind<&Tile::fadeOut>(tile.get()), delay, duration);
    }
}

void World::finishFade() {
    if (!mFadingBg) return;
    // The tweens are removed first so the fade's onComplete cannot call this again after the swap.
    R::juggler->removeTweens(mFadingBg.get());
    removeChild(mFadingBg);
    mFadingBg->removeEventListeners();
    // The background that was put behind now becomes `bg`.
    bg = mNextBg;
    mFadingBg = nullptr;
    mNextBg = nullptr;
}

void World::applyColors(unsigned asset) {
    // A fade still under way ends at once: two fades at a time would leave the first new
    // background on top for good.
    finishFade();
    // Classic mode cycles backgrounds 1 to 18 (asset 20 gives 3); other modes alternate 19 and 20
    // (asset 3 gives 20).
    const unsigned number = R::game->playmode() == PlayMode::Classic ? asset % 18 + 1 : asset % 2 + 19;
    mNextBg = makeBackground(number);
    // Listening from the start costs the frame that ends the fade nothing; until then the old
    // image covers the new one and takes every tap.
    mNextBg->addEventListener("touch", engine::Listener::bind<&World::doTouch>(this));
    // Index 0 places the new background under everything, including the old one, which stays as
    // `bg` until the fade finishes.
    addChildAt(mNextBg, 0);
    mFadingBg = bg;
    R::juggler->tween(bg, 0.5, {{"alpha", 0}, {"onComplete", Callable::bind<&World::finishFade>(this)}});
}

Tile* World::nearestTile(const Dancer* dancer) {
    const Tile* stand = duet->lastStand.get();
    for (const Ref<Tile>& tile : map) {
        // Tiles are scanned in creation order, so the earliest matching tile wins.
        if (tile->alive && !tile->empty && tile.get() != stand && tile->pointInside(dancer->x(), dancer->y()))
            return tile.get();
    }
    return nullptr;
}

void World::focusCamera(const engine::DisplayObject* target) {
    // A glide still running is dropped so that two tweens do not pull the camera at once.
    R::juggler->removeTweens(camSpace.get());
    // For example, with a screen width of 320, a target at x 100 and the world at x 0, the camera
    // goes to 60, which brings the target to 160. The y goal is lifted a further 25.
    const double x = R::main->screenWidth() * 0.5 - target->x() + this->x();
    const double y = R::main->screenHeight() * 0.75 - target->y() - 25 + this->y();
    R::juggler->tween(camSpace, 1.5, {{"x", x}, {"y", y}, {"transition", "linear"}});
}

void World::reset() {
    // The old tiles leave the holder here because `startMap` clears only the vector.
    mapHolder->removeChildren();
    scorePanel->clear();
    R::game->toolbar->hideMenu();
    init();
    duet->revive();
}

void World::showUnlock(int index, const std::string&, const std::string& msg) {
    const std::vector<Pattern>& patterns = mapPatterns();
    if (index < 0 || static_cast<std::size_t>(index) >= patterns.size()) {
        log("no pattern", index, "to show");
        return;
    }
    mapHolder->removeChildren();
    scorePanel->clear();
    startMap();
    pathPointer = 0;
    // With the pointer at 0, the loop below reads steps[0] to the last step, and since the pointer
    // never passes the end, no other pattern is drawn.
    path = &patterns[static_cast<std::size_t>(index)];
    for (std::size_t i = 0; i < path->steps.size(); ++i)
        nextTile(true);

    // The holder is centred on the camera, and the camera is moved to the screen's centre above
    // the bottom 60 points; `init` later resets this pivot.
    mapHolder->alignPivot("center", "center");
    // The glide that the last landing started would carry the demonstration off-centre.
    R::juggler->removeTweens(camSpace.get());
    camSpace->setX(R::main->screenWidth() * 0.5);
    camSpace->setY((R::main->screenHeight() - 60) * 0.5);
    for (const Ref<Tile>& tile : map)
        tile->fadeIn(1);

    duet->setVisible(false);
    // A tap dismisses the demonstration only once it has been seen for a moment. A fade still
    // under way would hand the taps to a new background at once.
    finishFade();
    bg->setTouchable(false);
    // The re-enable targets whichever background is `bg` 1.5 s later.
    R::juggler->delayCall(Callable::bind(this, [this] { bg->setTouchable(true); }), 1.5);

    engine::TextField& label = *R::game->toolbar->newUnlock;
    label.setText(msg);
    label.setVisible(true);
    R::game->playSound(R::unlockedSound.get(), 1);
}

void World::doTouch(engine::TouchEvent* event) {
    // Taps arriving while there is no game root are dropped.
    if (R::game) R::game->doTouch(event);
}

void World::playAmbientSound() {
    // Only one loop plays at a time; `stopAmbientSound` clears the channel so a new one can start.
    if (ambientChannel) return;
    platform::Sound* sound =
        R::game->playmode() == PlayMode::Classic ? R::ambientSound.get() : R::ambientDarkSound.get();
    ambientChannel = R::game->playSound(sound, kAmbientLoops);
}

void World::stopAmbientSound() {
    if (ambientChannel) ambientChannel->stop();
    ambientChannel = nullptr;
}

void World::update(double dt) {
    // The pair moves at the game's speed, while tiles get the raw frame time.
    duet->update(R::game->speed * dt);
    // The size is re-read on every pass, so any tile appended during this loop is also updated in
    // the same frame.
    for (std::size_t i = 0; i < map.size(); ++i)
        map[i]->update(dt);
}

} // namespace zolvane
