#include "player/FogPaint.h"

#include <QPainter>
#include <QPolygon>

#include "mapstore/Geometry.h"
#include "mapwindow/Map.h"

namespace tsy {

namespace {

QPoint OnScreen(TLongPoint p, const TViewTransform& v) {
    const ScreenPoint s = WorldToScreen(p.X - v.OriginX, p.Y - v.OriginY, v);
    return {s.x, s.y};
}

void DrawArea(QPainter& p, const TFogArea& a, const TViewTransform& v) {
    if (a.Shape == fsRectangle) {
        const QPoint tl = OnScreen(a.Points[0], v), br = OnScreen(a.Points[1], v);
        p.drawRect(QRect(tl, br - QPoint(1, 1)));
        return;
    }
    QPolygon poly;
    poly.reserve(static_cast<int>(a.Points.size()));
    for (const TLongPoint& pt : a.Points)
        poly << OnScreen(pt, v);
    p.drawPolygon(poly);
}

} // namespace

void PaintFog(QImage& target, QImage& mask, const QRect& rect, const TFog& fog, int level,
              const TViewTransform& view, const QColor& colour) {
    const QRect r = rect.intersected(target.rect());
    if (r.isEmpty()) return;
    if (mask.size() != target.size()) mask = QImage(target.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter m(&mask);
        m.setClipRect(r);
        m.setCompositionMode(QPainter::CompositionMode_Source);
        m.fillRect(r, colour);
        m.setPen(Qt::NoPen);
        const TLongPoint tl = ScreenToWorld(view, r.left() - 1, r.top() - 1);
        const TLongPoint br = ScreenToWorld(view, r.right() + 2, r.bottom() + 2);
        const TLongRect shown{tl.X, tl.Y, br.X, br.Y};
        for (const TFogArea& a : fog.Areas(level)) {
            if (!RectsMeet(a.Bounds(), shown)) continue;
            if (a.Op == foReveal) {
                m.setCompositionMode(QPainter::CompositionMode_Clear);
                m.setBrush(Qt::black);
            } else {
                m.setCompositionMode(QPainter::CompositionMode_Source);
                m.setBrush(colour);
            }
            DrawArea(m, a, view);
        }
    }
    QPainter t(&target);
    t.drawImage(r, mask, r);
}

QRect AreaOnScreen(const TLongRect& b, const TViewTransform& v) {
    const QPoint tl = OnScreen({b.Left, b.Top}, v), br = OnScreen({b.Right, b.Bottom}, v);
    return QRect(tl, br).normalized().adjusted(-1, -1, 1, 1);
}

} // namespace tsy
