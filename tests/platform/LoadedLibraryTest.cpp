/*
 * Checks that bind() fills the given function pointer when the symbol exists and sets it to null
 * when it does not. It also checks that error() keeps the text of the first failure, including
 * when the library itself could not be opened.
 */
#include "platform/LoadedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(LoadedLibrary, FunctionsAreFoundByNameAndTheFirstThingMissingIsTheReason) {
    platform::LoadedLibrary c("libc.so.6");
    decltype(&std::strlen) length = nullptr;
    c.bind(length, "strlen");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
    EXPECT_EQ(c.error(), "");

    decltype(&std::strlen) missing = &std::strlen;
    c.bind(missing, "no_such_function");
    // This second failure must not replace the first message, which the check two lines down still
    // expects.
    c.bind(length, "no_other_function");
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(c.error(), "libc.so.6 has no no_such_function");

    platform::LoadedLibrary absent("libno-such-library.so.0");
    decltype(&std::strlen) none = &std::strlen;
    absent.bind(none, "strlen");
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(absent.error().find("libno-such-library.so.0"), std::string::npos) << absent.error();
}

} // namespace
