/*
 * Fills a layer with objects of several kinds, rescales it with RescaleLayer and reads it back to
 * compare coordinates. Filling, rescaling and checking go through three databases opened one after
 * another on the same file, so the values compared have been through the disk. Expected
 * coordinates follow from (v - centre) * Scale + centre + move, worked out in world units.
 */
#include "lineops/Rescale.h"

#include <gtest/gtest.h>

#include "platform/RecordingCanvas.h"
#include "support/TempDir.h"
#include "world/World.h"

namespace tsy {
namespace {

std::vector<TLongPoint> NodesOf(const TMapObj& o) {
    std::vector<TLongPoint> v;
    for (int i = 1; i <= o.NodeCount; ++i)
        v.push_back(o.GetNode(i));
    return v;
}

TEST(Rescale, EveryKindScalesAboutTheCentreAndMovesInUserUnits) {
    test::TempDir dir;
    const std::string file = dir.File("a.lym");
    Tworld world;
    // User units are tenths of world units, Y growing downwards as in the world.
    world.ScaleX = 0.1, world.ScaleY = 0.1, world.OffsetX = 0, world.OffsetY = 0;
    RecordingCanvas canvas;
    const TViewTransform view;
    {
        TMapDatabase db(file);
        TMapLine line;
        for (TLongPoint p : {TLongPoint{1000, 1000}, {2000, 1000}, {2000, 3000}})
            line.AddPoint(p, canvas, view);
        db.AddObject(line);
        TMapSymbol sym;
        sym.AddPoint({3000, 3000}, canvas, view);
        db.AddObject(sym);
        TMapRect rect;
        rect.AddPoint({1000, 2000}, canvas, view);
        rect.AddPoint({1500, 2500}, canvas, view);
        db.AddObject(rect);
        TMapLine edge; // a point pushed out of the world stays at its edge
        edge.AddPoint({0, 0}, canvas, view);
        edge.AddPoint({10, 10}, canvas, view);
        db.AddObject(edge);
        // The copy gets number 5 and is deleted at once, so four live entries remain for
        // RescaleLayer to count.
        db.DeleteObject(db.AddObject(sym)); // dead entries are left alone
    }
    TRescale r;
    r.CentreX = 100, r.CentreY = 100; // world (1000, 1000)
    r.Scale = 2;
    r.MoveX = 50, r.MoveY = -10; // world (500, -100)
    {
        TMapDatabase db(file);
        EXPECT_EQ(RescaleLayer(db, world, r), 4);
    }
    TMapDatabase db(file);
    std::unique_ptr<TMapObj> o;
    ASSERT_TRUE(db.LoadObject(1, o));
    // For x, (2000 - 1000) * 2 + 1000 + 500 = 3500; for y, (3000 - 1000) * 2 + 1000 - 100 = 4900.
    EXPECT_EQ(NodesOf(*o), (std::vector<TLongPoint>{{1500, 900}, {3500, 900}, {3500, 4900}}));
    EXPECT_EQ(o->Entry.Bounds, (TLongRect{1500, 900, 3500, 4900}));
    ASSERT_TRUE(db.LoadObject(2, o));
    EXPECT_EQ(o->Entry.Anchor, (TLongPoint{5500, 4900}));
    EXPECT_EQ(o->Entry.Bounds, (TLongRect{5495, 4895, 5505, 4905})) << "its size in pixels stays";
    ASSERT_TRUE(db.LoadObject(3, o));
    EXPECT_EQ(o->Entry.Bounds, (TLongRect{1500, 2900, 2500, 3900}));
    ASSERT_TRUE(db.LoadObject(4, o));
    // (10, 10) works out at (-480, -1080) and is held at 0 on both axes. The two nodes now
    // coincide, yet both are kept.
    EXPECT_EQ(NodesOf(*o), (std::vector<TLongPoint>{{0, 0}, {0, 0}}));
    ASSERT_TRUE(db.LoadObject(5, o));
    // A dead entry still loads, which lets the test see that its anchor did not move.
    EXPECT_EQ(o->Entry.Anchor, (TLongPoint{3000, 3000}));
}

} // namespace
} // namespace tsy
