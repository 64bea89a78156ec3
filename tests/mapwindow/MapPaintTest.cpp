// Map painting: layer order, zoom ranges, backdrops and levels, the grids, the selection and
// the drawing-grid dots, repaints in pieces.
#include <QApplication>
#include <QScrollBar>
#include <filesystem>
#include <gtest/gtest.h>

#include "MapTestHost.h"
#include "support/ScriptedDialogs.h"
#include "platform/RecordingCanvas.h"
#include "platform/qt/ImageCanvas.h"
#include "mapwindow/BackdropLooks.h"
#include "world/Backdrop.h"
#include "world/WorldGrid.h"

namespace tsy::test {
namespace {

// These tests paint a map window over a small world built in memory and on disk, then check the
// result in one of two ways. Either GuiDriver reads colours back from the window's surface, or
// PaintMap draws on a RecordingCanvas whose calls are inspected. Views, levels and layers are
// changed by plain assignment, so a test calls InvalidateAll before it reads the surface again.
// Colours checked here keep red in the low byte, while bitmap pixels keep alpha in the top byte
// and blue in the low one.
constexpr TColorRef32 Red = 0x0000FF, Blue = 0xFF0000, Green = 0x00FF00, Yellow = 0x00FFFF;

// Members go in reverse order, so the host is destroyed before the directory holding its layer
// files. Each test's window is a local and goes before both.
class MapPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDrawingState();
        host.world.SurfaceColour = 0xFFFFFF; // white ground, so the figures stand out
    }
    // A window with one pixel per world unit over (0, 0).
    std::unique_ptr<TMapper> Window() {
        auto m = NewMapper(host, 400, 300);
        // The view's fields are pixels, world units shown across them, origin x, origin y and
        // level. With 400 over 400 and origin 0, a world coordinate equals its pixel, which is why
        // the tests below use the same numbers for both.
        m->View = {400, 400, 0, 0, 0};
        m->InvalidateAll();
        return m;
    }
    // The corners are world coordinates and w x h is the picture's own size, so the ratio between
    // them sets the magnification. The pixel is alpha, red, green, blue: 0xFFFFFF00 is read back
    // as Yellow, 0x00FFFF. The name carries the layer count, which keeps it distinct within a
    // test.
    void AddBackdrop(TLongRect p, int8_t level, uint32_t pixel, int w = 4, int h = 4) {
        auto b = std::make_unique<TBackdropLayer>();
        b->Bitmap = std::make_unique<Bitmap>(w, h, pixel);
        b->TopLeftX = p.Left;
        b->TopLeftY = p.Top;
        b->BottomRightX = p.Right;
        b->BottomRightY = p.Bottom;
        b->Level = level;
        host.world.MapLayers.Add(dir.File("b" + std::to_string(host.world.MapLayers.Count()) + ".lyb"), std::move(b));
    }
    static int Count(const RecordingCanvas& c, const std::string& op) {
        int n = 0;
        for (const auto& call : c.Calls)
            if (call.Op == op) ++n;
        return n;
    }
    TempDir dir;
    TestHost host;
};

TEST_F(MapPaintTest, EntryZeroIsDrawnOnTop) {
    host.AddRectLayer(dir, "under.lym", {10, 10, 100, 100}, Blue);
    host.AddRectLayer(dir, "over.lym", {50, 50, 150, 150}, Red); // entry 0
    auto m = Window();
    GuiDriver g(*m);
    EXPECT_EQ(g.Color(30, 30), Blue);
    // Three points tell the layers apart: 30 lies only in the blue square, 75 in both and 120 only
    // in the red one. Blue at 75 would mean that the order is reversed.
    EXPECT_EQ(g.Color(75, 75), Red);
    EXPECT_EQ(g.Color(120, 120), Red);
    EXPECT_EQ(g.Color(200, 200), 0xFFFFFF);
    // A layer left out of the window's set is not drawn.
    m->DisplayedLayers.Exclude(0);
    m->InvalidateAll();
    EXPECT_EQ(g.Color(75, 75), Blue);
    EXPECT_EQ(g.Color(120, 120), 0xFFFFFF);
}

