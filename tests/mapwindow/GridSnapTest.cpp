// The world grid to draw on: View > Snap to Grid puts new points and moved nodes on its
// crossings exactly, and the grid is drawn in its colour over fills but under labels.
#include <QAction>
#include <gtest/gtest.h>

#include "ToolsFixture.h"
#include "world/WorldGrid.h"

namespace tsy::test {
namespace {

class GridSnapTest : public ToolsFixture {
protected:
    void SetUp() override {
        ToolsFixture::SetUp();
        // 25.5 pixels a cell: a crossing lies between pixels, so only a world snap is exact.
        host.world.GridOn = true;
        host.world.GridType = 0;
        host.world.GridSize = 255;
        keptColour = GridColour;
    }
    void TearDown() override {
        GridColour = keptColour;
        ToolsFixture::TearDown();
    }
    void DrawLine() {
        SetCurrentTool(tcLine);
        ClickAt(24, 27);
        ClickAt(52, 49, Qt::RightButton);
    }
    TColorRef32 keptColour = 0;
};

TEST_F(GridSnapTest, NewPointsAndMovedNodesLandOnTheGridExactly) {
    w->SnapToGridAction()->setChecked(true);
    DrawLine();
    auto objs = Objects();
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(Nodes(*objs[0]), (std::vector<TLongPoint>{{255, 255}, {510, 510}}));

    // The second node dragged to near the crossing (765, 510).
    SetCurrentTool(tcNode);
    const ScreenPoint n2 = WorldPointToScreen({510, 510}, w->View);
    ClickAt(n2.x, n2.y);
    ASSERT_TRUE(w->NodeEditing);
    gui->Press(n2.x, n2.y);
    gui->Move(n2.x + 25, n2.y + 2, Qt::LeftButton);
    gui->Release(n2.x + 25, n2.y + 2);
    w->SaveNodeEdits();
    objs = Objects();
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(Nodes(*objs[0]), (std::vector<TLongPoint>{{255, 255}, {765, 510}}));
}

TEST_F(GridSnapTest, WithoutTheItemOrWithoutTheGridPointsStayWhereClicked) {
    const struct {
        const char* when;
        bool snap, gridOn;
    } table[] = {{"Snap to Grid unchecked", false, true}, {"the grid not shown", true, false}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.when);
        w->SnapToGridAction()->setChecked(row.snap);
        host.world.GridOn = row.gridOn;
        DrawLine();
        const auto objs = Objects();
        ASSERT_FALSE(objs.empty());
        EXPECT_EQ(Nodes(*objs.back()), (std::vector<TLongPoint>{{240, 270}, {520, 490}}));
    }
}

TEST_F(GridSnapTest, TheGridIsDrawnInItsColourOverFillsAndUnderLabels) {
    GridColour = 0x008000; // green
    host.world.GridSize = 500; // a line every 50 pixels
    AddRectObject(layer, {0, 0, 4000, 2900}, 0x0000FF); // red under everything
    CurrentStyle.Text = TLabelStyle{"DejaVu Sans", 28, fsBold, 0xFF0000}; // blue
    dialogs.Inputs = {"MMMM"};
    SetCurrentTool(tcLabel);
    ClickAt(60, 30);
    ASSERT_EQ(Objects().size(), 2u);
    Repaint();
    // The line at row 100 runs over the red fill in green, not inverted.
    EXPECT_EQ(gui->Color(200 + 25, 100), 0x008000);
    EXPECT_EQ(gui->Color(200 + 25, 101), 0x0000FF);
    // Row 50 crosses the label: its strokes stand over the line, and nothing there is inverted.
    int blue = 0, green = 0, other = 0;
    for (int x = 62; x < 120; ++x) {
        const int32_t c = gui->Color(x, 50);
        if (c == 0xFF0000) ++blue;
        else if (c == 0x008000) ++green;
        else if (c != 0x0000FF) ++other;
    }
    EXPECT_GT(blue, 5) << "the label's strokes cover the line";
    EXPECT_GT(green, 0) << "the line shows between the strokes";
    EXPECT_LT(other, 12) << "only the strokes' smoothed edges are mixed";
}

} // namespace
} // namespace tsy::test
