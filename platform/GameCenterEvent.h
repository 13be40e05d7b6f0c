#pragma once

#include "platform/Event.h"

namespace platform {

// A success of the leaderboard and achievement service (GameCenter), with the achievement it
// concerns (empty for the others).
class GameCenterEvent : public Event {
public:
    static constexpr const char* AUTH_SUCCEEDED = "AUTH_SUCCEEDED";
    static constexpr const char* LEADERBOARD_VIEW_OPENED = "LEADERBOARD_VIEW_OPENED";
    static constexpr const char* LEADERBOARD_VIEW_CLOSED = "LEADERBOARD_VIEW_CLOSED";
    static constexpr const char* SCORE_REPORT_SUCCEEDED = "SCORE_REPORT_SUCCEEDED";
    static constexpr const char* ACHIEVEMENT_REPORT_SUCCEEDED = "ACHIEVEMENT_REPORT_SUCCEEDED";

    explicit GameCenterEvent(std::string type, std::string achievementID = "")
        : Event(std::move(type)), mAchievementID(std::move(achievementID)) {}

    const std::string& achievementID() const noexcept { return mAchievementID; }

    Ref<Event> clone() const override { return make<GameCenterEvent>(type(), mAchievementID); }

private:
    std::string mAchievementID;
};

} // namespace platform
