/*
 * Records transform and blend calls as log lines.
 */
#include "tests/support/RecordingSupport.h"

#include "scene/DisplayObject.h"

namespace testing_support {

void RecordingSupport::transformMatrix(engine::DisplayObject* object) {
    log.push_back("transform " + object->name());
}

void RecordingSupport::setBlendMode(const std::string& value) {
    // "auto" keeps the current mode: after "add", setting "auto" logs "blend add".
    if (value != "auto") mBlendMode = value;
    log.push_back("blend " + mBlendMode);
}

} // namespace testing_support
