// The scans read entry bytes, cache index blocks and scale extents through shortcuts; each
// answer must be the one a plain reading of the rules gives. Seeded random layers of several
// index blocks, dead and hidden entries, long lines, and views from far out to deep in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include "mapstore/Geometry.h"
#include "mapstore/LayerIndex.h"
#include "mapstore/MapDatabase.h"
#include "platform/RecordingCanvas.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

// The world part the objects live in; views look at it from every zoom.
constexpr int32_t Span = 2000000;

// One seeded engine feeds every draw, so a seed named in a failure trace replays the same layers
// and queries with the same standard library. An added, removed or reordered draw shifts
// everything drawn after it.
class Random {
  public:
    explicit Random(unsigned seed) : g_(seed) {}
    int32_t In(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(g_); }
    bool Chance(int percent) { return In(1, 100) <= percent; }
    // On a grid layer every world value is a multiple of GridStep, so that edges touch and
    // distances tie as often as they can.
    bool Grid = false;
    static constexpr int32_t GridStep = 100;
    // Division truncates toward zero: 250 becomes 200 and -250 becomes -200, so everything from
    // -99 to 99 lands on 0.
    int32_t Snap(int32_t v) const { return Grid ? v / GridStep * GridStep : v; }
    int32_t Coord(int32_t lo, int32_t hi) { return Snap(In(lo, hi)); }
    // Log-uniform: as many small as large values.
    int32_t Scale(int32_t lo, int32_t hi) {
        // The logarithm needs lo above zero. With 1 to 10000, about half the draws fall below 100.
        // Rounding in exp followed by the cast can end one below lo, hence the clamp on the next
        // line.
        const double v = std::exp(std::uniform_real_distribution<double>(std::log(lo), std::log(hi))(g_));
        return std::clamp(static_cast<int32_t>(v), lo, hi);
    }

  private:
    std::mt19937 g_;
};

// Box kinds get their bounds here, but lines and regions get only their points. Two of the seven
// cases lead to those, as they take the longest path through the scans.
std::unique_ptr<TMapObj> RandomObject(Random& r) {
    const TLongPoint a{r.Coord(0, Span), r.Coord(0, Span)};
    std::unique_ptr<TMapObj> o;
    switch (r.In(0, 6)) {
    case 0: {
        auto s = std::make_unique<TMapSymbol>();
        s->Size = static_cast<int16_t>(r.In(1, 12));
        // The half width of a symbol, like the 16 of a marker, is a count of pixels held in a
        // world rectangle. It becomes a world size only once a view scales it.
        s->Entry.Bounds = {a.X - s->Size, a.Y - s->Size, a.X + s->Size, a.Y + s->Size};
        o = std::move(s);
        break;
    }
    case 1: {
        auto rect = std::make_unique<TMapRect>();
        // The smallest side drawn equals GridStep, so snapping cannot shrink a rectangle to
        // nothing: 100 to 199 all become 100.
        rect->Entry.Bounds = {a.X, a.Y, a.X + r.Snap(r.Scale(100, 200000)),
                              a.Y + r.Snap(r.Scale(100, 200000))};
        o = std::move(rect);
        break;
    }
    case 2: {
        auto l = std::make_unique<TMapLabel>();
        l->Entry.Bounds = {a.X, a.Y, a.X + r.In(5, 200), a.Y + r.In(8, 30)};
        o = std::move(l);
        break;
    }
    case 3:
    case 4: {
        std::unique_ptr<TMapLine> l;
        if (r.Chance(50))
            l = std::make_unique<TMapLine>();
        else
            l = std::make_unique<TMapRegion>();
        // Now and then a long line that crosses much of the layer.
        const int count = r.Chance(10) ? r.In(500, 3000) : r.In(2, 40);
        const int32_t step = r.Chance(30) ? 4000 : 300;
        TLongPoint p = a;
        l->NodeCount = static_cast<int16_t>(count);
        for (int i = 1; i <= count; ++i) {
            // Nodes are numbered from 1, and the references and the node index they report count
            // the same way.
            l->Points[i] = p;
            // A walk of 3000 steps of up to 4000 can drift 12,000,000 units, well outside Span, so
            // each new node is clamped before it is used.
            p = ClampToWorld(TLongPoint{p.X + r.Coord(-step, step), p.Y + r.Coord(-step, step)});
        }
        // About half the regions end on their first node and the others stay open, so both forms
        // reach the polygon test. The chance is drawn before the kind is checked, so lines use up
        // a draw too.
        if (r.Chance(50) && l->Kind() == okRegion) l->Points[count] = l->Points[1];
        // The points are still world coordinates at this stage. The references read loaded points
        // as offsets from the entry's anchor.
        l->Normalized = false;
        o = std::move(l);
        break;
    }
    case 5: {
        auto m = std::make_unique<TMapMarker>();
        m->Entry.Bounds = {a.X - 16, a.Y - 16, a.X + 16, a.Y + 16};
        o = std::move(m);
        break;
    }
    default: {
        auto m = std::make_unique<TMapMarkerScaled>();
        const int32_t h = r.Snap(r.Scale(100, 50000));
        m->Entry.Bounds = {a.X - h, a.Y - h, a.X + h, a.Y + h};
        o = std::move(m);
        break;
    }
    }
    if (o->Kind() != okLine && o->Kind() != okRegion) o->Entry.Anchor = a;
    // Views draw their level from the same three values, so layers and queries overlap often but
    // not always.
    o->Entry.Level = static_cast<int8_t>(r.In(-1, 1));
    o->Entry.GMOnly = r.Chance(20) ? 1 : 0;
    o->Entry.NameDX = static_cast<int16_t>(r.In(-20, 20));
    o->Entry.NameDY = static_cast<int16_t>(r.In(-20, 20));
    o->Name = r.Chance(50) ? "name" : "";
    return o;
}

