#include "platform/Log.h"

#include <cstdio>

namespace platform {

namespace {
LogCapture* sInnermost = nullptr;
}

LogCapture::LogCapture() : mOuter(sInnermost) {
    sInnermost = this;
}

LogCapture::~LogCapture() {
    sInnermost = mOuter;
}

void trace(std::string_view line) {
    bool quiet = false;
    for (LogCapture* capture = sInnermost; capture; capture = capture->mOuter) {
        capture->mLines.emplace_back(line);
        quiet = quiet || capture->mQuiet;
    }
    if (!quiet) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
}

} // namespace platform
