/*
 * Sends each traced line to every live capture, innermost first, and to standard error unless one
 * of them is quiet. It also makes outside text fit for a log line by escaping control characters
 * and cutting at a character boundary. Captures form a stack through sInnermost and each one's
 * outer link, which holds only while they are destroyed in reverse order.
 */
#include "platform/Log.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace platform {

namespace {
LogCapture* sInnermost = nullptr;

// Characters that end a line or steer a terminal wherever they are shown.
bool isControl(std::int32_t code) {
    return code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0) || code == 0x2028 || code == 0x2029;
}

void appendEscape(std::string& out, std::int32_t code, unsigned char byte) {
    char escape[16];
    if (code == '\n') {
        out += "\\n";
    } else if (code == '\r') {
        out += "\\r";
    } else if (code == '\t') {
        out += "\\t";
    } else if (code >= 0 && code < 0x80) {
        std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(code));
        out += escape;
    } else if (code >= 0) {
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
        out += escape;
    } else {
        // A byte that is no part of a UTF-8 character.
        std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(byte));
        out += escape;
    }
}

} // namespace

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

std::string logSafe(std::string_view text, std::size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes));
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        const std::int32_t code = readCodePoint(text, i);
        // A character is kept whole or not at all.
        if (i > maxBytes) {
            i = start;
            break;
        }
        if (code < 0 || isControl(code)) {
            appendEscape(out, code, static_cast<unsigned char>(text[start]));
        } else {
            out.append(text, start, i - start);
        }
    }
    if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes in all)";
    return out;
}

} // namespace platform
