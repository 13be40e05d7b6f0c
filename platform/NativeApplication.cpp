#include "platform/NativeApplication.h"

namespace platform {
namespace {

bool sAvailable = true;

} // namespace

NativeApplication* NativeApplication::lookup() {
    if (!sAvailable) return nullptr;
    // Lives for the whole program, as the runtime's own object does.
    static NativeApplication* const application = new NativeApplication();
    return application;
}

void NativeApplication::activate() {
    deliverEvent(make<Event>(Event::ACTIVATE));
}

void NativeApplication::deactivate() {
    deliverEvent(make<Event>(Event::DEACTIVATE));
}

void NativeApplication::setAvailable(bool available) {
    sAvailable = available;
}

} // namespace platform
