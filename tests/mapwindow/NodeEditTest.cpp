// Node editing: selecting and dragging nodes, boxes that stay rectangular, inserting and
// deleting nodes, abandoning and saving edits, the join mark, the popup's items and the
// outline after a change of view.
#include <QAction>
#include <gtest/gtest.h>

#include "MapTestHost.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/ToolState.h"
#include "platform/RecordingCanvas.h"
#include "support/GuiDriver.h"
#include "support/ScriptedDialogs.h"

namespace tsy::test {
namespace {

// Calls the window's node handlers directly instead of sending Qt events, so a test can set or
// check the state between two steps. The helpers below do the part of the event dispatcher that
// the handlers rely on.
class NodeEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDrawingState();
        tools::ResetToolState();
        SetCurrentTool(tcNode);
        host.world.SurfaceColour = 0xFFFFFF;
    }
    void TearDown() override { tools::ResetToolState(); }

    // Opening the database and closing it again leaves an empty layer file, which is then added to
    // the world. Tests put their objects in afterwards through AddLine and the like, before they
    // make a window.
    std::string Layer(const std::string& name) {
        const std::string file = dir.File(name);
        TMapDatabase db(file);
        db.Close();
        host.world.AddLayer(file, std::make_unique<TMapLayer>());
        return file;
    }
    // Stores a line, or a region when asked, and returns the number AddObject gave it. AddPoint
    // needs a canvas and a view, so a RecordingCanvas and a default TViewTransform stand in for a
    // window.
    static uint16_t AddLine(const std::string& file, const std::vector<TLongPoint>& pts, bool region = false,
                            const std::string& name = "") {
        std::unique_ptr<TMapObj> o;
        if (region) o = std::make_unique<TMapRegion>();
        else o = std::make_unique<TMapLine>();
        RecordingCanvas c;
        for (TLongPoint p : pts) o->AddPoint(p, c, TViewTransform{});
        // The name is set before AddObject, because what is stored is the object as it is at that
        // call.
        o->Name = name;
        TMapDatabase db(file);
        const uint16_t n = db.AddObject(*o);
        db.Close();
        return n;
    }
    // A window of one pixel per world unit over (0, 0).
    std::unique_ptr<TMapper> Window() {
        // With 400 pixels for 400 world units, a node at world (100, 20) is pressed at pixel (100,
        // 20). Tests that need another scale replace View afterwards.
        auto m = NewMapper(host, 400, 300);
        m->View = {400, 400, 0, 0, 0};
        m->InvalidateAll();
        return m;
    }
    // The dispatcher's common part, then the node tool's own.
    static void Press(TMapper& m, int x, int y, TShiftState s = ssLeft,
                      TMouseButton b = TMouseButton::mbLeft) {
        // LastPt must hold the press position before the handler runs, since a drag is measured
        // from it.
        m.AnchorPt = m.LastPt = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        m.NodeMouseDown(b, s, x, y);
    }
    // Passes the move on even when no drag is under way; the first press test relies on the
    // handler then leaving the node alone.
    static void DragTo(TMapper& m, int x, int y) { m.NodeMouseMove(ssLeft, x, y); }
    static void Release(TMapper& m, int x, int y) {
        // NodeRelease runs only for a press that began a drag. ToolActive is cleared either way,
        // so the next press starts fresh.
        if (m.ToolActive) m.NodeRelease(x, y);
        m.ToolActive = false;
    }
    static std::vector<std::unique_ptr<TMapObj>> Objects(const std::string& file) { return ReadLayerObjects(file); }

    TempDir dir;
    TestHost host;
    ScriptedDialogs ui;
};

// Node n lies at x = 40n - 20, so the nodes are 40 pixels apart and a press a pixel or so off
// still has one clear nearest node.
const std::vector<TLongPoint> kLine{{20, 20}, {60, 20}, {100, 20}, {140, 20}, {180, 20}};

