/*
 * Turns point lists into map objects and appends them to a layer's database, keeping count in the
 * ImportResult passed along. An importer holds a DrawingStateGuard while it changes the global
 * style and level, builds its objects with PathObjects, and hands each one to StoreObject, since
 * building does not store. For a polygon of several rings, HoleRings tells which ones need
 * MakeHole before they are stored.
 */
#include "import/ImportParts.h"

#include <algorithm>

namespace tsy {

DrawingStateGuard::DrawingStateGuard()
    : line_(CurrentStyle.Line), border_(CurrentStyle.Border), fill_(CurrentStyle.Fill),
      symbol_(CurrentStyle.Symbol), text_(CurrentStyle.Text), marker_(CurrentStyle.Marker),
      scaled_(CurrentStyle.MarkerScaled), level_(CurrentLevel) {}

// Runs on exceptions too. A style field added to the constructor's list must be added here as
// well, or the import's value stays in force.
DrawingStateGuard::~DrawingStateGuard() {
    CurrentStyle.Line = line_;
    CurrentStyle.Border = border_;
    CurrentStyle.Fill = fill_;
    CurrentStyle.Symbol = symbol_;
    CurrentStyle.Text = text_;
    CurrentStyle.Marker = marker_;
    CurrentStyle.MarkerScaled = scaled_;
    CurrentLevel = level_;
}

std::vector<std::vector<TLongPoint>> SplitIntoPieces(const std::vector<TLongPoint>& points) {
    if (points.size() <= static_cast<size_t>(MaxNodes)) return {points};
    std::vector<std::vector<TLongPoint>> pieces;
    // The step is one less than a piece's length, which makes neighbours share a point. If
    // MaxNodes were 4, ten points would give 0-3, 3-6 and 6-9; the start + 1 test then stops a
    // last piece made of point 9 alone.
    for (size_t start = 0; start + 1 < points.size(); start += MaxNodes - 1) {
        const size_t end = std::min(points.size(), start + MaxNodes);
        pieces.emplace_back(points.begin() + static_cast<std::ptrdiff_t>(start),
                            points.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return pieces;
}

bool StartsInside(const std::vector<TLongPoint>& ring, const std::vector<TLongPoint>& polygon) {
    if (ring.empty() || polygon.size() < 3) return false;
    const double x = ring[0].X, y = ring[0].Y;
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const double xi = polygon[i].X, yi = polygon[i].Y, xj = polygon[j].X, yj = polygon[j].Y;
        // Counts the edges crossed by a ray going right from the point; each crossing flips the
        // answer. The first test also rules out horizontal edges, so yj - yi is never zero.
        // Doubles keep the product from overflowing 32-bit integers.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

std::vector<bool> HoleRings(const std::vector<std::vector<TLongPoint>>& rings) {
    std::vector<bool> holes(rings.size(), false);
    std::vector<TLongRect> boxes;
    for (const auto& r : rings) {
        // The box starts inside out, so an empty ring's box contains no point and the ring is
        // passed over below.
        TLongRect b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (const TLongPoint& p : r) {
            b.Left = std::min(b.Left, p.X), b.Top = std::min(b.Top, p.Y);
            b.Right = std::max(b.Right, p.X), b.Bottom = std::max(b.Bottom, p.Y);
        }
        boxes.push_back(b);
    }
    for (size_t i = 1; i < rings.size(); ++i) {
        if (rings[i].empty()) continue;
        const TLongPoint p = rings[i][0];
        int around = 0;
        for (size_t k = 0; k < i; ++k) {
            const TLongRect& b = boxes[k];
            // The box test spares the walk over all edges for rings that cannot contain the point.
            if (p.X < b.Left || p.X > b.Right || p.Y < b.Top || p.Y > b.Bottom) continue;
            if (StartsInside(rings[i], rings[k])) ++around;
        }
        // An island within a hole is filled again: for an outer ring, a hole in it and an island
        // in that hole, the counts are 0, 1 and 2, giving false, true, false.
        holes[i] = around % 2 == 1;
    }
    return holes;
}

std::vector<std::unique_ptr<TMapObj>> PathObjects(const std::vector<TLongPoint>& points, bool polygon,
                                                  Canvas& canvas, const TViewTransform& view,
                                                  ImportResult& result) {
    std::vector<std::unique_ptr<TMapObj>> objects;
    if (points.empty()) return objects;
    const auto pieces = SplitIntoPieces(points);
    // Counts the geometry once, however many pieces it gave.
    if (pieces.size() > 1) ++result.Split;
    for (const auto& piece : pieces) {
        std::unique_ptr<TMapObj> obj;
        if (polygon)
            obj = std::make_unique<TMapRegion>();
        else
            obj = std::make_unique<TMapLine>();
        for (const TLongPoint& p : piece)
            obj->AddPoint(p, canvas, view);
        objects.push_back(std::move(obj));
    }
    return objects;
}

// The cast is unchecked, so the object must be a TMapRegion. Both fields are reset because a
// pattern can give a fill of its own whatever the style.
void MakeHole(TMapObj& polygon) {
    auto& fill = static_cast<TMapRegion&>(polygon).Fill;
    fill.Style = bsClear;
    fill.Pattern = 0;
}

void StoreObject(TMapObj& obj, TMapDatabase& db, Canvas& canvas, const TViewTransform& view,
                 ImportResult& result) {
    // Lines and polygons already got their points in PathObjects; a label or symbol gets its
    // extent from this one AddPoint, which has to come before the object is stored.
    if (obj.Kind() == okLabel)
        obj.AddPoint({obj.Entry.Bounds.Left, obj.Entry.Bounds.Top}, canvas, view);
    else if (obj.Kind() == okSymbol)
        obj.AddPoint(obj.Entry.Anchor, canvas, view);
    if (db.AddObject(obj) != 0)
        ++result.Stored;
    else
        ++result.Dropped;
}

} // namespace tsy
