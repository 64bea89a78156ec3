// Moving about the map without the tools: the wheel scrolls (Shift sideways), Ctrl+wheel zooms
// about the pointer, the middle button or Space with the left button drags the map, the arrow
// keys scroll and + and - zoom.
#include <QApplication>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "MapTestHost.h"
#include "mapwindow/ToolState.h"
#include "platform/qt/ImageCanvas.h"

namespace tsy::test {
namespace {

class NavigateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDrawingState();
        tools::ResetToolState();
        host.world.SurfaceColour = 0xFFFFFF;
        layer = host.AddRectLayer(dir, "a.lym", {5000, 7000, 6000, 7050}, 0x0000FF);
        m = NewMapper(host, 400, 300); // 2.5 world units a pixel
        QApplication::setWheelScrollLines(3);
    }
    void TearDown() override { tools::ResetToolState(); }
    TempDir dir;
    TestHost host;
    std::string layer;
    std::unique_ptr<TMapper> m;
};

TEST_F(NavigateTest, TheWheelScrollsAsTheScrollBarsDoAndCtrlZoomsAboutThePointer) {
    GuiDriver g(*m);
    const struct {
        const char* turn;
        int dx, dy;
        Qt::KeyboardModifiers mods;
        int32_t movedX, movedY;
    } table[] = {
        {"a notch towards the user scrolls down three lines of 8 pixels", 0, -120, Qt::NoModifier, 0, 60},
        {"a notch away scrolls up", 0, 120, Qt::NoModifier, 0, -60},
        {"with Shift it scrolls sideways", 0, -120, Qt::ShiftModifier, 60, 0},
        {"a tilt to the left scrolls left", 120, 0, Qt::NoModifier, -60, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.turn);
        const TViewTransform before = m->View;
        g.WheelAt(100, 100, row.dx, row.dy, row.mods);
        EXPECT_EQ(m->View.OriginX, before.OriginX + row.movedX);
        EXPECT_EQ(m->View.OriginY, before.OriginY + row.movedY);
        EXPECT_EQ(m->View.ScaleDen, before.ScaleDen);
    }
    EXPECT_EQ(m->VScrollbar->value(), static_cast<int>(MulDivRound(32767, m->View.OriginY, WorldMax - 705)));

    // Ctrl: the world point under the pointer stays under it.
    const TLongPoint under = m->ScreenToWorld(100, 50);
    g.WheelAt(100, 50, 0, 120, Qt::ControlModifier);
    EXPECT_EQ(m->View.ScaleDen, 800);
    EXPECT_EQ(m->ScreenToWorld(100, 50), under);
    g.WheelAt(100, 50, 0, -120, Qt::ControlModifier);
    EXPECT_EQ(m->View.ScaleDen, 1000);
    EXPECT_EQ(m->ScreenToWorld(100, 50), under);
}

TEST_F(NavigateTest, TheMiddleButtonAndSpaceDragTheMapWithoutDrawing) {
    SetCurrentTool(tcLine);
    GuiDriver g(*m);
    const TViewTransform start = m->View;
    // Held on the rectangle's top strip (world 7000..7050, rows 0..20) and dragged 40 right, 20 down.
    g.Press(100, 10, Qt::MiddleButton);
    g.Move(120, 20, Qt::MiddleButton);
    g.Move(140, 30, Qt::MiddleButton);
    g.Release(140, 30, Qt::MiddleButton);
    EXPECT_EQ(m->View.OriginX, start.OriginX - 100);
    EXPECT_EQ(m->View.OriginY, start.OriginY - 50);
    EXPECT_EQ(g.Color(200, 30), 0x0000FF) << "the rectangle moved with the pointer";
    EXPECT_EQ(g.Color(200, 10), 0xFFFFFF);

    g.Key(Qt::Key_Space);
    g.Press(140, 30);
    g.Move(100, 10, Qt::LeftButton);
    g.Release(100, 10);
    g.KeyUp(Qt::Key_Space);
    EXPECT_EQ(m->View, start);
    EXPECT_FALSE(m->ToolActive) << "no line was begun";
    EXPECT_EQ(ReadLayerObjects(layer).size(), 1u);

    // Without Space the left button draws again.
    g.Click(100, 100);
    EXPECT_TRUE(m->ToolActive);
    // While a line is under way its points are window pixels: the wheel waits.
    g.WheelAt(100, 100, 0, -120);
    EXPECT_EQ(m->View, start);
}

TEST_F(NavigateTest, ArrowKeysScrollAndPlusAndMinusZoomAboutTheMiddle) {
    GuiDriver g(*m);
    const TViewTransform start = m->View;
    const struct {
        int key;
        int32_t dx, dy;
    } table[] = {
        {Qt::Key_Down, 0, 20}, {Qt::Key_Right, 20, 20}, {Qt::Key_Up, 20, 0}, {Qt::Key_Left, 0, 0}};
    for (const auto& row : table) {
        g.Key(row.key);
        EXPECT_EQ(m->View.OriginX, start.OriginX + row.dx) << row.key;
        EXPECT_EQ(m->View.OriginY, start.OriginY + row.dy) << row.key;
    }
    const TLongPoint middle = m->ScreenToWorld(m->MapWidth() / 2, m->MapHeight() / 2);
    g.Key(Qt::Key_Plus);
    EXPECT_EQ(m->View.ScaleDen, 500);
    EXPECT_EQ(m->PrevView.ScaleDen, 1000) << "Previous View returns";
    g.Key(Qt::Key_Minus);
    EXPECT_EQ(m->View.ScaleDen, 1000);
    EXPECT_EQ(m->ScreenToWorld(m->MapWidth() / 2, m->MapHeight() / 2), middle);
}

} // namespace
} // namespace tsy::test
