#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/ServiceAnswer.h"

namespace platform {

// The answers of one kind of request to a service stand-in: each request says what to do on
// success and on failure, and the scripted answer decides which runs, from the main loop after
// the request has returned. Requests answered "later" wait here until `release`.
class PendingAnswers {
public:
    using Success = std::function<void()>;
    using Failure = std::function<void(const std::string& message)>;

    void answer(const ServiceAnswer& how, Success success, Failure failure);
    // The same for a request of a counted object, which its waiting answers do not keep alive:
    // once it is gone they are dropped. `success` takes the object, `failure` the object and the
    // message.
    template <class T, class S, class F>
    void answer(const ServiceAnswer& how, T* owner, S success, F failure) {
        Weak<T> weak(owner);
        answer(
            how,
            [weak, success]() mutable {
                if (Ref<T> object = weak.lock()) success(*object);
            },
            [weak, failure](const std::string& message) mutable {
                if (Ref<T> object = weak.lock()) failure(*object, message);
            });
    }

    // Requests waiting for an answer.
    size_t held() const noexcept { return mHeld.size(); }
    // Answers every waiting request as `how` says, in the order they were made; "later" keeps
    // them waiting and "never" drops them.
    void release(const ServiceAnswer& how);
    void clear() noexcept { mHeld.clear(); }

private:
    struct Request {
        Success success;
        Failure failure;
    };

    std::vector<Request> mHeld;
};

} // namespace platform