TEST_F(NodeEditTest, FirstPressOnlyMakesTheNodeCurrentThenASecondPressDrags) {
    const std::string file = Layer("a.lym");
    AddLine(file, kLine);
    auto m = Window();

    // The press is one pixel off node 3 at (100, 20) both ways. It still finds the node, and the
    // outline keeps the exact position, not the pressed one.
    Press(*m, 101, 21);
    EXPECT_TRUE(m->Selected);
    EXPECT_TRUE(m->NodeEditing);
    EXPECT_TRUE(m->PopupArmed);
    EXPECT_EQ(m->NodeIndex, 3);
    EXPECT_FALSE(m->ToolActive);
    DragTo(*m, 101, 60);
    Release(*m, 101, 60);
    EXPECT_FALSE(m->EditsPending);
    EXPECT_EQ(m->EditPoints[2], (ScreenPoint{100, 20}));

    // Another node of the same object: current, not moved.
    Press(*m, 139, 19);
    EXPECT_EQ(m->NodeIndex, 4);
    EXPECT_FALSE(m->ToolActive);
    DragTo(*m, 139, 80);
    Release(*m, 139, 80);
    EXPECT_FALSE(m->EditsPending);

    // On the current node again: the drag moves it, the file only when editing ends.
    Press(*m, 140, 20);
    EXPECT_TRUE(m->ToolActive);
    DragTo(*m, 150, 50);
    Release(*m, 150, 50);
    EXPECT_TRUE(m->EditsPending);
    EXPECT_EQ(m->EditPoints[3], (ScreenPoint{150, 50}));
    // The object in the file still has the old position here, because a drag changes only the copy
    // being edited. Saving happens at the press on empty map further down.
    EXPECT_EQ(NodesOf(*Objects(file)[0])[3], (TLongPoint{140, 20}));

    // A press on nothing ends node editing and saves.
    Press(*m, 300, 250);
    EXPECT_FALSE(m->Selected);
    EXPECT_FALSE(m->PopupArmed);
    const auto objs = Objects(file);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(NodesOf(*objs[0]),
              (std::vector<TLongPoint>{{20, 20}, {60, 20}, {100, 20}, {150, 50}, {180, 20}}));
}

TEST_F(NodeEditTest, APressWithoutAMoveLeavesTheNodeAlone) {
    const std::string file = Layer("a.lym");
    // Two world units a pixel: node 2 lies between pixels.
    AddLine(file, {{40, 40}, {121, 41}, {200, 40}});
    auto m = Window();
    // 400 pixels now show 800 world units, so node 2 at (121, 41) falls at pixel (60.5, 20.5).
    // Pixel (60, 20) converts back to (120, 40), so a release that wrote the pixel position back
    // would shift the node by a unit.
    m->View = {400, 800, 0, 0, 0};
    Press(*m, 60, 20);
    Press(*m, 60, 20);
    ASSERT_TRUE(m->ToolActive);
    Release(*m, 60, 20);
    EXPECT_FALSE(m->EditsPending);
    EXPECT_EQ(m->SelObject->GetNode(2), (TLongPoint{121, 41}));
}

TEST_F(NodeEditTest, BoxesStayRectangularWhileACornerMoves) {
    const std::string file = Layer("a.lym");
    AddRectObject(file, {50, 50, 150, 100}, 0x00FF00);
    auto m = Window();
    Press(*m, 50, 50);
    ASSERT_EQ(m->EditCount(), 5);
    ASSERT_EQ(m->NodeIndex, 1);
    Press(*m, 50, 50);
    DragTo(*m, 60, 55);
    Release(*m, 60, 55);
    // The outline runs top left, bottom left, bottom right, top right, then a copy of the first
    // corner. Moving corner 1 by (10, 5) takes the x of corner 2 and the y of corner 4 along,
    // while the opposite corner (150, 100) stays put.
    const std::vector<ScreenPoint> expected{{60, 55}, {60, 100}, {150, 100}, {150, 55}, {60, 55}};
    EXPECT_EQ(m->EditPoints, expected);
    m->SaveEdits1Click();
    const auto objs = Objects(file);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0]->Entry.Bounds, (TLongRect{60, 55, 150, 100}));

    // The closing copy of corner 1 drags corner 1.
    Press(*m, 60, 55);
    // The drag on node 5 is set up by hand, as the earlier press on this spot finds corner 1. The
    // move must switch NodeIndex to 1 and keep both copies of the corner equal.
    m->NodeIndex = 5;
    m->ToolActive = true;
    m->LastPt = {60, 55};
    DragTo(*m, 70, 60);
    EXPECT_EQ(m->NodeIndex, 1);
    EXPECT_EQ(m->EditPoints[0], (ScreenPoint{70, 60}));
    EXPECT_EQ(m->EditPoints[4], (ScreenPoint{70, 60}));
    EXPECT_EQ(m->EditPoints[1].x, 70);
    EXPECT_EQ(m->EditPoints[3].y, 60);
}

