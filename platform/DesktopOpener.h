#pragma once

#include <string>

#include "platform/ThreadStarter.h"

namespace platform {

// Opens a link with the desktop's opener, `xdg-open`, started as a process of its own without
// a shell, and tells the player what came of it in a short note (NativeOverlay::note), as the
// share sheet does: "Opened <link>" once the opener has handed the link on (it ended well, or
// still holds the link after `kPatience`, running the program it chose in the foreground), or
// "No application opens <link>" when it cannot be started or ends having found nothing to take
// the link. The note and a log line come from the main loop, after `open` returned.
//
// A thread of its own waits for the opener. Where none can be made (the system's limit of threads
// reached), the main loop's timers look at the opener instead, with the same patience: the note
// comes all the same, and the opener is reaped once it ends, never left a zombie.
class DesktopOpener {
public:
    DesktopOpener() = delete;

    enum class Outcome { Opened, NothingOpens };

    // How long the opener may take to find nothing, in milliseconds of real time: it looks for
    // a program among the desktop's and the usual browsers, which takes seconds on a busy X
    // display.
    static constexpr int kPatience = 6000;
    // How long a note stays.
    static constexpr double kNoteTime = 4000;

    // False when the opener could not be started.
    static bool open(const std::string& url);
    // The note for an outcome; a very long link is shortened.
    static std::string noteText(Outcome outcome, const std::string& url);

    // Tests: the patience of the links opened from now on (kPatience by default).
    static void setPatience(int milliseconds);
    // Tests: how the watchers of the links opened from now on are started (systemThread by
    // default, and again when `start` is empty).
    static void setThreadStarter(ThreadStarter start);
};

} // namespace platform