TEST_F(MapPaintTest, AMagnifiedBackdropIsDrawnSmoothedWhenItsLayerAsks) {
    // Two source pixels over 200 units make each 100 pixels wide, with the edge at x = 100. The
    // samples at 90 and 110 sit ten pixels to either side of it.
    AddBackdrop({0, 0, 200, 100}, 0, 0xFF000000, 2, 1);
    auto& b = static_cast<TBackdropLayer&>(*host.world.MapLayers.Objects(0));
    b.Bitmap->SetPixel(1, 0, 0xFFFFFFFF); // black | white
    const std::string file = host.world.MapLayers.Strings(0);
    auto m = Window();
    GuiDriver g(*m);
    EXPECT_EQ(g.Color(90, 50), 0x000000); // copied pixel for pixel
    EXPECT_EQ(g.Color(110, 50), 0xFFFFFF);
    // The switch is keyed by the layer's file name and not held by the window, so it is turned off
    // again below.
    SetSmoothBackdrop(file, true);
    EXPECT_TRUE(SmoothBackdrop(file));
    m->InvalidateAll();
    const int32_t left = g.Color(90, 50), right = g.Color(110, 50);
    EXPECT_NE(left, 0x000000); // blended across the edge
    EXPECT_NE(right, 0xFFFFFF);
    EXPECT_LT(left & 0xFF, right & 0xFF);
    SetSmoothBackdrop(file, false);
    EXPECT_FALSE(SmoothBackdrop(file));
    m->InvalidateAll();
    EXPECT_EQ(g.Color(90, 50), 0x000000);
}

TEST_F(MapPaintTest, LayerOutsideItsZoomRangeIsNotDrawn) {
    host.AddRectLayer(dir, "a.lym", {10, 10, 100, 100}, Red);
    auto& layer = static_cast<TMapLayer&>(*host.world.MapLayers.Objects(0));
    auto m = Window();
    GuiDriver g(*m);
    // The view's ScaleDen is 400. A MaxZoom of 399 hides the layer and 400 shows it, so the limit
    // itself is inside the range.
    layer.MaxZoom = 399;
    m->InvalidateAll();
    EXPECT_EQ(g.Color(50, 50), 0xFFFFFF);
    layer.MaxZoom = 400;
    m->InvalidateAll();
    EXPECT_EQ(g.Color(50, 50), Red);
    layer.MinZoom = 401;
    RecordingCanvas rec;
    // The rectangle is the whole map area of a 400 x 300 client: 17 pixels less in width, 18 less
    // in height. An empty record proves that nothing was issued for the layer, which a colour
    // check could not tell from drawing in white.
    m->PaintMap(rec, {0, 0, 383, 282}, true);
    EXPECT_TRUE(rec.Calls.empty());
}

TEST_F(MapPaintTest, ObjectsOfTheExtraLevelShowButBackdropsOnlyOnTheirOwnLevel) {
    host.AddRectLayer(dir, "a.lym", {200, 10, 300, 100}, Red, 1);
    AddBackdrop({10, 10, 100, 100}, 1, 0xFF00FF00);
    AddBackdrop({10, 150, 100, 250}, 0, 0xFFFFFF00); // yellow on level 0
    auto m = Window();
    GuiDriver g(*m);
    EXPECT_EQ(g.Color(50, 50), 0xFFFFFF);
    EXPECT_EQ(g.Color(250, 50), 0xFFFFFF);
    // ExtraLevel adds the objects of a second level to those of View.Level. The green backdrop is
    // on that level too, but stays hidden until View.Level itself becomes 1.
    m->ExtraLevel = 1;
    m->InvalidateAll();
    EXPECT_EQ(g.Color(250, 50), Red);
    EXPECT_EQ(g.Color(50, 50), 0xFFFFFF);
    EXPECT_EQ(g.Color(50, 200), Yellow);
    // A backdrop covers its left edge but not its right: world 10 to 100 fills pixels 10 to 99, so
    // 9 and 100 show the ground.
    EXPECT_EQ(g.Color(10, 150), Yellow);
    EXPECT_EQ(g.Color(9, 200), 0xFFFFFF);
    EXPECT_EQ(g.Color(100, 200), 0xFFFFFF);
    // LastPalette points to the bitmap of the backdrop just painted. Entry 2 is the yellow one,
    // since the backdrops were added behind the rectangle layer.
    EXPECT_EQ(LastPalette, static_cast<const TBackdropLayer&>(*host.world.MapLayers.Objects(2)).Bitmap.get());
    m->View.Level = 1;
    host.world.AboveColour = 0x808080;
    m->InvalidateAll();
    EXPECT_EQ(g.Color(50, 50), Green);
    EXPECT_EQ(g.Color(50, 200), 0x808080);
}