// A DataPos of zero or less marks an entry that no scan may return. Passing the same level twice,
// as the hit test and nearest node checks do, limits the match to one level.
bool Eligible(const TObjEntry& e, int8_t level, int8_t other, bool playerView) {
    return e.DataPos > 0 && (e.Level == level || e.Level == other) && !(playerView && e.GMOnly);
}

// Halving before adding keeps the sum within 32 bits, at the price of rounding: 3 and 5 give 1 + 2
// = 3, not 4. A scan that rounds differently would get other distances and settle ties
// differently.
TLongPoint Centre(const TLongRect& r) {
    return {r.Right / 2 + r.Left / 2, r.Bottom / 2 + r.Top / 2};
}

struct Query {
    TLongRect rect;
    TViewTransform view;
    int8_t other;
    bool playerView;
};

// The paint pass read literally: every entry in order, its extent scaled, the query or the
// name box met.
std::vector<std::pair<uint16_t, TObjEntry>> PaintReference(TMapDatabase& db, const Query& q, bool names,
                                                           int nameW, int nameH) {
    std::vector<std::pair<uint16_t, TObjEntry>> out;
    const ScreenPoint lt = WorldPointToScreen({q.rect.Left, q.rect.Top}, q.view);
    const ScreenPoint rb = WorldPointToScreen({q.rect.Right, q.rect.Bottom}, q.view);
    // Name boxes are compared in pixels, so the query rectangle is taken to the screen as well.
    const ScreenRect screen{lt.x, lt.y, rb.x, rb.y};
    for (uint16_t n = 1; n <= db.Count(); ++n) {
        TObjEntry e;
        if (!db.ReadEntry(n, e)) break;
        if (!Eligible(e, q.view.Level, q.other, q.playerView)) continue;
        // The entry is scaled in place and stored that way, so the comparison also checks the
        // bounds the scan hands out, not just the object numbers.
        ScaleEntryExtent(q.view, e);
        // An object outside the query is still taken if its name box reaches in. Only the entry
        // and the common name size are used, so an object with an empty name counts too.
        const bool taken = RectsMeet(q.rect, e.Bounds) ||
                           (names && ScreenRectsMeet(screen, NameRect(e, nameW, nameH, q.view)));
        if (taken && CreateByKind(e.Kind)) out.push_back({n, e});
    }
    return out;
}

