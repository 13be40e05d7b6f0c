/*
 * Accepts a request method only when it is exactly GET or POST.
 */
#include "platform/URLRequest.h"

#include "platform/Error.h"
#include "platform/URLRequestMethod.h"

namespace platform {

void URLRequest::setMethod(const std::string& method) {
    if (method != URLRequestMethod::GET && method != URLRequestMethod::POST) {
        // Thrown before the assignment, so the old method stays.
        throw ArgumentError("Error #2008: Parameter method must be one of the accepted values.", 2008);
    }
    mMethod = method;
}

} // namespace platform
