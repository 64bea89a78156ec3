// Printing the map: one page, the map area scaled isotropically from the top-left corner,
// without the selection or the drawing-grid dots, a node-edited object as edited.
#include <QPrinterInfo>
#include <gtest/gtest.h>

#include "MapTestHost.h"
#include "mapwindow/ToolState.h"
#include "platform/System.h"
#include "platform/qt/ImageCanvas.h"
#include "platform/qt/Printer.h"
#include "support/GuiDriver.h"
#include "support/ScriptedDialogs.h"

namespace tsy::test {
namespace {

class MapPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDrawingState();
        host.world.SurfaceColour = 0xFFFFFF;
        // Red over the whole 400 x 300 map area.
        host.AddRectLayer(dir, "a.lym", {0, 0, 1000, 1000}, 0x0000FF);
        m = NewMapper(host, 400 + TMapper::VScrollWidth, 300 + TMapper::StatusBarHeight);
        m->View = {417, 417, 0, 0, 0};
    }
    TempDir dir;
    TestHost host;
    std::unique_ptr<TMapper> m;
};

TEST_F(MapPrintTest, MapFillsThePageWidthAndThreeQuartersOfItHigh) {
    m->Selected = true;
    m->SelRect = {50, 50, 100, 100};
    m->SetDrawingGridShown(true);
    const std::string pdf = dir.File("map.pdf");
    auto job = PrintJob::ToPdf(pdf, "map");
    m->PrintMapTo(*job);
    QImage page = static_cast<ImageCanvas&>(job->Page()).Image().copy();
    job->End();
    const int pw = job->PageWidth(), ph = job->PageHeight();
    ASSERT_LT(pw, ph) << "portrait";
    const int mapH = (pw * 3 + 2) / 4;
    auto colour = [&](int x, int y) { return ColorFromPixel(page.pixel(x, y)); };
    // The rectangle's black outline runs along the top and left edges of the map.
    EXPECT_EQ(colour(pw / 2, 2), 0x000000);
    EXPECT_EQ(colour(pw / 2, mapH / 2), 0x0000FF);
    EXPECT_EQ(colour(pw - 1, mapH - 1), 0x0000FF);
    EXPECT_EQ(colour(pw - 1, mapH + 1), 0xFFFFFF);
    EXPECT_EQ(colour(pw / 2, ph - 1), 0xFFFFFF);
    // No selection box (it would cross 75 x 75 map pixels) and no dots on paper.
    int dark = 0;
    for (int y = mapH / 20; y < mapH - 4; ++y)
        for (int x = 8; x < pw - 4; x += 3) dark += colour(x, y) != 0x0000FF;
    EXPECT_EQ(dark, 0);
    EXPECT_GT(files::Size(pdf), 0);
}

TEST_F(MapPrintTest, ANodeEditedObjectIsPrintedAsEdited) {
    tools::ResetToolState();
    SetCurrentTool(tcNode);
    // The colour on paper at map pixel (x, y).
    auto printed = [&](int x, int y) {
        auto job = PrintJob::ToPdf(dir.File("map.pdf"), "map");
        m->PrintMapTo(*job);
        const QImage page = static_cast<ImageCanvas&>(job->Page()).Image().copy();
        job->End();
        const double k = job->PageWidth() / 400.0;
        return ColorFromPixel(page.pixel(int(x * k), int(y * k)));
    };
    GuiDriver g(*m);
    g.Click(0, 0);
    ASSERT_TRUE(m->NodeEditing);
    EXPECT_EQ(printed(50, 50), 0x0000FF);
    // The rectangle's top-left corner dragged from (0, 0) to (100, 100), not yet saved.
    g.Press(0, 0);
    g.Move(100, 100, Qt::LeftButton);
    g.Release(100, 100);
    ASSERT_TRUE(m->EditsPending);
    EXPECT_EQ(printed(50, 50), 0xFFFFFF);
    EXPECT_EQ(printed(200, 200), 0x0000FF);
    tools::ResetToolState();
}

TEST_F(MapPrintTest, WithoutAPrinterTheUserNamesAPdfFile) {
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed";
    ScriptedDialogs dialogs;
    dialogs.FileNames.push_back(dir.File("out.pdf"));
    m->PrintMap();
    ASSERT_EQ(dialogs.FileDialogs.size(), 1u);
    EXPECT_GT(files::Size(dir.File("out.pdf")), 1000);
    // Cancelled: nothing printed, nothing said.
    m->PrintMap();
    EXPECT_FALSE(files::Exists(dir.File("again.pdf")));
    EXPECT_TRUE(dialogs.Messages.empty());
}

} // namespace
} // namespace tsy::test