TEST_F(MapPaintTest, BackdropSourceArithmetic) {
    // A 100 x 50 picture over world (1000, 1000)-(2000, 1500).
    AddBackdrop({1000, 1000, 2000, 1500}, 0, 0xFF00FF00, 100, 50);
    auto m = Window();
    struct Case {
        TViewTransform view;
        ScreenRect rect;
        std::vector<int> args; // destination, then source
    };
    // One source pixel covers 10 world units, and all arguments are edges, not sizes. In the first
    // case the view starts 200 units right of and 100 below the picture's corner, so the source
    // starts at 20, 10. The 100 x 40 units painted need 10 columns and 4 rows, ending at 30, 14.
    // In the last case 5 x 1 units are less than one source pixel, and the source is widened to a
    // full one.
    const std::vector<Case> cases = {
        // The window shows the picture's middle part at 1 unit per pixel.
        {{400, 400, 1200, 1100, 0}, {0, 0, 100, 40}, {0, 0, 100, 40, 20, 10, 30, 14}},
        // Far zoomed out the whole picture is under one pixel: still one source column and row.
        {{400, 4000000, 0, 0, 0}, {0, 0, 383, 282}, {0, 0, 0, 0, 0, 0, 100, 50}},
        {{400, 400, 1000, 1000, 0}, {0, 0, 5, 1}, {0, 0, 5, 1, 0, 0, 1, 1}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        m->View = cases[i].view;
        RecordingCanvas rec;
        m->PaintMap(rec, cases[i].rect, false);
        ASSERT_EQ(Count(rec, "StretchDraw"), 1);
        for (const auto& c : rec.Calls) {
            if (c.Op == "StretchDraw") {
                EXPECT_EQ(c.Args, cases[i].args);
            }
        }
    }
}

TEST_F(MapPaintTest, SquareGridVisibilityLimits) {
    host.world.GridOn = true;
    auto m = Window();
    struct Case {
        int32_t gridSize, scaleDen;
        bool shown;
    };
    // The pairs pin each limit to a single unit. A grid disappears once the view spans less than
    // half a cell: for 25000000 that is 12500000, still shown, against 12499999. At the far end a
    // cell of 100000 is shown at 60000599 and no longer at 60000600.
    const Case cases[] = {
        {25000000, WorldMax, true},   {25000000, 12500000, true}, {25000000, 12499999, false},
        {100000, 60000599, true},     {100000, 60000600, false},  {100000, 200000, true},
        {100000, 49999, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gridSize << " at " << c.scaleDen);
        host.world.GridSize = c.gridSize;
        m->View = {400, c.scaleDen, 0, 0, 0};
        RecordingCanvas rec;
        m->PaintMap(rec, {0, 0, 383, 282}, true);
        EXPECT_EQ(Count(rec, "LineTo") > 0, c.shown);
    }
    // At the whole-world zoom: 10 cells across the longer side.
    host.world.GridSize = 25000000;
    m->View = {400, WorldMax, 0, 0, 0};
    RecordingCanvas rec;
    m->PaintMap(rec, {0, 0, 383, 282}, true);
    std::vector<int> xs; // vertical lines inside the window
    // A MoveTo followed at once by a LineTo with the same x is a vertical line. Writing i + 1 <
    // size() also keeps the unsigned bound from wrapping when nothing was recorded. A cell is 400
    // * 25000000 / 250000000 = 40 pixels.
    for (size_t i = 0; i + 1 < rec.Calls.size(); ++i) {
        const auto& a = rec.Calls[i];
        const auto& b = rec.Calls[i + 1];
        if (a.Op == "MoveTo" && b.Op == "LineTo" && a.Args[0] == b.Args[0] && a.Args[0] >= 0 && a.Args[0] < 383)
            xs.push_back(a.Args[0]);
    }
    EXPECT_EQ(xs, (std::vector<int>{0, 40, 80, 120, 160, 200, 240, 280, 320, 360}));
}

// Repainting the window in narrow strips, one after another, gives the picture a whole
// repaint gives.
TEST_F(MapPaintTest, RepaintsInPiecesMatchAWholeRepaint) {
    host.AddRectLayer(dir, "a.lym", {30000, 30000, 31000, 31500}, Red);
    host.world.GridOn = true;
    auto m = NewMapper(host, 400, 300);
    GuiDriver g(*m);
    struct Case {
        uint8_t type;
        int32_t size;
        TViewTransform view;
    };
    // The cases mix both grid types with scales where cells do and do not fall on whole pixels. In
    // the fourth, 7 units are 9.33 pixels, so a strip that rounded from its own edge instead of
    // the window's origin would shift lines.
    const Case cases[] = {
        {1, 1400, {400, 4000, 29000, 29000, 0}},
        {1, 14 * 3000, {400, 300000, 1234, 5678, 0}},
        {0, 1000, {400, 3000, 29111, 29222, 0}},
        {0, 7, {400, 300, 29000, 29000, 0}}, // zoomed in past one unit per pixel
        {1, 140, {400, 350, 29001, 29003, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.size);
        host.world.GridType = c.type;
        host.world.GridSize = c.size;
        m->View = c.view;
        m->SetDrawingGridShown(c.type == 1);
        m->InvalidateAll();
        const QImage whole = g.Surface();
        for (int x = 0; x < m->MapWidth(); x += 7) m->InvalidateScreenRect({x, 0, x + 7, m->MapHeight()}, true);
        EXPECT_TRUE(g.Surface() == whole) << "vertical strips";
        for (int y = 0; y < m->MapHeight(); y += 5) m->InvalidateScreenRect({0, y, m->MapWidth(), y + 5}, true);
        EXPECT_TRUE(g.Surface() == whole) << "horizontal strips";
        // Two blank pictures would also match, so this counts the pixels that differ from the
        // corner one.
        int differ = 0;
        for (int y = 0; y < m->MapHeight(); ++y)
            for (int x = 0; x < m->MapWidth(); ++x) differ += whole.pixel(x, y) != whole.pixel(0, 0);
        EXPECT_GT(differ, 100) << "the grid is drawn";
    }
}

TEST_F(MapPaintTest, SelectionAndDotsOnTheWindowOnlyAndDrawingTwiceRemovesThem) {
    auto m = Window();
    GuiDriver g(*m);
    const QImage plain = g.Surface();
    m->Selected = true;
    m->SelRect = {100, 100, 150, 140};
    m->DrawSelection();
    // The highlight inverts what is under it: white becomes black, and a second call restores it.
    // Calls must therefore come in pairs, or follow a repaint of the ground.
    EXPECT_EQ(g.Color(100, 120), 0x000000);
    // The box is 50 wide and 40 high, so 10 pixels along the diagonal is 10 * 40 / 50 = 8 pixels
    // down.
    EXPECT_EQ(g.Color(110, 108), 0x000000); // on a diagonal
    m->DrawSelection();
    EXPECT_TRUE(g.Surface() == plain);

    m->SetDrawingGridShown(true);
    m->InvalidateAll();
    EXPECT_EQ(g.Color(6, 6), 0x000000);
    EXPECT_EQ(g.Color(7, 6), 0xFFFFFF);
    EXPECT_EQ(g.Color(100, 120), 0x000000); // the repaint draws the highlight too
    // The offscreen render shows neither, but does show the world grid.
    const Bitmap bmp = m->RenderMapArea();
    EXPECT_EQ(ColorFromPixel(bmp.Pixel(6, 6)), 0xFFFFFF);
    EXPECT_EQ(ColorFromPixel(bmp.Pixel(100, 120)), 0xFFFFFF);
    host.world.GridOn = true;
    host.world.GridSize = 100;
    const Bitmap grid = m->RenderMapArea();
    EXPECT_EQ(ColorFromPixel(grid.Pixel(100, 50)), GridColour); // the world grid, in its colour
    EXPECT_EQ(ColorFromPixel(grid.Pixel(6, 6)), 0xFFFFFF);
}

TEST_F(MapPaintTest, NodeEditedObjectShowsItsOutlineNotItsShape) {
    host.AddRectLayer(dir, "a.lym", {10, 10, 100, 100}, Red);
    auto m = Window();
    GuiDriver g(*m);
    std::vector<std::unique_ptr<TMapObj>> objs = ReadLayerObjects(host.world.MapLayers.Strings(0));
    ASSERT_EQ(objs.size(), 1u);
    m->SelObject = std::move(objs[0]);
    m->Selected = true;
    m->NodeEditing = true;
    m->SelLayer = 0;
    m->SelIndex = 1;
    // Nodes count from 1, so this is EditPoints[0] at (10, 10). The last point repeats the first
    // to close the ring.
    m->NodeIndex = 1;
    m->EditPoints = {{10, 10}, {100, 10}, {100, 100}, {10, 100}, {10, 10}};
    m->InvalidateAll();
    EXPECT_EQ(g.Color(50, 50), 0xFFFFFF); // no fill
    EXPECT_EQ(g.Color(50, 10), 0x000000); // the outline
    EXPECT_EQ(g.Color(10, 10), 0xFFFFFF); // the current node's box...
    EXPECT_EQ(g.Color(9, 9), 0x000000);   // ...inverted where the outline does not cross it
}

TEST_F(MapPaintTest, BackgroundFollowsTheLevel) {
    host.world.SurfaceColour = 0x112233;
    host.world.AboveColour = 0x445566;
    host.world.BelowColour = 0x778899;
    auto m = Window();
    GuiDriver g(*m);
    // Each colour has three different bytes, so swapped red and blue would be noticed.
    const std::pair<int8_t, TColorRef32> cases[] = {{0, 0x112233}, {1, 0x445566}, {-1, 0x778899}};
    for (const auto& [level, colour] : cases) {
        m->View.Level = level;
        m->InvalidateAll();
        EXPECT_EQ(g.Color(20, 20), colour);
    }
}

TEST_F(MapPaintTest, APaintFailureIsShownOnceAfterThePaintAndTheOtherRegionsStillPaint) {
    ScriptedDialogs ui;
    const std::string file = host.AddRectLayer(dir, "a.lym", {100, 200, 200, 250}, Blue);
    AddRectObject(file, {100, 20, 200, 60}, Red); // its record ends the file
    auto m = Window();
    GuiDriver g(*m);
    g.Surface();
    // Cutting one byte spoils only the last record, the red rectangle. The blue one before it can
    // still be read.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1);

    Canvas& c = m->WindowCanvas();
    c.Brush = Brush{0, bsSolid, nullptr};
    // Black everywhere makes the white found later proof that the region was erased again, not
    // left over from the first paint.
    c.FillRect({0, 0, m->MapWidth(), m->MapHeight()});
    m->InvalidateScreenRect({0, 0, m->MapWidth(), 100}, false); // fails on the damaged record
    m->InvalidateScreenRect({0, 150, m->MapWidth(), m->MapHeight()}, false);
    ASSERT_NO_THROW(g.Surface());
    EXPECT_EQ(g.Color(150, 225), Blue);     // the region after the failing one
    EXPECT_EQ(g.Color(300, 50), 0xFFFFFF); // the failing one was still erased
    m->InvalidateAll();
    ASSERT_NO_THROW(g.Surface());
    EXPECT_TRUE(ui.Messages.empty()) << "nothing is shown from inside a paint";
    // Two paints have failed by now, yet the event loop delivers a single message.
    QApplication::processEvents();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Stream read error\n" + file});

    // A scroll arrow held down: the report waits for the release.
    m->show();
    QApplication::processEvents();
    ui.Messages.clear();
    GuiDriver::SystemPress(*m->VScrollbar, 8, 4);
    QApplication::processEvents();
    EXPECT_TRUE(ui.Messages.empty());
    GuiDriver::SystemRelease(*m->VScrollbar, 8, 4);
    QApplication::processEvents();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Stream read error\n" + file});
}

} // namespace
} // namespace tsy::test