struct Hit {
    bool found = false;
    int32_t best = 0;
    uint16_t n = 0;
    bool operator==(const Hit&) const = default;
};

// Walks from the last entry to the first and replaces the best only on a strictly smaller
// distance, so the higher number wins a tie. If entry 9 lies at distance 40 and entry 5 is a
// symbol meeting the query, 5 wins outright while best stays 40. A result with found false can
// still carry the nearest candidate in n.
Hit HitReference(TMapDatabase& db, const Query& q, int32_t best) {
    Hit h{false, best, 0};
    const TLongPoint c = Centre(q.rect);
    for (uint16_t n = static_cast<uint16_t>(db.Count()); n != 0 && !h.found; --n) {
        TObjEntry e;
        if (!db.ReadEntry(n, e)) break;
        if (!Eligible(e, q.view.Level, q.other, q.playerView)) continue;
        ScaleEntryExtent(q.view, e);
        if (!RectsMeet(q.rect, e.Bounds)) continue;
        std::unique_ptr<TMapObj> obj;
        switch (e.Kind) {
        case okRect:
        case okMarkerScaled: {
            const TLongPoint m = Centre(e.Bounds);
            const int32_t d = ManhattanDist(m.X, c.X, m.Y, c.Y);
            if (d < h.best) h.best = d, h.n = n;
            break;
        }
        case okLine: {
            // This break leaves only the switch: a line that cannot be loaded is passed over and
            // the walk goes on.
            if (!db.LoadObject(n, obj)) break;
            const auto& line = static_cast<const TMapLine&>(*obj);
            for (int i = 1; i <= line.NodeCount; ++i) {
                // The anchor is taken off the centre instead of being added to each node: with
                // anchor 1000, node 50 and centre 1040, 50 against 40 gives the same 10 as 1050
                // against 1040. Only nodes are measured, so a query midway along a long segment
                // can be far from the line.
                const int32_t d =
                    ManhattanDist(line.Points[i].X, c.X - e.Anchor.X, line.Points[i].Y, c.Y - e.Anchor.Y);
                if (d < h.best) h.best = d, h.n = n;
            }
            break;
        }
        case okRegion: {
            // A region is ranked by the distance to its anchor, yet counts only if the centre lies
            // inside it. Both conditions must hold, so testing the distance first merely saves a
            // load.
            const int32_t d = ManhattanDist(e.Anchor.X, c.X, e.Anchor.Y, c.Y);
            if (d >= h.best) break;
            if (!db.LoadObject(n, obj)) break;
            const auto& region = static_cast<const TMapLine&>(*obj);
            if (PointInPolygon(c, region.Points.get(), region.NodeCount, e.Anchor)) h.best = d, h.n = n;
            break;
        }
        default: // symbol, label, marker
            h.n = n;
            h.found = true;
        }
        if (h.found) break;
    }
    return h;
}

// If nothing beats the starting distance, all fields but best keep their defaults. Equality then
// also demands that the scan leaves its outputs untouched.
struct Node {
    int32_t best = 0;
    uint16_t n = 0;
    TObjEntry entry;
    TLongPoint node;
    uint16_t index = 0;
    bool operator==(const Node&) const = default;
};

