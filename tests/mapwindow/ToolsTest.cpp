// The map window's tools: point collection with clicks, double clicks, right clicks and
// keys, snapping, the crosshair, the zoom box, selecting, moving and deleting objects.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <functional>

#include "ToolsFixture.h"
#include "platform/qt/ImageCanvas.h"

namespace tsy::test {
namespace {

using Points = std::vector<TLongPoint>;
// The blue component sits in the third byte and red in the lowest, the order a Windows COLORREF
// uses, so this is pure blue and not red.
constexpr TColorRef32 kBlue = 0x00FF0000;

// GoogleTest builds a new fixture object for every test, so objects stored, beeps counted and host
// calls logged by one test are not seen by the next.
class ToolsTest : public ToolsFixture {};

TEST_F(ToolsTest, ClickThenRightClickMakesATwoPointLine) {
    SetCurrentTool(tcLine);
    ClickAt(100, 100);
    EXPECT_TRUE(w->ToolActive);
    // Capture is demanded just when the window is visible; for a hidden window the second half
    // makes the check pass.
    EXPECT_TRUE(w->MouseCaptured() || !w->isVisible());
    // The right click does two jobs: it adds its own position as the last point and ends the
    // gesture, which is why (150, 100) is among the stored nodes.
    ClickAt(150, 100, Qt::RightButton);
    EXPECT_FALSE(w->ToolActive);
    EXPECT_FALSE(w->MouseCaptured());
    const auto objs = Objects();
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0]->Kind(), okLine);
    EXPECT_EQ(Nodes(*objs[0]), (Points{World(100, 100), World(150, 100)}));
    // Storing the line empties the point buffer, so the next gesture starts from zero points.
    EXPECT_EQ(tools::ToolVar->Count, 0);
}

TEST_F(ToolsTest, DoubleClickAddsNoDuplicateVertex) {
    // The second press lies on the first press's point or one pixel beside it.
    for (int dx : {0, 1}) {
        SCOPED_TRACE(dx);
        SetCurrentTool(tcPolygon);
        ClickAt(50, 50);
        gui->Move(120, 60);
        if (dx == 0) {
            gui->DoubleClick(120, 60);
        } else {
            // The driver's double click puts both presses on one pixel, so the case one pixel
            // aside is built by hand: a plain click at 120, then a press marked ssDouble at 121.
            // Were that press taken as a point, a third node at world X 1210 would follow.
            gui->Click(120, 60);
            w->FormMouseDown(TMouseButton::mbLeft, ssLeft | ssDouble, 120 + dx, 60);
            w->FormMouseUp(TMouseButton::mbLeft, 0, 120 + dx, 60);
        }
        EXPECT_FALSE(w->ToolActive);
    }
    const auto objs = Objects();
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(objs[0]->Kind(), okRegion);
    // The double press ends the region but adds no node, so two nodes remain, and the one kept is
    // the first press's point at 120 and not the later one at 121.
    EXPECT_EQ(Nodes(*objs[0]), (Points{World(50, 50), World(120, 60)}));
    EXPECT_EQ(Nodes(*objs[1]), (Points{World(50, 50), World(120, 60)}));
}

TEST_F(ToolsTest, FinishingKeysStoreThePointsSoFar) {
    const int keys[] = {Qt::Key_Escape, Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Right};
    for (int key : keys) {
        SCOPED_TRACE(key);
        SetCurrentTool(tcLine);
        ClickAt(10, 10);
        ClickAt(60, 10);
        ClickAt(60, 80);
        // The pointer is left away from the last click on purpose: the keys store the clicked
        // points, and (90, 90), where the rubber band ends, must not turn up as a fourth node.
        gui->Move(90, 90);
        gui->Key(key);
        EXPECT_FALSE(w->ToolActive);
    }
    SetCurrentTool(tcLine);
    ClickAt(10, 10);
    ClickAt(60, 10);
    // The 6 of the numeric keypad ends the gesture as well. This line has just two clicks, so the
    // sixth object is told from the five before it by its node count.
    gui->Key(Qt::Key_6, Qt::KeypadModifier);
    const auto objs = Objects();
    ASSERT_EQ(objs.size(), 6u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Nodes(*objs[i]), (Points{World(10, 10), World(60, 10), World(60, 80)}));
    EXPECT_EQ(objs[5]->NodeCount, 2);
}

