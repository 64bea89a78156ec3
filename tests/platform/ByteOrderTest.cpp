/*
 * Writes fields with ByteWriter and reads the same bytes back with ByteReader. The bytes carry no
 * field types, so the reader has to ask for the same fields in the same order. A string is a
 * length byte and its text, and the limit passed to Str cuts it on either side. A read that needs
 * more than is left throws EStreamError.
 */
#include "platform/ByteOrder.h"

#include <gtest/gtest.h>

namespace tsy {
namespace {

TEST(ByteOrder, FieldsAreWrittenLittleEndianAndReadBack) {
    ByteWriter w;
    w.U8(1);
    w.I8(-1);
    w.U16(0xBEEF);
    w.I16(-32768);
    w.U32(0x01020304);
    w.I32(-2);
    w.Zeros(2);
    w.Str("abc", 79);
    // The low byte comes first: -32768 is 0x8000 and gives 00 80. The string takes 4 bytes, not
    // its limit of 79.
    const std::vector<uint8_t> want = {1,    0xFF, 0xEF, 0xBE, 0x00, 0x80, 4, 3,   2,   1,
                                       0xFE, 0xFF, 0xFF, 0xFF, 0,    0,    3, 'a', 'b', 'c'};
    EXPECT_EQ(w.bytes, want);

    ByteReader r(w.bytes);
    EXPECT_EQ(r.U8(), 1);
    EXPECT_EQ(r.I8(), -1);
    EXPECT_EQ(r.U16(), 0xBEEF);
    EXPECT_EQ(r.I16(), -32768);
    EXPECT_EQ(r.U32(), 0x01020304u);
    EXPECT_EQ(r.I32(), -2);
    r.Skip(2);
    EXPECT_EQ(r.Str(79), "abc");
    EXPECT_EQ(r.Left(), 0u);
}

TEST(ByteOrder, StringsKeepToTheirFields) {
    ByteWriter w;
    w.Str("abcdefgh", 5);
    w.Str(std::string(300, 'x'), 1000); // one length byte holds at most 255
    ASSERT_EQ(w.bytes.size(), 1 + 5 + 1 + 255u);
    EXPECT_EQ(w.bytes[0], 5);
    EXPECT_EQ(w.bytes[6], 255);
    ByteReader r(w.bytes);
    // The stored length is 5, so two characters must be skipped. Otherwise the next Str would take
    // 'd' as its length.
    EXPECT_EQ(r.Str(3), "abc"); // the rest of the field is passed over
    EXPECT_EQ(r.Str(255).size(), 255u);
}

TEST(ByteOrder, ReadingPastTheEndFailsCleanly) {
    const std::vector<uint8_t> three = {9, 0, 5};
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*read)(ByteReader&);
    };
    const Case cases[] = {
        {"u32", [](ByteReader& r) { r.U32(); }},
        {"i32 after u16", [](ByteReader& r) { r.U16(), r.I32(); }},
        {"skip", [](ByteReader& r) { r.Skip(4); }},
        {"str longer than data", [](ByteReader& r) { r.Str(255); }}, // length 9, 2 bytes left
        {"raw",
         [](ByteReader& r) {
             uint8_t b[4];
             r.Raw(b, 4);
         }},
    };
    for (const Case& c : cases) {
        ByteReader r(three);
        try {
            c.read(r);
            ADD_FAILURE() << c.name << " read past the end";
        } catch (const EStreamError& e) {
            EXPECT_STREQ(e.what(), "Stream read error") << c.name;
        }
    }
    ByteReader empty(nullptr, 0);
    EXPECT_THROW(empty.U8(), EStreamError);
}

} // namespace
} // namespace tsy
