// The player display through the main window as a game master works it: opened from the
// Window menu, following a map window or pinned, the fog revealed and hidden with the tools
// and taken back with Undo, saved and reopened with the world, on a second screen.
#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>

#include "../shell/MainFixture.h"
#include "mapwindow/ToolState.h"
#include "platform/System.h"
#include "platform/qt/Colors.h"
#include "player/PlayerControl.h"
#include "player/PlayerFile.h"
#include "support/GuiDriver.h"

namespace tsy::test {
namespace {

constexpr TColorRef32 kRoom = 0x0000C000;   // green
constexpr TColorRef32 kSecret = 0x000000FF; // red, GM only
constexpr TColorRef32 kFog = 0x00403020;

int CountColour(const QImage& img, TColorRef32 c) {
    const QRgb want = ToQColor(c).rgb();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
    return n;
}

class PlayerDisplayTest : public MainFixture {
  protected:
    void SetUp() override {
        MainFixture::SetUp();
        tools::ResetToolState();
        file = File("keep.lym");
        {
            TMapDatabase db(file);
            TMapRegion room;
            room.Normalized = false;
            room.Fill = TFillStyle{bsSolid, 0, kRoom};
            for (TLongPoint p : std::vector<TLongPoint>{{100, 100}, {200, 100}, {200, 200}, {100, 200}})
                room.InsertNode(room.NodeCount + 1, p);
            db.AddObject(room);
        }
        AddRectObject(file, {220, 120, 260, 160}, kSecret);
        {
            TMapDatabase db(file);
            std::unique_ptr<TMapObj> door;
            db.LoadObject(2, door);
            door->Entry.GMOnly = 1;
            db.WriteEntry(2, door->Entry);
        }
        form->AddLayerFile(file);
        a = Maps().at(0);
        GuiDriver(*a).Resize(417, 318); // a map area of 400 x 300
        a->View = {417, 417, 0, 0, 0};  // a pixel is a world unit
        a->InvalidateAll();
        form->Player().SetFogColour(kFog);
    }
    void TearDown() override {
        tools::ResetToolState();
        MainFixture::TearDown();
    }

    TPlayerDisplay& Open() {
        form->Item("PlayerDisplay1")->trigger();
        TPlayerDisplay* d = form->Player().Display();
        EXPECT_TRUE(d && d->isVisible());
        d->resize(400, 300);
        QApplication::processEvents();
        return *d;
    }
    // The display's pixel at a world point.
    TColorRef32 ShownAt(TPlayerDisplay& d, TLongPoint p) {
        const ScreenPoint s = WorldToScreen(p.X - d.View().OriginX, p.Y - d.View().OriginY, d.View());
        return FromQColor(QColor(d.Surface().pixel(s.x, s.y)));
    }
    void Drag(TToolCode tool, int x1, int y1, int x2, int y2) {
        SetCurrentTool(tool);
        GuiDriver g(*a);
        g.Move(x1, y1);
        g.Press(x1, y1);
        g.Move((x1 + x2) / 2, (y1 + y2) / 2, Qt::LeftButton);
        g.Move(x2, y2, Qt::LeftButton);
        g.Release(x2, y2);
    }
    QString UndoText() {
        a->Edit1Click();
        return a->UndoAction()->text();
    }

