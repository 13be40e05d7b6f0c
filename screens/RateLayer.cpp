#include "screens/RateLayer.h"

#include "game/Game.h"
#include "game/GameLog.h"
#include "game/R.h"

namespace zolvane {

RateLayer::RateLayer() { setVisible(false); }

void RateLayer::show() {
    setVisible(true);
    mPrevMode = R::game->mode;
    if (mPrevMode == 2) mPrevMode = 1;
    R::game->mode = 5;
}

void RateLayer::hide() {
    setVisible(false);
    R::game->mode = mPrevMode;
    log("game mode before rate:", mPrevMode);
}

} // namespace zolvane
