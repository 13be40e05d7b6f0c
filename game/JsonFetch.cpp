/*
 * Runs one GET through a URL loader. `load` sets the byte cap and the timeouts, starts the
 * request, then listens weakly for completion and for the two error events. Whichever event comes
 * first removes all three listeners. A completion copies out the reply, parses it with a nesting
 * limit and hands the document to the handler, logging any parse or handler error. A failure only
 * logs. The timeout is one value shared by every fetch in the process.
 */
#include "game/JsonFetch.h"

#include <algorithm>
#include <cmath>

#include "game/GameLog.h"
#include "platform/Error.h"
#include "platform/ErrorEvent.h"
#include "platform/EventListener.h"
#include "platform/IOErrorEvent.h"
#include "platform/Log.h"
#include "platform/SecurityErrorEvent.h"
#include "platform/URLLoader.h"
#include "platform/URLRequest.h"

namespace zolvane {

using nlohmann::json;
using platform::EventListener;

namespace {

// Read by each `load`, so a new value applies only to requests started after it is set.
double sTimeout = JsonFetch::kDefaultTimeout;

} // namespace

JsonFetch::JsonFetch(std::string failureLine, Handler onDocument)
    : mFailureLine(std::move(failureLine)), mOnDocument(std::move(onDocument)),
      mLoader(platform::make<platform::URLLoader>()) {}

JsonFetch::~JsonFetch() {
    mLoader->close();
}

double JsonFetch::timeout() noexcept {
    return sTimeout;
}

void JsonFetch::setTimeout(double milliseconds) {
    // The negated comparison also rejects NaN, since every comparison with NaN is false; zero,
    // negatives and infinity are rejected too.
    if (!(milliseconds > 0) || !std::isfinite(milliseconds))
        throw platform::RangeError("The timeout specified is out of range: " + std::to_string(milliseconds));
    sTimeout = milliseconds;
}

void JsonFetch::load(const std::string& url) {
    // Drops the registrations of an earlier `load`, so a second call does not leave the first set
    // of listeners in place next to the new one.
    stopListening();
    mLoader->setMaxReplyBytes(kMaxBytes);
    mLoader->setTimeout(sTimeout);
    // The connect phase gets the smaller of the two limits, so a short total timeout also bounds
    // connecting.
    mLoader->setConnectTimeout(std::min(sTimeout, platform::URLLoader::kDefaultConnectTimeout));
    mLoader->load(platform::URLRequest(url));
    // Nothing is delivered before `load` returns, so listening now misses nothing. Weakly: the
    // loader keeps itself alive until its reply, which must not keep the fetch and its owner.
    mLoader->addEventListener(platform::Event::COMPLETE, EventListener::bind<&JsonFetch::onComplete>(this), 0,
                              true);
    mLoader->addEventListener(platform::IOErrorEvent::IO_ERROR,
                              EventListener::bind<&JsonFetch::onFailure>(this), 0, true);
    mLoader->addEventListener(platform::SecurityErrorEvent::SECURITY_ERROR,
                              EventListener::bind<&JsonFetch::onFailure>(this), 0, true);
}

void JsonFetch::close() {
    stopListening();
    mLoader->close();
}

// Called from `load`, `close` and both handlers, so a request's listeners are removed however it
// ends.
void JsonFetch::stopListening() {
    mLoader->removeEventListener(platform::Event::COMPLETE,
                                 EventListener::bind<&JsonFetch::onComplete>(this));
    mLoader->removeEventListener(platform::IOErrorEvent::IO_ERROR,
                                 EventListener::bind<&JsonFetch::onFailure>(this));
    mLoader->removeEventListener(platform::SecurityErrorEvent::SECURITY_ERROR,
                                 EventListener::bind<&JsonFetch::onFailure>(this));
}

void JsonFetch::onFailure(platform::ErrorEvent& event) {
    // A failure never reaches the handler; it is only logged under the owner's line.
    stopListening();
    log(mFailureLine + ":", platform::logSafe(event.text()));
}

void JsonFetch::onComplete() {
    // The handler may drop this fetch.
    platform::Ref<JsonFetch> self(this);
    stopListening();
    const std::string reply = mLoader->data();
    // Clears the loader's copy so the reply is not held twice while it is parsed and handled.
    mLoader->setData("");
    // Parse errors, the depth error and anything the handler throws all land in the one catch
    // below, but only exceptions derived from std::exception.
    try {
        log("answer received:", platform::logSafe(reply));
        // The callback sees every parse event with its depth; throwing from it ends the parse at
        // once, and the error is then logged like a syntax error.
        const json document = json::parse(reply, [](int depth, json::parse_event_t, json&) {
            if (depth > kMaxDepth)
                throw platform::Error("nested deeper than " + std::to_string(kMaxDepth) + " levels");
            return true;
        });
        mOnDocument(document);
    } catch (const std::exception& error) {
        log("JSON parsing error:", platform::logSafe(error.what()));
    }
}

} // namespace zolvane
