/*
 * Pins the byte format that TValueWriter produces and TValueReader takes back: values with a tag
 * byte in front, raw values without one, and floats stored as ten-byte extended numbers. Written
 * values are compared with literal bytes and then read again, so a mistake made alike on both
 * sides still shows. The two conversion functions are tested apart from the streams, by chosen
 * values and against the processor's own extended type. A reader moves forward through one buffer,
 * so values have to be read in the order they were written. Bad input must end in an exception
 * with a fixed message.
 */
#include "world/ValueStream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "platform/Errors.h"

namespace tsy {
namespace {

// Takes ints so that the tables can list plain numbers; each is narrowed to one byte and so has to
// lie between 0 and 255.
std::vector<uint8_t> Bytes(std::initializer_list<int> b) {
    return std::vector<uint8_t>(b.begin(), b.end());
}

// Tag 2 is followed by one byte, tag 3 by two and tag 4 by four, lowest byte first and signed. The
// cases sit on both sides of each limit: 127 fits one byte, while 128 would read back as -128
// there and so takes tag 3 with 0x80, 0.
TEST(ValueWriter, IntegersTakeTheSmallestTag) {
    const struct {
        int32_t v;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0, Bytes({2, 0})},
        {127, Bytes({2, 0x7F})},
        {-128, Bytes({2, 0x80})},
        {128, Bytes({3, 0x80, 0})},
        {-129, Bytes({3, 0x7F, 0xFF})},
        {32767, Bytes({3, 0xFF, 0x7F})},
        {-32768, Bytes({3, 0x00, 0x80})},
        {32768, Bytes({4, 0x00, 0x80, 0, 0})},
        {-32769, Bytes({4, 0xFF, 0x7F, 0xFF, 0xFF})},
        {std::numeric_limits<int32_t>::min(), Bytes({4, 0, 0, 0, 0x80})},
    };
    for (const auto& c : cases) {
        TValueWriter w;
        w.WriteInteger(c.v);
        EXPECT_EQ(w.Bytes(), c.bytes) << c.v;
        TValueReader r(w.Bytes().data(), w.Bytes().size());
        EXPECT_EQ(r.ReadInteger(), c.v);
    }
}

// The reader goes by the tag and not by the size the writer would choose: 5 is accepted in four
// bytes, and 0xFF, 0xFF is sign-extended to -1. The bounds given to ReadInteger are inclusive, so
// 16 is the first value above 15 to be refused.
TEST(ValueReader, AcceptsAnyIntegerTagAndChecksRanges) {
    const auto b = Bytes({4, 5, 0, 0, 0, 3, 0xFF, 0xFF, 2, 0x10});
    TValueReader r(b.data(), b.size());
    EXPECT_EQ(r.ReadInteger(), 5);
    EXPECT_EQ(r.ReadInteger(), -1);
    EXPECT_THROW(r.ReadInteger(0, 15), ERangeError);
}

// Extended bytes: mantissa (little-endian), then sign and exponent.
std::vector<uint8_t> Ext(uint64_t mant, uint16_t se) {
    std::vector<uint8_t> b(10);
    // Copies the number in the machine's own byte order, which gives the little-endian mantissa on
    // a little-endian machine.
    std::memcpy(b.data(), &mant, 8);
    b[8] = se & 0xFF;
    b[9] = se >> 8;
    return b;
}

// The mantissa keeps its leading 1 in bit 63, and the exponent is offset by 0x3FFF. For 250000000,
// or 0xEE6B280, the top bit is bit 27: the exponent is 0x3FFF + 27 = 0x401A and the digits move up
// until that bit reaches bit 63. Subnormal doubles have room for a leading 1 here, so they are
// stored like other numbers.
TEST(Extended, ConvertsExactlyBothWays) {
    const double minSub = std::numeric_limits<double>::denorm_min();
    const struct {
        double v;
        std::vector<uint8_t> ext;
    } cases[] = {
        {0.0, Ext(0, 0)},
        {-0.0, Ext(0, 0x8000)},
        {1.0, Ext(0x8000000000000000u, 0x3FFF)},
        {-1.0, Ext(0x8000000000000000u, 0xBFFF)},
        {250000000.0, Ext(0xEE6B280000000000u, 0x401A)},
        {0.1, Ext(0xCCCCCCCCCCCCD000u, 0x3FFB)},
        {minSub, Ext(0x8000000000000000u, 0x3FFF - 1074)},
        {-std::numeric_limits<double>::min() / 2, Ext(0x8000000000000000u, 0x8000 | (0x3FFF - 1023))},
        {std::numeric_limits<double>::max(), Ext(0xFFFFFFFFFFFFF800u, 0x3FFF + 1023)},
        {std::numeric_limits<double>::infinity(), Ext(0x8000000000000000u, 0x7FFF)},
        {-std::numeric_limits<double>::infinity(), Ext(0x8000000000000000u, 0xFFFF)},
    };
    for (const auto& c : cases) {
        uint8_t out[10];
        DoubleToExtended(c.v, out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 10), c.ext) << c.v;
        const double back = ExtendedToDouble(c.ext.data());
        // Compared as bits because 0.0 == -0.0 holds, and a lost sign would go unnoticed.
        EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(c.v)) << c.v;
    }
    // NaN is kept out of the table: it compares unequal even to itself, and its bits are not
    // pinned here.
    uint8_t nan[10];
    DoubleToExtended(std::numeric_limits<double>::quiet_NaN(), nan);
    EXPECT_TRUE(std::isnan(ExtendedToDouble(nan)));
}

