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
#include "mapstore/MapDatabase.h"
#include "platform/Errors.h"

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
    EXPECT_EQ(m->PrintMapTo(*job, TMapPrint{}), 1);
    QImage page = static_cast<ImageCanvas&>(job->Page()).Image().copy();
    job->End();
    // The page's units are the window's pixels, as many an inch as fill the page's width.
    const int pw = job->PageWidth(), ph = job->PageHeight();
    ASSERT_LT(pw, ph) << "portrait";
    EXPECT_GE(pw, 400);
    EXPECT_LT(pw, 400 + 9) << "within an inch's unit of the width";
    auto colour = [&](int x, int y) { return ColorFromPixel(page.pixel(x, y)); };
    // The rectangle's black outline runs along the top and left edges of the map.
    EXPECT_EQ(colour(200, 0), 0x000000);
    EXPECT_EQ(colour(200, 150), 0x0000FF);
    EXPECT_EQ(colour(399, 299), 0x0000FF);
    EXPECT_EQ(colour(200, 301), 0xFFFFFF);
    EXPECT_EQ(colour(200, ph - 1), 0xFFFFFF);
    // No selection box (it would cross 75 x 75 map pixels) and no dots on paper.
    int dark = 0;
    for (int y = 2; y < 298; ++y)
        for (int x = 2; x < 398; x += 3) dark += colour(x, y) != 0x0000FF;
    EXPECT_EQ(dark, 0);
    EXPECT_GT(files::Size(pdf), 0);
}

