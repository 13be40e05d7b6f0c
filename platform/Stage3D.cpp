/*
 * Checks a GPU context request at once, then answers it later from a task posted to the main loop,
 * which either creates the context or delivers an "error" event. requestContext3D and
 * simulateDeviceLoss share a serial counter: each bumps it and captures the new value, so only the
 * most recently posted task acts and older ones return without effect. The static request hook,
 * when set, decides at request time whether a request is refused and with which error id. Every
 * replacement goes through createContext, which disposes the previous context first, and the
 * destructor disposes the last one.
 */
#include "platform/Stage3D.h"

#include "platform/Error.h"
#include "platform/ErrorEvent.h"
#include "platform/MainLoop.h"

#include <algorithm>

namespace platform {

namespace {

// A function-local static, built on first use; while it is empty every request is granted.
Stage3D::RequestHook& requestHook() {
    static Stage3D::RequestHook hook;
    return hook;
}

constexpr const char* kProfiles[] = {
    "baselineConstrained", "baseline", "baselineExtended", "standardConstrained", "standard",
    "standardExtended",    "enhanced"};

} // namespace

Stage3D::~Stage3D() {
    if (mContext) mContext->dispose();
}

void Stage3D::setRequestHook(RequestHook hook) {
    requestHook() = std::move(hook);
}

void Stage3D::requestContext3D(const std::string& renderMode, const std::string& profile) {
    if (renderMode != "auto" && renderMode != "software") {
        throw ArgumentError("Stage3D.requestContext3D: unknown render mode \"" + renderMode + "\"");
    }
    if (std::find(std::begin(kProfiles), std::end(kProfiles), profile) == std::end(kProfiles)) {
        throw ArgumentError("Stage3D.requestContext3D: unknown profile \"" + profile + "\"");
    }
    // The hook runs now rather than in the posted task, so an exception from it leaves
    // requestContext3D before the serial is bumped, and only its answer is carried into the task.
    int refusal = requestHook() ? requestHook()(renderMode, profile) : 0;
    uint32_t serial = ++mRequestSerial;
    // The task captures a Ref to this layer rather than the raw pointer.
    Ref<Stage3D> self(this);
    MainLoop::instance().post([self, serial, profile, refusal] {
        // Example: two requests in a row bump the serial to 1, then 2; the first task sees 1 != 2
        // and does nothing, so only one answer arrives.
        if (serial != self->mRequestSerial) return;
        if (refusal != 0) {
            self->deliverEvent(make<ErrorEvent>(ErrorEvent::ERROR, "Context3D not available", refusal));
            return;
        }
        try {
            self->createContext(profile);
        } catch (const Error& error) {
            // A failed creation is reported as an event with id 3702 instead of an exception
            // thrown from the main loop task.
            self->deliverEvent(make<ErrorEvent>(ErrorEvent::ERROR, error.message(), kContextUnavailable));
            return;
        }
        self->deliverEvent(make<Event>(Event::CONTEXT3D_CREATE));
    });
}

void Stage3D::createContext(const std::string& profile) {
    if (mContext) mContext->dispose();
    mContext = make<Context3D>(this, profile);
}

void Stage3D::simulateDeviceLoss() {
    if (!mContext || mContext->isDisposed()) return;
    std::string profile = mContext->profile();
    // Read before lose() so that the replacement gets the same profile and error checking.
    bool errorChecking = mContext->enableErrorChecking();
    mContext->lose();
    // Bumping the serial also cancels a request still pending, so only the recovery context is
    // announced.
    uint32_t serial = ++mRequestSerial;
    Ref<Stage3D> self(this);
    MainLoop::instance().post([self, serial, profile, errorChecking] {
        if (serial != self->mRequestSerial) return;
        try {
            self->createContext(profile);
        } catch (const Error& error) {
            self->deliverEvent(make<ErrorEvent>(ErrorEvent::ERROR, error.message(), kContextUnavailable));
            return;
        }
        self->mContext->setEnableErrorChecking(errorChecking);
        self->deliverEvent(make<Event>(Event::CONTEXT3D_CREATE));
    });
}

} // namespace platform