TEST_F(ToolsTest, DeleteTakesBackTheLastPointAndMovesTheRubberBand) {
    SetCurrentTool(tcLine);
    const QImage before = gui->Surface();
    ClickAt(100, 50);
    ClickAt(200, 50);
    ClickAt(200, 150);
    // The path is now (100, 50), (200, 50), (200, 150) with the band running on to (300, 150). The
    // three pixels read next are the midpoints of these stretches.
    gui->Move(300, 150);
    // The path so far and the band to the pointer are inverted on the white map.
    EXPECT_EQ(gui->Color(150, 50), 0);
    EXPECT_EQ(gui->Color(200, 100), 0);
    EXPECT_EQ(gui->Color(250, 150), 0);
    gui->Key(Qt::Key_Delete);
    EXPECT_TRUE(w->ToolActive);
    EXPECT_EQ(tools::ToolVar->Count, 2);
    // The anchor has to go back with the point, because the band starts there. From (200, 50) to
    // the pointer at (300, 150) its middle is (250, 100), the pixel checked below.
    EXPECT_EQ(w->AnchorPt, (ScreenPoint{200, 50}));
    EXPECT_EQ(gui->Color(150, 50), 0);          // first segment stays
    EXPECT_EQ(gui->Color(200, 100), 0xFFFFFF); // the taken-back segment is gone
    EXPECT_EQ(gui->Color(250, 150), 0xFFFFFF); // and the old band with it
    EXPECT_EQ(gui->Color(250, 100), 0);        // the band runs from the second point
    gui->Key(Qt::Key_Escape);
    const auto objs = Objects();
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(Nodes(*objs[0]), (Points{World(100, 50), World(200, 50)}));

    // After one click Delete cancels the gesture; nothing is stored and the band is gone.
    ClickAt(20, 200);
    gui->Move(80, 200);
    gui->Key(Qt::Key_Delete);
    EXPECT_FALSE(w->ToolActive);
    EXPECT_FALSE(w->MouseCaptured());
    EXPECT_EQ(gui->Color(50, 200), 0xFFFFFF);
    // With the gesture already cancelled, Esc has no points to store, so the count stays at the
    // one line stored earlier.
    gui->Key(Qt::Key_Escape);
    EXPECT_EQ(Objects().size(), 1u);
}

TEST_F(ToolsTest, GridSnapsPressesAndCtrlSnapsToANodeWithABeep) {
    SetCurrentTool(tcLine);
    w->SetDrawingGridShown(true);
    // Both presses fit a grid of 6 pixels, which is 60 world units at this scale: 10 goes up to 12
    // and 8 goes down to 6. Snapping to the grid makes no beep.
    ClickAt(10, 10);
    ClickAt(8, 8);
    gui->Key(Qt::Key_Escape);
    auto objs = Objects();
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(Nodes(*objs[0]), (Points{World(12, 12), World(6, 6)}));
    EXPECT_EQ(services.beeps, 0);

    // The grid goes off first so that the next snap can come from the node alone; the grid too
    // would have pulled 13 to 12. The other node, (6, 6), is 7 + 3 pixels away and loses to (12,
    // 12).
    w->SetDrawingGridShown(false);
    ClickAt(100, 100);
    ClickAt(13, 9, Qt::LeftButton, Qt::ControlModifier); // 1 + 3 pixels from the node (12, 12)
    gui->Key(Qt::Key_Escape);
    EXPECT_EQ(services.beeps, 1);
    objs = Objects();
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(Nodes(*objs[1]), (Points{World(100, 100), World(12, 12)}));
}

