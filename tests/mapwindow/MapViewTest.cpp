// The map window's view: initial views, zoom, centre, scrolling, previous and original views,
// resizing, the world file record and the status line texts.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "MapTestHost.h"
#include "platform/Errors.h"
#include "platform/qt/ImageCanvas.h"
#include "platform/qt/Text.h"

namespace tsy::test {
namespace {

// These tests drive a map window's view through zooming, centring, scrolling, resizing and saving,
// and compare the resulting View with numbers worked out by hand. A view shows ScaleDen world
// units across ScaleNum pixels, starting at the origin. Many tests add a layer from 5000 to 6000,
// which a new 400 x 300 window opens at 2.5 units a pixel with origin (5000, 7000). Scroll bars,
// status texts and the previous and original views follow from that state and are checked with it.
// Status texts are compared as code page 1252 bytes, so the degree sign is \xB0.
std::string Text(const QLabel* l) { return ToCp1252(l->text()); }

class MapViewTest : public ::testing::Test {
protected:
    void SetUp() override { ResetDrawingState(); }
    TempDir dir;
    TestHost host;
};

TEST_F(MapViewTest, NewWindowOnEmptyWorldShowsAThousandUnitsFromTheUserOrigin) {
    // The 282 pixels of map height are 282 * 1000 / 400 = 705 units, so an origin that far above
    // WorldMax puts the world's bottom edge at the bottom of the map.
    auto m = NewMapper(host, 400, 300);
    // The map area is 383 x 282 pixels; user y grows upwards from the world's bottom edge.
    EXPECT_EQ(m->View, (TViewTransform{400, 1000, 0, WorldMax - 705, 0}));
    // A ScaleDen of 0 in PrevView means that there is no previous view yet. PreviousView then asks
    // the host for a back jump instead.
    EXPECT_EQ(m->PrevView.ScaleDen, 0);
    EXPECT_EQ(m->OrigView, m->View);
    EXPECT_EQ(Text(m->ZoomPanel), " Zoom: 1,000 " + host.world.UnitAbbreviation());

    // User coordinates set over a small world keep the whole world in view at most.
    TestHost small;
    small.world.SetUserCoordinates(0, 0, 10, 10, false);
    auto s = NewMapper(small, 400, 300);
    // The start view is capped: ScaleDen stops at WorldMax, and with the whole world shown the
    // origin is 0, 0.
    EXPECT_EQ(s->View.ScaleDen, WorldMax);
    EXPECT_EQ(s->View.OriginX, 0);
    EXPECT_EQ(s->View.OriginY, 0);
    EXPECT_EQ(Text(m->ZoomPanel).substr(0, 7), " Zoom: ");
    EXPECT_EQ(m->windowTitle().toStdString(), "No drawing layer, Level:0");
    EXPECT_FALSE(m->ImportAction()->isEnabled());
}

TEST_F(MapViewTest, NewWindowFitsTheWidestMapLayer) {
    struct Case {
        std::vector<TLongRect> layers;
        int32_t scaleDen;
        TLongPoint origin;
    };
    const std::vector<Case> cases = {
        {{{5000, 7000, 6000, 7050}}, 1000, {5000, 7000}},
        // Fewer world units than pixels: the whole world instead.
        {{{5000, 7000, 5300, 9000}}, WorldMax, {}},
        // Only the width counts: the tall layer loses to the wide one.
        {{{100, 100, 900, 900000}, {2000, 3000, 4000, 3010}}, 2000, {2000, 3000}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        TestHost h;
        TempDir d;
        // Each layer is put in front of those before it, so the last one added is entry 0 and the
        // drawing layer. That is why the title below names number size - 1 whichever layer set the
        // scale.
        for (size_t i = 0; i < cases[c].layers.size(); ++i)
            h.AddRectLayer(d, "l" + std::to_string(i) + ".lym", cases[c].layers[i], 0x0000FF);
        auto m = NewMapper(h, 400, 300);
        SCOPED_TRACE(c);
        EXPECT_EQ(m->View.ScaleNum, 400);
        EXPECT_EQ(m->View.ScaleDen, cases[c].scaleDen);
        // Showing the whole world is the fallback when no layer fits, so there is no layer corner
        // to compare the origin with.
        if (cases[c].scaleDen != WorldMax) {
            EXPECT_EQ(m->View.OriginX, cases[c].origin.X);
            EXPECT_EQ(m->View.OriginY, cases[c].origin.Y);
        }
        EXPECT_TRUE(m->DisplayedLayers.Has(0));
        EXPECT_EQ(m->DisplayedLayers.Has(1), cases[c].layers.size() > 1);
        EXPECT_FALSE(m->DisplayedLayers.Has(2));
        EXPECT_EQ(m->windowTitle().toStdString(), "Draw:l" + std::to_string(cases[c].layers.size() - 1) + ".lym, Level:0");
        EXPECT_TRUE(m->ImportAction()->isEnabled());
    }
}

TEST_F(MapViewTest, TheCaptionShowsTheLayerNameAsTheFileSystemHasIt) {
    TestHost h;
    TempDir d;
    h.AddRectLayer(d, "Stadt \xC3\xBC.lym", {0, 0, 100, 100}, 0x0000FF); // UTF-8, as on the disk
    auto m = NewMapper(h, 400, 300);
    // The two bytes C3 BC are one letter in UTF-8. Read as code page 1252 they would appear as
    // two.
    EXPECT_EQ(m->windowTitle(), QString::fromUtf8("Draw:Stadt \xC3\xBC.lym, Level:0"));
}

TEST_F(MapViewTest, ScreenToWorldBothSignsAndWorldToScreenClamps) {
    const TViewTransform v{400, 1000, 5000, 7000, 0};
    EXPECT_EQ(ScreenToWorld(v, 200, 100), (TLongPoint{5500, 7250}));
    // Above and left of the window: below the origin on that axis only.
    EXPECT_EQ(ScreenToWorld(v, -4, 100), (TLongPoint{4990, 7250}));
    // One pixel is 2.5 units, and halves round away from zero on both sides: 1 gives +3 and -1
    // gives -3, hence 5003 and 6997.
    EXPECT_EQ(ScreenToWorld(v, 1, -1), (TLongPoint{5003, 6997}));
    const TViewTransform one{400, 400, 0, 0, 0};
    // Screen coordinates stop at 32700 either way, so a point far outside the window stays within
    // 16 bits.
    EXPECT_EQ(WorldToScreen(100000, -100000, one), (ScreenPoint{32700, -32700}));
}

TEST_F(MapViewTest, ZoomInByClickCentresAndHalvesUntilOneUnitPerPixel) {
    host.AddRectLayer(dir, "a.lym", {5000, 7000, 6000, 7050}, 0x0000FF);
    auto m = NewMapper(host, 400, 300);
    const TViewTransform before = m->View;
    // Passing the same point twice is a click, which halves ScaleDen around that point. A wide
    // enough box is fitted to the window instead.
    m->ZoomIn({200, 150}, {200, 150});
    EXPECT_EQ(m->PrevView, before);
    // Centre 5500, 7375; the new window is 500 world units wide.
    EXPECT_EQ(m->View.ScaleDen, 500);
    EXPECT_EQ(m->View.OriginX, 5500 - 250);
    // The window's 300 pixels were 750 units high before the zoom. A quarter of that is half the
    // new height, 187.5, cut to 187. The full client height counts here, not the 282 pixels of
    // map.
    EXPECT_EQ(m->View.OriginY, 7375 - 187); // MulDivRound(300, 1000, 400) div 4
    m->View.ScaleDen = 400;
    const TViewTransform at = m->View;
    m->ZoomIn({100, 100}, {100, 100}); // refused: one unit per pixel
    EXPECT_EQ(m->View, at);
    // One unit above the limit is still accepted, and 401 / 2 is cut to 200. A click can thus end
    // below one unit per pixel, though it cannot start there.
    m->View.ScaleDen = 401;
    m->ZoomIn({0, 0}, {5, 200}); // a 5-pixel box is a click, whatever its height
    EXPECT_EQ(m->View.ScaleDen, 200);
}

TEST_F(MapViewTest, BoxZoomInCanGoBelowOneUnitPerPixel) {
    host.AddRectLayer(dir, "a.lym", {5000, 7000, 6000, 7050}, 0x0000FF);
    auto m = NewMapper(host, 400, 300);
    m->View.ScaleDen = 800;
    // At 800 over 400 a pixel is 2 units. The box's corner (100, 40) is therefore 200 and 80 units
    // from the old origin, and its width of 100 pixels becomes a ScaleDen of 200.
    m->ZoomIn({100, 40}, {200, 115});
    EXPECT_EQ(m->View.OriginX, 5200);
    EXPECT_EQ(m->View.OriginY, 7080);
    EXPECT_EQ(m->View.ScaleDen, 200);
    EXPECT_EQ(m->PrevView.ScaleDen, 800);
}

TEST_F(MapViewTest, ZoomOutStaysWithinTheWorldAndOneUnitPerPixel) {
    auto m = NewMapper(host, 400, 300);
    m->View = {400, WorldMax, 0, 0, 0};
    m->ZoomOut({200, 150}, {200, 150});
    EXPECT_EQ(m->View.ScaleDen, WorldMax);
    // A small box at the whole-world zoom asks for a scale past 32 bits; it stops at the world.
    m->ZoomOut({10, 10}, {16, 14});
    // The box is 6 pixels wide, so the scale asked for is 250000000 * 400 / 6, over 16 billion. It
    // has to be limited before it is stored in 32 bits.
    EXPECT_EQ(m->View.ScaleDen, WorldMax);
    EXPECT_EQ(m->View.OriginX, 0);
    m->View = {400, 100, 1000, 1000, 0};
    m->ZoomOut({200, 150}, {200, 150});
    // Doubling 100 gives only 200, which is raised to 400 so that zooming out reaches at least one
    // unit per pixel.
    EXPECT_EQ(m->View.ScaleDen, 400);
    // The old top-left corner lands at the box's top-left corner.
    m->View = {400, 1000, 100000, 100000, 0};
    m->ZoomOut({100, 50}, {300, 200});
    // The box is half the window's width, so ScaleDen doubles to 2000. At 5 units a pixel the
    // box's corner (100, 50) is 500 and 250 units in, and the origin moves back by that much.
    EXPECT_EQ(m->View.ScaleDen, 2000);
    EXPECT_EQ(m->View.OriginX, 100000 - 500);
    EXPECT_EQ(m->View.OriginY, 100000 - 250);
}

TEST_F(MapViewTest, CentreMovesTheClickToTheMiddleAndKeepsPrevView) {
    auto m = NewMapper(host, 400, 300);
    m->View = {400, 400, 1000, 1000, 0};
    m->PrevView.ScaleDen = 0;
    // The middle is (200, 150), half the client area. The click is 50 pixels right of it and 50
    // above, which at one unit per pixel moves the origin by +50 and -50.
    m->CentreAt(250, 100);
    EXPECT_EQ(m->View.OriginX, 1050);
    EXPECT_EQ(m->View.OriginY, 950);
    EXPECT_EQ(m->PrevView.ScaleDen, 0);
}

TEST_F(MapViewTest, PreviousViewTwiceReturnsAndWithoutOneJumpsBack) {
    host.AddRectLayer(dir, "a.lym", {5000, 7000, 6000, 7050}, 0x0000FF);
    auto m = NewMapper(host, 400, 300);
    m->PreviousView();
    EXPECT_EQ(host.backJumps, 1);
    const TViewTransform first = m->View;
    m->ZoomIn({200, 150}, {200, 150});
    const TViewTransform zoomed = m->View;
    // Going back swaps View and PrevView, so a second call returns to the zoomed view. The host's
    // jump count stays at 1 because a previous view now exists.
    m->PreviousView();
    EXPECT_EQ(m->View, first);
    m->PreviousView();
    EXPECT_EQ(m->View, zoomed);
    EXPECT_EQ(host.backJumps, 1);
    m->PreviousViewAction()->trigger();
    EXPECT_EQ(m->View, first);
    m->View.OriginX += 100;
    m->RestoreOriginalAction()->trigger();
    EXPECT_EQ(m->View, first);
}

TEST_F(MapViewTest, ResizeKeepsScaleAndTopLeftPoint) {
    host.AddRectLayer(dir, "a.lym", {5000, 7000, 6000, 7050}, 0x0000FF);
    auto m = NewMapper(host, 400, 300);
    GuiDriver g(*m);
    g.Resize(800, 300);
    // ScaleNum follows the longer side of the client area, and ScaleDen grows with it to keep 2.5
    // units a pixel: 800 gives 2000, and 900 below gives 2250.
    EXPECT_EQ(m->View, (TViewTransform{800, 2000, 5000, 7000, 0}));
    g.Resize(800, 900);
    EXPECT_EQ(m->View, (TViewTransform{900, 2250, 5000, 7000, 0}));
    EXPECT_EQ(m->MapWidth(), 783);
    EXPECT_EQ(m->MapHeight(), 882);
    EXPECT_EQ(m->Surface().width(), 800);
}

TEST_F(MapViewTest, ShrinkingADeeplyZoomedWindowKeepsAScaleAndPaints) {
    host.AddRectLayer(dir, "a.lym", {5000, 7000, 6000, 7050}, 0x0000FF);
    auto m = NewMapper(host, 800, 600);
    GuiDriver g(*m);
    m->View = TViewTransform{800, 1, 5000, 7000, 0}; // 800 pixels per world unit
    g.Resize(300, 200);
    EXPECT_EQ(m->View.ScaleNum, 300);
    // Keeping the ratio would need 1 * 300 / 800 = 0.375, which rounds to 0. A scale of 0 is no
    // valid view, so it is held at 1.
    EXPECT_EQ(m->View.ScaleDen, 1);
    const QImage shown = g.Surface();
    EXPECT_EQ(shown.width(), 300);
}

TEST_F(MapViewTest, LineScrollShiftsPixelsExceptAtTheWorldEdge) {
    host.AddRectLayer(dir, "a.lym", {5000, 7000, 6000, 7050}, 0x0000FF);
    auto m = NewMapper(host, 400, 300);
    GuiDriver g(*m);
    // Reading the surface first carries out pending paints, which would otherwise wipe out the
    // mark.
    g.Surface();
    // A mark drawn straight onto the surface moves with the pixels on a strip-only scroll and
    // goes with a whole repaint.
    auto mark = [&](int x, int y) {
        ImageCanvas& c = m->WindowCanvas();
        c.Brush = Brush{0x00FF00, bsSolid, nullptr};
        c.FillRect({x, y, x + 1, y + 1});
    };
    mark(100, 100);
    m->Scroll(false, TScrollCode::scLineDown);
    EXPECT_EQ(m->View.OriginX, 5020);
    // A line is 8 pixels or 20 units, so the mark moves from 100 to 92. Had the whole map been
    // repainted, it would be gone.
    EXPECT_EQ(g.Color(92, 100), 0x00FF00);
    EXPECT_EQ(m->Hscrollbar->value(), static_cast<int>(MulDivRound(32767, 5020, WorldMax - 958)));
    m->Scroll(true, TScrollCode::scLineUp);
    EXPECT_EQ(m->View.OriginY, 6980);
    EXPECT_EQ(g.Color(92, 108), 0x00FF00);
    // The strips were painted like the rest of the map.
    const QImage s = g.Surface();
    m->InvalidateAll();
    const QImage fresh = g.Surface();
    for (const QPoint p : {QPoint(2, 50), QPoint(380, 4), QPoint(380, 150), QPoint(7, 290)})
        EXPECT_EQ(s.pixel(p), fresh.pixel(p)) << p.x() << "," << p.y();

    mark(200, 200);
    // From 10 a full line up would pass the world's edge, so the origin stops at 0 after only 4
    // pixels. The map is then repainted whole, and the mark is neither at its old place nor 8
    // pixels on.
    m->View.OriginX = 10;
    m->Scroll(false, TScrollCode::scLineUp);
    EXPECT_EQ(m->View.OriginX, 0);
    EXPECT_NE(g.Color(208, 200), 0x00FF00);
    EXPECT_NE(g.Color(200, 200), 0x00FF00);
    EXPECT_EQ(m->Hscrollbar->value(), 0);
}

TEST_F(MapViewTest, ScrollCodesSetTheOriginAndTheThumb) {
    host.AddRectLayer(dir, "a.lym", {5000, 7000, 6000, 7050}, 0x0000FF);
    auto m = NewMapper(host, 400, 300);
    const int64_t e = 958; // 383 pixels at 2.5 units each
    m->Scroll(false, TScrollCode::scPageDown);
    EXPECT_EQ(m->View.OriginX, 5000 + 940); // 376 pixels
    m->Scroll(false, TScrollCode::scBottom);
    // The largest origin leaves the world's far edge at the map's edge. The thumb's range of 32767
    // is spread over WorldMax - e, not over WorldMax.
    EXPECT_EQ(m->View.OriginX, WorldMax - e);
    EXPECT_EQ(m->Hscrollbar->value(), 32767);
    m->Scroll(false, TScrollCode::scTop);
    EXPECT_EQ(m->View.OriginX, 0);
    m->Scroll(false, TScrollCode::scPosition, 16384);
    EXPECT_EQ(m->View.OriginX, static_cast<int32_t>(MulDivRound(WorldMax - e, 16384, 32767)));
    const TViewTransform v = m->View;
    // Tracking and the end of a scroll leave the view alone. Of the codes that carry a thumb
    // position, scPosition is the one that moves it.
    m->Scroll(true, TScrollCode::scTrack, 100);
    m->Scroll(true, TScrollCode::scEndScroll);
    EXPECT_EQ(m->View, v);
    // The bar's own steps are not used: a click on its arrow is a line of 8 pixels.
    m->Hscrollbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(m->View.OriginX, v.OriginX + 20);
}

TEST_F(MapViewTest, TheWheelOverAScrollBarScrollsTheViewAsItsArrowsDo) {
    host.AddRectLayer(dir, "a.lym", {5000, 7000, 6000, 7050}, 0x0000FF);
    auto m = NewMapper(host, 400, 300); // 2.5 units a pixel: a line is 20 units
    QApplication::setWheelScrollLines(3);
    const struct {
        const char* turn;
        bool vertical;
        int dx, dy;
        int32_t moved; // along the bar's axis
    } table[] = {
        {"a notch towards the user", true, 0, -120, 60},
        {"a notch away", true, 0, 120, -60},
        {"two notches on the horizontal bar", false, 0, -240, 120},
        {"half a notch waits for the other half", true, 0, -60, 0},
        {"... and then scrolls", true, 0, -60, 60},
        {"a tilt to the left", false, 120, 0, -60},
    };
    // The rows run in order on one window. The bar keeps the half notch of the fourth row, and the
    // fifth completes it: 120 is a notch, three lines of 20 units make 60.
    for (const auto& row : table) {
        SCOPED_TRACE(row.turn);
        const TViewTransform before = m->View;
        QScrollBar* bar = row.vertical ? m->VScrollbar : m->Hscrollbar;
        GuiDriver::Wheel(*bar, row.dx, row.dy);
        const int32_t o = row.vertical ? m->View.OriginY : m->View.OriginX;
        EXPECT_EQ(o, (row.vertical ? before.OriginY : before.OriginX) + row.moved);
        EXPECT_EQ(row.vertical ? m->View.OriginX : m->View.OriginY, row.vertical ? before.OriginX : before.OriginY);
        const int64_t e = row.vertical ? 705 : 958; // the map area in world units
        EXPECT_EQ(bar->value(), static_cast<int>(MulDivRound(32767, o, WorldMax - e)));
        EXPECT_EQ(bar->sliderPosition(), bar->value());
    }
}

TEST_F(MapViewTest, StatusTextsUseUserCoordinatesAndThousands) {
    host.AddRectLayer(dir, "a.lym", {5000, 7000, 6000, 7050}, 0x0000FF);
    auto m = NewMapper(host, 400, 300);
    GuiDriver g(*m);
    g.Move(200, 100);
    // User Y runs up from WorldMax.
    EXPECT_EQ(Text(m->CoordsPanel), " x: 5,500, y: 249,992,750");
    // At one unit per pixel the distances can be read off the points: 3 across and 4 down is 5.
    // Screen y grows downwards while angles turn anticlockwise, so down to the right is 360 - 53.1
    // = 306.9.
    m->View = {400, 400, 0, 0, 0};
    m->ShowDistance(false, nullptr, 0, {10, 10}, {13, 14});
    EXPECT_EQ(Text(m->ZoomPanel), " dist. = 5 " + host.world.UnitAbbreviation() + ",  306.9\xB0");
    const ScreenPoint path[] = {{0, 0}, {3, 4}, {3, 5}, {4, 6}};
    // Each segment rounds on its own: 5 + 1 + 1.
    m->ShowDistance(true, path, 4, {4, 6}, {8, 6});
    // The distance sums the path alone, without the 4 units from (4, 6) to (8, 6). The angle is
    // that of this last segment.
    EXPECT_EQ(Text(m->ZoomPanel), " dist. = 7 " + host.world.UnitAbbreviation() + ",  360.0\xB0");
}

TEST_F(MapViewTest, SegmentAngles) {
    const struct {
        ScreenPoint c;
        double angle;
    } cases[] = {
        {{110, 100}, 360.0}, {{100, 90}, 90.0},  {{100, 110}, 270.0}, {{90, 100}, 180.0},
        {{100, 100}, 90.0},  {{110, 90}, 45.0},  {{90, 90}, 135.0},   {{90, 110}, 225.0},
        {{110, 110}, 315.0},
    };
    // A segment pointing right is 360 and not 0, and two equal points give 90.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_NEAR(SegmentAngle({100, 100}, c.c), c.angle, 1e-9);
    }
    EXPECT_EQ(FormatNumber(1234567.0, 0), "1,234,567");
    EXPECT_EQ(FormatNumber(360.0, 1), "360.0");
}

TEST_F(MapViewTest, ViewStateRoundTripAndRefusal) {
    auto m = NewMapper(host, 400, 300);
    TMapWindowData d;
    d.View = {400, 5000, 1000, 2000, 3};
    // Each bit stands for one layer index: 0x05 sets bits 0 and 2.
    d.DisplayedLayers[0] = 0x05;
    m->LoadViewState(d);
    EXPECT_EQ(m->View, d.View);
    EXPECT_EQ(m->OrigView, d.View);
    EXPECT_EQ(m->ExtraLevel, 3);
    EXPECT_EQ(CurrentLevel, 3);
    EXPECT_TRUE(m->DisplayedLayers.Has(2));
    EXPECT_FALSE(m->DisplayedLayers.Has(1));
    m->View.OriginX = 77;
    const TMapWindowData saved = m->SaveViewState();
    EXPECT_EQ(saved.View.OriginX, 77);
    EXPECT_EQ(saved.DisplayedLayers, d.DisplayedLayers);
    // Saving also makes the saved view the original one, so a later restore returns to it.
    EXPECT_EQ(m->OrigView.OriginX, 77);
    EXPECT_TRUE(std::holds_alternative<TMapWindowData>(m->SaveWindowData()));

    for (const TViewTransform bad : {TViewTransform{0, 5000, 0, 0, 0}, TViewTransform{400, 0, 0, 0, 0},
                                     TViewTransform{400, -1, 0, 0, 0}}) {
        TMapWindowData b;
        b.View = bad;
        try {
            m->LoadViewState(b);
            ADD_FAILURE() << "accepted";
        } catch (const EFilerError& e) {
            EXPECT_STREQ(e.what(), "Invalid property value");
        }
        // A refused record must leave the view as it was, so the 77 set before the loop has to
        // survive each attempt.
        EXPECT_EQ(m->View.OriginX, 77);
    }
}

TEST_F(MapViewTest, DisplayedLayersFollowInsertAndRemove) {
    TDisplayedLayers s;
    s.Include(0);
    s.Include(2);
    s.Include(255);
    // Inserting at 1 moves 2 to 3 and switches the new index on, giving 0, 1, 3. Removing 0 below
    // moves the rest down to 0 and 2.
    s.InsertAt(1);
    EXPECT_TRUE(s.Has(0));
    EXPECT_TRUE(s.Has(1));
    EXPECT_FALSE(s.Has(2));
    EXPECT_TRUE(s.Has(3));
    EXPECT_FALSE(s.Has(255)); // moved past the last index
    s.RemoveAt(0);
    EXPECT_TRUE(s.Has(0));
    EXPECT_FALSE(s.Has(1));
    EXPECT_TRUE(s.Has(2));
    EXPECT_FALSE(s.Has(3));
}

TEST_F(MapViewTest, MenusComeInGroupsOneToThree) {
    auto m = NewMapper(host, 400, 300);
    const auto menus = m->Menus();
    // This stops the test on a wrong count, since the lines below index the list.
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[0].first, 1);
    EXPECT_EQ(menus[1].first, 2);
    EXPECT_EQ(menus[2].first, 3);
    EXPECT_EQ(menus[1].second->title().toStdString(), "&View");
}

TEST_F(MapViewTest, ClosingTellsTheHost) {
    auto m = NewMapper(host, 400, 300);
    m->show();
    m->close();
    EXPECT_EQ(host.closes, 1);
}

} // namespace
} // namespace tsy::test
