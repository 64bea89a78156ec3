/*
 * Checks the conversions between Qt strings and Windows-1252 bytes, the functions that report
 * characters this encoding lacks, and the separate treatment of file names.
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
    // Byte 0 is left out. The range includes the few bytes to which Windows-1252 assigns no
    // character; they must survive as well, or text holding them would change when stored.
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(ToCp1252(FromCp1252(all)), all);
    EXPECT_EQ(FromCp1252(all).size(), all.size());
}

TEST(Cp1252, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(ToCp1252(QString::fromUtf8("a中b")), "a?b");
    EXPECT_EQ(ToCp1252(QString::fromUtf8("x😀y")), "x?y"); // one mark for a surrogate pair
}

TEST(Cp1252, UnstorableCharactersAreNamedOnceAndFound) {
    // `first` is an index into the QString, -1 when all of the text can be stored. In the second
    // case U+0416 occurs three times but is named once, in order of appearance, and is first found
    // at index 2. The emoji takes two QString positions yet is named as one code point.
    const struct {
        QString text;
        std::string named;
        qsizetype first;
    } cases[] = {
        {QString::fromUtf8("Stadt \xC3\xBC, 50\xC2\xB0, \xE2\x82\xAC? fine"), "", -1},
        {QString::fromUtf8("ab\xD0\x96\xD0\x96\xE4\xB8\xAD\xD0\x96"), "U+0416, U+4E2D", 2},
        {QString::fromUtf8("x\xF0\x9F\x98\x80y\xF0\x9F\x98\x80"), "U+1F600", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnstorableCharacters(c.text), c.named) << c.text.toStdString();
        EXPECT_EQ(FirstUnstorable(c.text), c.first) << c.text.toStdString();
    }
}

TEST(FileNames, CaptionsShowTheBytesOfTheFileSystem) {
    // File names are read as UTF-8, so C3 BC becomes one letter; FromCp1252 would make two of it.
    EXPECT_EQ(FromFileName("/maps/Stadt \xC3\xBC.lym"), QString::fromUtf8("/maps/Stadt \xC3\xBC.lym"));
}

} // namespace
} // namespace tsy
