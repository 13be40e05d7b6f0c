/*
 * Gives TestBox its bounds and drawing: bounds come from the box's four corners mapped into the
 * target space, and drawing only logs through a RecordingSupport.
 */
#include "tests/support/TestBox.h"

#include <algorithm>

#include "platform/Number.h"
#include "scene/MatrixUtil.h"
#include "tests/support/RecordingSupport.h"

namespace testing_support {

using platform::Matrix;
using platform::Point;
using platform::Rectangle;

Rectangle& TestBox::getBounds(engine::DisplayObject* targetSpace, Rectangle& resultRect) {
    Matrix matrix;
    getTransformationMatrix(targetSpace, matrix);
    const Point corners[4] = {{0, 0}, {mBoxWidth, 0}, {0, mBoxHeight}, {mBoxWidth, mBoxHeight}};
    Point first = engine::MatrixUtil::transformPoint(matrix, corners[0]);
    // The extremes start at the first mapped corner, not at zero, so negative results are kept: a
    // 10 × 10 box turned a quarter turn about its origin spans x from -10 to 0.
    double minX = first.x, maxX = first.x, minY = first.y, maxY = first.y;
    for (const Point& corner : corners) {
        Point p = engine::MatrixUtil::transformPoint(matrix, corner);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    resultRect.setTo(minX, minY, maxX - minX, maxY - minY);
    return resultRect;
}

void TestBox::render(engine::RenderSupport& support, double parentAlpha) {
    // Any other render support draws nothing.
    if (auto* recording = dynamic_cast<RecordingSupport*>(&support))
        recording->log.push_back("draw " + name() + " " + platform::numberToString(parentAlpha * alpha()));
}

} // namespace testing_support
