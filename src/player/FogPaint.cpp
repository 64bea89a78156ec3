/*
 * Turns a level's fog into the set of hidden pixels and fills it with colour. PaintFog clips to
 * the picture, FogRegion starts from everything hidden and applies the areas in their order, and
 * FillRegion does the filling.
 */
#include "player/FogPaint.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cstdint>

#include "mapstore/Geometry.h"
#include "mapwindow/Map.h"

namespace tsy {

namespace {

QPoint OnScreen(TLongPoint p, const TViewTransform& v) {
    const ScreenPoint s = WorldToScreen(p.X - v.OriginX, p.Y - v.OriginY, v);
    return {s.x, s.y};
}

QRegion AreaRegion(const TFogArea& a, const TViewTransform& v) {
    if (a.Shape == fsRectangle) {
        const QPoint tl = OnScreen(a.Points[0], v), br = OnScreen(a.Points[1], v);
        // QRect counts its bottom-right pixel as inside, so one is taken off: corners at 10 and 20
        // cover pixels 10 to 19, the edge rule of TFogArea::Contains.
        return QRegion(QRect(tl, br - QPoint(1, 1)));
    }
    QPolygon poly;
    poly.reserve(static_cast<int>(a.Points.size()));
    for (const TLongPoint& pt : a.Points)
        poly << OnScreen(pt, v);
    return QRegion(poly, Qt::OddEvenFill);
}

} // namespace

QRegion FogRegion(const QRect& rect, const TFog& fog, int level, const TViewTransform& view) {
    QRegion hidden(rect);
    // Wider than rect by a pixel or so, so that an area whose edge is rounded into rect is not
    // skipped below.
    const TLongPoint tl = ScreenToWorld(view, rect.left() - 1, rect.top() - 1);
    const TLongPoint br = ScreenToWorld(view, rect.right() + 2, rect.bottom() + 2);
    const TLongRect shown{tl.X, tl.Y, br.X, br.Y};
    for (const TFogArea& a : fog.Areas(level)) {
        if (!RectsMeet(a.Bounds(), shown)) continue;
        const QRegion area = AreaRegion(a, view).intersected(rect);
        if (a.Op == foReveal)
            hidden -= area;
        else
            hidden += area;
    }
    return hidden;
}

void PaintFog(QImage& target, const QRect& rect, const TFog& fog, int level, const TViewTransform& view,
              const QColor& colour) {
    const QRect r = rect.intersected(target.rect());
    if (!r.isEmpty()) FillRegion(target, FogRegion(r, fog, level, view), colour);
}

void FillRegion(QImage& target, const QRegion& region, const QColor& colour) {
    if (region.isEmpty()) return;
    // Blending, and pictures of another depth, go through the painter; the direct writing below
    // can only replace 32-bit pixels.
    if (colour.alpha() != 255 || target.depth() != 32) {
        QPainter p(&target);
        p.setClipRegion(region);
        p.fillRect(region.boundingRect(), colour);
        return;
    }
    // Opaque fog is written straight into the rows: most of a display can be fog.
    const QRegion inside = region.intersected(target.rect());
    const uint32_t pixel = colour.rgba();
    // Writing through this pointer checks no bounds, which is why the region was cut to the
    // picture first.
    uchar* bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    for (const QRect& q : inside)
        for (int y = q.top(); y <= q.bottom(); ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(bits + y * stride) + q.left(), q.width(), pixel);
}

QRect AreaOnScreen(const TLongRect& b, const TViewTransform& v) {
    const QPoint tl = OnScreen({b.Left, b.Top}, v), br = OnScreen({b.Right, b.Bottom}, v);
    return QRect(tl, br).normalized().adjusted(-1, -1, 1, 1);
}

} // namespace tsy
