// The map window as a document window of a multiple-document frame: activation, placement
// for the world file, closing.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include "MapTestHost.h"

namespace tsy::test {
namespace {

// Puts two map windows into one document frame and follows them through activation, placement and
// closing. Activating a window tells the host and makes that window's level the current one; a
// placement sets the geometry of the surrounding subwindow; closing one window reports to the host
// once and leaves the other.
TEST(MapWindowTest, InAFrameActivationPlacementAndClose) {
    ResetDrawingState();
    TestHost host;
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    auto* a = NewMapper(host, 400, 300).release();
    auto* b = NewMapper(host, 400, 300).release();
    b->View.Level = 4;
    QMdiSubWindow* fa = area.addSubWindow(a);
    QMdiSubWindow* fb = area.addSubWindow(b);
    fa->show();
    fb->show();
    area.setActiveSubWindow(fa);
    area.setActiveSubWindow(fb);
    EXPECT_GE(host.activations, 2);
    EXPECT_EQ(CurrentLevel, 4);

    // Height comes before width here: 330 and 450 give a rectangle 450 wide.
    const TWindowPlacement p{0, 330, 450, 20, 30};
    b->SetWindowPlacement(p);
    EXPECT_EQ(b->WindowPlacement(), p);
    EXPECT_EQ(fb->geometry(), QRect(20, 30, 450, 330));
    b->SetWindowPlacement({2, 330, 450, 20, 30});
    EXPECT_EQ(b->WindowPlacement().State, 2);

    fa->close();
    QApplication::processEvents();
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(area.subWindowList().size(), 1);
}

} // namespace
} // namespace tsy::test
