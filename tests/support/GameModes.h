#pragma once

#include <ostream>

#include "game/GameMode.h"
#include "game/PlayMode.h"

// How test failures show the game's modes: by name, with the number logs and summaries use.
namespace zolvane {

inline void PrintTo(GameMode mode, std::ostream* out) {
    const char* name = "?";
    switch (mode) {
    case GameMode::Menu:
        name = "Menu";
        break;
    case GameMode::Playing:
        name = "Playing";
        break;
    case GameMode::Losing:
        name = "Losing";
        break;
    case GameMode::GameOver:
        name = "GameOver";
        break;
    case GameMode::Modal:
        name = "Modal";
        break;
    }
    *out << name << " (" << code(mode) << ")";
}

inline void PrintTo(PlayMode playmode, std::ostream* out) {
    *out << (playmode == PlayMode::Dark ? "Dark" : "Classic") << " (" << code(playmode) << ")";
}

} // namespace zolvane
