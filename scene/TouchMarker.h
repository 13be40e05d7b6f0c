#pragma once

#include "platform/Point.h"
#include "scene/Sprite.h"

namespace engine {

// The two markers of the simulated second touch: the real one under the mouse pointer and the
// mock one at the point mirrored through a centre. The touch processor shows it while the
// control key is held, moves it with the mouse and reads the mock position as the position of
// touch 1. It never takes part in hit tests.
//
// This version keeps the positions only and draws nothing yet.
class TouchMarker : public Sprite {
public:
    TouchMarker();
    ~TouchMarker() override;

    // Places the real marker at (x, y) and the mock one at the mirrored point. With `withCenter`
    // the centre first moves by the real marker's displacement, so both move together.
    virtual void moveMarker(double x, double y, bool withCenter = false);
    // Moves the mirror centre and re-mirrors the mock marker.
    virtual void moveCenter(double x, double y);

    virtual double realX() const noexcept { return mReal.x; }
    virtual double realY() const noexcept { return mReal.y; }
    virtual double mockX() const noexcept { return mMock.x; }
    virtual double mockY() const noexcept { return mMock.y; }

private:
    platform::Point mCenter;
    platform::Point mReal;
    platform::Point mMock;
};

} // namespace engine
