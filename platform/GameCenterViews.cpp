/*
 * Builds the service's two modal screens as native overlays. frame draws the background, the
 * service name, the title, the subtitle and the closing hint at the full NativeViews size and
 * returns the width. leaderboard and achievements then lay their rows below it at fixed heights,
 * with widths taken from that value so the rows span the screen.
 */
#include "platform/GameCenterViews.h"

#include <algorithm>

#include "platform/NativeOverlay.h"
#include "platform/NativeViews.h"
#include "platform/Number.h"

namespace platform {

namespace {

constexpr uint32_t kBackground = 0x101c2a;
constexpr uint32_t kRow = 0x1b2b3d;
constexpr uint32_t kText = 0xffffff;
constexpr uint32_t kMuted = 0x8fa3b8;
constexpr uint32_t kEarned = 0x6fd46f;
// Limits the leaderboard only; the achievements view lists every row it is given.
constexpr size_t kRowsShown = 10;

// The frame every view shares: the dark sheet, the service's name, a title and the hint at the
// bottom. Answers the width in points.
double frame(NativeOverlay& view, const std::string& title, const std::string& subtitle) {
    // Taken from NativeViews on each call, so every view matches the current screen size.
    const double width = NativeViews::width();
    const double height = NativeViews::height();
    view.addBox(0, 0, width, height, kBackground);
    view.addText("Game Center", 0, 18, width, 18, 11, kMuted, "center");
    view.addText(title, 0, 36, width, 30, 22, kText, "center", true);
    view.addText(subtitle, 0, 68, width, 20, 13, kMuted, "center");
    view.addText("Tap anywhere or press Back to close", 0, height - 34, width, 18, 10, kMuted, "center");
    return width;
}

} // namespace

Ref<NativeOverlay> GameCenterViews::leaderboard(const std::string& board, const std::string& scope,
                                                const std::vector<Score>& scores) {
    auto view = make<NativeOverlay>(NativeOverlay::Input::Modal);
    const double width = frame(*view, "Leaderboard", board + " \u00b7 " + scope);
    // An empty board shows one centred line, worded for today only when the scope passed in is
    // exactly "Today".
    if (scores.empty()) {
        view->addText(scope == "Today" ? "No scores today yet" : "No scores yet", 0, 130, width, 24, 14,
                      kMuted, "center");
        return view;
    }
    const size_t shown = std::min(scores.size(), kRowsShown);
    for (size_t i = 0; i < shown; ++i) {
        // Rows are 34 points apart from y 104: the tenth row starts at 104 + 34 × 9 = 410.
        const double y = 104 + 34.0 * static_cast<double>(i);
        view->addBox(16, y, width - 32, 30, kRow);
        // The rank is the position in the given list, starting at 1; the list arrives best first.
        view->addText(std::to_string(i + 1), 22, y + 7, 28, 18, 13, kMuted, "left", true);
        view->addText(scores[i].player, 52, y + 7, width - 150, 18, 13, kText);
        view->addText(numberToString(scores[i].score), width - 112, y + 7, 88, 18, 13, kText, "right", true);
    }
    return view;
}

Ref<NativeOverlay> GameCenterViews::achievements(const std::vector<Achievement>& rows) {
    auto view = make<NativeOverlay>(NativeOverlay::Input::Modal);
    // An achievement counts as earned at 100 per cent or more.
    const auto earned =
        std::count_if(rows.begin(), rows.end(), [](const Achievement& a) { return a.completion >= 100; });
    const double width = frame(*view, "Achievements",
                               std::to_string(earned) + " of " + std::to_string(rows.size()) + " earned");
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows are 36 points apart from y 100, one per achievement, with no limit on the count.
        const double y = 100 + 36.0 * static_cast<double>(i);
        const bool done = rows[i].completion >= 100;
        view->addBox(16, y, width - 32, 32, kRow);
        view->addText(done ? "\u2714" : "\u25cb", 22, y + 7, 22, 20, 14, done ? kEarned : kMuted, "center",
                      true);
        view->addText(rows[i].title, 50, y + 8, width - 140, 18, 13, done ? kText : kMuted);
        // std::max(0.0, x) also turns NaN into 0, because NaN compares false with 0.0, so a
        // damaged completion reads "0 %".
        const std::string state = done ? "earned" : numberToString(std::max(0.0, rows[i].completion)) + " %";
        view->addText(state, width - 100, y + 8, 76, 18, 11, done ? kEarned : kMuted, "right");
    }
    return view;
}

} // namespace platform
