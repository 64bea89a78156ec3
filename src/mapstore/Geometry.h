#pragma once
// Geometry shared by the scans and the map window: extents in pixels and world units,
// rectangle overlap, Manhattan distance, point in polygon and the name box.
#include <climits>
#include <cstdint>

#include "mapstore/Types.h"
#include "platform/Canvas.h"

namespace tsy {

// Stored extents of symbols, labels and unscaled markers are pixels; this makes them world
// units for view.
void ScaleEntryExtent(const TViewTransform& view, TObjEntry& entry);
// The same with toWorld(v) standing for PixelsToWorld(v, view) (the scans remember results).
template <class ToWorld> void ScaleEntryExtentWith(ToWorld&& toWorld, TObjEntry& entry);
// v pixels in world units for view: MulDivRound(|v|, ScaleDen, ScaleNum) with v's sign,
// saturated at the 32-bit range where a far zoom-out would wrap.
int64_t PixelsToWorld(int64_t v, const TViewTransform& view);
namespace detail {
inline int32_t Saturate32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v); }
} // namespace detail

template <class ToWorld> void ScaleEntryExtentWith(ToWorld&& toWorld, TObjEntry& e) {
    using detail::Saturate32;
    TLongRect& b = e.Bounds;
    const TLongPoint a = e.Anchor;
    switch (e.Kind) {
    case okLabel:
        b.Right = Saturate32(b.Left + toWorld(int64_t{b.Right} - b.Left));
        b.Bottom = Saturate32(b.Top + toWorld(int64_t{b.Bottom} - b.Top));
        break;
    case okSymbol: {
        const int64_t d = toWorld((int64_t{b.Right} - a.X) * 2) / 2;
        b = {Saturate32(a.X - d), Saturate32(a.Y - d), Saturate32(a.X + d), Saturate32(a.Y + d)};
        break;
    }
    case okMarker: {
        const int64_t dx = toWorld(int64_t{b.Right} - a.X), dy = toWorld(int64_t{b.Bottom} - a.Y);
        b = {Saturate32(a.X - dx), Saturate32(a.Y - dy), Saturate32(a.X + dx), Saturate32(a.Y + dy)};
        break;
    }
    default:
        break;
    }
}

// The reverse, from a rectangle in pixels that holds a new size (a restyled symbol or label);
// a rewrite that keeps the size takes TMapObj::StoredEntry instead.
void SetPixelExtent(const ScreenRect& screenRect, TObjEntry& entry);

// Touching edges meet.
inline bool RectsMeet(const TLongRect& a, const TLongRect& b) {
    return !(b.Right < a.Left || a.Right < b.Left || b.Bottom < a.Top || a.Bottom < b.Top);
}
inline bool ScreenRectsMeet(const ScreenRect& a, const ScreenRect& b) {
    return !(b.Right < a.Left || a.Right < b.Left || b.Bottom < a.Top || a.Bottom < b.Top);
}

// |y1 - y2| + |x1 - x2|; throws ERangeError when it does not fit 32 bits.
int32_t ManhattanDist(int32_t x1, int32_t x2, int32_t y1, int32_t y2);

// Even-odd rule; points[1..count] are relative to anchor. A closing point equal to the first
// may be present or not.
bool PointInPolygon(TLongPoint p, const TLongPoint* points, int count, TLongPoint anchor);
// points[1..count] += anchor; throws ERangeError (and changes nothing) on an overflow.
void MakeAbsolute(TLongPoint* points, int count, TLongPoint anchor);

// Screen point of a world point for view (the view origin subtracted first).
ScreenPoint WorldPointToScreen(TLongPoint p, const TViewTransform& view);
// Where an object's name box starts on screen; the entry's extent is already scaled for view.
ScreenPoint NamePoint(const TObjEntry& entry, const TViewTransform& view);
ScreenRect NameRect(const TObjEntry& entry, int w, int h, const TViewTransform& view);

// The map window's surface, as the store's helpers need it.
class TMapWindowSurface {
public:
    virtual ~TMapWindowSurface() = default;
    // Marks r for repainting (erasing the background); repaints at once when updateNow.
    virtual void InvalidateScreenRect(const ScreenRect& r, bool updateNow) = 0;
};

// Marks rect grown by 2 pixels on every side.
void InvalidateScreenRect(const ScreenRect& rect, TMapWindowSurface& window, bool updateNow);

} // namespace tsy
