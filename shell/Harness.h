#pragma once

#include <utility>

#include "shell/HarnessOptions.h"

namespace zolvane {

// The program around the game (docs/HARNESS.md): the device's screen as a window, or a
// headless run on a virtual clock with a fixed frame step, scripted input, screenshots and a
// summary. Its parts: HarnessOptions (the command line), InputScript (timed input) and
// RunSummary (the outcome).
class Harness {
public:
    Harness() = delete;

    // Reads the command line and runs. Exit status: 0, 1 when the run failed, 2 for a bad
    // command line (the message names the argument).
    static int main(int argc, char** argv);
    static int run(const HarnessOptions& options);

    // The window for a device screen on a desktop, in window coordinates: the device's shape,
    // at most 90 % of the desktop's height and its whole width, never larger than the device.
    static std::pair<int, int> windowSize(int deviceWidth, int deviceHeight, int desktopWidth,
                                          int desktopHeight, double pixelsPerCoordinate);
};

} // namespace zolvane
