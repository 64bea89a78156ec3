// Node editing through the window's own events: presses, drags, keys and the popup as a user
// gives them.
#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

#include "MapTestHost.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/ToolState.h"
#include "platform/RecordingCanvas.h"
#include "support/GuiDriver.h"
#include "support/ScriptedDialogs.h"

namespace tsy::test {
namespace {

// Loads the objects a layer file holds, in entry order, into a list the caller owns. Entry numbers
// start at 1, and an entry is skipped when it cannot be read, has no positive DataPos or fails to
// load, so a place in the list need not match an entry number.
std::vector<std::unique_ptr<TMapObj>> ReadLayerObjects(const std::string& file) {
    std::vector<std::unique_ptr<TMapObj>> out;
    TMapDatabase db(file, TMapDatabase::OpenMode::ReadOnly);
    for (int n = 1; n <= db.Count(); ++n) {
        TObjEntry e;
        std::unique_ptr<TMapObj> obj;
        if (db.ReadEntry(static_cast<uint16_t>(n), e) && e.DataPos > 0 && db.LoadObject(static_cast<uint16_t>(n), obj))
            out.push_back(std::move(obj));
    }
    db.Close();
    return out;
}

class NodeEditGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDrawingState();
        tools::ResetToolState();
        // The node tool is chosen after the reset, since the reset could otherwise undo the
        // choice.
        SetCurrentTool(tcNode);
        host.world.SurfaceColour = 0xFFFFFF;
        file = dir.File("a.lym");
        TMapLine line;
        RecordingCanvas c;
        for (TLongPoint p : std::vector<TLongPoint>{{20, 20}, {60, 20}, {100, 20}}) line.AddPoint(p, c, TViewTransform{});
        TMapDatabase db(file);
        db.AddObject(line);
        db.Close();
        host.world.AddLayer(file, std::make_unique<TMapLayer>());
        m = NewMapper(host, 400, 300);
        // 400 pixels show 400 world units from (0, 0), so mouse positions in these tests equal
        // world coordinates. The view is assigned directly, hence the InvalidateAll after it.
        m->View = {400, 400, 0, 0, 0};
        m->InvalidateAll();
    }
    void TearDown() override {
        m.reset();
        tools::ResetToolState();
    }
    TempDir dir;
    TestHost host;
    ScriptedDialogs ui;
    std::string file;
    std::unique_ptr<TMapper> m;
};

TEST_F(NodeEditGuiTest, DragAfterTheFirstPressMovesNothingThenTheSecondDragDoes) {
    GuiDriver g(*m);
    g.Press(60, 20);
    g.Move(60, 50, Qt::LeftButton);
    g.Release(60, 50);
    EXPECT_EQ(m->NodeIndex, 2);
    EXPECT_FALSE(m->EditsPending);
    g.Press(60, 20);
    g.Move(62, 30, Qt::LeftButton);
    g.Move(64, 40, Qt::LeftButton);
    g.Release(64, 40);
    EXPECT_TRUE(m->EditsPending);
    // EditPoints counts from 0 and NodeIndex from 1, so node 2 is entry 1. The moved segment, (20,
    // 20) to (64, 40), has its middle at (42, 30), the pixel sampled next.
    EXPECT_EQ(m->EditPoints[1], (ScreenPoint{64, 40}));
    // The outline is on screen: a pixel of the moved segment is dark.
    EXPECT_NE(g.Color(42, 30), 0xFFFFFF);
}

TEST_F(NodeEditGuiTest, DeleteTakesNodesThenTheObject) {
    GuiDriver g(*m);
    g.Click(100, 20);
    ASSERT_TRUE(m->Selected);
    g.Key(Qt::Key_Delete);
    g.Key(Qt::Key_Delete);
    // Two Deletes take the line from three nodes to one. The third finds a single node and removes
    // the object, from the file as well.
    EXPECT_EQ(m->EditCount(), 1);
    EXPECT_TRUE(m->Selected);
    g.Key(Qt::Key_Delete);
    EXPECT_FALSE(m->Selected);
    EXPECT_TRUE(ReadLayerObjects(file).empty());
}

// A region of the given nodes appended to the window's layer.
void AddRegion(const std::string& file, const std::vector<TLongPoint>& nodes) {
    TMapRegion region;
    RecordingCanvas c;
    for (TLongPoint p : nodes) region.AddPoint(p, c, TViewTransform{});
    TMapDatabase db(file);
    db.AddObject(region);
    db.Close();
}

