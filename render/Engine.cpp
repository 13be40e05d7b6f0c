#include "render/Engine.h"

#include "scene/Internal.h"
#include "scene/Stage.h"

namespace engine {

Engine* Engine::sCurrent = nullptr;

Engine::Engine(Ref<Stage> stage, Internal) : mStage(std::move(stage)) {}

Engine::~Engine() {
    if (sCurrent == this) sCurrent = nullptr;
}

} // namespace engine
