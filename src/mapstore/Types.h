#pragma once
// The records every part of the map store shares: world coordinates, rectangles, the view,
// styles, object kinds, levels and the 43-byte object index entry, with the one conversion
// from world offsets to screen pixels.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Bitmap.h"
#include "platform/ByteOrder.h"
#include "platform/Canvas.h"

namespace tsy {

constexpr int32_t WorldMax = 250000000;

// World point: X right, Y down, stored values within 0..WorldMax.
struct TLongPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TLongPoint&) const = default;
};

struct TLongRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TLongRect&) const = default;
};

// An extent ready to be grown by min/max.
constexpr TLongRect EmptyExtent() { return {WorldMax, WorldMax, 0, 0}; }
// Grows r to include g.
void GrowRect(TLongRect& r, const TLongRect& g);

// ScaleNum screen pixels show ScaleDen world units; (OriginX, OriginY) is at screen (0, 0).
struct TViewTransform {
    int32_t ScaleNum = 1;
    int32_t ScaleDen = 1;
    int32_t OriginX = 0;
    int32_t OriginY = 0;
    int8_t Level = 0;
    bool operator==(const TViewTransform&) const = default;
};

// 0x00BBGGRR colour, 0x02BBGGRR palette-matched, -1..-21 system colours.
using TColorRef32 = int32_t;
constexpr TColorRef32 clRed = 0x000000FF;
constexpr TColorRef32 clBlack = 0;

enum : uint8_t { psSolid = 0, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum : uint8_t { bsSolid = 0, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

struct TLineStyle {
    int16_t Width = 1;
    uint8_t Style = psSolid;
    TColorRef32 Color = 0;
    bool operator==(const TLineStyle&) const = default;
};

struct TFillStyle {
    uint8_t Style = bsSolid;
    uint16_t Pattern = 0; // 0, or a built-in pattern 601..610 replacing style and colour
    TColorRef32 Color = 0x00008000;
    bool operator==(const TFillStyle&) const = default;
};

enum : uint16_t { shCircle = 0, shSquare, shCross, shXCross, shFlag };

struct TSymbolStyle {
    uint16_t Shape = shCircle;
    int16_t Size = 5; // half-size in pixels
    TColorRef32 Color = clRed;
    uint16_t Spare = 0;
    bool operator==(const TSymbolStyle&) const = default;
};

struct TLabelStyle {
    std::string FontName = "MS Sans Serif"; // at most 31 characters
    int16_t FontSize = 10;
    uint8_t FontStyle = fsBold;
    TColorRef32 FontColor = clRed;
    bool operator==(const TLabelStyle&) const = default;
};

constexpr uint8_t CustomIconLib = 255;

struct TMarkerStyle {
    uint8_t LibIndex = 0;
    uint8_t IconIndex = 0;
    std::string IconFile; // at most 79 characters; only with LibIndex 255
    bool operator==(const TMarkerStyle&) const = default;
};

enum TObjKind : uint8_t {
    okSymbol = 0,
    okRect = 1,
    okLabel = 2,
    okLine = 3,
    okRegion = 5,
    okMarker = 6,
    okMarkerScaled = 7,
};

// Level L is bit L + 127 of 32 bytes.
struct TLevelSet {
    std::array<uint8_t, 32> Bits{};
    bool Has(int level) const {
        const int n = level + 127;
        return n >= 0 && n < 256 && (Bits[n / 8] >> (n % 8)) & 1;
    }
    void Include(int level) {
        const int n = level + 127;
        if (n >= 0 && n < 256) Bits[n / 8] |= static_cast<uint8_t>(1 << (n % 8));
    }
    void Exclude(int level) {
        const int n = level + 127;
        if (n >= 0 && n < 256) Bits[n / 8] &= static_cast<uint8_t>(~(1 << (n % 8)));
    }
    bool operator==(const TLevelSet&) const = default;
};

// The object index entry, 43 bytes in the layer file.
struct TObjEntry {
    uint8_t Kind = 0;
    int8_t Level = 0;
    TLongPoint Anchor;
    TLongRect Bounds{0, 0, WorldMax, WorldMax};
    int32_t LinkPos = 0;  // first link record in the link file; 0 = no hot spot
    uint8_t GMOnly = 0;   // non-zero: hidden in player view
    int32_t DataPos = 0;  // <= 0 marks a dead entry
    int16_t NameDX = 2;
    int16_t NameDY = 0;
    int32_t Reserved = 0;

    static constexpr size_t Size = 43;
    void Write(ByteWriter& w) const;
    static TObjEntry Read(ByteReader& r);
    bool Live() const { return DataPos > 0; }
    bool operator==(const TObjEntry&) const = default;
};

// (A x B + C div 2) div C with a 64-bit intermediate, the whole quotient.
constexpr uint64_t MulDivRoundWide(uint32_t a, uint32_t b, uint32_t c) {
    return (static_cast<uint64_t>(a) * b + c / 2) / c;
}
// The low 32 bits of MulDivRoundWide.
constexpr uint32_t MulDivRound(uint32_t a, uint32_t b, uint32_t c) {
    return static_cast<uint32_t>(MulDivRoundWide(a, b, c));
}

// Screen point of a world offset already reduced by the view origin. Rounds symmetrically
// about zero; magnitudes past 32766 become 32700.
ScreenPoint WorldToScreen(int32_t dx, int32_t dy, const TViewTransform& view);
int16_t WorldToScreenAxis(int32_t d, const TViewTransform& view);

inline int32_t ClampToWorld(int32_t v) { return v < 0 ? 0 : (v > WorldMax ? WorldMax : v); }
inline TLongPoint ClampToWorld(TLongPoint p) { return {ClampToWorld(p.X), ClampToWorld(p.Y)}; }

// The built-in 8 x 8 fill patterns 601..610; nullptr for other numbers.
std::shared_ptr<const Bitmap> PatternBitmap(int number);
constexpr int FirstPattern = 601, LastPattern = 610;
// The standard 16-colour palette as 0x00BBGGRR colours.
extern const std::array<TColorRef32, 16> StandardColors;

// The program-wide drawing style, edited by the style palette and taken by new objects.
struct TCurrentStyle {
    TLineStyle Line;
    TLineStyle Border;
    TFillStyle Fill;
    TSymbolStyle Symbol;
    TLabelStyle Text;
    TMarkerStyle Marker;
    bool MarkerScaled = false;
    // The current marker picture; doubles as the one-entry icon cache of marker drawing.
    std::unique_ptr<Bitmap> MarkerIcon;
};

extern TCurrentStyle CurrentStyle;
extern int8_t CurrentLevel;
// Back to the start-up values (tests).
void ResetDrawingState();

} // namespace tsy