// Unlike the other two references, this one tests the stored bounds without scaling them. Symbols
// and markers skip the rectangle test altogether, so one far outside the query can still win if it
// is near enough to the centre.
Node NearestReference(TMapDatabase& db, const Query& q, bool points, int32_t best) {
    Node r;
    r.best = best;
    const TLongPoint c = Centre(q.rect);
    // Strictly smaller wins, so ties go to the higher object number and, within an object, to the
    // lower node index. A closed region therefore reports node 1, never its equal last node.
    const auto take = [&](int32_t d, uint16_t n, const TObjEntry& e, TLongPoint node, uint16_t i) {
        if (d >= r.best) return;
        r = {d, n, e, node, i};
    };
    for (uint16_t n = static_cast<uint16_t>(db.Count()); n != 0; --n) {
        TObjEntry e;
        if (!db.ReadEntry(n, e)) break;
        if (!Eligible(e, q.view.Level, q.other, q.playerView) || e.Kind == okLabel) continue;
        const bool pointKind = e.Kind == okSymbol || e.Kind == okMarker;
        if (pointKind) {
            if (!points) continue;
            const int32_t d = ManhattanDist(e.Anchor.X, c.X, e.Anchor.Y, c.Y);
            // Turns the pixel half width into world units: a marker's 16 becomes 160 where a pixel
            // covers 10 units. The returned entry carries bounds rebuilt around the anchor from
            // this.
            const int32_t half = static_cast<int32_t>(PixelsToWorld(e.Bounds.Right - e.Anchor.X, q.view));
            TObjEntry scaled = e;
            scaled.Bounds = {e.Anchor.X - half, e.Anchor.Y - half, e.Anchor.X + half, e.Anchor.Y + half};
            take(d, n, scaled, e.Anchor, 1);
            continue;
        }
        if (!RectsMeet(q.rect, e.Bounds)) continue;
        if (e.Kind == okRect || e.Kind == okMarkerScaled) {
            const TLongRect& b = e.Bounds;
            // The order fixes the reported index, 1 to 4, and which corner wins when two are
            // equally far from the centre.
            const TLongPoint corners[4] = {
                {b.Left, b.Top}, {b.Left, b.Bottom}, {b.Right, b.Bottom}, {b.Right, b.Top}};
            for (uint16_t i = 0; i < 4; ++i)
                take(ManhattanDist(corners[i].X, c.X, corners[i].Y, c.Y), n, e, corners[i], i + 1);
        } else if (e.Kind == okLine || e.Kind == okRegion) {
            std::unique_ptr<TMapObj> obj;
            if (!db.LoadObject(n, obj)) continue;
            const auto& line = static_cast<const TMapLine&>(*obj);
            for (int i = 1; i <= line.NodeCount; ++i) {
                const TLongPoint p = line.Points[i];
                take(ManhattanDist(p.X, c.X - e.Anchor.X, p.Y, c.Y - e.Anchor.Y), n, e,
                     {p.X + e.Anchor.X, p.Y + e.Anchor.Y}, static_cast<uint16_t>(i));
            }
        }
    }
    return r;
}

// Far out, a few hundred pixels can span more than 32 bits hold, so the sum passes through
// Saturate32 before it becomes a coordinate.
TLongPoint ScreenToWorldPoint(int x, int y, const TViewTransform& v) {
    return {detail::Saturate32(v.OriginX + PixelsToWorld(x, v)),
            detail::Saturate32(v.OriginY + PixelsToWorld(y, v))};
}

