#pragma once

#include <string>
#include <vector>

#include "platform/Object.h"

namespace platform {

class NativeOverlay;

// The leaderboard and achievement service's own screens (GameCenter): modal native views that
// fill the screen and close on a tap or the back key.
class GameCenterViews {
public:
    GameCenterViews() = delete;

    struct Score {
        std::string player;
        double score = 0;
    };
    struct Achievement {
        std::string title;
        // Per cent.
        double completion = 0;
    };

    // A board's rows, one per player with their best (best first; the first ten are shown),
    // under its title and scope.
    static Ref<NativeOverlay> leaderboard(const std::string& board, const std::string& scope,
                                          const std::vector<Score>& scores);
    // Every achievement, the completed ones marked.
    static Ref<NativeOverlay> achievements(const std::vector<Achievement>& rows);
};

} // namespace platform