TEST_F(ToolsTest, NoRubberBandOutlivesItsGesture) {
    struct Gesture {
        const char* name;
        std::function<void()> run;
    };
    const Gesture gestures[] = {
        {"Ctrl-snap to a node", [&] {
             SetCurrentTool(tcLine);
             ClickAt(100, 100);
             ClickAt(13, 9, Qt::LeftButton, Qt::ControlModifier); // snaps to the node (12, 12)
             gui->Key(Qt::Key_Escape);
         }},
        {"Esc during a zoom drag", [&] {
             SetCurrentTool(tcZoomIn);
             gui->Press(50, 50);
             gui->Move(150, 70, Qt::LeftButton);
             gui->Key(Qt::Key_Escape);
             gui->Release(150, 70);
         }},
    };
    // The bounds are world units, so on screen the rectangle spans pixels 6 to 12. Its corner (12,
    // 12) is the node the first gesture snaps to, so it has to be stored before the gestures run.
    AddRectObject(layer, {60, 60, 120, 120}, kBlue);
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        Repaint();
        g.run();
        // What the window shows is what a full repaint shows.
        const QImage shown = gui->Surface().copy();
        // The picture is taken before this repaint, since repainting would wipe any inverted
        // pixels the gesture left and hide the very thing the test looks for.
        Repaint();
        EXPECT_TRUE(gui->Surface() == shown);
    }
    EXPECT_EQ(w->View.ScaleDen, 417 * Scale); // the cancelled zoom did not zoom
}

