/*
 * Converts text between Windows-1252 bytes and QString both ways, checking known characters, the
 * round trip and the replacement of what the code page lacks.
 */
#include "platform/qt/Text.h"

#include <gtest/gtest.h>

namespace tsy {
namespace {

TEST(Cp1252, KnownCharactersBothWays) {
    struct Case {
        std::string bytes;
        QString text;
    };
    const Case cases[] = {
        {"\xB0", QString(QChar(0x00B0))}, // degree
        {"Caf\xE9 \xC5ngstr\xF6m", QString::fromUtf8("Café Ångström")},
        {"\x80 \x99 \x9C", QString::fromUtf8("€ ™ œ")},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromCp1252(c.bytes), c.text);
        EXPECT_EQ(ToCp1252(c.text), c.bytes);
    }
}

TEST(Cp1252, EveryByteSurvivesARoundTrip) {
    std::string all;
    // Includes the five values Windows-1252 leaves undefined, such as 0x81; they must survive too.
    // Zero is not covered.
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(ToCp1252(FromCp1252(all)), all);
    // Each byte becomes exactly one QChar.
    EXPECT_EQ(FromCp1252(all).size(), all.size());
}

TEST(Cp1252, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(ToCp1252(QString::fromUtf8("a中b")), "a?b");
    EXPECT_EQ(ToCp1252(QString::fromUtf8("x😀y")), "x?y"); // one mark for a surrogate pair
}

} // namespace
} // namespace tsy