// Views and queries at random, half of them on a point of some object so that hits happen.
Query RandomQuery(Random& r, const std::vector<TLongPoint>& spots) {
    Query q;
    q.view.ScaleNum = r.In(200, 900);
    // From far beyond the layer down to many pixels per world unit.
    q.view.ScaleDen = r.Chance(10) ? r.In(1, q.view.ScaleNum) : r.Scale(q.view.ScaleNum, WorldMax);
    q.view.Level = static_cast<int8_t>(r.In(-1, 1));
    q.other = r.Chance(50) ? q.view.Level : static_cast<int8_t>(r.In(-1, 1));
    q.playerView = r.Chance(30);
    // A window's worth, a repaint strip, or the box around a mouse.
    const int w = r.Chance(50) ? 4 : r.In(1, 800), h = r.Chance(50) ? 4 : r.In(1, 600);
    const int x = r.In(0, 800), y = r.In(0, 600);
    TLongPoint at{r.In(0, Span), r.In(0, Span)};
    const bool onSpot = r.Chance(50);
    if (onSpot) {
        // Needs at least one spot, or the upper limit of the draw would be -1.
        const TLongPoint s = spots[static_cast<size_t>(r.In(0, static_cast<int32_t>(spots.size()) - 1))];
        at = r.Grid ? s : TLongPoint{s.X + r.In(-3, 3), s.Y + r.In(-3, 3)};
    }
    // Places the origin so that the chosen point falls on pixel x, y. At 10 units per pixel, a
    // point at 50000 and x = 300 give an origin of 47000, and w = 4 then spans 49960 to 50040.
    q.view.OriginX = detail::Saturate32(at.X - PixelsToWorld(x, q.view));
    q.view.OriginY = detail::Saturate32(at.Y - PixelsToWorld(y, q.view));
    const TLongPoint a = ScreenToWorldPoint(x - w, y - h, q.view),
                     b = ScreenToWorldPoint(x + w, y + h, q.view);
    q.rect = {a.X, a.Y, b.X, b.Y};
    if (r.Grid && onSpot) {
        // Each side is drawn separately, from 0 to 300 units. The rectangle can touch objects
        // exactly along an edge, shrink to a single point, or have its centre away from the spot.
        const auto g = [&] { return r.In(0, 3) * Random::GridStep; };
        q.rect = {at.X - g(), at.Y - g(), at.X + g(), at.Y + g()};
    }
    return q;
}

TEST(ScanDifferential, PaintHitTestAndNearestNodeAgreeWithAPlainReading) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Random r(seed);
        r.Grid = seed % 2 == 0;
        test::TempDir dir;
        const std::string file = dir.File("layer.lym");
        std::vector<TLongPoint> spots;
        {
            TMapDatabase db(file);
            const int count = r.In(150, 400); // three to seven index blocks
            for (int i = 0; i < count; ++i) {
                auto o = RandomObject(r);
                ASSERT_NE(db.AddObject(*o), 0);
                // Spots of objects deleted below stay in the list, so some queries aim at places
                // where only a dead entry lies.
                spots.push_back(o->GetNode(r.In(1, std::max<int>(1, o->NodeCount))));
            }
            // Numbers may repeat, so count / 8 is an upper limit on the dead entries: at most 50
            // of 400.
            for (int i = 0; i < count / 8; ++i)
                db.DeleteObject(static_cast<uint16_t>(r.In(1, count)));
            db.Close();
        }
        // A layer changed just now is scanned from its file; one long unchanged through the
        // index kept of it.
        const std::string settled = dir.File("settled.lym");
        std::filesystem::copy_file(file, settled);
        // The copy has the same bytes and differs only in its age, so both databases must give the
        // same answers by different routes.
        std::filesystem::last_write_time(settled, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        RecordingCanvas canvas;
        TMapDatabase fresh(file, TMapDatabase::OpenMode::ReadOnly);
        TMapDatabase kept(settled, TMapDatabase::OpenMode::ReadOnly);
        for (int k = 0; k < 100; ++k) {
            const Query q = RandomQuery(r, spots);
            SCOPED_TRACE("query " + std::to_string(k));
            const bool names = r.Chance(50);
            // The starting best is also the cutoff: a small one rejects nearly everything, a large
            // one lets distant candidates compete.
            const int32_t start = r.Chance(50) ? q.view.ScaleDen : r.In(1, 100000);
            const bool points = r.Chance(50);
            for (TMapDatabase* db : {&fresh, &kept}) {
                SCOPED_TRACE(db == &kept ? "through the kept index" : "from the file");
                // Each of the three checks begins its own scan. Only this one uses the second
                // level, the names and the canvas.
                db->BeginScan(q.rect, q.view, q.other, q.playerView, names, &canvas);
                std::vector<std::pair<uint16_t, TObjEntry>> painted;
                uint16_t n = 0;
                std::unique_ptr<TMapObj> obj;
                while (db->NextPaintObject(q.view, n, obj))
                    painted.push_back({n, obj->Entry});
                // NameW and NameH are read after the scan has begun and run, so the reference
                // works with the name size of that same scan.
                const auto expected = PaintReference(*db, q, names, db->NameW, db->NameH);
                EXPECT_EQ(painted, expected) << "paint";

                db->BeginScan(q.rect, q.view, q.view.Level, q.playerView, false, nullptr);
                Hit hit{false, start, 0};
                // The best distance goes in as the cutoff and comes back as the result, so it is
                // set anew for each database.
                hit.found = db->HitTest(q.view, hit.best, hit.n);
                EXPECT_EQ(hit, HitReference(*db, {q.rect, q.view, q.view.Level, q.playerView}, start))
                    << "hit test";

                db->BeginScan(q.rect, q.view, q.view.Level, q.playerView, false, nullptr);
                Node node;
                node.best = start;
                db->NearestNode(q.view, points, node.best, node.n, node.entry, node.node, node.index);
                EXPECT_EQ(node,
                          NearestReference(*db, {q.rect, q.view, q.view.Level, q.playerView}, points, start))
                    << "nearest node";
            }
        }
    }
}