TEST_F(MapPrintTest, ANodeEditedObjectIsPrintedAsEdited) {
    tools::ResetToolState();
    SetCurrentTool(tcNode);
    // The colour on paper at map pixel (x, y).
    auto printed = [&](int x, int y) {
        auto job = PrintJob::ToPdf(dir.File("map.pdf"), "map");
        m->PrintMapTo(*job, TMapPrint{});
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

// A GM-only rectangle and a linked one on the map of the fixture.
class HandoutPrintTest : public MapPrintTest {
protected:
    void SetUp() override {
        MapPrintTest::SetUp();
        const std::string file = host.world.MapLayers.Strings(0);
        secret = AddRectObject(file, {100, 100, 150, 150}, 0x00FF00);
        linked = AddRectObject(file, {250, 100, 300, 150}, 0xFF0000);
        TMapDatabase db(file);
        TObjEntry e;
        ASSERT_TRUE(db.ReadEntry(secret, e));
        e.GMOnly = 1;
        db.WriteEntry(secret, e);
        ASSERT_TRUE(db.ReadEntry(linked, e));
        e.LinkPos = 1; // framed while hot spots are shown
        db.WriteEntry(linked, e);
        db.Close();
        m->HotSpotsOn = true;
        m->InvalidateAll();
    }
    QImage Printed(const TMapPrint& p) {
        auto job = PrintJob::ToPdf(dir.File("print.pdf"), "map");
        m->PrintMapTo(*job, p);
        QImage page = static_cast<ImageCanvas&>(job->Page()).Image().copy();
        job->End();
        return page;
    }
    // Red pixels of the hot-spot frame a pixel outside the linked rectangle.
    static int FramePixels(const QImage& page) {
        int n = 0;
        for (int x = 250; x < 300; ++x) n += ColorFromPixel(page.pixel(x, 99)) != 0x0000FF;
        return n;
    }
    uint16_t secret = 0, linked = 0;
};

TEST_F(HandoutPrintTest, AHandoutLeavesOutGMOnlyObjectsAndHotSpotFrames) {
    const QImage gm = Printed(TMapPrint{});
    EXPECT_EQ(ColorFromPixel(gm.pixel(125, 125)), 0x00FF00);
    EXPECT_GT(FramePixels(gm), 40);
    EXPECT_EQ(ColorFromPixel(gm.pixel(125, 97)), 0xFF00FF) << "the GM-only mark";

    TMapPrint handout;
    handout.Handout = true;
    const QImage players = Printed(handout);
    EXPECT_EQ(ColorFromPixel(players.pixel(125, 125)), 0x0000FF) << "the GM-only object is left out";
    EXPECT_EQ(ColorFromPixel(players.pixel(125, 97)), 0x0000FF) << "and so is its mark";
    EXPECT_EQ(FramePixels(players), 0);
    EXPECT_EQ(ColorFromPixel(players.pixel(275, 125)), 0xFF0000) << "the linked object stays";
    EXPECT_TRUE(m->HotSpotsOn) << "the window keeps its switches";
    EXPECT_FALSE(m->PlayerViewOn);
}

TEST_F(MapPrintTest, AtAScaleTheMapIsTiledOverPagesWithOverlapMarks) {
    // One world unit a pixel, the user's unit a world unit; a blue square near the bottom right.
    AddRectObject(host.world.MapLayers.Strings(0), {380, 280, 390, 290}, 0xFF0000);
    m->InvalidateAll();
    TMapPrint p;
    p.AtScale = true;
    p.UserPerInch = 20; // 96 page units for 20 world units
    auto job = PrintJob::ToPdf(dir.File("tiles.pdf"), "map");
    const int pages = m->PrintMapTo(*job, p);
    QImage last = static_cast<ImageCanvas&>(job->Page()).Image().copy();
    job->End();
    ASSERT_EQ(job->Dpi(), 96);
    const int pw = job->PageWidth(), ph = job->PageHeight(), overlap = 24;
    // 400 x 300 world units are 1920 x 1440 page units.
    const int cols = (1920 - overlap + pw - overlap - 1) / (pw - overlap);
    const int rows = (1440 - overlap + ph - overlap - 1) / (ph - overlap);
    EXPECT_EQ(pages, cols * rows);
    ASSERT_GT(pages, 1);
    const int x0 = (cols - 1) * (pw - overlap), y0 = (rows - 1) * (ph - overlap);
    // The blue square's middle, world (385, 285), at 4.8 page units a world unit.
    EXPECT_EQ(ColorFromPixel(last.pixel(1848 - x0, 1368 - y0)), 0xFF0000);
    EXPECT_EQ(ColorFromPixel(last.pixel(1848 - x0 - 30, 1368 - y0)), 0x0000FF);
    // The last page has neighbours to its left (if there are columns) and above (if rows).
    if (cols > 1) {
        EXPECT_EQ(ColorFromPixel(last.pixel(overlap, 1)), 0x808080);
    }
    if (rows > 1) {
        EXPECT_EQ(ColorFromPixel(last.pixel(1, overlap)), 0x808080);
    }
    EXPECT_NE(ColorFromPixel(last.pixel(overlap, ph / 2)), 0x808080) << "marks only in the margin";

    // As figures, the same pages go into the file.
    {
        auto vector = PrintJob::ToPdf(dir.File("vector.pdf"), "map", true);
        EXPECT_EQ(m->PrintMapTo(*vector, p), pages);
        vector->End();
    }
    const std::string pdf = ReadFileBytes(dir.File("vector.pdf"));
    int pageObjects = 0;
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        pageObjects += pdf.compare(at, 12, "/Type /Pages") != 0;
    EXPECT_EQ(pageObjects, pages);

    p.UserPerInch = 0.01;
    auto tooMany = PrintJob::ToPdf(dir.File("many.pdf"), "map");
    EXPECT_THROW(m->PrintMapTo(*tooMany, p), EConvertError);
}

// The print dialog answered with a PDF file and the choices given.
class PrintDialogHost : public TestHost {
public:
    TMapPrint answer;
    int asked = 0;
    bool ExecutePrintDialog(TMapPrint& p, const std::string&) override {
        ++asked;
        p = answer;
        return true;
    }
};

TEST(MapPrint, APdfFileHoldsTheMapAsFiguresAndTextAsText) {
    ResetDrawingState();
    TempDir dir;
    PrintDialogHost host;
    host.AddRectLayer(dir, "a.lym", {0, 0, 1000, 1000}, 0x0000FF);
    auto m = NewMapper(host, 417, 318);
    m->View = {417, 417, 0, 0, 0};
    ScriptedDialogs dialogs;
    dialogs.Inputs = {"Ye Olde Handout"};
    tools::ResetToolState();
    SetCurrentTool(tcLabel);
    GuiDriver g(*m);
    g.Click(50, 50);
    tools::ResetToolState();
    dialogs.FileNames.push_back(dir.File("out.pdf"));
    host.answer.Handout = true;
    host.answer.ToPdfFile = true;
    m->PrintMap();
    EXPECT_EQ(host.asked, 1);
    ASSERT_EQ(dialogs.FileDialogs.size(), 1u);
    const std::string pdf = ReadFileBytes(dir.File("out.pdf"));
    EXPECT_NE(pdf.find("/BaseFont"), std::string::npos) << "text stays text";
    EXPECT_EQ(pdf.find("/Subtype /Image"), std::string::npos) << "figures, not a picture of the page";
    // Cancelled: nothing printed, nothing said.
    m->PrintMap();
    EXPECT_TRUE(dialogs.Messages.empty());
}

} // namespace
} // namespace tsy::test