TEST_F(ToolsTest, ShiftShowsACrosshairForEveryToolButSelect) {
    SetCurrentTool(tcRectangle);
    // The cross is inverted over the white map, so black pixels far from the pointer, near the top
    // in its column and near the right edge in its row, show that both lines span the map.
    gui->Move(100, 80, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_TRUE(w->CrossShown);
    EXPECT_EQ(gui->Color(100, 5), 0);
    EXPECT_EQ(gui->Color(390, 80), 0);
    gui->Move(120, 90, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(gui->Color(100, 5), 0xFFFFFF);
    EXPECT_EQ(gui->Color(120, 5), 0);
    // A move without Shift is enough to take the cross away; no key release is sent.
    gui->Move(130, 90);
    EXPECT_FALSE(w->CrossShown);
    EXPECT_EQ(gui->Color(120, 5), 0xFFFFFF);

    SetCurrentTool(tcSelect);
    gui->Move(100, 80, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(gui->Color(100, 5), 0xFFFFFF);
}

TEST_F(ToolsTest, ZoomBoxKeepsTheWindowsAspectRatio) {
    SetCurrentTool(tcZoomIn);
    gui->Press(50, 50);
    gui->Move(150, 70, Qt::LeftButton);
    // 100 pixels across: 100 x 318 / 417 = 76 down, whatever the pointer's height.
    EXPECT_EQ(w->LastPt, (ScreenPoint{150, 126}));
    // The box may also grow towards the top left: 50 pixels across give 50 x 318 / 417 = 38 down,
    // and 50 - 38 = 12.
    gui->Move(0, 40, Qt::LeftButton);
    EXPECT_EQ(w->LastPt, (ScreenPoint{0, 12}));
    gui->Move(250, 60, Qt::LeftButton);
    gui->Release(250, 60);
    EXPECT_FALSE(w->ToolActive);
    // The box runs from pixel 50 to 250. Its left edge is 50 x 10 = 500 world units, and its 200
    // pixels cover 2,000 units, which now fill the window's whole width of 417 pixels.
    EXPECT_EQ(w->View.OriginX, 500);
    EXPECT_EQ(w->View.ScaleDen, 2000);
}

TEST_F(ToolsTest, SelectMoveAndDelete) {
    AddRectObject(layer, {1000, 1000, 2000, 1500}, kBlue);
    Repaint();
    SetCurrentTool(tcSelect);
    ClickAt(150, 125);
    ASSERT_TRUE(w->Selected);
    EXPECT_EQ(w->SelIndex, 1);
    // World units divided by 10 give the pixels: 1000 to 2000 across is 100 to 200, and 1000 to
    // 1500 down is 100 to 150.
    EXPECT_EQ(w->SelRect, (ScreenRect{100, 100, 200, 150}));
    // Pressing on the selection and letting go one pixel away leaves it.
    gui->Press(150, 125);
    gui->Move(151, 125, Qt::LeftButton);
    gui->Release(151, 125);
    EXPECT_EQ(Objects()[0]->Entry.Bounds, (TLongRect{1000, 1000, 2000, 1500}));
    // Two pixels (one across, one down) move it.
    gui->Press(150, 125);
    gui->Move(151, 126, Qt::LeftButton);
    gui->Move(152, 127, Qt::LeftButton);
    gui->Release(152, 127);
    auto objs = Objects();
    ASSERT_EQ(objs.size(), 1u);
    // The shift is measured from the press, not from the point where the drag began to count: 152
    // - 150 and 127 - 125 are 2 pixels each, or 20 world units.
    EXPECT_EQ(objs[0]->Entry.Bounds, (TLongRect{1020, 1020, 2020, 1520}));
    EXPECT_TRUE(w->Selected);
    EXPECT_EQ(gui->Color(110, 110), kBlue);
    EXPECT_EQ(gui->Color(101, 140), 0xFFFFFF); // the old place is repainted

    // Keys outside the table leave it alone.
    gui->Key(Qt::Key_Insert);
    gui->Key(Qt::Key_A);
    EXPECT_EQ(Objects().size(), 1u);
    gui->Key(Qt::Key_Delete);
    EXPECT_FALSE(w->Selected);
    EXPECT_TRUE(Objects().empty());
    EXPECT_EQ(gui->Color(150, 130), 0xFFFFFF);
}

TEST_F(ToolsTest, SelectingTakesTheStyleOnlyWhileThePaletteIsWanted) {
    AddRectObject(layer, {1000, 1000, 2000, 1500}, kBlue);
    Repaint();
    SetCurrentTool(tcSelect);
    ClickAt(150, 125);
    EXPECT_EQ(CurrentStyle.Fill.Color, kBlue);
    // Selecting turns the palette to the page that suits the object's fill and then refreshes it,
    // in this order.
    EXPECT_EQ(host.styles.calls, (std::vector<std::string>{"page Solids", "refresh"}));
    ClickAt(300, 250); // nothing there
    EXPECT_FALSE(w->Selected);
    // The style is put back and the selection was ended by the click beside the object, so the
    // next click selects afresh and any blue in the style could come from that click alone.
    ResetDrawingState();
    host.paletteShown = false;
    host.styles.calls.clear();
    ClickAt(150, 125);
    EXPECT_TRUE(w->Selected);
    EXPECT_NE(CurrentStyle.Fill.Color, kBlue);
    EXPECT_TRUE(host.styles.calls.empty());
}

TEST_F(ToolsTest, ExtraLevelAndGameMasterObjectsAreNotSelectable) {
    AddRectObject(layer, {1000, 1000, 2000, 1500}, kBlue, 2);
    {
        TMapRect gm;
        gm.Fill.Color = clRed;
        gm.Fill.Style = bsSolid;
        gm.Entry.GMOnly = 1;
        TMapDatabase db(layer);
        // The two points are opposite corners in world units. On screen the rectangle covers 250
        // to 300 across and 200 to 250 down, so (275, 225) is its middle.
        gm.AddPoint({2500, 2000}, w->WindowCanvas(), w->View);
        gm.AddPoint({3000, 2500}, w->WindowCanvas(), w->View);
        db.AddObject(gm);
        // The database is closed before the window draws or selects from the same layer file.
        db.Close();
    }
    w->ExtraLevel = 2;
    w->InvalidateAll();
    EXPECT_EQ(gui->Color(150, 125), kBlue); // drawn
    EXPECT_EQ(gui->Color(275, 225), clRed);
    SetCurrentTool(tcSelect);
    ClickAt(150, 125);
    EXPECT_FALSE(w->Selected); // but not selectable
    ClickAt(275, 225);
    // Outside the player view a GM-only object can be selected like any other. The player view,
    // switched on next, takes it from both the drawing and the selection.
    EXPECT_TRUE(w->Selected);

    w->PlayerView1Click();
    EXPECT_TRUE(w->PlayerViewOn);
    EXPECT_TRUE(w->PlayerViewAction()->isChecked());
    EXPECT_NE(gui->Color(275, 225), clRed);
    ClickAt(275, 225);
    EXPECT_FALSE(w->Selected);
}

TEST_F(ToolsTest, FreehandStreamsEveryMove) {
    SetCurrentTool(tcLine);
    gui->Move(10, 10);
    gui->Press(10, 10);
    // The row alternates between 11 and 10, so each move brings a point that differs from the
    // last. The press and ten moves give 11 nodes; the release at (20, 10) repeats the last move's
    // point and adds none.
    for (int x = 11; x <= 20; ++x) gui->Move(x, 10 + (x % 2), Qt::LeftButton);
    gui->Release(20, 10);
    EXPECT_TRUE(w->ToolActive);
    gui->Key(Qt::Key_Escape);
    const auto objs = Objects();
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0]->NodeCount, 11);
}

TEST_F(ToolsTest, AFullBufferIgnoresFurtherPointsButTheGestureGoesOn) {
    SetCurrentTool(tcLine);
    gui->Move(10, 10);
    gui->Press(10, 10);
    // With the press this offers MaxNodes + 20 points, 20 more than fit. The column wraps after
    // 300 steps and the row then goes down by one, so neighbouring points always differ.
    for (int i = 1; i < MaxNodes + 20; ++i) gui->Move(10 + i % 300, 10 + i / 300, Qt::LeftButton);
    gui->Release(50, 50);
    EXPECT_EQ(tools::ToolVar->Count, MaxNodes);
    ClickAt(200, 200); // ignored
    EXPECT_TRUE(w->ToolActive);
    gui->Key(Qt::Key_Escape);
    const auto objs = Objects();
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0]->NodeCount, MaxNodes);
}

