#include "platform/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::logSafe;

TEST(LogSafe, OutsideTextCanNeitherBreakTheLineNorDriveTheTerminal) {
    const struct {
        const char* name;
        std::string text;
        std::string logged;
    } cases[] = {
        {"plain text and UTF-8 stay", "café ✓ {\"a\": \"b\\\\n\"}", "café ✓ {\"a\": \"b\\\\n\"}"},
        {"line breaks and tabs", "one\ntwo\r\nthree\tfour", "one\\ntwo\\r\\nthree\\tfour"},
        {"terminal escapes", "\x1b[2J\x1b]0;title\x07 red", "\\x1b[2J\\x1b]0;title\\x07 red"},
        {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"C1 controls and the line separators",
         "\xc2\x9b"
         "31m \xc2\x85 \xe2\x80\xa8 \xe2\x80\xa9",
         "\\u009b31m \\u0085 \\u2028 \\u2029"},
        {"bytes that are not UTF-8", "\x9b\xff ok \xe2\x82", "\\x9b\\xff ok \\xe2\\x82"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(logSafe(c.text), c.logged);
    }
}

TEST(LogSafe, ALongTextKeepsItsStartAndTellsItsSize) {
    // Exactly 2048 bytes is still within the default cap, so nothing is added.
    EXPECT_EQ(logSafe(std::string(2048, 'x')), std::string(2048, 'x'));
    EXPECT_EQ(logSafe(std::string(5000, 'x')), std::string(2048, 'x') + "... (5000 bytes in all)");
    // A character across the cap is left out whole; the cap counts the text's own bytes, not
    // its escapes.
    EXPECT_EQ(logSafe("ab✓d", 4), "ab... (6 bytes in all)");
    // The four newlines fill the 4-byte cap exactly, so all four are kept (each escaped to two
    // characters) and only the x is dropped.
    EXPECT_EQ(logSafe("\n\n\n\nx", 4), "\\n\\n\\n\\n... (5 bytes in all)");
}

} // namespace
