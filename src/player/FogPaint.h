#pragma once
// The fog drawn over a map picture: everything hidden on the level is covered with colour,
// the revealed areas are left clear. Window pixels of view.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>

#include "mapstore/Types.h"
#include "player/Fog.h"

namespace tsy {

// The pixels of rect that the level's fog hides.
QRegion FogRegion(const QRect& rect, const TFog& fog, int level, const TViewTransform& view);
// Fills region of target with colour, blended when it is not opaque.
void FillRegion(QImage& target, const QRegion& region, const QColor& colour);
// Covers the hidden pixels of rect of target with colour (its alpha dims instead of hiding).
void PaintFog(QImage& target, const QRect& rect, const TFog& fog, int level, const TViewTransform& view,
              const QColor& colour);
// An area's pixel bounds for view, one pixel wider all round for the edges' rounding.
QRect AreaOnScreen(const TLongRect& bounds, const TViewTransform& view);

} // namespace tsy
