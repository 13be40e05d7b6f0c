#include "platform/RateBox.h"

namespace platform {

namespace {

struct State {
    bool supported = false;
    Ref<RateBox> instance;
};

State& state() {
    static State sState;
    return sState;
}

} // namespace

bool RateBox::isSupported() noexcept { return state().supported; }
void RateBox::setSupported(bool value) noexcept { state().supported = value; }

void RateBox::create() {
    if (state().supported && !state().instance) state().instance = make<RateBox>();
}

RateBox* RateBox::rateBox() noexcept { return state().instance.get(); }

void RateBox::reset() noexcept { state() = State(); }

} // namespace platform