    std::string file;
    TMapper* a = nullptr;
};

TEST_F(PlayerDisplayTest, ShowsThePlayerViewOfItsMapWindowWithoutGMOnlyObjectsOrTakingTheKeyboard) {
    form->activateWindow();
    QApplication::processEvents();
    QWidget* active = QApplication::activeWindow();
    TPlayerDisplay& d = Open();
    EXPECT_TRUE(d.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(d.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(d.isWindow());
    EXPECT_FALSE(d.testAttribute(Qt::WA_QuitOnClose)); // leaving the main window ends the program
    EXPECT_EQ(QApplication::activeWindow(), active)
        << QApplication::activeWindow()->objectName().toStdString() << " after "
        << active->objectName().toStdString();
    EXPECT_TRUE(form->Item("PlayerDisplay1")->isChecked());
    EXPECT_EQ(form->Player().Followed(), a);
    // Everything starts hidden from the players.
    EXPECT_EQ(CountColour(d.Surface(), kFog), 400 * 300);

    form->Player().RevealAll();
    // The same view painted by a map window in player view: the same pixels.
    TMapper* b = form->NewMapWindow();
    GuiDriver(*b).Resize(417, 318);
    b->View = d.View();
    b->PlayerViewOn = true;
    b->InvalidateAll();
    const QImage expected = GuiDriver(*b).Surface().copy(0, 0, 400, 300);
    EXPECT_EQ(d.Surface().convertToFormat(expected.format()), expected);
    EXPECT_GT(CountColour(d.Surface(), kRoom), 1000);
    EXPECT_EQ(CountColour(d.Surface(), kSecret), 0);
    EXPECT_GT(CountColour(GuiDriver(*a).Surface(), kSecret), 1000); // the GM sees the door

    d.close(); // by the window system
    EXPECT_FALSE(form->Item("PlayerDisplay1")->isChecked());
    EXPECT_FALSE(form->Player().Settings().Open);
    form->SpeedButton("PlayerDisplayBtn")->click();
    EXPECT_TRUE(d.isVisible());
    form->SpeedButton("PlayerDisplayBtn")->click();
    EXPECT_FALSE(d.isVisible());
}

TEST_F(PlayerDisplayTest, FollowsPanZoomAndLevelAtOnceAndHoldsItsViewWhenPinned) {
    a->View = {417, 834, 0, 0, 0}; // two world units a pixel
    TPlayerDisplay& d = Open();
    EXPECT_EQ(ShownAt(d, {150, 150}), kFog);
    const TViewTransform start = d.View();
    a->Scroll(false, TScrollCode::scLineDown); // 8 pixels to the right
    EXPECT_EQ(d.View().OriginX, start.OriginX + 16);
    a->ZoomIn({200, 150}, {200, 150});
    EXPECT_LT(d.View().ScaleDen, start.ScaleDen);
    a->SetLevel(2);
    EXPECT_EQ(d.View().Level, 2);
    a->SetLevel(0);

    form->findChild<QAction*>("PinView1")->trigger();
    const TViewTransform pinned = d.View();
    a->Scroll(false, TScrollCode::scLineDown);
    a->SetLevel(1);
    EXPECT_EQ(d.View(), pinned);
    a->SetLevel(0);
    // A box drawn with the players' area tool shows that area to them.
    a->View = {417, 417, 0, 0, 0};
    Drag(tcShowArea, 100, 100, 200, 200);
    const TLongPoint centre = ScreenToWorld(d.View(), 200, 150);
    EXPECT_NEAR(centre.X, 150, 2);
    EXPECT_NEAR(centre.Y, 150, 2);
    EXPECT_NEAR(d.View().ScaleDen, 100 * 400 / 300, 2); // the box's height fills the display
    // The game master sees the players' area framed in the map window.
    EXPECT_GT(CountColour(GuiDriver(*a).Surface(), 0x0000AAFF), 100);
}

TEST_F(PlayerDisplayTest, FogToolsRevealAndHideAndEveryChangeIsAStepOfUndo) {
    TPlayerDisplay& d = Open();
    // One click on the room reveals it, walls and all, and nothing beside it.
    SetCurrentTool(tcRevealObject);
    GuiDriver(*a).Click(150, 150);
    EXPECT_EQ(ShownAt(d, {150, 150}), kRoom);
    EXPECT_EQ(ShownAt(d, {210, 150}), kFog);
    EXPECT_EQ(UndoText(), "&Undo Reveal Room");

    Drag(tcHideRect, 120, 120, 180, 180);
    EXPECT_EQ(ShownAt(d, {150, 150}), kFog);
    EXPECT_EQ(ShownAt(d, {110, 110}), kRoom);

    SetCurrentTool(tcRevealPolygon);
    GuiDriver g(*a);
    // Esc drops a polygon begun and leaves nothing of it on the map.
    const QImage before = g.Surface();
    g.Click(60, 60);
    g.Move(90, 60);
    g.Click(90, 60);
    g.Move(90, 90);
    g.Key(Qt::Key_Escape);
    EXPECT_EQ(g.Surface(), before);
    EXPECT_EQ(form->Player().Fog().Areas(0).size(), 2u);
    // Delete takes back the last corner: (200, 130) goes, the triangle below is revealed.
    g.Click(130, 130);
    g.Move(200, 130);
    g.Click(200, 130);
    g.Key(Qt::Key_Delete);
    g.Move(170, 130);
    g.Move(170, 130);
    g.Click(170, 130);
    g.Move(150, 170);
    g.DoubleClick(150, 170);
    EXPECT_EQ(ShownAt(d, {150, 145}), kRoom);
    EXPECT_EQ(form->Player().Fog().Areas(0).size(), 3u);
    EXPECT_EQ(form->Player().Fog().Areas(0).back().Points.size(), 3u);

    // Show Fog dims in the GM window what the players do not see.
    const TColorRef32 plain = GuiDriver(*a).Color(110, 150);
    const TColorRef32 outside = GuiDriver(*a).Color(300, 250);
    a->findChild<QAction*>("ShowFog1")->trigger();
    EXPECT_EQ(GuiDriver(*a).Color(110, 150), plain);
    EXPECT_NE(GuiDriver(*a).Color(300, 250), outside);

    a->Undo1Click();
    EXPECT_EQ(ShownAt(d, {150, 145}), kFog);
    a->Undo1Click();
    EXPECT_EQ(ShownAt(d, {150, 150}), kRoom);
    a->Undo1Click();
    EXPECT_EQ(ShownAt(d, {110, 110}), kFog);
    EXPECT_TRUE(form->Player().Fog().Areas(0).empty());
    a->Redo1Click();
    EXPECT_EQ(ShownAt(d, {110, 110}), kRoom);

    form->findChild<QAction*>("RevealAll1")->trigger();
    EXPECT_EQ(CountColour(d.Surface(), kFog), 0);
    EXPECT_EQ(UndoText(), "&Undo Reveal All");
    form->findChild<QAction*>("HideAll1")->trigger();
    EXPECT_EQ(CountColour(d.Surface(), kFog), 400 * 300);
    a->Undo1Click();
    EXPECT_EQ(CountColour(d.Surface(), kFog), 0);
}

TEST_F(PlayerDisplayTest, ItsViewGridAndFogComeBackWithTheWorldAndADamagedFileIsReported) {
    TPlayerDisplay& d = Open();
    SetCurrentTool(tcRevealObject);
    GuiDriver(*a).Click(150, 150);
    form->findChild<QAction*>("PlayerGrid1")->trigger();
    Drag(tcShowArea, 100, 100, 200, 200);
    const TViewTransform view = d.View();
    const TFog fog = form->Player().Fog();
    form->SaveWorld(File("keep.wld"));
    ASSERT_TRUE(files::Exists(File("keep.FOG")));

    form->NewWorld1Click();
    EXPECT_FALSE(form->Player().Display()->isVisible());
    EXPECT_TRUE(form->Player().Fog().Levels().empty());

    form->OpenWorld(File("keep.wld"));
    TPlayerDisplay* back = form->Player().Display();
    ASSERT_TRUE(back && back->isVisible());
    back->resize(400, 300);
    EXPECT_EQ(back->View(), view);
    EXPECT_TRUE(back->GridShown());
    EXPECT_TRUE(form->Player().Settings().Pinned);
    EXPECT_EQ(form->Player().Fog(), fog);
    EXPECT_EQ(form->Player().Settings().FogColour, kFog);
    EXPECT_TRUE(ui.Texts().empty());

    WriteFileBytes(File("keep.FOG"), "TFOG\x01");
    form->OpenWorld(File("keep.wld"));
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_EQ(ui.Texts()[0],
              "The player display file keep.FOG is damaged: the file ends early. The world opens "
              "without its fog and player display.");
    EXPECT_EQ(Maps().size(), 1u);
    EXPECT_FALSE(form->Player().Display()->isVisible());
}

TEST_F(PlayerDisplayTest, GoesFullScreenOnTheChosenScreenAndRemembersIt) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "the tests' screen layout gives two screens";
    TPlayerDisplay& d = Open();
    form->Player().ShowOnScreen("Table");
    QApplication::processEvents();
    EXPECT_TRUE(d.isFullScreen());
    EXPECT_EQ(d.screen()->name(), "Table");
    EXPECT_EQ(d.geometry(), screens[1]->geometry());
    EXPECT_EQ(d.View().ScaleNum, 1280);
    form->SaveWorld(File("keep.wld"));
    EXPECT_EQ(ReadPlayerFile(File("keep.FOG")).Display.Screen, "Table");

    form->OpenWorld(File("keep.wld"));
    QApplication::processEvents();
    TPlayerDisplay* back = form->Player().Display();
    ASSERT_TRUE(back && back->isVisible());
    EXPECT_TRUE(back->isFullScreen());
    EXPECT_EQ(back->screen()->name(), "Table");
    form->Player().ShowOnScreen("");
    QApplication::processEvents();
    EXPECT_FALSE(back->isFullScreen());
}

} // namespace
} // namespace tsy::test
