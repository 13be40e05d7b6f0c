#pragma once

namespace platform {

class Stage;

// Where the services show their own views (banners, full-screen advertisements, the leaderboard,
// short notes): the native display list of the device's stage, above the game's picture, laid
// out in points. The application names its stage and how many of its pixels make a point once
// it knows them; until then (and after `detach`) the services show nothing but still answer.
class NativeViews {
public:
    NativeViews() = delete;

    static void attach(Stage* stage, double pixelsPerPoint);
    // Only the stage that is attached is detached.
    static void detach(Stage* stage);

    // Null while none is attached (or it is gone).
    static Stage* stage();
    static double pixelsPerPoint();
    // The stage's size in points (0 without a stage).
    static double width();
    static double height();
};

} // namespace platform
