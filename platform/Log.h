#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The runtime's log output: one line per call, to standard error, and to every capture
// that is alive (tests compare the lines as text).
void trace(std::string_view line);

// How much of one piece of outside text a log line keeps.
inline constexpr std::size_t kLogTextBytes = 2048;

// Text from outside (a server's reply, its headers and error texts, an address from a feed) as
// it may stand in a log line: it can neither start a line of its own nor drive the terminal that
// shows the log. Control characters, the Unicode line and paragraph separators and bytes that
// are not UTF-8 are written as escapes ("\n", "\x1b", "\u0085"); only the first `maxBytes`
// bytes of a longer text are kept, followed by the size of the whole.
std::string logSafe(std::string_view text, std::size_t maxBytes = kLogTextBytes);

// Collects the lines traced while it lives; captures nest.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const noexcept { return mLines; }
    void clear() noexcept { mLines.clear(); }
    // Silences standard error while the capture lives (the lines are still collected).
    void setQuiet(bool quiet) noexcept { mQuiet = quiet; }

private:
    friend void trace(std::string_view line);
    std::vector<std::string> mLines;
    LogCapture* mOuter = nullptr;
    bool mQuiet = false;
};

} // namespace platform
