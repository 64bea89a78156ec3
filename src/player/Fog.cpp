/*
 * Keeps the fog as a list of areas per level and answers whether a point is revealed by asking the
 * areas from the newest back. A level without an entry is wholly hidden.
 */
#include "player/Fog.h"

#include <algorithm>

namespace tsy {

// Sorts the corners, so a box dragged from any corner comes out top-left first, as FogPaint
// expects of Points.
TFogArea TFogArea::Rectangle(TFogOp op, const TLongRect& r) {
    return {op,
            fsRectangle,
            {{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom)},
             {std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)}}};
}

TFogArea TFogArea::Polygon(TFogOp op, std::vector<TLongPoint> corners) {
    return {op, fsPolygon, std::move(corners)};
}

TLongRect TFogArea::Bounds() const {
    TLongRect b = EmptyExtent();
    for (const TLongPoint& p : Points) {
        b.Left = std::min(b.Left, p.X);
        b.Top = std::min(b.Top, p.Y);
        b.Right = std::max(b.Right, p.X);
        b.Bottom = std::max(b.Bottom, p.Y);
    }
    return b;
}

bool TFogArea::Contains(TLongPoint p) const {
    if (Shape == fsRectangle) {
        const TLongRect b = Bounds();
        // The right and bottom edges are outside: from 0 to 10 holds 0 and 9 but not 10, so two
        // boxes sharing an edge do not overlap.
        return p.X >= b.Left && p.X < b.Right && p.Y >= b.Top && p.Y < b.Bottom;
    }
    // Even-odd rule, as polygons are filled.
    bool in = false;
    const size_t n = Points.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const TLongPoint a = Points[i], b = Points[j];
        // Skips edges that do not cross the point's height, level ones among them, so the division
        // below never has a zero divisor.
        if ((a.Y > p.Y) == (b.Y > p.Y)) continue;
        const double x = a.X + double(p.Y - a.Y) * double(b.X - a.X) / double(b.Y - a.Y);
        if (p.X < x) in = !in;
    }
    return in;
}

const TFogAreas& TFog::Areas(int level) const {
    static const TFogAreas none;
    const auto it = levels_.find(level);
    return it == levels_.end() ? none : it->second;
}

// An empty list removes the entry, so that a level hidden again compares equal to one never
// touched.
void TFog::SetAreas(int level, TFogAreas areas) {
    if (areas.empty())
        levels_.erase(level);
    else
        levels_[level] = std::move(areas);
}

void TFog::Add(int level, TFogArea area) {
    levels_[level].push_back(std::move(area));
}

void TFog::RevealAll(int level) {
    SetAreas(level, {TFogArea::Rectangle(foReveal, {0, 0, WorldMax, WorldMax})});
}

void TFog::HideAll(int level) {
    levels_.erase(level);
}

bool TFog::IsRevealed(int level, TLongPoint p) const {
    const TFogAreas& areas = Areas(level);
    for (auto a = areas.rbegin(); a != areas.rend(); ++a)
        if (a->Contains(p)) return a->Op == foReveal;
    return false;
}

} // namespace tsy
