#pragma once
// Geometry shared by the scans and the map window: extents in pixels and world units,
// rectangle overlap, Manhattan distance, point in polygon and the name box.
#include <cstdint>

#include "mapstore/Types.h"
#include "platform/Canvas.h"

namespace tsy {

// Stored extents of symbols, labels and unscaled markers are pixels; this makes them world
// units for view.
void ScaleEntryExtent(const TViewTransform& view, TObjEntry& entry);
// v pixels in world units for view: MulDivRound(|v|, ScaleDen, ScaleNum) with v's sign,
// saturated at the 32-bit range where a far zoom-out would wrap.
int64_t PixelsToWorld(int64_t v, const TViewTransform& view);
// The reverse, from a rectangle in pixels.
void SetPixelExtent(const ScreenRect& screenRect, TObjEntry& entry);

// Touching edges meet.
bool RectsMeet(const TLongRect& a, const TLongRect& b);
bool ScreenRectsMeet(const ScreenRect& a, const ScreenRect& b);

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
