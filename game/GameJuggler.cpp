/*
 * Passes frame time to the engine juggler only while unpaused.
 */
#include "game/GameJuggler.h"

namespace zolvane {

void GameJuggler::advanceTime(double time) {
    if (!mPaused) engine::Juggler::advanceTime(time);
}

} // namespace zolvane
