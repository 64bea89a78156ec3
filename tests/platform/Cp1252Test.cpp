/*
 * Pins the conversion between UTF-8 and code page 1252 in both directions, with one question mark
 * for each character that cannot be stored.
 */
#include "platform/Cp1252.h"

#include <gtest/gtest.h>

namespace tsy {
namespace {

TEST(Cp1252, ConvertsToAndFromUtf8WithACountOfWhatCannotBeStored) {
    // Starts at 99 so that a call that never sets it fails.
    size_t replaced = 99;
    EXPECT_EQ(Utf8ToCp1252("caf\xC3\xA9 \xE2\x82\xAC 5\xC2\xB0", &replaced), "caf\xE9 \x80 5\xB0");
    EXPECT_EQ(replaced, 0u);
    // A Greek letter, an emoji and a broken sequence.
    EXPECT_EQ(Utf8ToCp1252("\xCE\xB1 \xF0\x9F\x90\x89 \xC3", &replaced), "? ? ?");
    EXPECT_EQ(replaced, 3u);
    std::string every;
    for (int b = 0; b < 256; ++b)
        every += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(every), &replaced), every);
    EXPECT_EQ(replaced, 0u);
}

} // namespace
} // namespace tsy
