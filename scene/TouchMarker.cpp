#include "scene/TouchMarker.h"

namespace engine {

TouchMarker::TouchMarker() = default;

TouchMarker::~TouchMarker() = default;

void TouchMarker::moveMarker(double x, double y, bool withCenter) {
    if (withCenter) mCenter.offset(x - mReal.x, y - mReal.y);
    mReal.setTo(x, y);
    mMock.setTo(2 * mCenter.x - x, 2 * mCenter.y - y);
}

void TouchMarker::moveCenter(double x, double y) {
    mCenter.setTo(x, y);
    moveMarker(mReal.x, mReal.y);
}

} // namespace engine