TEST_F(ToolsTest, ChoosingAToolEndsTheSelection) {
    AddRectObject(layer, {1000, 1000, 2000, 1500}, kBlue);
    Repaint();
    SetCurrentTool(tcSelect);
    ClickAt(150, 125);
    ASSERT_TRUE(w->Selected);
    // Armed by hand, to show that ending the tool's work drops a waiting popup along with the
    // selection.
    w->PopupArmed = true;
    w->EndToolWork();
    EXPECT_FALSE(w->Selected);
    EXPECT_FALSE(w->PopupArmed);
    EXPECT_EQ(gui->Color(100, 100), clBlack); // the rectangle's own border, highlight gone
    EXPECT_EQ(gui->Color(125, 112), kBlue);
}

TEST_F(ToolsTest, DistanceShowsThePathAndStoresNothing) {
    SetCurrentTool(tcDistance);
    ClickAt(0, 0);
    ClickAt(30, 40);
    gui->Move(30, 100);
    EXPECT_TRUE(w->ZoomPanel->text().startsWith(" dist. = "));
    ClickAt(60, 80, Qt::RightButton);
    EXPECT_FALSE(w->ToolActive);
    EXPECT_TRUE(w->ZoomPanel->text().startsWith(" Zoom: "));
    EXPECT_TRUE(Objects().empty());
    // This pixel is the middle of the first stretch, from (0, 0) to (30, 40), so white here means
    // the path was taken off the map.
    EXPECT_EQ(gui->Color(15, 20), 0xFFFFFF);
}

