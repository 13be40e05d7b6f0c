/*
 * Runs each request's success or failure callback as the scripted answer says. Succeed and Fail
 * post the callback to the main loop, so it runs only after the request has returned; Later keeps
 * both callbacks in mHeld; Never drops them.
 */
#include "platform/PendingAnswers.h"

#include "platform/MainLoop.h"

namespace platform {

void PendingAnswers::answer(const ServiceAnswer& how, Success success, Failure failure) {
    switch (how.kind) {
    case ServiceAnswer::Kind::Succeed:
        MainLoop::instance().post(std::move(success));
        break;
    case ServiceAnswer::Kind::Fail:
        MainLoop::instance().post(
            [failure = std::move(failure), message = how.message] { failure(message); });
        break;
    case ServiceAnswer::Kind::Later:
        mHeld.push_back({std::move(success), std::move(failure)});
        break;
    case ServiceAnswer::Kind::Never:
        break;
    }
}

void PendingAnswers::release(const ServiceAnswer& how) {
    // Releasing as "later" would only queue every request again, so they stay where they are.
    if (how.kind == ServiceAnswer::Kind::Later) return;
    std::vector<Request> requests = std::move(mHeld);
    mHeld.clear();
    for (Request& request : requests)
        answer(how, std::move(request.success), std::move(request.failure));
}

} // namespace platform
