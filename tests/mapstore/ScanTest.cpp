/*
 * Runs a layer's three scans (the paint pass, the hit test and the nearest-node search) over
 * objects placed by hand, then checks geometry functions for rectangles, polygons, extents and
 * name boxes. BeginScan fixes the query box, the view, a second level and the player view, and the
 * call after it walks the entries under those settings, so both calls get the same view. Entries
 * are numbered from 1 in the order they were added, which lets the tests name objects by number.
 * Symbols, labels and plain markers store their extent in pixels and must be scaled for a view;
 * rectangles and scaled markers already hold world units.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mapstore/Geometry.h"
#include "mapstore/MapDatabase.h"
#include "platform/Errors.h"
#include "platform/RecordingCanvas.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

// One pixel per world unit with the origin at zero, so pixel extents and world coordinates have
// the same numbers in the tests that use it.
const TViewTransform kUnit{1, 1, 0, 0, 0};

// A layer built object by object in a fresh folder.
class Layer : public ::testing::Test {
protected:
    // The extent reaches 5 pixels to each side of the anchor, and the name starts 7 right of and
    // 10 above it. Returns the entry number that AddObject gives out.
    uint16_t Symbol(int32_t x, int32_t y, int8_t level = 0, bool gm = false) {
        TMapSymbol s;
        s.Entry.Anchor = {x, y};
        s.Entry.Bounds = {x - 5, y - 5, x + 5, y + 5};
        s.Entry.NameDX = 7;
        s.Entry.NameDY = -10;
        s.Entry.Level = level;
        s.Entry.GMOnly = gm;
        return db->AddObject(s);
    }
    uint16_t Rect(TLongRect r) {
        TMapRect o;
        o.Entry.Bounds = r;
        // The middle is taken as an offset from Left and Top, so an odd size rounds towards the
        // top left: {40, 40, 62, 62} gives 40 + 11 = 51. Hit tests on rectangles measure to this
        // point.
        o.Entry.Anchor = {r.Left + (r.Right - r.Left) / 2, r.Top + (r.Bottom - r.Top) / 2};
        return db->AddObject(o);
    }
    uint16_t Label(TLongRect pixelBox) {
        TMapLabel o;
        o.Name = "Inn";
        o.Entry.Bounds = pixelBox;
        return db->AddObject(o);
    }
    uint16_t Poly(const std::vector<TLongPoint>& pts, bool region) {
        std::unique_ptr<TMapLine> l = region ? std::make_unique<TMapRegion>() : std::make_unique<TMapLine>();
        // Points is filled from slot 1, so NodeCount is also the index of the last node.
        for (size_t i = 0; i < pts.size(); ++i) l->Points[i + 1] = pts[i];
        l->NodeCount = static_cast<int16_t>(pts.size());
        l->Normalized = false;
        return db->AddObject(*l);
    }
    // Entry numbers of one whole paint pass.
    std::vector<int> Paint(TLongRect query, const TViewTransform& view, int8_t otherLevel, bool player,
                           bool names = false) {
        RecordingCanvas canvas;
        // The canvas is needed here because names may be switched on; the hit test and
        // nearest-node helpers pass none and keep names off.
        db->BeginScan(query, view, otherLevel, player, names, &canvas);
        std::vector<int> got;
        uint16_t n;
        std::unique_ptr<TMapObj> obj;
        while (db->NextPaintObject(view, n, obj)) {
            // An object handed out for painting must have a stored record behind its entry.
            EXPECT_EQ(obj->Entry.DataPos > 0, true);
            got.push_back(n);
        }
        return got;
    }
    static TLongRect Around(int32_t x, int32_t y, int32_t r = 4) { return {x - r, y - r, x + r, y + r}; }
    // (found, n) of a hit test at (x, y) starting with bestDist.
    std::pair<bool, int> Hit(int32_t x, int32_t y, int32_t bestDist = 1000, int8_t other = 0, bool player = false) {
        // The result has three forms: found is true for a symbol under the mouse, false with a
        // number for the nearest area or line, and false with 0 when nothing is nearer than
        // bestDist.
        db->BeginScan(Around(x, y), kUnit, other, player, false, nullptr);
        uint16_t n = 0;
        const bool found = db->HitTest(kUnit, bestDist, n);
        return {found, n};
    }
    struct Nearest {
        int n = 0;
        TObjEntry entry;
        TLongPoint node;
        int index = 0;
        int32_t dist = 0;
    };
    Nearest Near(int32_t x, int32_t y, bool points, const TViewTransform& view = kUnit, int8_t other = 0,
                 bool player = false, int32_t r = 50) {
        db->BeginScan(Around(x, y, r), view, other, player, false, nullptr);
        Nearest res;
        // The distance goes in as the limit and comes out as the best distance found, so it has to
        // be set before the search.
        res.dist = 1000;
        uint16_t n = 0, index = 0;
        db->NearestNode(view, points, res.dist, n, res.entry, res.node, index);
        res.n = n;
        res.index = index;
        return res;
    }

    test::TempDir dir;
    // Declared after dir because its path comes from there; it is also destroyed first, before the
    // folder object.
    std::unique_ptr<TMapDatabase> db = std::make_unique<TMapDatabase>(dir.File("scan.lym"));
};

// The four symbols lie on the same spot, so position cannot decide between them and just the
// filters and the entry order are tested.
TEST_F(Layer, EveryScanSkipsOtherLevelsDeadAndGameMasterOnlyInPlayerView) {
    Symbol(100, 100);                  // 1
    Symbol(100, 100, 5);               // 2: another level
    // The deleted entry keeps its number, so the next symbol becomes 4, not 3.
    db->DeleteObject(Symbol(100, 100)); // 3: dead
    Symbol(100, 100, 0, true);         // 4: game master only
    struct Case {
        int8_t other;
        bool player;
        std::vector<int> painted;
        int top; // what hit test and nearest node find
    };
    const Case cases[] = {
        {0, true, {1}, 1},
        {0, false, {1, 4}, 4},
        {5, true, {1, 2}, 2},
        {5, false, {1, 2, 4}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "other " << int(c.other) << " player " << c.player);
        EXPECT_EQ(Paint({0, 0, 1000, 1000}, kUnit, c.other, c.player), c.painted);
        EXPECT_EQ(Hit(100, 100, 1000, c.other, c.player), std::make_pair(true, c.top));
        // Aims one unit beside the shared anchor, so the surviving entries tie at distance 1 and
        // the highest number must win.
        EXPECT_EQ(Near(101, 100, true, kUnit, c.other, c.player).n, c.top);
    }
}

TEST_F(Layer, PaintPassIsInEntryOrderAndStartsAgain) {
    Rect({0, 0, 10, 10});
    Rect({500, 500, 600, 600});
    Rect({10, 10, 20, 20}); // touches the query's corner
    Symbol(50, 50);
    EXPECT_EQ(Paint({0, 0, 100, 100}, kUnit, 0, false), (std::vector<int>{1, 3, 4}));
    // A pass that has run out leaves the cursor back on the first entry.
    EXPECT_EQ(db->Cursor, 1);
    // Entry 1 ends at 10 and drops out; entry 3 shares just the point (20, 20) with the query and
    // still counts.
    EXPECT_EQ(Paint({20, 20, 100, 100}, kUnit, 0, false), (std::vector<int>{3, 4}));
}

TEST_F(Layer, PaintedObjectCarriesTheExtentScaledForTheView) {
    Symbol(1000, 1000);
    // Half a pixel per unit, so the symbol's 5 pixels become 10 world units on each side: 1000 -
    // 10 = 990 and 1000 + 10 = 1010.
    const TViewTransform half{1, 2, 0, 0, 0};
    db->BeginScan({0, 0, 2000, 2000}, half, 0, false, false, nullptr);
    uint16_t n;
    std::unique_ptr<TMapObj> obj;
    ASSERT_TRUE(db->NextPaintObject(half, n, obj));
    EXPECT_EQ(obj->Entry.Bounds, (TLongRect{990, 990, 1010, 1010}));
}

TEST_F(Layer, NameBoxBringsInASymbolOutsideTheQuery) {
    Symbol(100, 100); // name box from (107, 90), 40 x 7 pixels wide
    // The symbol itself ends at x = 105, left of this query. Its name box runs from 107 to 107 +
    // 280 = 387, so it meets this query but not the later one that starts at 400.
    const TLongRect right{120, 80, 200, 120};
    EXPECT_EQ(Paint(right, kUnit, 0, false, true), std::vector<int>{1});
    EXPECT_EQ(db->NameW, 280);
    EXPECT_EQ(db->NameH, 13);
    EXPECT_EQ(Paint(right, kUnit, 0, false, false), std::vector<int>{});
    EXPECT_EQ(Paint({400, 80, 500, 120}, kUnit, 0, false, true), std::vector<int>{});
}

TEST_F(Layer, HitTestPriorities) {
    // Two overlapping symbols: the newer wins.
    Symbol(100, 100);
    Symbol(102, 100);
    // The mouse is one unit from both anchors, so distance leaves a tie.
    EXPECT_EQ(Hit(101, 100), std::make_pair(true, 2));
    // A newer line with a node right under the mouse still loses to a symbol.
    Poly({{95, 100}, {101, 100}, {150, 100}}, false);
    EXPECT_EQ(Hit(101, 100), std::make_pair(true, 2));
}

TEST_F(Layer, HitTestNearestAmongAreasAndLines) {
    Rect({0, 0, 100, 100});     // 1: centre (50, 50)
    Rect({10, 10, 90, 90});     // 2: same centre
    Rect({40, 40, 62, 62});     // 3: centre (51, 51)
    // Both centres are at distance 0. The scan runs from the newest entry to the oldest, and a
    // later candidate must be strictly nearer to take over.
    EXPECT_EQ(Hit(50, 50), std::make_pair(false, 2)); // tie: the newer, seen first, keeps it
    // Entry 3 is 1 + 1 = 2 away, the other two 2 + 2 = 4.
    EXPECT_EQ(Hit(52, 52), std::make_pair(false, 3));
    Poly({{0, 0}, {48, 53}, {100, 0}}, false); // 4
    // The line's middle node (48, 53) is 1 away, while the three centres are each 4 away.
    EXPECT_EQ(Hit(48, 52), std::make_pair(false, 4));
    // The limit is exclusive: the node at distance 1 does not beat a bestDist of 1.
    EXPECT_EQ(Hit(48, 52, 1), std::make_pair(false, 0)); // nothing nearer than 1
}

TEST_F(Layer, HitTestOnRegionNeedsTheAnchorNearAndThePointInside) {
    Poly({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, true); // anchor (67, 67)
    // The anchor is 37 + 37 = 74 away, well under the default limit of 1000.
    EXPECT_EQ(Hit(30, 30), std::make_pair(false, 1));
    EXPECT_EQ(Hit(30, 30, 70), std::make_pair(false, 0)); // inside, but the anchor is 74 away
    Poly({{200, 0}, {300, 0}, {250, 100}}, true);          // anchor (275, 50)
    // At y = 80 the triangle covers x from 240 to 260, so 210 lies outside although its bounds
    // start at 200.
    EXPECT_EQ(Hit(210, 80), std::make_pair(false, 0));     // in its bounds, outside the triangle
}

TEST_F(Layer, NearestNodeCandidates) {
    Symbol(100, 100);                                // 1
    Label({98, 98, 130, 111});                       // 2: never a candidate
    Rect({90, 90, 104, 103});                        // 3
    Poly({{0, 0}, {101, 101}, {300, 0}}, false);     // 4: node 2 at distance 1
    Nearest withPoints = Near(100, 100, true);
    // The symbol's anchor is right under the point, and a single-point object reports node index
    // 1.
    EXPECT_EQ(withPoints.n, 1);
    EXPECT_EQ(withPoints.node, (TLongPoint{100, 100}));
    EXPECT_EQ(withPoints.index, 1);
    EXPECT_EQ(withPoints.dist, 0);
    // Without points the symbol drops out. The line's node is 1 + 1 = 2 away and the rectangle's
    // closest corner (104, 103) is 4 + 3 = 7 away, so the line wins.
    Nearest noPoints = Near(100, 100, false);
    EXPECT_EQ(noPoints.n, 4);
    EXPECT_EQ(noPoints.node, (TLongPoint{101, 101}));
    EXPECT_EQ(noPoints.index, 2);
    EXPECT_EQ(noPoints.dist, 2);
    EXPECT_EQ(noPoints.entry.Kind, okLine);
    Nearest corner = Near(104, 104, false);
    EXPECT_EQ(corner.n, 3);
    // A rectangle's corners count as nodes from 1; the bottom right one is number 3.
    EXPECT_EQ(corner.index, 3);
    EXPECT_EQ(corner.node, (TLongPoint{104, 103}));
    // A symbol's entry comes back with its extent in world units for the view.
    const TViewTransform third{1, 3, 0, 0, 0};
    Nearest sym = Near(100, 99, true, third);
    EXPECT_EQ(sym.n, 1);
    // At a third of a pixel per unit, 5 pixels are 15 units, hence 100 - 15 = 85 and 100 + 15 =
    // 115.
    EXPECT_EQ(sym.entry.Bounds, (TLongRect{85, 85, 115, 115}));
}

// Edges are inclusive: sharing a single coordinate is a meeting, and a gap of one unit is enough
// to part the rectangles.
TEST(Geometry, RectsMeetIncludingTouchingEdges) {
    struct Case {
        TLongRect a, b;
        bool meet;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, true},
        {{0, 0, 10, 10}, {0, 10, 10, 20}, true},
        {{0, 0, 10, 10}, {11, 0, 20, 10}, false},
        {{0, 0, 10, 10}, {0, -20, 10, -1}, false},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RectsMeet(c.a, c.b), c.meet);
        // Swapping the arguments must not change the answer.
        EXPECT_EQ(RectsMeet(c.b, c.a), c.meet);
        const ScreenRect sa{c.a.Left, c.a.Top, c.a.Right, c.a.Bottom}, sb{c.b.Left, c.b.Top, c.b.Right, c.b.Bottom};
        EXPECT_EQ(ScreenRectsMeet(sa, sb), c.meet);
    }
}

TEST(Geometry, PointInPolygonWithAndWithoutClosingPoint) {
    // The polygon's points are offsets from this anchor, so the square from -5 to 5 covers 0 to 10
    // in world units, and the tested points are world coordinates.
    const TLongPoint anchor{5, 5};
    // points[0] is unused
    const TLongPoint open[] = {{}, {-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
    const TLongPoint closed[] = {{}, {-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {-5, -5}};
    struct Case {
        TLongPoint p;
        bool inside;
    } cases[] = {{{6, 6}, true}, {{11, 5}, false}, {{2, 6}, true}, {{-1, 5}, false}, {{5, 12}, false}, {{0, 0}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.X << "," << c.p.Y);
        // The count leaves out slot 0. The repeated first point in the closed form must not count
        // as another crossing.
        EXPECT_EQ(PointInPolygon(c.p, open, 4, anchor), c.inside);
        EXPECT_EQ(PointInPolygon(c.p, closed, 5, anchor), c.inside);
    }
    // A slanted edge: the crossing is computed.
    const TLongPoint tri[] = {{}, {0, 0}, {10, 10}, {0, 10}};
    // At y = 6 the slanted edge is at x = 6, so 3 is inside and 7 is outside.
    EXPECT_TRUE(PointInPolygon({3, 6}, tri, 3, {0, 0}));
    EXPECT_FALSE(PointInPolygon({7, 6}, tri, 3, {0, 0}));
}

TEST(Geometry, ExtentScalingPerKind) {
    auto entry = [](uint8_t kind, TLongPoint a, TLongRect b) {
        TObjEntry e;
        e.Kind = kind;
        e.Anchor = a;
        e.Bounds = b;
        return e;
    };
    // Two pixels for three units, so one pixel is 1.5 units. A label grows from its top left
    // corner (width 28 gives 85 div 2 = 42, so 10 + 42 = 52); symbols and markers grow about the
    // anchor.
    const TViewTransform twoThirds{2, 3, 0, 0, 0};
    struct Case {
        TObjEntry e;
        TLongRect scaled;
    } cases[] = {
        // F(v) = (3v + 1) div 2
        {entry(okLabel, {0, 0}, {10, 20, 38, 33}), {10, 20, 52, 40}},
        {entry(okSymbol, {100, 200}, {95, 195, 105, 205}), {93, 193, 107, 207}}, // F(10) div 2
        {entry(okMarker, {100, 200}, {84, 184, 116, 216}), {76, 176, 124, 224}},
        {entry(okRect, {100, 200}, {84, 184, 116, 216}), {84, 184, 116, 216}},
        {entry(okMarkerScaled, {100, 200}, {84, 184, 116, 216}), {84, 184, 116, 216}},
    };
    // Taken by value because ScaleEntryExtent rewrites the entry it is given.
    for (Case c : cases) {
        SCOPED_TRACE(int(c.e.Kind));
        ScaleEntryExtent(twoThirds, c.e);
        EXPECT_EQ(c.e.Bounds, c.scaled);
    }
}

TEST(Geometry, PixelExtentFromScreenRect) {
    // 11 wide and 13 high, both odd, so halving shows the rounding: 5 and 6. The symbol becomes a
    // square of 5 each way, the marker keeps 5 by 6, the label keeps its corner and takes the full
    // size, and the rectangle is left alone.
    const ScreenRect s{10, 20, 21, 33};
    struct Case {
        uint8_t kind;
        TLongRect after;
    } cases[] = {
        // Symbols and markers become whole boxes about the anchor: no side keeps world units.
        {okSymbol, {495, 595, 505, 605}},
        {okLabel, {1, 2, 12, 15}},
        {okMarker, {495, 594, 505, 606}},
        {okRect, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        TObjEntry e;
        e.Kind = c.kind;
        e.Anchor = {500, 600};
        e.Bounds = {1, 2, 3, 4};
        SetPixelExtent(s, e);
        EXPECT_EQ(e.Bounds, c.after) << int(c.kind);
    }
}

TEST(Geometry, NamePointPerKindAndOverflow) {
    // The origin is not zero, so it has to be subtracted: the symbol's name is at 150 - 100 + 3 =
    // 53 and 260 - 200 - 4 = 56.
    const TViewTransform view{1, 1, 100, 200, 0};
    TObjEntry e;
    e.Anchor = {150, 260};
    e.Bounds = {140, 250, 160, 280};
    e.NameDX = 3;
    e.NameDY = -4;
    e.Kind = okSymbol;
    EXPECT_EQ(NamePoint(e, view), (ScreenPoint{53, 56}));
    e.Kind = okRect; // y from the middle
    // The middle of 250 and 280 is 265, and 265 - 200 - 4 = 61.
    EXPECT_EQ(NamePoint(e, view), (ScreenPoint{53, 61}));
    e.Kind = okMarkerScaled; // x from the right edge
    EXPECT_EQ(NamePoint(e, view), (ScreenPoint{63, 56}));
    e.Kind = okMarker; // less half the icon
    // The extent is 20 by 30, so 10 and 15 come off the symbol's point (53, 56).
    EXPECT_EQ(NamePoint(e, view), (ScreenPoint{43, 41}));
    EXPECT_EQ(NameRect(e, 30, 12, view), (ScreenRect{43, 41, 73, 53}));
    e.Kind = okSymbol;
    e.Anchor = {150, 100}; // screen (50, -100)
    e.NameDX = 32767;
    e.NameDY = -32768;
    // The sums 50 + 32767 and -100 - 32768 do not fit 16 bits; they are held at the limit instead
    // of wrapping to the other side of the screen.
    EXPECT_EQ(NamePoint(e, view), (ScreenPoint{32760, -32760}));
    e.NameDX = 32000;
    e.NameDY = 0;
    // The right edge is limited as well: 50 + 32000 + 2000 would be 34050.
    EXPECT_EQ(NameRect(e, 2000, 10, view).Right, 32760);
}

TEST(Geometry, DistanceAndAbsolutePointsRefuseOverflow) {
    // The arguments come in pairs per axis, both x values and then both y values: |1 - 4| + |10 -
    // 6| = 7.
    EXPECT_EQ(ManhattanDist(1, 4, 10, 6), 7);
    EXPECT_THROW(ManhattanDist(INT32_MIN, INT32_MAX, 0, 0), ERangeError);
    TLongPoint pts[] = {{}, {1, 2}, {-3, 4}};
    MakeAbsolute(pts, 2, {100, 200});
    EXPECT_EQ(pts[1], (TLongPoint{101, 202}));
    EXPECT_EQ(pts[2], (TLongPoint{97, 204}));
    TLongPoint big[] = {{}, {1, 1}, {INT32_MAX, 0}};
    // The first point would fit and the second overflows, so the range has to be checked before
    // any point is written.
    EXPECT_THROW(MakeAbsolute(big, 2, {1, 0}), ERangeError);
    EXPECT_EQ(big[1], (TLongPoint{1, 1})); // nothing changed
}

TEST(Geometry, InvalidateGrowsByTwoPixels) {
    // Records the last rectangle and flag passed on, in place of a real window.
    struct Window : TMapWindowSurface {
        void InvalidateScreenRect(const ScreenRect& r, bool now) override { got = r, updated = now; }
        ScreenRect got;
        bool updated = false;
    } window;
    InvalidateScreenRect({10, 20, 30, 40}, window, true);
    EXPECT_EQ(window.got, (ScreenRect{8, 18, 32, 42}));
    EXPECT_TRUE(window.updated);
}

} // namespace
} // namespace tsy
