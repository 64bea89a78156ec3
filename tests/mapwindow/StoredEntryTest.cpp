// What the map window's rewrites of one object leave in its layer file: selecting and following
// a link leave every byte alone; GM toggle, a move by nothing and renaming change only what they
// stand for, for every kind of object, at a zoom whose pixels do not fall on world units.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <deque>
#include <gtest/gtest.h>

#include "MapTestHost.h"
#include "links/LinkDatabase.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/ToolState.h"
#include "platform/RecordingCanvas.h"
#include "platform/System.h"
#include "platform/qt/ImageCanvas.h"
#include "support/ScriptedDialogs.h"

namespace tsy::test {
namespace {

// A chooser that answers the first entry, while the window under it loses the activation as it
// does under a real modal list.
class ChooserHost : public TestHost {
  public:
    std::function<void()> whileChoosing;
    int posted = 0;
    int ChooseFromList(const std::string&, const std::string&, const std::vector<std::string>&,
                       int) override {
        if (whileChoosing) whileChoosing();
        return 0;
    }
    void PostFollowLink(const TLinkObj&) override { ++posted; }
};

struct Row {
    const char* what;
    std::unique_ptr<TMapObj> (*make)();
    ScreenPoint click; // on the object at the test's view
};

std::unique_ptr<TMapObj> Symbol() {
    auto o = std::make_unique<TMapSymbol>();
    o->Size = 5;
    o->Entry.Anchor = {6950, 6970};
    o->Entry.Bounds = {6945, 6965, 6955, 6975};
    return o;
}
std::unique_ptr<TMapObj> Rectangle() {
    auto o = std::make_unique<TMapRect>();
    RecordingCanvas c;
    o->AddPoint({19003, 5007}, c, {});
    o->AddPoint({25011, 9013}, c, {});
    return o;
}
std::unique_ptr<TMapObj> Label() {
    auto o = std::make_unique<TMapLabel>();
    o->Name = "Brackwater";
    o->Entry.Bounds = {33007, 6011, 33007 + 70, 6011 + 16};
    return o;
}
template <class Kind> std::unique_ptr<TMapObj> Path() {
    auto o = std::make_unique<Kind>();
    RecordingCanvas c;
    for (TLongPoint p : {TLongPoint{5003, 20011}, {12007, 24013}, {9001, 28019}})
        o->AddPoint(p, c, {});
    return o;
}
std::unique_ptr<TMapObj> Marker() {
    auto o = std::make_unique<TMapMarker>();
    o->Entry.Anchor = {39800, 27500};
    o->Entry.Bounds = {39784, 27484, 39816, 27516};
    o->Entry.NameDX = 18;
    return o;
}
std::unique_ptr<TMapObj> ScaledMarker() {
    auto o = std::make_unique<TMapMarkerScaled>();
    o->Entry.Anchor = {8000, 35000};
    o->Entry.Bounds = {5778, 32778, 10222, 37222};
    return o;
}

// Every kind at once, far enough apart at the view of 55,555 world units over 400 pixels.
const Row Rows[] = {
    {"symbol", Symbol, {50, 50}},
    {"rectangle", Rectangle, {158, 50}},
    {"label", Label, {241, 45}},
    {"line", Path<TMapLine>, {36, 144}},
    {"region", Path<TMapRegion>, {65, 180}},
    {"marker", Marker, {287, 198}},
    {"scaled marker", ScaledMarker, {58, 252}},
};

class StoredEntryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetDrawingState();
        tools::Tool = tcSelect;
        layer = dir.File("camp.lym");
        world = dir.File("elsewhere.wld");
        WriteFileBytes(world, "TPF0");
        {
            TMapDatabase db(layer);
            for (const Row& r : Rows) {
                std::unique_ptr<TMapObj> o = r.make();
                o->Name = o->Kind() == okLabel ? o->Name : std::string("Fenn");
                // Two links, so that following one asks which.
                TLinkDatabase links(LinkFileName(layer));
                for (int i = 0; i < 2; ++i)
                    links.AddLink(lnkWorld, NameTarget(world), 0, TMapLayerSet{}, o->Entry.LinkPos,
                                  host.world);
                db.AddObject(*o);
            }
            db.Close();
        }
        host.world.AddLayer(layer, std::make_unique<TMapLayer>());
        area.resize(900, 700);
        area.show();
        map = NewMapper(host, 400, 300).release();
        other = NewMapper(host, 400, 300).release();
        frame = area.addSubWindow(map);
        otherFrame = area.addSubWindow(other);
        frame->show();
        otherFrame->show();
        area.setActiveSubWindow(frame);
        QApplication::processEvents();
        map->View = {400, 55555, 0, 0, 0};
        map->ShowZoom();
        map->InvalidateAll();
        gui = std::make_unique<GuiDriver>(*map);
    }
    void TearDown() override { tools::Tool = tcSelect; }

    // The window loses the activation and gets it back.
    void Deactivate() {
        area.setActiveSubWindow(otherFrame);
        QApplication::processEvents();
        area.setActiveSubWindow(frame);
        QApplication::processEvents();
    }
    TObjEntry Stored(uint16_t n) {
        TMapDatabase db(layer, TMapDatabase::OpenMode::ReadOnly);
        TObjEntry e;
        EXPECT_TRUE(db.ReadEntry(n, e));
        return e;
    }
    std::string Files() { return ReadFileBytes(layer) + ReadFileBytes(LinkFileName(layer)); }

