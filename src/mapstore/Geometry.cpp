/*
 * Converts lengths and points between pixels and world units, sets object bounds, places names and
 * tests points against polygons. Arithmetic is widened to 64 or 128 bits, and a result that does
 * not fit is then pinned, wrapped or refused with ERangeError, depending on the function. Polygon
 * arrays count from 1: points[1] to points[count] are used, so they need count + 1 elements.
 * PointInPolygon expects points relative to the anchor, MakeAbsolute turns such points into world
 * points.
 */
#include "mapstore/Geometry.h"

#include <cstdlib>
#include <limits>

#include "platform/Errors.h"

namespace tsy {

namespace {
// Entries from damaged files may hold any values; sums wrap instead of overflowing.
int32_t Add32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

using detail::Saturate32;

// A 16-bit screen sum that overflows is pinned near the edge.
int16_t Screen16(int v) {
    if (v > 32767) return 32760;
    if (v < -32768) return -32760;
    return static_cast<int16_t>(v);
}

} // namespace

// Rounds the magnitude with halves away from zero and caps it at the largest 32-bit value. With
// ScaleDen 3 and ScaleNum 2, -5 becomes -(15 + 1) / 2 = -8. A scale part of zero or less throws.
int64_t PixelsToWorld(int64_t v, const TViewTransform& view) {
    if (view.ScaleNum <= 0 || view.ScaleDen <= 0) throw ERangeError();
    const bool negative = v < 0;
    const uint64_t mag = static_cast<uint64_t>(negative ? -v : v);
    const auto num = static_cast<uint64_t>(view.ScaleNum), den = static_cast<uint64_t>(view.ScaleDen);
    // Extents from the file differ by less than 2^33, so 64 bits hold the product.
    const uint64_t big = uint64_t{1} << 33;
    uint64_t q = mag < big ? (mag * den + num / 2) / num : std::numeric_limits<int32_t>::max();
    if (q > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) q = std::numeric_limits<int32_t>::max();
    const auto s = static_cast<int64_t>(q);
    return negative ? -s : s;
}

namespace {
// num / den to the nearest integer, halves to even.
__int128 DivRoundEven(__int128 num, __int128 den) {
    // With den positive the sign rests in num alone. 5 / 2 stays 2, 7 / 2 becomes 4 and -5 / 2
    // stays -2.
    if (den < 0) num = -num, den = -den;
    __int128 q = num / den;
    const __int128 r = num % den;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    if (twice > den || (twice == den && (q & 1) != 0)) q += num < 0 ? -1 : 1;
    return q;
}
} // namespace

void ScaleEntryExtent(const TViewTransform& view, TObjEntry& e) {
    ScaleEntryExtentWith([&](int64_t v) { return PixelsToWorld(v, view); }, e);
}

// Takes only the size of s, in pixels; the position comes from the entry itself. Kinds without a
// case keep their bounds.
void SetPixelExtent(const ScreenRect& s, TObjEntry& e) {
    const auto w = static_cast<int16_t>(s.Right - s.Left), h = static_cast<int16_t>(s.Bottom - s.Top);
    switch (e.Kind) {
    // Symbols and markers are stored as boxes about their anchor; every side is set, so none
    // keeps the world units of a view.
    case okSymbol:
        // A symbol's box is square, from the width alone: width 21 about anchor 100 gives 90 to
        // 110.
        e.Bounds = {Add32(-(w / 2), e.Anchor.X), Add32(-(w / 2), e.Anchor.Y), Add32(w / 2, e.Anchor.X),
                    Add32(w / 2, e.Anchor.Y)};
        break;
    case okLabel:
        // A label keeps its top left corner and grows right and down.
        e.Bounds.Right = Add32(w, e.Bounds.Left);
        e.Bounds.Bottom = Add32(h, e.Bounds.Top);
        break;
    case okMarker:
        e.Bounds = {Add32(-(w / 2), e.Anchor.X), Add32(-(h / 2), e.Anchor.Y), Add32(w / 2, e.Anchor.X),
                    Add32(h / 2, e.Anchor.Y)};
        break;
    default:
        break;
    }
}

// Both x values come before the y values. A distance beyond 32 bits throws.
int32_t ManhattanDist(int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
    const int64_t d = std::llabs(int64_t{y1} - y2) + std::llabs(int64_t{x1} - x2);
    if (d > std::numeric_limits<int32_t>::max()) throw ERangeError();
    return static_cast<int32_t>(d);
}

// Counts the edges crossed by a horizontal ray from p that leads away from the anchor; an odd
// count is inside. Fewer than one point is outside.
bool PointInPolygon(TLongPoint p, const TLongPoint* points, int count, TLongPoint anchor) {
    if (count < 1) return false;
    const int64_t qx = int64_t{p.X} - anchor.X, qy = int64_t{p.Y} - anchor.Y;
    const bool towardsPlus = qx >= 0;
    auto beyond = [&](int64_t x) { return towardsPlus ? x >= qx : x <= qx; };
    int crossings = 0;
    auto edge = [&](const TLongPoint& a, const TLongPoint& b) {
        const int64_t ya = a.Y, yb = b.Y;
        // Each edge owns its end with the smaller y but not the other, so a corner passed by the
        // outline counts once and horizontal edges never count.
        if (!((ya <= qy && qy < yb) || (yb <= qy && qy < ya))) return;
        const bool ba = beyond(a.X), bb = beyond(b.X);
        if (ba && bb) {
            ++crossings;
        } else if (ba != bb) {
            // Only an edge with its ends on different sides of p needs the exact crossing. One
            // that rounds to p's own x is not counted.
            const __int128 x = a.X + DivRoundEven(static_cast<__int128>(qy - ya) * (int64_t{b.X} - a.X), yb - ya);
            if (towardsPlus ? x > qx : x < qx) ++crossings;
        }
    };
    for (int i = 1; i < count; ++i) edge(points[i], points[i + 1]);
    // Closes the outline unless the last point already repeats the first.
    if (!(points[count] == points[1])) edge(points[count], points[1]);
    return crossings % 2 == 1;
}

void MakeAbsolute(TLongPoint* points, int count, TLongPoint anchor) {
    auto fits = [](int64_t v) { return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max(); };
    // Everything is checked before anything is changed, so a throw leaves the array as it was.
    for (int i = 1; i <= count; ++i)
        if (!fits(int64_t{points[i].X} + anchor.X) || !fits(int64_t{points[i].Y} + anchor.Y)) throw ERangeError();
    for (int i = 1; i <= count; ++i) points[i] = {points[i].X + anchor.X, points[i].Y + anchor.Y};
}

ScreenPoint WorldPointToScreen(TLongPoint p, const TViewTransform& view) {
    // Past 32 bits the screen value is pinned anyway, so saturating keeps the result exact.
    return WorldToScreen(Saturate32(int64_t{p.X} - view.OriginX), Saturate32(int64_t{p.Y} - view.OriginY), view);
}

ScreenPoint NamePoint(const TObjEntry& e, const TViewTransform& view) {
    TLongPoint q = e.Anchor;
    // Halving before adding keeps the sum of two large coordinates within 32 bits.
    if (e.Kind == okRect) q.Y = Add32(e.Bounds.Bottom / 2, e.Bounds.Top / 2);
    if (e.Kind == okMarkerScaled) q.X = e.Bounds.Right;
    ScreenPoint s = WorldPointToScreen(q, view);
    if (e.Kind == okMarker) {
        // The marker's size is converted as a length, without the view's origin, to move the name
        // from the anchor to the box's top left corner.
        const ScreenPoint half = WorldToScreen(static_cast<int32_t>((int64_t{e.Bounds.Right} - e.Bounds.Left) / 2),
                                               static_cast<int32_t>((int64_t{e.Bounds.Bottom} - e.Bounds.Top) / 2), view);
        s = {Screen16(s.x - half.x), Screen16(s.y - half.y)};
    }
    // The name offset is added after scaling, so it stays the same number of pixels at any zoom.
    return {Screen16(s.x + e.NameDX), Screen16(s.y + e.NameDY)};
}

ScreenRect NameRect(const TObjEntry& e, int w, int h, const TViewTransform& view) {
    const ScreenPoint s = NamePoint(e, view);
    return {s.x, s.y, Screen16(s.x + w), Screen16(s.y + h)};
}

void InvalidateScreenRect(const ScreenRect& r, TMapWindowSurface& window, bool updateNow) {
    // Two extra pixels on each side: (10, 10, 20, 20) becomes (8, 8, 22, 22).
    window.InvalidateScreenRect({r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2}, updateNow);
}

} // namespace tsy