TEST_F(NodeEditTest, AScaledMarkerCornerMovesAlongItsDiagonal) {
    const std::string file = Layer("a.lym");
    {
        TMapMarkerScaled mk;
        // The marker has no points added to it; its outline comes from the bounds, a square of 40
        // around the anchor, as four corners and the closing copy.
        mk.Entry.Anchor = {100, 100};
        mk.Entry.Bounds = {80, 80, 120, 120};
        mk.NodeCount = 5;
        TMapDatabase db(file);
        db.AddObject(mk);
        db.Close();
    }
    auto m = Window();
    Press(*m, 80, 80);
    ASSERT_EQ(m->EditCount(), 5);
    struct Case {
        int node;
        int dx, dy;
        ScreenPoint expected;
    };
    // Corner 1 (top left) and 3 (bottom right) move along the falling diagonal, 2 and 4 along
    // the rising one; the larger component wins.
    for (const Case& c : {Case{1, 10, 4, {90, 90}}, Case{2, 3, -8, {88, 112}}, Case{4, -6, 2, {114, 86}}}) {
        // Each case starts again from the stored bounds, so the moves do not add up. Corner 2
        // starts at (80, 120) and is dragged by (3, -8): the 8 wins, y falls to 112 and x rises by
        // the same amount to 88. Corner 4 starts at (120, 80), and by (-6, 2) it goes to (114,
        // 86).
        m->RefillEditOutline();
        m->NodeIndex = static_cast<uint16_t>(c.node);
        const ScreenPoint start = m->EditPoints[c.node - 1];
        m->ToolActive = true;
        m->LastPt = start;
        DragTo(*m, start.x + c.dx, start.y + c.dy);
        EXPECT_EQ(m->EditPoints[c.node - 1], c.expected) << "node " << c.node;
        m->ToolActive = false;
    }
}

TEST_F(NodeEditTest, InsertPutsTheNewNodeBeforeTheCurrentOne) {
    const std::string file = Layer("a.lym");
    AddLine(file, kLine);
    auto m = Window();
    Press(*m, 100, 20);
    ASSERT_EQ(m->NodeIndex, 3);
    m->UpdateNodePopup();
    EXPECT_TRUE(m->InsertAction()->isVisible());
    m->Insert1Click();
    EXPECT_EQ(m->NodeMode(), TMapper::nmInsert);
    // The new node takes number 3 and stays current, so another click would go in before it. The
    // old node 3 at (100, 20) becomes node 4.
    Press(*m, 80, 40);
    EXPECT_EQ(m->NodeIndex, 3);
    EXPECT_EQ(m->EditCount(), 6);
    EXPECT_EQ(m->EditPoints[2], (ScreenPoint{80, 40}));
    EXPECT_EQ(m->EditPoints[3], (ScreenPoint{100, 20}));
    // Node Select ends inserting and stores the line.
    m->NodeSelect1Click();
    EXPECT_EQ(m->NodeMode(), TMapper::nmSelect);
    EXPECT_FALSE(m->EditsPending);
    EXPECT_EQ(NodesOf(*Objects(file)[0]),
              (std::vector<TLongPoint>{{20, 20}, {60, 20}, {80, 40}, {100, 20}, {140, 20}, {180, 20}}));
}

TEST_F(NodeEditTest, DeleteTakesNodesOneByOneDownToOne) {
    const std::string file = Layer("a.lym");
    AddLine(file, {{20, 20}, {60, 20}, {100, 20}});
    auto m = Window();
    Press(*m, 100, 20);
    ASSERT_EQ(m->NodeIndex, 3);
    m->DrawSelection(); // the key handler removes the highlight first
    m->DeleteCurrentNode();
    EXPECT_EQ(m->EditCount(), 2);
    // Deleting the last node makes the one before it current, since NodeIndex may not pass the end
    // of the outline.
    EXPECT_EQ(m->NodeIndex, 2);
    m->DrawSelection();
    m->DeleteCurrentNode();
    EXPECT_EQ(m->EditCount(), 1);
    EXPECT_EQ(m->NodeIndex, 1);
    // One node left: node deletion stops (the key then deletes the object).
    m->DrawSelection();
    m->DeleteCurrentNode();
    EXPECT_EQ(m->EditCount(), 1);
    m->SaveEdits1Click();
    const auto objs = Objects(file);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(NodesOf(*objs[0]), (std::vector<TLongPoint>{{20, 20}}));
}