    TempDir dir;
    ScriptedDialogs ui;
    ChooserHost host;
    std::string layer, world;
    QMdiArea area;
    TMapper* map = nullptr;
    TMapper* other = nullptr;
    QMdiSubWindow* frame = nullptr;
    QMdiSubWindow* otherFrame = nullptr;
    std::unique_ptr<GuiDriver> gui;
};

TEST_F(StoredEntryTest, RewritesOfEveryKindStoreWhatTheyMean) {
    uint16_t n = 0;
    for (const Row& r : Rows) {
        ++n;
        SCOPED_TRACE(r.what);
        const TObjEntry original = Stored(n);
        const std::string files = Files();

        gui->Click(r.click.x, r.click.y);
        ASSERT_TRUE(map->Selected);
        ASSERT_EQ(map->SelIndex, n);
        EXPECT_TRUE(Files() == files) << "selecting";

        host.whileChoosing = [this] { Deactivate(); };
        const int posted = host.posted;
        gui->DoubleClick(r.click.x, r.click.y);
        host.whileChoosing = nullptr;
        EXPECT_EQ(host.posted, posted + 1);
        EXPECT_TRUE(Files() == files) << "following a link writes nothing";

        map->GMOnlyToggle1Click();
        TObjEntry gm = original;
        gm.GMOnly = 1;
        EXPECT_EQ(Stored(n), gm) << "GM only";
        map->GMOnlyToggle1Click();
        EXPECT_EQ(Stored(n), original) << "GM only again";

        gui->Press(r.click.x, r.click.y);
        ASSERT_TRUE(map->ToolActive);
        Deactivate(); // ends the press as a move by nothing
        gui->Release(r.click.x, r.click.y);
        EXPECT_EQ(Stored(n), original) << "a move by nothing";

        // A new name of the old length keeps the record where it is, unless the entry changes.
        const std::string name = map->SelObject->Kind() == okLabel ? "Saltmarshy" : "Fens";
        ui.Inputs = {name};
        map->EditObjectName1Click();
        TObjEntry renamed = original;
        if (map->SelObject->Kind() == okLabel) {
            const auto& label = static_cast<const TMapLabel&>(*map->SelObject);
            ImageCanvas c(10, 10, 0xFFFFFFFFu);
            c.Font.Name = label.FontName;
            c.Font.Size = label.FontSize;
            c.Font.Style = label.FontStyle;
            renamed.Bounds.Right = renamed.Bounds.Left + c.TextWidth(name);
            renamed.Bounds.Bottom = renamed.Bounds.Top + c.TextHeight(name);
            // Its entry changes with its text's width, so the record goes to the end first: a
            // stop between the two writes then leaves the old label whole.
            EXPECT_GT(Stored(n).DataPos, original.DataPos);
            renamed.DataPos = Stored(n).DataPos;
        }
        EXPECT_EQ(Stored(n), renamed) << "renaming";
        EXPECT_EQ(ReadLayerObjects(layer)[n - 1]->Name, name);
        gui->Click(5, 275); // nothing there: the selection ends
    }
}

TEST_F(StoredEntryTest, RestylingAMarkerStoresTheBoxOfItsIcon) {
    const uint16_t n = 6;
    TObjEntry expected = Stored(n);
    ASSERT_EQ(expected.Kind, okMarker);
    // At this view the icon's 16 pixels are 1,600 world units, whose ends round to a
    // rectangle 31 pixels wide on screen.
    map->View = {400, 40012, expected.Anchor.X - 15155, expected.Anchor.Y - 15155, 0};
    map->InvalidateAll();
    gui->Click(152, 152);
    ASSERT_EQ(map->SelIndex, n);
    ASSERT_EQ(map->SelRect.Width(), 31);
    CurrentStyle.MarkerScaled = false;
    map->ApplyCurrentStyle();
    expected.NameDX = IconWidth + 2; // where the style puts a marker's name
    // A changed entry takes its record to the end first, so a stop never tears the marker.
    EXPECT_GT(Stored(n).DataPos, expected.DataPos);
    expected.DataPos = Stored(n).DataPos;
    EXPECT_EQ(Stored(n), expected);
}

TEST_F(StoredEntryTest, AMoveKeepsThePixelExtentOfEveryKind) {
    uint16_t n = 0;
    for (const Row& r : Rows) {
        ++n;
        SCOPED_TRACE(r.what);
        const TObjEntry before = Stored(n);
        gui->Click(r.click.x, r.click.y);
        ASSERT_EQ(map->SelIndex, n);
        gui->Press(r.click.x, r.click.y);
        gui->Move(r.click.x + 4, r.click.y + 3, Qt::LeftButton);
        gui->Release(r.click.x + 4, r.click.y + 3);
        const TObjEntry after = Stored(n);
        const int32_t dx = after.Anchor.X - before.Anchor.X, dy = after.Anchor.Y - before.Anchor.Y;
        // Four and three pixels of 138.9 world units, give or take the rounding to a pixel.
        EXPECT_NEAR(dx, 4 * 138.9, 70);
        EXPECT_NEAR(dy, 3 * 138.9, 70);
        // The whole stored box goes with the anchor: pixel extents keep their size.
        TObjEntry moved = before;
        moved.Anchor = after.Anchor;
        const TLongRect& b = before.Bounds;
        moved.Bounds = {b.Left + dx, b.Top + dy, b.Right + dx, b.Bottom + dy};
        EXPECT_EQ(after, moved);
        gui->Click(5, 275);
    }
}

} // namespace
} // namespace tsy::test