// A double keeps 53 of the 64 mantissa bits, so the low 11 are rounded away: one step is 0x800 and
// half a step 0x400. 0xC00 is one and a half steps, between the odd 1 and the even 2, and goes to
// 2 steps, which is 2^-51.
TEST(Extended, NarrowsWithTiesToEvenAndSaturates) {
    const struct {
        std::vector<uint8_t> ext;
        double v;
    } cases[] = {
        // 1 + 2^-53 is halfway between 1 and the next double: ties go to the even 1.
        {Ext(0x8000000000000400u, 0x3FFF), 1.0},
        // Just above halfway rounds up.
        {Ext(0x8000000000000401u, 0x3FFF), 1.0 + std::ldexp(1.0, -52)},
        // 1 + 3 x 2^-53 is halfway with an odd lower neighbour: rounds up.
        {Ext(0x8000000000000C00u, 0x3FFF), 1.0 + std::ldexp(1.0, -51)},
        // Rounding the largest mantissa carries into the exponent.
        {Ext(0xFFFFFFFFFFFFFFFFu, 0x3FFF), 2.0},
        // Beyond the double range.
        {Ext(0x8000000000000000u, 0x3FFF + 1024), std::numeric_limits<double>::infinity()},
        {Ext(0x8000000000000000u, 0x8000 | (0x3FFF + 5000)), -std::numeric_limits<double>::infinity()},
        // Below half the smallest subnormal, and exactly half of it (even: 0).
        {Ext(0x8000000000000000u, 0x3FFF - 1200), 0.0},
        {Ext(0x8000000000000000u, 0x3FFF - 1075), 0.0},
        {Ext(0xC000000000000000u, 0x3FFF - 1075), std::numeric_limits<double>::denorm_min()},
        // An extended denormal.
        {Ext(1, 0), 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtendedToDouble(c.ext.data()), c.v);
}

TEST(Extended, AgreesWithTheMachinesExtendedType) {
    // The comparison needs a long double with a 64-bit mantissa; where it has another format, the
    // ten bytes below would mean something else.
    if (std::numeric_limits<long double>::digits != 64) GTEST_SKIP() << "no 80-bit long double here";
    // The fixed seed makes each run test the same numbers, so a failure can be repeated.
    std::mt19937_64 gen(12345);
    for (int i = 0; i < 200000; ++i) {
        uint8_t b[10];
        uint64_t mant = gen();
        uint16_t se = static_cast<uint16_t>(gen());
        // Bias the exponents towards the interesting edges of the double range.
        if (i % 2) se = static_cast<uint16_t>((se & 0x8000) | (0x3FFF - 1100 + (gen() % 2250)));
        // The leading mantissa bit has to agree with the exponent: clear for exponent 0, set
        // otherwise. The processor treats other patterns as invalid, so there would be no proper
        // result to compare with.
        if ((se & 0x7FFF) == 0)
            mant &= ~(uint64_t{1} << 63);
        else
            mant |= uint64_t{1} << 63;
        std::memcpy(b, &mant, 8);
        std::memcpy(b + 8, &se, 2);
        long double ld = 0;
        std::memcpy(&ld, b, 10);
        const double hw = static_cast<double>(ld);
        const double ours = ExtendedToDouble(b);
        // Two NaNs may differ in their bits, so it is enough that both sides give one.
        if (std::isnan(hw)) {
            ASSERT_TRUE(std::isnan(ours));
            continue;
        }
        ASSERT_EQ(std::bit_cast<uint64_t>(ours), std::bit_cast<uint64_t>(hw))
            << std::hex << mant << " " << se;
        uint8_t out[10];
        DoubleToExtended(hw, out);
        long double widened = 0;
        std::memcpy(&widened, out, 10);
        // Each double fits the extended format exactly, so widening must give the very same value
        // with no rounding allowed for.
        ASSERT_EQ(widened, static_cast<long double>(hw));
    }
}

TEST(ValueStream, RoundTripsEveryTag) {
    TValueWriter w;
    w.WriteSignature();
    w.WriteListBegin();
    w.WriteFloat(-2.5);
    w.WriteString("caf\xE9");
    w.WriteString("");
    w.WriteBoolean(true);
    w.WriteBoolean(false);
    w.WriteRawU8(0xAB);
    w.WriteRawI32(-2);
    w.WriteListEnd();
    // The sum follows the writes in order: signature 4, list begin 1, float 1 + 10, the
    // four-letter string 1 + 1 + 4, the empty string 2, each boolean a bare tag, the raw values 1
    // and 4 without tags, list end 1. That makes 32.
    EXPECT_EQ(w.Bytes().size(), 4u + 1 + 11 + 6 + 2 + 1 + 1 + 1 + 4 + 1);
    TValueReader r(w.Bytes().data(), w.Bytes().size());
    r.ReadSignature();
    r.ReadListBegin();
    // EndOfList only looks at the next byte: the float after it still reads whole, and at the end
    // ReadListEnd still finds its mark.
    EXPECT_FALSE(r.EndOfList());
    EXPECT_EQ(r.ReadFloat(), -2.5);
    EXPECT_EQ(r.ReadString(), "caf\xE9");
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_FALSE(r.ReadBoolean());
    EXPECT_EQ(r.ReadRawU8(), 0xAB);
    EXPECT_EQ(r.ReadRawI32(), -2);
    EXPECT_TRUE(r.EndOfList());
    r.ReadListEnd();
    EXPECT_THROW(r.ReadRawU8(), EStreamError);
}

// A string's length is stored in one byte, so 255 is the longest that fits. 256 has to be refused,
// since its low byte alone would be 0.
TEST(ValueWriter, RefusesStringsLongerThanALengthByte) {
    TValueWriter w;
    EXPECT_NO_THROW(w.WriteString(std::string(255, 'a')));
    EXPECT_THROW(w.WriteString(std::string(256, 'a')), ERangeError);
}

// Two kinds of fault are kept apart by their messages: a tag of the wrong type is an invalid
// value, while data that stops early is a read error. A signature with all four bytes but the
// wrong ones has a message of its own.
TEST(ValueReader, FailsCleanlyOnBadInput) {
    enum What { kFloat, kString, kInteger, kBoolean, kList, kSignature };
    const struct {
        std::vector<uint8_t> bytes;
        What what;
        std::string error;
    } cases[] = {
        {Bytes({2, 1}), kFloat, "Invalid property value"},
        {Bytes({5, 0, 0}), kFloat, "Stream read error"},
        {Bytes({2, 1}), kString, "Invalid property value"},
        {Bytes({6, 5, 'a', 'b'}), kString, "Stream read error"},
        {Bytes({6}), kString, "Stream read error"},
        {Bytes({6, 0}), kInteger, "Invalid property value"},
        {Bytes({7, 0}), kInteger, "Invalid property value"},
        {Bytes({4, 1, 2}), kInteger, "Stream read error"},
        {Bytes({2, 1}), kBoolean, "Invalid property value"},
        {Bytes({0}), kList, "Invalid property value"},
        {Bytes({}), kList, "Stream read error"},
        {Bytes({'T', 'P', 'F', '1'}), kSignature, "Invalid stream format"},
        {Bytes({'T', 'P'}), kSignature, "Stream read error"},
    };
    for (const auto& c : cases) {
        TValueReader r(c.bytes.data(), c.bytes.size());
        try {
            switch (c.what) {
            case kFloat:
                r.ReadFloat();
                break;
            case kString:
                r.ReadString();
                break;
            case kInteger:
                r.ReadInteger();
                break;
            case kBoolean:
                r.ReadBoolean();
                break;
            case kList:
                r.ReadListBegin();
                break;
            case kSignature:
                r.ReadSignature();
                break;
            }
            // Reached only when the reader accepted the bad bytes. The pointer difference is the
            // position of the case in the table.
            ADD_FAILURE() << "no error for case " << &c - cases;
        } catch (const EError& e) {
            EXPECT_EQ(e.what(), c.error) << "case " << &c - cases;
        }
    }
}

} // namespace
} // namespace tsy
