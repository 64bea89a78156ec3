// View > Mark GM-only: a GM-only object carries a dashed magenta frame in the game master's
// view, and nothing of it shows in player view or on a player export.
#include <QAction>
#include <gtest/gtest.h>

#include "MapTestHost.h"
#include "mapstore/MapDatabase.h"
#include "platform/qt/ImageCanvas.h"

namespace tsy::test {
namespace {

constexpr int32_t kMagenta = 0xFF00FF;

class GMOnlyMarkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDrawingState();
        host.world.SurfaceColour = 0xFFFFFF;
        layer = dir.File("a.lym");
        AddRectObject(layer, {0, 0, 10, 10}, 0x00FF00); // keeps the view at one unit a pixel
        host.world.AddLayer(layer, std::make_unique<TMapLayer>());
        const uint16_t secret = AddRectObject(layer, {100, 100, 200, 150}, 0x0000FF);
        {
            TMapDatabase db(layer);
            TObjEntry e;
            ASSERT_TRUE(db.ReadEntry(secret, e));
            e.GMOnly = 1;
            db.WriteEntry(secret, e);
            db.Close();
        }
        m = NewMapper(host, 417, 318);
        m->View = {417, 417, 0, 0, 0};
        m->InvalidateAll();
    }
    // Magenta pixels on the frame's rows and columns 3 pixels outside the rectangle.
    int MarkPixels(const QImage& img) {
        int n = 0;
        for (int x = 90; x < 210; ++x)
            for (int y : {97, 153}) n += ColorFromPixel(img.pixel(x, y)) == kMagenta;
        for (int y = 90; y < 160; ++y)
            for (int x : {97, 203}) n += ColorFromPixel(img.pixel(x, y)) == kMagenta;
        return n;
    }
    TempDir dir;
    TestHost host;
    std::string layer;
    std::unique_ptr<TMapper> m;
};

TEST_F(GMOnlyMarkTest, MarkedForTheGameMasterOnly) {
    GuiDriver g(*m);
    ASSERT_TRUE(m->MarkGMOnlyAction()->isChecked()) << "on by default";
    EXPECT_GT(MarkPixels(g.Surface()), 60) << "a dashed frame";
    EXPECT_EQ(g.Color(150, 125), 0x0000FF);

    m->PlayerViewAction()->trigger();
    ASSERT_TRUE(m->PlayerViewOn);
    EXPECT_EQ(MarkPixels(g.Surface()), 0);
    EXPECT_EQ(g.Color(150, 125), 0xFFFFFF);

    TPictureExport e;
    e.Width = 400;
    e.Height = 300;
    e.PlayerView = true;
    m->PlayerViewAction()->trigger();
    ASSERT_FALSE(m->PlayerViewOn);
    m->ExportPicture(dir.File("players.png"), e);
    QImage players(QString::fromStdString(dir.File("players.png")));
    ASSERT_FALSE(players.isNull());
    EXPECT_EQ(MarkPixels(players), 0) << "a player export";

    m->MarkGMOnlyAction()->trigger();
    EXPECT_EQ(MarkPixels(g.Surface()), 0);
    EXPECT_EQ(g.Color(150, 125), 0x0000FF) << "the object itself stays";
}

TEST_F(GMOnlyMarkTest, APartialRepaintDrawsTheWholeFrame) {
    GuiDriver g(*m);
    const QImage whole = g.Surface();
    // Only the strip of the frame's left side, outside the object's own bounds.
    m->WindowCanvas().Brush = Brush{0xFFFFFF, bsSolid, nullptr};
    m->WindowCanvas().FillRect({95, 90, 99, 160});
    m->InvalidateScreenRect({95, 90, 99, 160}, false);
    EXPECT_EQ(g.Surface(), whole);
}

} // namespace
} // namespace tsy::test
