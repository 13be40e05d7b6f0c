#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The runtime's log output: one line per call, to standard error, and to every capture
// that is alive (tests compare the lines as text).
void trace(std::string_view line);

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