TEST_F(NodeEditGuiTest, DeleteTakesARegionsNodesThenTheRegion) {
    // The region joins the line from SetUp as a second object, so the last checks also show that
    // deleting it leaves the line alone.
    AddRegion(file, {{200, 100}, {300, 100}, {300, 200}});
    GuiDriver g(*m);
    g.Click(300, 200);
    ASSERT_TRUE(m->Selected);
    g.Key(Qt::Key_Delete);
    g.Key(Qt::Key_Delete);
    EXPECT_EQ(m->SelObject->NodeCount, 1);
    EXPECT_TRUE(m->Selected);
    g.Key(Qt::Key_Delete);
    EXPECT_FALSE(m->Selected);
    const auto objs = ReadLayerObjects(file);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0]->Kind(), okLine);
}

TEST_F(NodeEditGuiTest, FreehandExtendOverOnePixelTwiceKeepsOutlineAndLineInStep) {
    GuiDriver g(*m);
    g.Click(100, 20);
    ASSERT_EQ(m->NodeIndex, 3);
    m->ExtendAction()->trigger();
    // The second move repeats pixel (120, 40) and adds no node, so two nodes are added in all. If
    // only the outline or only the object took the repeat, the counts would part.
    for (QPoint p : {QPoint(120, 40), QPoint(120, 40), QPoint(140, 40)}) g.Move(p.x(), p.y(), Qt::LeftButton);
    EXPECT_EQ(m->EditCount(), m->SelObject->NodeCount);
    // Taking back both extended points leaves the line as it was, every real node kept.
    g.Key(Qt::Key_Delete);
    g.Key(Qt::Key_Delete);
    EXPECT_EQ(m->EditCount(), m->SelObject->NodeCount);
    m->SaveEditsAction()->trigger();
    const auto objs = ReadLayerObjects(file);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(NodesOf(*objs[0]), (std::vector<TLongPoint>{{20, 20}, {60, 20}, {100, 20}}));
}

TEST_F(NodeEditGuiTest, InsertingBeforeARegionsFirstNodeClosesTheOutlineThere) {
    AddRegion(file, {{200, 100}, {300, 100}, {300, 200}});
    GuiDriver g(*m);
    g.Click(200, 100);
    ASSERT_EQ(m->NodeIndex, 1);
    m->InsertAction()->trigger();
    g.Click(180, 160);
    // A region's outline ends with a copy of its first node, so a node inserted before the first
    // appears in the last entry too.
    EXPECT_EQ(m->EditPoints.back(), (ScreenPoint{180, 160}));
    // The closing segment runs from the last node to the new first one.
    EXPECT_NE(g.Color(240, 180), 0xFFFFFF);
    // (250, 150) is the middle of the old closing segment, (300, 200) to (200, 100), which must be
    // gone. The new one, (300, 200) to (180, 160), passes through (240, 180).
    EXPECT_EQ(g.Color(250, 150), 0xFFFFFF);
}

TEST_F(NodeEditGuiTest, ARightClickOpensTheNodePopup) {
    GuiDriver g(*m);
    g.Click(60, 20);
    g.Click(60, 20, Qt::RightButton);
    EXPECT_TRUE(m->NodePopup()->isVisible());
    EXPECT_TRUE(m->InsertAction()->isVisible());
    // Break is offered for a node after the second and before the last, so node 2 of 3 does not
    // qualify.
    EXPECT_FALSE(m->BreakAction()->isVisible());
    m->NodePopup()->hide();

    // Its items: insert at a click, then Save Edits stores the line and ends editing.
    m->InsertAction()->trigger();
    g.Click(40, 40);
    EXPECT_EQ(m->EditCount(), 4);
    m->SaveEditsAction()->trigger();
    EXPECT_FALSE(m->Selected);
    const auto objs = ReadLayerObjects(file);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0]->NodeCount, 4);
    // The click goes in before the current node 2 and becomes node 2 itself, while (60, 20) moves
    // up to node 3. GetNode counts from 1.
    EXPECT_EQ(objs[0]->GetNode(2), (TLongPoint{40, 40}));
}

} // namespace
} // namespace tsy::test
