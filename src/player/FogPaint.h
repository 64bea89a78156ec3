#pragma once
// The fog drawn over a map picture: everything hidden on the level is covered with colour,
// the revealed areas are left clear. Window pixels of view.
#include <QColor>
#include <QImage>
#include <QRect>

#include "mapstore/Types.h"
#include "player/Fog.h"

namespace tsy {

// Covers rect of target with the level's fog in colour (its alpha dims instead of hiding).
// mask is scratch room of target's size, kept by the caller between paints.
void PaintFog(QImage& target, QImage& mask, const QRect& rect, const TFog& fog, int level,
              const TViewTransform& view, const QColor& colour);
// An area's pixel bounds for view, one pixel wider all round for the edges' rounding.
QRect AreaOnScreen(const TLongRect& bounds, const TViewTransform& view);

} // namespace tsy