// Opens the file afresh on each call, so the count reflects what a new reader would be served at
// that moment.
int PaintedCount(const std::string& file) {
    TMapDatabase db(file, TMapDatabase::OpenMode::ReadOnly);
    const TViewTransform view{1, 10000, 0, 0, 0};
    db.BeginScan({0, 0, Span, Span}, view, 0, false, false, nullptr);
    uint16_t n = 0;
    std::unique_ptr<TMapObj> obj;
    int count = 0;
    while (db.NextPaintObject(view, n, obj)) ++count;
    return count;
}

TEST(ScanDifferential, AKeptIndexServesOnlyTheFileAsItWasRead) {
    test::TempDir dir;
    const std::string file = dir.File("layer.lym");
    {
        TMapDatabase db(file);
        for (int i = 0; i < 100; ++i) {
            TMapRect rect;
            // The last rectangle ends at 99500, well within the Span square that PaintedCount
            // looks at, so every live one is counted.
            rect.Entry.Bounds = {i * 1000, i * 1000, i * 1000 + 500, i * 1000 + 500};
            db.AddObject(rect);
        }
    }
    // The stream and the database are closed again on return, so an index seen twice was kept
    // beyond the opens that used it.
    const auto stamp = [&] {
        FileStream s(file, FileStream::Mode::Read);
        TMapDatabase db(file, TMapDatabase::OpenMode::ReadOnly);
        return LayerIndexFor(s, db.FileHeader());
    };
    EXPECT_EQ(stamp(), nullptr) << "a file changed just now is read, not kept";
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(file, old);
    const auto index = stamp();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(stamp(), index) << "every open shares one index";
    EXPECT_EQ(PaintedCount(file), 100);

    // Another program deletes an object in place (the size stays) and puts the time back.
    {
        TMapDatabase db(file);
        db.DeleteObject(7);
    }
    // The block above has closed the file, so no later write disturbs the time set here. Size and
    // time now equal those the index was made under, and only the content can tell the two states
    // apart.
    std::filesystem::last_write_time(file, old);
    // A null result would satisfy this too; the count below shows that the deleted object is
    // really gone from the scan.
    EXPECT_NE(stamp(), index);
    EXPECT_EQ(PaintedCount(file), 99);
}

} // namespace
} // namespace tsy
