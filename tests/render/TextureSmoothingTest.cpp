/*
 * Checks that TextureSmoothing::isValid accepts only the exact lowercase names none, bilinear and
 * trilinear, and rejects other case, the empty string, unknown names and padded text.
 */
#include "render/TextureSmoothing.h"

#include <gtest/gtest.h>

namespace {

TEST(TextureSmoothing, AcceptsExactlyTheThreeNames) {
    using engine::TextureSmoothing;
    for (const char* name : {"none", "bilinear", "trilinear"})
        EXPECT_TRUE(TextureSmoothing::isValid(name)) << name;
    for (const char* name : {"Bilinear", "", "linear", "bilinear "})
        EXPECT_FALSE(TextureSmoothing::isValid(name)) << name;
}

} // namespace
