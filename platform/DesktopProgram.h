#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

// A desktop tool (the opener, the handler table) started as a process of its own, without a
// shell. It gets standard input, output and error and nothing else of the game's: not the files
// it holds open, not the sockets of the libraries it uses, whether or not they were opened
// close-on-exec. The opener hands them on to the browser it starts, which may run for hours.
class DesktopProgram {
public:
    DesktopProgram() = delete;

    enum class Errors { Shown, Discarded };

    // Starts `arguments[0]`, looked for on the PATH, with `arguments` as they are. Its standard
    // output is the caller's descriptor `output` unless that is -1 (then it is the game's); its
    // standard error is the game's or /dev/null. Returns 0 with the child in `pid`, else the
    // system's error number.
    [[nodiscard]] static int start(const std::vector<std::string>& arguments, pid_t& pid, int output = -1,
                                   Errors errors = Errors::Shown);
};

} // namespace platform
