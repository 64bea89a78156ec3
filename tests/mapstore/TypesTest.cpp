/*
 * Pins down the value types that the map store builds on: rounded scaling, conversion to screen
 * coordinates, the byte layout of an entry, extents, level sets, the drawing defaults and the
 * built-in patterns. Most tests stand alone and compare results with fixed numbers. The current
 * style and level are shared global state, so their test dirties them before calling
 * ResetDrawingState. A changed expectation in the entry layout means that stored bytes are read
 * differently.
 */
#include "mapstore/Types.h"

#include <gtest/gtest.h>

namespace tsy {
namespace {

// Half the divisor is added before dividing: 3 * 1 / 4 becomes (3 + 2) div 4 = 1, while 1 * 1 / 4
// becomes (1 + 2) div 4 = 0. The larger cases have products far beyond 32 bits.
TEST(MulDivRound, RoundsHalfUpWithA64BitProduct) {
    EXPECT_EQ(MulDivRound(1, 1, 2), 1u);
    EXPECT_EQ(MulDivRound(3, 1, 4), 1u);  // 0.75
    EXPECT_EQ(MulDivRound(1, 1, 4), 0u);  // 0.25
    EXPECT_EQ(MulDivRound(5, 1, 10), 1u); // exactly half
    EXPECT_EQ(MulDivRound(250000000, 250000000, 250000000), 250000000u);
    EXPECT_EQ(MulDivRound(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFFu);
    // Only the low 32 bits of a quotient that does not fit are kept.
    EXPECT_EQ(MulDivRound(0x80000000u, 4, 1), 0u);
}

// The input is a distance from the view's origin. Results up to 32766 in size pass through;
// anything larger becomes 32700 with the sign kept.
TEST(WorldToScreen, ScalesEachAxisSymmetricallyAndLimitsTheRange) {
    struct Case {
        int32_t d, num, den;
        int16_t expect;
    } cases[] = {
        {0, 1, 2, 0},
        {1, 1, 2, 1},          // half rounds up on the magnitude
        {-1, 1, 2, -1},        // and so away from zero
        {3, 1, 4, 1},
        {-3, 1, 4, -1},
        {1, 1, 4, 0},
        {-1, 1, 4, 0},
        {32766, 1, 1, 32766},  // still on screen
        {32767, 1, 1, 32700},  // beyond: replaced, not clamped to 32767
        {-32766, 1, 1, -32766},
        {-32767, 1, 1, -32700},
        {65532, 1, 2, 32766},
        {65534, 1, 2, 32700},
        {250000000, 1, 1, 32700},
        {-250000000, 1, 1, -32700},
        {100, 3, 1, 300},
        // Deep zoom: 400 pixels per unit puts 10737419 units at 2^32 + 304 pixels.
        {10737419, 400, 1, 32700},
        {-10737419, 400, 1, -32700},
        {250000000, 400, 1, 32700},
    };
    // Feeds the value to x and its negative to y, so one call checks both axes and both signs.
    for (const Case& c : cases) {
        TViewTransform v;
        // 10737419 * 400 has to be limited in 64 bits: cut to 32 bits it would be 304 and land on
        // the screen.
        v.ScaleNum = c.num;
        v.ScaleDen = c.den;
        EXPECT_EQ(WorldToScreen(c.d, -c.d, v), (ScreenPoint{c.expect, static_cast<int16_t>(-c.expect)}))
            << c.d << " at " << c.num << "/" << c.den;
    }
    // The magnitude of INT32_MIN does not fit a signed 32-bit integer, so taking it must not
    // overflow.
    EXPECT_EQ(WorldToScreen(INT32_MIN, INT32_MAX, TViewTransform{}), (ScreenPoint{-32700, 32700}));
}

// The multi-byte values have different bytes nearly throughout, so a swapped field or a wrong byte
// order shows up. The sizes add up to 2 + 8 + 16 + 4 + 1 + 4 + 4 + 4 = 43.
TEST(TObjEntry, Is43LittleEndianBytesInFieldOrder) {
    TObjEntry e;
    e.Kind = okMarkerScaled;
    e.Level = -3;
    e.Anchor = {0x01020304, 0x05060708};
    e.Bounds = {0x11121314, 0x15161718, 0x21222324, 0x25262728};
    e.LinkPos = 0x31323334;
    e.GMOnly = 1;
    e.DataPos = -2;
    e.NameDX = 0x4142;
    e.NameDY = -6;
    e.Reserved = 0x51525354;
    ByteWriter w;
    e.Write(w);
    const std::vector<uint8_t> expect = {
        0x07, 0xFD,                                                                 // Kind, Level
        0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05,                             // Anchor
        0x14, 0x13, 0x12, 0x11, 0x18, 0x17, 0x16, 0x15,                             // Left, Top
        0x24, 0x23, 0x22, 0x21, 0x28, 0x27, 0x26, 0x25,                             // Right, Bottom
        0x34, 0x33, 0x32, 0x31,                                                     // LinkPos
        0x01,                                                                       // GMOnly
        0xFE, 0xFF, 0xFF, 0xFF,                                                     // DataPos
        0x42, 0x41, 0xFA, 0xFF,                                                     // NameDX, NameDY
        0x54, 0x53, 0x52, 0x51,                                                     // Reserved
    };
    ASSERT_EQ(w.bytes.size(), TObjEntry::Size);
    EXPECT_EQ(w.bytes, expect);
    ByteReader r(w.bytes);
    EXPECT_EQ(TObjEntry::Read(r), e);
    // Reading must use up exactly what Write produced, or the next entry in a row would start at
    // the wrong byte.
    EXPECT_EQ(r.Left(), 0u);

    // One byte short: the read has to throw and not return a partly filled entry.
    ByteReader shortReader(w.bytes.data(), 42);
    EXPECT_THROW(TObjEntry::Read(shortReader), EStreamError);
}

TEST(TObjEntry, FreshEntryDefaults) {
    const TObjEntry e;
    EXPECT_EQ(e.Level, 0);
    EXPECT_EQ(e.Anchor, (TLongPoint{0, 0}));
    // A new entry covers the whole world until a real extent is set.
    EXPECT_EQ(e.Bounds, (TLongRect{0, 0, WorldMax, WorldMax}));
    EXPECT_EQ(e.LinkPos, 0);
    EXPECT_EQ(e.GMOnly, 0);
    EXPECT_EQ(e.DataPos, 0);
    EXPECT_EQ(e.NameDX, 2);
    EXPECT_EQ(e.NameDY, 0);
    EXPECT_EQ(e.Reserved, 0);
}

TEST(WorldRecords, ClampingAndGrowingExtents) {
    EXPECT_EQ(ClampToWorld(TLongPoint{-5, 250000001}), (TLongPoint{0, WorldMax}));
    EXPECT_EQ(ClampToWorld(TLongPoint{7, WorldMax}), (TLongPoint{7, WorldMax}));
    // The starting extent must be neutral: growing it by a rectangle gives exactly that rectangle,
    // with no trace of the start value.
    TLongRect r = EmptyExtent();
    GrowRect(r, {10, 20, 30, 40});
    EXPECT_EQ(r, (TLongRect{10, 20, 30, 40}));
    GrowRect(r, {5, 25, 35, 35});
    // Sides move outwards independently: left goes to 5 and right to 35, while top 20 and bottom
    // 40 already reach further.
    EXPECT_EQ(r, (TLongRect{5, 20, 35, 40}));
}

TEST(TLevelSet, LevelLIsBitLPlus127) {
    TLevelSet s;
    s.Include(-127);
    s.Include(0);
    s.Include(127);
    EXPECT_EQ(s.Bits[0], 0x01);
    // Level 0 is bit 127, which is bit 7 of byte 15.
    EXPECT_EQ(s.Bits[127 / 8], 1 << (127 % 8));
    EXPECT_EQ(s.Bits[31], 0x40); // bit 254
    EXPECT_TRUE(s.Has(0));
    EXPECT_FALSE(s.Has(1));
    // 200 + 127 = 327 would be in byte 40, past the last byte of a 256-bit set, so the range must
    // be tested before the lookup.
    EXPECT_FALSE(s.Has(200)); // outside the set, not outside the array
    s.Exclude(0);
    EXPECT_FALSE(s.Has(0));
}

TEST(CurrentStyle, StartsWithTheProgramDefaults) {
    // Moves two values off their defaults first, so that the checks below depend on the reset.
    CurrentStyle.Line.Width = 9;
    CurrentLevel = 4;
    ResetDrawingState();
    const TCurrentStyle& s = CurrentStyle;
    EXPECT_EQ(s.Line, (TLineStyle{1, psSolid, 0}));
    EXPECT_EQ(s.Border, (TLineStyle{1, psSolid, 0}));
    EXPECT_EQ(s.Fill, (TFillStyle{bsSolid, 0, 0x00008000}));
    EXPECT_EQ(s.Symbol, (TSymbolStyle{shCircle, 5, 0x000000FF, 0}));
    EXPECT_EQ(s.Text.FontName, "MS Sans Serif");
    EXPECT_EQ(s.Text.FontSize, 10);
    EXPECT_EQ(s.Text.FontStyle, fsBold);
    EXPECT_EQ(s.Text.FontColor, 0x000000FF);
    EXPECT_EQ(s.Marker, (TMarkerStyle{0, 0, ""}));
    EXPECT_FALSE(s.MarkerScaled);
    EXPECT_EQ(s.MarkerIcon, nullptr);
    EXPECT_EQ(CurrentLevel, 0);
}

TEST(PatternBitmap, HoldsTheBuiltInPixels) {
    // Valid numbers run from 601 to 610; the neighbours on both sides and 0 give a null pointer.
    EXPECT_EQ(PatternBitmap(600), nullptr);
    EXPECT_EQ(PatternBitmap(611), nullptr);
    EXPECT_EQ(PatternBitmap(0), nullptr);
    const auto p601 = PatternBitmap(601);
    const auto p610 = PatternBitmap(610);
    // Stops the test here if a pattern is missing, since the table below dereferences both.
    ASSERT_TRUE(p601 && p610);
    EXPECT_EQ(p601->Width(), 8);
    EXPECT_EQ(p601->Height(), 8);
    struct Px {
        const Bitmap* bmp;
        int x, y;
        uint32_t argb;
    } pixels[] = {
        {p601.get(), 0, 0, 0xFF008000}, // 2 green
        {p601.get(), 1, 0, 0xFF00FF00}, // a lime
        {p601.get(), 6, 0, 0xFF000000}, // 0 black
        {p601.get(), 5, 4, 0xFF000000},
        {p601.get(), 6, 7, 0xFF008000},
        {p610.get(), 0, 1, 0xFF0000FF}, // c blue
        {p610.get(), 1, 1, 0xFF000000}, // 0 black
        {p610.get(), 2, 1, 0xFFFFFFFF}, // f white
        {p610.get(), 7, 7, 0xFFFFFFFF},
        {p610.get(), 3, 0, 0xFFFFFFFF},
    };
    for (const Px& p : pixels) EXPECT_EQ(p.bmp->Pixel(p.x, p.y), p.argb) << p.x << "," << p.y;
    // Maroon and navy sit at opposite ends of 0x00BBGGRR.
    EXPECT_EQ(StandardColors[1], 0x000080);
    // Pixels are 0xAARRGGBB, so red and blue change places on the way: navy 0x800000 must come out
    // as 0xFF000080.
    EXPECT_EQ(StandardColors[4], 0x800000);
    EXPECT_EQ(PatternBitmap(602)->Pixel(0, 1), 0xFF808080); // 7 grey
    EXPECT_EQ(PatternBitmap(603)->Pixel(0, 0), 0xFF000080); // 4 navy
}

} // namespace
} // namespace tsy
