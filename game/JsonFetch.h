#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Object.h"

namespace platform {
class ErrorEvent;
class URLLoader;
} // namespace platform

namespace zolvane {

// One GET of a small JSON document from a server of the studio, as the game asks for its
// settings and the cross-promotion panel for its campaigns. The reply is capped in bytes and in
// nesting, logged as "answer received:" (escaped and shortened, see platform::logSafe), parsed
// and handed to the handler. A reply that does not parse, or an error the handler raises, is
// logged as "JSON parsing error:" with its message. A request that fails logs the owner's
// failure line followed by the loader's reason (a timeout, the cap, the status, too many
// redirects, a refused protocol), so a dead server can be told from a wrong one.
//
// Its owner holds it: dropping or closing it ends the request, and nothing of it is delivered
// afterwards, so the handler may use the owner freely.
class JsonFetch : public platform::Object {
public:
    static constexpr std::size_t kMaxBytes = 64 * 1024;
    static constexpr int kMaxDepth = 16;
    static constexpr double kDefaultTimeout = 30000;

    using Handler = std::function<void(const nlohmann::json& document)>;

    JsonFetch(std::string failureLine, Handler onDocument);
    ~JsonFetch() override;

    // Starts the request; one in flight is ended first.
    void load(const std::string& url);
    // Ends the request in flight, if any.
    void close();

    // Milliseconds a fetch may take in all (30 s unless set), for fetches started later; at
    // most the loader's connect timeout of that is spent connecting.
    static double timeout() noexcept;
    static void setTimeout(double milliseconds);

private:
    void onComplete();
    void onFailure(platform::ErrorEvent& event);
    void stopListening();

    std::string mFailureLine;
    Handler mOnDocument;
    platform::Ref<platform::URLLoader> mLoader;
};

} // namespace zolvane