TEST_F(NodeEditTest, AbandonEditsRestoresBothMovedNodes) {
    const std::string file = Layer("a.lym");
    AddLine(file, kLine);
    auto m = Window();
    Press(*m, 60, 20);
    Press(*m, 60, 20);
    DragTo(*m, 60, 70);
    Release(*m, 60, 70);
    Press(*m, 180, 20);
    Press(*m, 180, 20);
    DragTo(*m, 190, 90);
    Release(*m, 190, 90);
    ASSERT_TRUE(m->EditsPending);
    // Edit1Click brings the Edit menu's items up to date, so it has to run before an item's
    // enabled state is read, here and again after abandoning.
    m->Edit1Click();
    EXPECT_TRUE(m->AbandonEditsAction()->isEnabled());
    m->AbandonEdits1Click();
    EXPECT_FALSE(m->EditsPending);
    EXPECT_EQ(NodesOf(*m->SelObject), kLine);
    EXPECT_EQ(m->EditPoints[1], (ScreenPoint{60, 20}));
    EXPECT_LE(m->NodeIndex, m->EditCount());
    m->Edit1Click();
    EXPECT_FALSE(m->AbandonEditsAction()->isEnabled());
    // Nothing of the moves reached the file.
    m->SaveEdits1Click();
    EXPECT_EQ(NodesOf(*Objects(file)[0]), kLine);

    // After deleting nodes the current node stays within the restored line.
    Press(*m, 180, 20);
    m->DrawSelection();
    m->DeleteCurrentNode();
    EXPECT_EQ(m->NodeIndex, 4);
    m->AbandonEdits1Click();
    EXPECT_EQ(m->EditCount(), 5);
    // The deletion left node 4 current. Abandoning brings back the fifth node but does not move
    // the current node to it.
    EXPECT_EQ(m->NodeIndex, 4);
}

TEST_F(NodeEditTest, ChoosingAnotherToolSavesPendingEdits) {
    const std::string file = Layer("a.lym");
    AddLine(file, kLine);
    auto m = Window();
    Press(*m, 60, 20);
    Press(*m, 60, 20);
    DragTo(*m, 70, 40);
    Release(*m, 70, 40);
    ASSERT_TRUE(m->EditsPending);
    // What the main window does for every map window when a tool is chosen.
    SetCurrentTool(tcSelect);
    // EndNodeEditing has to save by itself, although the current tool is by now no longer the node
    // tool.
    m->EndNodeEditing();
    EXPECT_FALSE(m->Selected);
    EXPECT_FALSE(m->NodeEditing);
    EXPECT_FALSE(m->PopupArmed);
    EXPECT_EQ(NodesOf(*Objects(file)[0])[1], (TLongPoint{70, 40}));
}

TEST_F(NodeEditTest, AltClickMarksAJoinNodeWithARedEllipse) {
    const std::string file = Layer("a.lym");
    AddLine(file, kLine);
    AddLine(file, {{20, 100}, {100, 100}, {180, 100}});
    auto m = Window();
    // The driver is used here only to read pixels from the window; the presses go straight to the
    // handler.
    GuiDriver g(*m);
    Press(*m, 180, 20);
    Press(*m, 100, 100, ssLeft | ssAlt);
    EXPECT_TRUE(m->JoinMarked);
    // JoinIndex is the number of the marked object in the layer and JoinNode the node within it.
    // JoinRect reaches two pixels from the node on each side, so (100, 100) gives 98 to 102.
    EXPECT_EQ(m->JoinIndex, 2);
    EXPECT_EQ(m->JoinNode, 2);
    EXPECT_EQ(m->JoinRect, (ScreenRect{98, 98, 102, 102}));
    // The selection is still the first line.
    EXPECT_EQ(m->SelIndex, 1);
    EXPECT_EQ(m->NodeIndex, 5);
    EXPECT_EQ(g.Color(100, 98), 0x0000FF); // the top of the red ellipse, on white
    m->UpdateNodePopup();
    EXPECT_TRUE(m->JoinAction()->isVisible());
    EXPECT_TRUE(m->ExtendAction()->isVisible());
    EXPECT_FALSE(m->BreakAction()->isVisible()); // the last node

    // Marked on the line itself: no Join, but Fractal in the Edit menu.
    Press(*m, 60, 20, ssLeft | ssAlt);
    m->UpdateNodePopup();
    EXPECT_FALSE(m->JoinAction()->isVisible());
    m->Edit1Click();
    EXPECT_TRUE(m->FractalAction()->isEnabled());
}