TEST_F(ToolsTest, DistanceEndsOnEscOrARightClickAndLeavesNothingOnTheMap) {
    AddRectObject(layer, {World(50, 50).X, World(50, 50).Y, World(150, 120).X, World(150, 120).Y}, kBlue);
    Repaint();
    // One reference picture serves both rounds, so leftovers of the Esc round would also show in
    // the right-click round. The path crosses white map, border and blue fill, each of which must
    // come back.
    const QImage before = gui->Surface();
    SetCurrentTool(tcDistance);
    for (const bool esc : {true, false}) {
        // The window repaints between the steps, as it does on the screen.
        for (const auto& [x, y] : {std::pair{20, 20}, {100, 90}, {180, 40}}) {
            ClickAt(x, y);
            gui->Surface();
        }
        gui->Move(220, 200);
        gui->Surface();
        if (esc) gui->Key(Qt::Key_Escape);
        else ClickAt(250, 220, Qt::RightButton);
        EXPECT_FALSE(w->ToolActive) << esc;
        EXPECT_TRUE(w->ZoomPanel->text().startsWith(" Zoom: ")) << esc;
        EXPECT_EQ(gui->Surface(), before) << esc;
        // Moving on starts nothing.
        gui->Move(260, 230);
        EXPECT_EQ(gui->Surface(), before) << esc;
    }
    EXPECT_EQ(Objects().size(), 1u);

    // The view moving under a measurement takes it away with it.
    ClickAt(20, 20);
    ClickAt(100, 90);
    gui->Move(180, 40);
    w->Scroll(true, TScrollCode::scLineDown, 0);
    gui->Surface();
    gui->Key(Qt::Key_Escape);
    // Taken before the full repaint, so that remains of the measurement, shifted by the scroll or
    // not, would make the two pictures differ.
    const QImage scrolled = gui->Surface();
    Repaint();
    EXPECT_EQ(scrolled, gui->Surface());
}

} // namespace
} // namespace tsy::test

namespace tsy::test {
namespace {

// A line under way keeps its points where they lie on the map when the view scrolls, by a
// line (the map's pixels shift) or to a place (everything repaints); nothing of its band is
// left behind.
TEST_F(ToolsTest, ALineUnderWayKeepsItsPointsOnTheMapWhileTheViewScrolls) {
    for (const TScrollCode code : {TScrollCode::scLineDown, TScrollCode::scPosition}) {
        SCOPED_TRACE(static_cast<int>(code));
        // World() knows no origin, so the first click gives World(100, 100) only with the view
        // back at the corner; the round before left it scrolled.
        w->View.OriginX = w->View.OriginY = 0;
        Repaint();
        SetCurrentTool(tcLine);
        ClickAt(100, 100);
        gui->Move(130, 100);
        gui->Surface();
        w->Scroll(true, code, 1);
        const int dy = static_cast<int>(w->View.OriginY / Scale);
        // Without a real scroll the comparisons below would pass while showing nothing.
        ASSERT_GT(dy, 0);
        const QImage during = gui->Surface();
        Repaint();
        EXPECT_EQ(during, gui->Surface()) << "the band is where a whole repaint puts it";
        ClickAt(150, 100, Qt::RightButton);
        const auto objs = Objects();
        ASSERT_FALSE(objs.empty());
        // The first point keeps its world place, while the last click, at the same screen row as
        // before, now lies dy pixels further down the map. The layer still holds the first round's
        // line in the second round, hence the last object.
        EXPECT_EQ(Nodes(*objs.back()), (Points{World(100, 100), World(150, 100 + dy)}));
        const QImage after = gui->Surface();
        Repaint();
        EXPECT_EQ(after, gui->Surface()) << "nothing of the band is left";
    }
}

} // namespace
} // namespace tsy::test
