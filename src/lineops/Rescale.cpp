/*
 * Scales and moves the objects of a layer. Transform does the arithmetic on one point, Rescale
 * applies it in the way each kind of object needs, and RescaleLayer loads, changes and writes back
 * the live entries one by one.
 */
#include "lineops/Rescale.h"

#include <memory>

#include "world/World.h"

namespace tsy {

namespace {

class Transform {
  public:
    Transform(const Tworld& world, const TRescale& r) : world_(world), r_(r) {}

    // Scaling happens in user units, between two conversions. With centre 100, scale 2 and move 5,
    // x = 110 becomes 100 + 2 * 10 + 5 = 125.
    TLongPoint operator()(TLongPoint p) const {
        const auto [x, y] = world_.UserFromWorld(p.X, p.Y);
        const double nx = r_.CentreX + r_.Scale * (x - r_.CentreX) + r_.MoveX;
        const double ny = r_.CentreY + r_.Scale * (y - r_.CentreY) + r_.MoveY;
        const auto [wx, wy] = world_.WorldFromUser(nx, ny);
        return ClampToWorld(TLongPoint{wx, wy});
    }

  private:
    // Held by reference, so the world must outlive the Transform.
    const Tworld& world_;
    TRescale r_;
};

// A box in world units through its two transformed corners, put in order again.
TLongRect Transformed(const TLongRect& b, const Transform& t) {
    // A negative scale swaps the corners, so min and max restore the order.
    const TLongPoint a = t({b.Left, b.Top}), c = t({b.Right, b.Bottom});
    return {std::min(a.X, c.X), std::min(a.Y, c.Y), std::max(a.X, c.X), std::max(a.Y, c.Y)};
}

// Moves an object whose extent is in pixels around its point along with the point.
void Shift(TObjEntry& e, TLongPoint from, TLongPoint to) {
    // Two 32-bit coordinates can lie further apart than 32 bits hold: from -2000000000 to
    // 2000000000 is 4000000000.
    const int64_t dx = int64_t{to.X} - from.X, dy = int64_t{to.Y} - from.Y;
    auto moved = [](int32_t v, int64_t d) {
        return static_cast<int32_t>(std::clamp<int64_t>(v + d, INT32_MIN, INT32_MAX));
    };
    e.Anchor = {moved(e.Anchor.X, dx), moved(e.Anchor.Y, dy)};
    e.Bounds = {moved(e.Bounds.Left, dx), moved(e.Bounds.Top, dy), moved(e.Bounds.Right, dx),
                moved(e.Bounds.Bottom, dy)};
}

void Rescale(TMapObj& o, const Transform& t) {
    TObjEntry& e = o.Entry;
    switch (o.Kind()) {
    case okLine:
    case okRegion: {
        auto& line = static_cast<TMapLine&>(o);
        std::vector<TLongPoint> pts;
        // All nodes are read before Normalized or a point changes, since GetNode depends on both.
        for (int i = 1; i <= line.NodeCount; ++i)
            pts.push_back(t(line.GetNode(i)));
        // Absolute points again; storing the line fits its anchor and bounds to them.
        line.Normalized = false;
        for (int i = 1; i <= line.NodeCount; ++i)
            line.Points[i] = pts[static_cast<size_t>(i - 1)];
        break;
    }
    case okRect:
    case okMarkerScaled:
        e.Bounds = Transformed(e.Bounds, t);
        // Summed in 64 bits, as two large edges would overflow 32. The half is cut toward zero: 10
        // and 15 give 12.
        e.Anchor = {static_cast<int32_t>((int64_t{e.Bounds.Left} + e.Bounds.Right) / 2),
                    static_cast<int32_t>((int64_t{e.Bounds.Top} + e.Bounds.Bottom) / 2)};
        break;
    case okLabel: {
        // A label is placed by the top left corner of its bounds, not by its anchor.
        const TLongPoint p{e.Bounds.Left, e.Bounds.Top};
        Shift(e, p, t(p));
        break;
    }
    case okSymbol:
    case okMarker:
        // Shift takes both points by value, so changing e.Anchor inside it does not disturb the
        // offset.
        Shift(e, e.Anchor, t(e.Anchor));
        break;
    }
}

} // namespace

int RescaleLayer(TMapDatabase& db, const Tworld& world, const TRescale& r) {
    const Transform t(world, r);
    int changed = 0;
    for (uint16_t n = 1; n <= db.Count(); ++n) {
        std::unique_ptr<TMapObj> o;
        // Entries that cannot be loaded and dead ones stay as they are and are not counted.
        if (!db.LoadObject(n, o) || !o->Entry.Live()) continue;
        Rescale(*o, t);
        db.UpdateObject(n, *o, false); // the same points: the record keeps its size
        ++changed;
    }
    return changed;
}

} // namespace tsy