TEST_F(NodeEditTest, PopupItemsFollowTheObjectsKind) {
    const std::string file = Layer("a.lym");
    AddLine(file, {{20, 200}, {60, 200}, {100, 200}, {140, 200}}, true, "Pond");
    AddRectObject(file, {200, 20, 300, 80}, 0x00FF00);
    auto m = Window();
    Press(*m, 100, 200);
    m->UpdateNodePopup();
    EXPECT_TRUE(m->InsertAction()->isVisible());
    EXPECT_FALSE(m->ExtendAction()->isVisible());
    EXPECT_FALSE(m->JoinAction()->isVisible());
    EXPECT_TRUE(m->LabelPointAction()->isVisible());
    // Break needs a current node after the second and before the last. Node 3 of 4 passes, and the
    // press on node 2 below does not.
    EXPECT_TRUE(m->BreakAction()->isVisible()); // 2 < 3 < 4
    Press(*m, 60, 200);
    m->UpdateNodePopup();
    EXPECT_FALSE(m->BreakAction()->isVisible());

    Press(*m, 200, 20);
    m->UpdateNodePopup();
    EXPECT_FALSE(m->InsertAction()->isVisible());
    EXPECT_FALSE(m->LabelPointAction()->isVisible());
    // A box's corner cannot be broken, whichever corner it is.
    Press(*m, 300, 80);
    // The corner must lie past node 2, or Break would be hidden by the node's position alone and
    // the check would say nothing about boxes.
    ASSERT_GT(m->NodeIndex, 2);
    m->UpdateNodePopup();
    EXPECT_FALSE(m->BreakAction()->isVisible());
}

TEST_F(NodeEditTest, SetLabelPointMovesTheNameAndStoresItsOffset) {
    const std::string file = Layer("a.lym");
    AddLine(file, kLine, false, "Road");
    auto m = Window();
    Press(*m, 100, 20);
    const ScreenRect before = m->SelNameRect;
    m->SetLabelPoint1Click();
    Press(*m, 150, 120);
    // The press sets the top left corner of the name, and the width must stay as it was, so the
    // name is moved and not resized.
    EXPECT_EQ(m->SelNameRect.Left, 150);
    EXPECT_EQ(m->SelNameRect.Top, 120);
    EXPECT_EQ(m->SelNameRect.Width(), before.Width());
    EXPECT_TRUE(m->EditsPending);
    m->NodeSelect1Click();
    auto objs = Objects(file);
    // The object is freshly read from the file, so its extent is worked out for the window's view
    // before NamePoint is asked where the name falls.
    objs[0]->ScaleExtent(m->View);
    EXPECT_EQ(NamePoint(objs[0]->Entry, m->View), (ScreenPoint{150, 120}));
}

TEST_F(NodeEditTest, TheOutlineFollowsScrollsAndChangesOfView) {
    const std::string file = Layer("a.lym");
    AddLine(file, kLine);
    auto m = Window();
    // Restore Original goes back to OrigView, so the starting view is kept there for the last step
    // of the test.
    m->OrigView = m->View;
    Press(*m, 100, 20);
    Press(*m, 180, 20, ssLeft | ssAlt);
    m->View.OriginX = 10;
    m->View.OriginY = 5;
    m->SelectionViewChanged();
    // Scrolled by (10, 5), node 1 at (20, 20) shows at (10, 15). The join mark on node 5 goes from
    // (180, 20) to (170, 15), and its rectangle again reaches two pixels around that.
    EXPECT_EQ(m->EditPoints[0], (ScreenPoint{10, 15}));
    EXPECT_EQ(m->SelRect.Left, 10);
    EXPECT_EQ(m->JoinRect, (ScreenRect{168, 13, 172, 17}));
    // Twice the zoom.
    m->View = {400, 200, 0, 0, 0};
    m->SelectionViewChanged();
    // 400 pixels for 200 world units doubles each coordinate, so (180, 20) shows at (360, 40).
    // SelectionViewChanged must recompute the outline from the nodes, as shifting the old pixels
    // would not give this.
    EXPECT_EQ(m->EditPoints[4], (ScreenPoint{360, 40}));
    m->RestoreOriginalAction()->trigger();
    EXPECT_EQ(m->EditPoints[4], (ScreenPoint{180, 20}));
}

} // namespace
} // namespace tsy::test
