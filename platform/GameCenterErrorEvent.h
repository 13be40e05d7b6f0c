#pragma once

#include "platform/Event.h"

namespace platform {

// A failure of the leaderboard and achievement service (GameCenter): why, and the achievement
// it concerns (empty for the others).
class GameCenterErrorEvent : public Event {
public:
    static constexpr const char* AUTH_FAILED = "AUTH_FAILED";
    static constexpr const char* SCORE_REPORT_FAILED = "SCORE_REPORT_FAILED";
    static constexpr const char* ACHIEVEMENT_REPORT_FAILED = "ACHIEVEMENT_REPORT_FAILED";

    GameCenterErrorEvent(std::string type, std::string message, std::string achievementID = "")
        : Event(std::move(type)), mMessage(std::move(message)), mAchievementID(std::move(achievementID)) {}

    const std::string& message() const noexcept { return mMessage; }
    const std::string& achievementID() const noexcept { return mAchievementID; }

    Ref<Event> clone() const override { return make<GameCenterErrorEvent>(type(), mMessage, mAchievementID); }

private:
    std::string mMessage;
    std::string mAchievementID;
};

} // namespace platform
