/*
 * Holds the drawing style and level shared by the whole program, converts object index entries to
 * and from their bytes, turns world offsets into 16-bit screen pixels and supplies the built-in
 * fill patterns. Write and Read mirror each other field by field, so a change to one needs the
 * same change in the other. Patterns are drawn from rows of palette digits looked up in
 * StandardColors, built together on the first request and shared from then on.
 */
#include "mapstore/Types.h"

#include <algorithm>

namespace tsy {

TCurrentStyle CurrentStyle;
int8_t CurrentLevel = 0;

void ResetDrawingState() {
    // Assigning a fresh style also releases MarkerIcon, so the cached marker picture goes with the
    // old settings.
    CurrentStyle = TCurrentStyle{};
    CurrentLevel = 0;
}

void GrowRect(TLongRect& r, const TLongRect& g) {
    // Starting from EmptyExtent, the first rectangle within the world replaces all four edges.
    // Starting from a default rectangle would pin Left and Top at 0.
    r.Right = std::max(r.Right, g.Right);
    r.Bottom = std::max(r.Bottom, g.Bottom);
    r.Left = std::min(r.Left, g.Left);
    r.Top = std::min(r.Top, g.Top);
}

// The order and widths are the file format: 1 + 1 + 8 + 16 + 4 + 1 + 4 + 2 + 2 + 4 = 43 bytes,
// which must stay equal to Size.
void TObjEntry::Write(ByteWriter& w) const {
    w.U8(Kind);
    w.I8(Level);
    w.I32(Anchor.X);
    w.I32(Anchor.Y);
    w.I32(Bounds.Left);
    w.I32(Bounds.Top);
    w.I32(Bounds.Right);
    w.I32(Bounds.Bottom);
    w.I32(LinkPos);
    w.U8(GMOnly);
    w.I32(DataPos);
    w.I16(NameDX);
    w.I16(NameDY);
    w.I32(Reserved);
}

TObjEntry TObjEntry::Read(ByteReader& r) {
    TObjEntry e;
    e.Kind = r.U8();
    e.Level = r.I8();
    e.Anchor.X = r.I32();
    e.Anchor.Y = r.I32();
    e.Bounds.Left = r.I32();
    e.Bounds.Top = r.I32();
    e.Bounds.Right = r.I32();
    e.Bounds.Bottom = r.I32();
    e.LinkPos = r.I32();
    e.GMOnly = r.U8();
    e.DataPos = r.I32();
    e.NameDX = r.I16();
    e.NameDY = r.I16();
    e.Reserved = r.I32();
    return e;
}

int16_t WorldToScreenAxis(int32_t d, const TViewTransform& view) {
    // Negating in unsigned arithmetic also gives the right magnitude for INT32_MIN, where -d would
    // overflow. Rounding the magnitude and restoring the sign afterwards takes 5 and -5 at scale
    // 1:2 to 3 and -3.
    const uint32_t mag = d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d);
    // Past one world unit per pixel a far offset needs more than 32 bits before it is clamped.
    int64_t s = static_cast<int64_t>(
        MulDivRoundWide(mag, static_cast<uint32_t>(view.ScaleNum), static_cast<uint32_t>(view.ScaleDen)));
    if (d < 0) s = -s;
    if (s > 32766) s = 32700;
    if (s < -32766) s = -32700;
    return static_cast<int16_t>(s);
}

ScreenPoint WorldToScreen(int32_t dx, int32_t dy, const TViewTransform& view) {
    return {WorldToScreenAxis(dx, view), WorldToScreenAxis(dy, view)};
}

const std::array<TColorRef32, 16> StandardColors = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

namespace {
// Rows top to bottom, one palette index per pixel.
const char* const kPatternRows[10][8] = {
    {"2a2aaa0a", "a2aaaaaa", "a0aa2a2a", "aaaaa2aa", "a2a2a0aa", "aa2aaaaa", "aa0aa2a2", "aaaaaa2a"},
    {"88888888", "77777788", "00000788", "06660788", "06699999", "06611119", "06613119", "06613119"},
    {"44444444", "4cc44444", "cccc4444", "c44cc44c", "4444c44c", "4444cccc", "44444cc4", "44444444"},
    {"bbbbbbbb", "3b3bbbbb", "3b3b3b3b", "3b3b3b3b", "b0bb3b3b", "b0bbb0bb", "bbbbb0bb", "bbbbbbbb"},
    {"33333333", "33323333", "33222333", "32222233", "33222333", "33303333", "33303333", "33333333"},
    {"bfb2bfbf", "fbf2fbfb", "bf222fbf", "fb222bfb", "b22222bf", "f22022fb", "bfb0bfbf", "fbfbfbfb"},
    {"33333333", "33300333", "30003033", "30303033", "00030033", "03030303", "00300303", "03030303"},
    {"36363636", "63636363", "30303636", "60606363", "36063636", "63636060", "36363030", "63636303"},
    {"aaaaaaaa", "aaaaaaaa", "aa333aaa", "aa333aaa", "a33333aa", "a33033aa", "a33033aa", "aaaaaaaa"},
    {"cccfcccc", "c0fcfccc", "ffcccfcc", "ccccccff", "cccfcccc", "ccfcfccc", "ffcccfcc", "ccccccff"},
};

std::shared_ptr<const Bitmap> MakePattern(int i) {
    auto bmp = std::make_shared<Bitmap>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const char c = kPatternRows[i][y][x];
            // Hex digit to palette index: 'c' gives 12, and StandardColors[12] is 0xFF0000, blue
            // in this byte order.
            const int index = c <= '9' ? c - '0' : c - 'a' + 10;
            bmp->SetPixel(x, y, PixelFromColor(StandardColors[index]));
        }
    return bmp;
}
} // namespace

std::shared_ptr<const Bitmap> PatternBitmap(int number) {
    static const auto patterns = [] {
        std::array<std::shared_ptr<const Bitmap>, 10> all;
        for (int i = 0; i < 10; ++i) all[i] = MakePattern(i);
        return all;
    }();
    if (number < FirstPattern || number > LastPattern) return nullptr;
    // 603 picks row 2 of the table; 0, a fill style's value for no pattern, has already returned
    // null.
    return patterns[number - FirstPattern];
}

} // namespace tsy
