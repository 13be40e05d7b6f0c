#pragma once

#include "scene/EventDispatcher.h"

namespace engine {

class Stage;
struct Internal;

// The framework's root object: it owns the stage and (once completed) the GPU context, the
// frame loop and the input handling. So far it holds only what the display tree reaches for:
// the instance made current last and its stage.
class Engine : public EventDispatcher {
public:
    // Framework-internal until the root object is complete: an engine around a given stage.
    Engine(Ref<Stage> stage, Internal);
    ~Engine() override;

    // The instance made current last; none while there is none (or after it was destroyed).
    static Engine* current() noexcept { return sCurrent; }
    void makeCurrent() noexcept { sCurrent = this; }

    Stage* stage() const noexcept { return mStage.get(); }

private:
    Ref<Stage> mStage;

    static Engine* sCurrent;
};

} // namespace engine
