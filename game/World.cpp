#include "game/World.h"

#include "game/DigitPanel.h"
#include "game/Duet.h"
#include "game/Game.h"
#include "game/R.h"
#include "game/Shell.h"
#include "render/TextureAtlas.h"
#include "scene/Image.h"
#include "scene/TouchEvent.h"

namespace zolvane {

World::World() {
    const double width = R::main->screenWidth();
    const double height = R::main->screenHeight();
    bg = platform::make<engine::Image>(R::atlas->getTexture("bg_1"));
    bg->setScaleX(width / bg->width());
    bg->setScaleY(height / bg->height());
    bg->addEventListener("touch", engine::Listener::bind<&World::doTouch>(this));
    addChild(bg);
    duet = platform::make<Duet>();
    scorePanel = platform::make<DigitPanel>();
    addChild(duet);
    addChild(scorePanel);
}

void World::init() {}

void World::reset() {}

void World::update(double) {}

void World::collapse() {}

std::vector<UnlockRecord> World::checkForUnlocks() { return {}; }

void World::showUnlock(int, const std::string&, const std::string&) {}

void World::playAmbientSound() {}

void World::stopAmbientSound() {}

void World::doTouch(engine::TouchEvent* event) {
    if (R::game) R::game->doTouch(event);
}

} // namespace zolvane
