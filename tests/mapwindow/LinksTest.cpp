// The map window's link commands: making hot spots, the choosers and their lists, following
// on a double click and deleting links.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>

#include "MapTestHost.h"
#include "links/LinkDatabase.h"
#include "mapstore/MapDatabase.h"
#include "notes/NoteStore.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "platform/qt/Text.h"
#include "support/ScriptedDialogs.h"

namespace tsy::test {
namespace {

// Runs the link commands of a map window against real layer, link and note files and checks both
// what the files hold and what the host is handed. An object's LinkPos ties the two files
// together: 0 means no links, another value is the position in the link file where its chain of
// records starts. The tests select an object, make links through scripted dialogs, then read the
// chain back or follow it. The host only records the links to follow, so no world, note or view is
// opened here.
constexpr TColorRef32 White = 0xFFFFFF, Blue = 0xFF0000;

// The main window as the link commands use it: listed windows, a scripted chooser and the
// links handed over.
class LinkHost : public TestHost {
  public:
    struct Chooser {
        std::string Caption, Prompt;
        std::vector<std::string> Entries;
        int Selected = -2;
    };
    // Raw pointers to windows the fixture or the test owns; the order is the order in which the
    // view chooser goes through them.
    std::vector<TMapper*> maps;
    std::vector<TNoteWindowInfo> notes;
    std::vector<std::string> noteLayers;
    // File and note number of each note the window asked to have shown.
    std::vector<std::pair<std::string, uint16_t>> presented;
    std::vector<Chooser> choosers;
    std::deque<int> answers; // an empty queue cancels
    // Copies of the links handed over, so they can be checked after the window has let go of its
    // own.
    std::vector<TLinkObj> posted;

    std::vector<TMapper*> OpenMapWindows() override { return maps; }
    std::vector<TNoteWindowInfo> OpenNoteWindows() override { return notes; }
    std::vector<std::string> NoteLayerFiles() override { return noteLayers; }
    void PresentNote(const std::string& file, uint16_t number) override { presented.emplace_back(file, number); }
    // The call is recorded before it is answered, so a cancelled chooser is listed in choosers
    // too. Each call uses up one answer.
    int ChooseFromList(const std::string& caption, const std::string& prompt,
                       const std::vector<std::string>& entries, int selected) override {
        choosers.push_back({caption, prompt, entries, selected});
        if (answers.empty()) return -1;
        const int k = answers.front();
        answers.pop_front();
        return k;
    }
    void PostFollowLink(const TLinkObj& link) override { posted.push_back(link); }
};

// Sets up one map window over a layer with a single blue rectangle from (50, 50) to (150, 150)
// that has no links yet. Helpers make the selection directly and read the link data back from the
// files, so that a test does not depend on the window's own copy.
class LinksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetDrawingState();
        // The search path outlives a test, and one test below sets it; left in place it would
        // change how long names are stored.
        ResetLayerSearchPath();
        host.world.SurfaceColour = White;
        layer = host.AddRectLayer(dir, "town.lym", {50, 50, 150, 150}, Blue);
        map = Window();
        // The link commands find the map windows through the host, so the window has to be listed
        // there.
        host.maps = {map.get()};
    }
    // A window with one pixel per world unit over (0, 0).
    std::unique_ptr<TMapper> Window() {
        auto m = NewMapper(host, 400, 300);
        m->View = {400, 400, 0, 0, 0};
        // Fills the zoom read-out, whose text the view chooser compares and shows.
        m->ShowZoom();
        m->InvalidateAll();
        return m;
    }
    // The selection as the select tool leaves it.
    void Select(TMapper& m, uint16_t index = 1) {
        TMapDatabase db(layer, TMapDatabase::OpenMode::ReadOnly);
        // Reads the object afresh from the file, so its LinkPos is the stored one and not what an
        // earlier command left in memory.
        ASSERT_TRUE(db.LoadObject(index, m.SelObject));
        m.SelObject->ScaleExtent(m.View);
        const TLongRect& b = m.SelObject->Entry.Bounds;
        // The bounds are in world units; the origin is taken off before scaling to get the
        // selection rectangle in pixels.
        const ScreenPoint a = WorldToScreen(b.Left - m.View.OriginX, b.Top - m.View.OriginY, m.View);
        const ScreenPoint c = WorldToScreen(b.Right - m.View.OriginX, b.Bottom - m.View.OriginY, m.View);
        m.SelRect = {a.x, a.y, c.x, c.y};
        m.SelLayer = 0;
        m.SelIndex = index;
        m.Selected = true;
    }
    // Reads the entry from the layer file, to set against the copy in map->SelObject: a new or a
    // deleted link has to update both.
    int32_t StoredLinkPos(uint16_t index = 1) {
        TMapDatabase db(layer, TMapDatabase::OpenMode::ReadOnly);
        TObjEntry e;
        EXPECT_TRUE(db.ReadEntry(index, e));
        return e.LinkPos;
    }
    // head is an object's LinkPos; the records come back in the order of the chain.
    std::vector<std::unique_ptr<TLinkObj>> StoredLinks(int32_t head) {
        std::vector<std::unique_ptr<TLinkObj>> list;
        TLinkDatabase db(LinkFileName(layer));
        db.ReadLinks(head, list, host.world);
        return list;
    }
    // A world link made through the world file dialog.
    void LinkWorld(const std::string& name) {
        // The dialog asks for an existing file, so a small one is written unless the name is
        // already there.
        if (!files::Exists(name)) WriteFileBytes(name, "TPF0");
        // Queued before the command, which takes it as the dialog's answer; with an empty queue
        // the dialog is cancelled.
        ui.FileNames.push_back(name);
        map->LinkToWorld();
    }
    // Notes are numbered from 0 in the order they are appended; the tests use these numbers as
    // link values.
    std::string NoteFile() {
        const std::string f = dir.File("lore.lyn");
        AppendNote(f, "Harbour", "Boats.");   // 0
        AppendNote(f, "Old mill", "Ruined."); // 1
        AppendNote(f, "Lighthouse", "Tall."); // 2
        return f;
    }
    // Finds an action by its object name anywhere below the window and gives null when there is
    // none.
    QAction* Item(const char* name) { return map->findChild<QAction*>(name); }

    TempDir dir;
    ScriptedDialogs ui;
    LinkHost host;
    std::string layer;
    // Declared last and therefore destroyed first, while the host, the dialogs and the directory
    // it uses still exist.
    std::unique_ptr<TMapper> map;
};

TEST_F(LinksTest, EditMenuItemsAndTheirEnabling) {
    struct Case {
        const char* name;
        const char* caption;
    } items[] = {{"AddLink1", "&Add Link to"}, {"ToNote", "&Note..."}, {"ToImage", "&Image..."},
                 {"ToWorld", "&World..."},     {"ToView", "&View..."}, {"DeleteLink1", "&Delete Link..."}};
    for (const Case& c : items) {
        ASSERT_NE(Item(c.name), nullptr) << c.name;
        EXPECT_EQ(Item(c.name)->text().toStdString(), c.caption);
    }
    QMenu* edit = nullptr;
    // The menus come with a group number; group 1 is the Edit menu.
    for (const auto& [group, menu] : map->Menus())
        if (group == 1) edit = menu;
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->actions().contains(Item("AddLink1")));
    EXPECT_TRUE(edit->actions().contains(Item("DeleteLink1")));

    // Add Link to and Delete Link follow the selection each time the Edit menu opens.
    emit edit->aboutToShow();
    EXPECT_FALSE(Item("AddLink1")->isEnabled());
    EXPECT_FALSE(Item("DeleteLink1")->isEnabled());
    Select(*map);
    emit edit->aboutToShow();
    EXPECT_TRUE(Item("AddLink1")->isEnabled());
    EXPECT_TRUE(Item("DeleteLink1")->isEnabled());

    // The submenu: notes need a note layer, images an image layer, views a second map window.
    emit Item("AddLink1")->menu()->aboutToShow();
    EXPECT_FALSE(Item("ToNote")->isEnabled());
    EXPECT_FALSE(Item("ToImage")->isEnabled());
    // A world is picked by file name, so it needs no layer or second window and is on from the
    // start.
    EXPECT_TRUE(Item("ToWorld")->isEnabled());
    EXPECT_FALSE(Item("ToView")->isEnabled());
    // The note item depends on note layers, so the layer is made known both in the host's list and
    // in the world.
    host.noteLayers = {dir.File("lore.lyn")};
    host.world.AddLayer(dir.File("lore.lyn"), std::make_unique<TNoteLayer>());
    emit Item("AddLink1")->menu()->aboutToShow();
    EXPECT_TRUE(Item("ToNote")->isEnabled());
    EXPECT_FALSE(Item("ToImage")->isEnabled()); // a note layer is no image
    host.world.AddLayer(dir.File("chart.gif"), std::make_unique<TImageLayer>());
    auto other = Window();
    // With itself and one more window listed, the map has a view it can link to.
    host.maps.push_back(other.get());
    emit Item("AddLink1")->menu()->aboutToShow();
    EXPECT_TRUE(Item("ToImage")->isEnabled());
    EXPECT_TRUE(Item("ToView")->isEnabled());
}

TEST_F(LinksTest, FirstLinkMakesAHotSpotAndASecondOnlyAppendsToTheLinkFile) {
    Select(*map);
    // Making an object a hot spot writes its LinkPos into the layer file, so the bytes must differ
    // from these afterwards.
    const std::string before = ReadFileBytes(layer);
    LinkWorld(dir.File("coast.wld"));
    ASSERT_EQ(ui.FileDialogs.size(), 1u);
    const FileDialogSpec& Findworld = ui.FileDialogs[0];
    EXPECT_EQ(Findworld.DefaultExt, "wld");
    EXPECT_EQ(Findworld.FileName, "*.wld");
    EXPECT_EQ(Findworld.Filter, "World files|*.wld");
    EXPECT_TRUE(Findworld.MustExist);

    // The first record follows the 19-byte magic, and the entry in the layer file names it.
    EXPECT_EQ(map->SelObject->Entry.LinkPos, 19);
    EXPECT_EQ(StoredLinkPos(), 19);
    const std::string first = ReadFileBytes(layer);
    EXPECT_NE(first, before);

    host.world.AddLayer(dir.File("chart.gif"), std::make_unique<TImageLayer>());
    // Index 0 in the chooser, which lists the one image layer; the map layer is not offered.
    host.answers = {0};
    map->LinkToImage();
    ASSERT_EQ(host.choosers.size(), 1u);
    EXPECT_EQ(host.choosers[0].Caption, "CREATE LINK");
    EXPECT_EQ(host.choosers[0].Prompt, "Select object to link to");
    EXPECT_EQ(host.choosers[0].Entries, std::vector<std::string>{dir.File("chart.gif")});
    // LinkPos already names the head of the chain, so a second link leaves the layer file byte for
    // byte the same.
    EXPECT_EQ(ReadFileBytes(layer), first);
    // 19 bytes of magic and two records of 87 bytes: 193 in all.
    EXPECT_EQ(ReadFileBytes(LinkFileName(layer)).size(), 19u + 2 * 87);
    // Reading from the unchanged head still reaches both links, the older one first.
    auto links = StoredLinks(19);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->LinkKind, lnkWorld);
    EXPECT_EQ(TargetName(links[0]->Target), dir.File("coast.wld"));
    EXPECT_EQ(links[1]->LinkKind, lnkImage);
    EXPECT_EQ(TargetName(links[1]->Target), dir.File("chart.gif"));

    // Cancelling a dialog makes no link.
    map->LinkToWorld();
    map->LinkToImage();
    EXPECT_EQ(ReadFileBytes(LinkFileName(layer)).size(), 19u + 2 * 87);
}

TEST_F(LinksTest, FirstLinkDrawsTheHotSpotFrame) {
    map->HotSpotsOn = true;
    GuiDriver g(*map);
    // The rectangle starts at x = 50, so this pixel just outside its left edge is white unless the
    // frame is drawn.
    EXPECT_EQ(g.Color(49, 100), White);
    Select(*map);
    LinkWorld(dir.File("coast.wld"));
    EXPECT_NE(g.Color(49, 100), White); // at once, in the window that made it
    // A second window knows of the link only through the layer file, so its frame shows that the
    // link was stored.
    auto fresh = Window();
    fresh->HotSpotsOn = true;
    GuiDriver f(*fresh);
    EXPECT_NE(f.Color(49, 100), White);
    // The frame goes with the switch; the link itself stays.
    fresh->HotSpotsOn = false;
    fresh->InvalidateAll();
    EXPECT_EQ(f.Color(49, 100), White);
}

TEST_F(LinksTest, TheNoteChooserOffersEveryNoteOfEveryNoteLayer) {
    const std::string lore = NoteFile();
    const std::string crypt = dir.File("crypt.lyn");
    AppendNote(crypt, "Ossuary", "Bones.");
    // The notes after it keep their numbers: Harbour is still 0 and Lighthouse still 2, though
    // only two are left.
    DeleteNote(lore, 1);
    host.noteLayers = {lore, crypt};
    // Only the front note window counts (an unsaved new note has no number yet).
    host.notes = {{lore, 2, "Lighthouse"}, {lore, 0, "Harbour"}};
    Select(*map);
    // Entry 3 is Ossuary: the new note comes first, then the two notes left in lore.lyn, then the
    // one in crypt.lyn.
    host.answers = {3};
    map->LinkToNote();
    ASSERT_EQ(host.choosers.size(), 1u);
    EXPECT_EQ(host.choosers[0].Caption, "CREATE LINK");
    EXPECT_EQ(host.choosers[0].Prompt, "Select note to link to");
    EXPECT_EQ(host.choosers[0].Entries, (std::vector<std::string>{"New Note...", "Harbour  (lore.lyn)",
                                                                  "Lighthouse  (lore.lyn)",
                                                                  "Ossuary  (crypt.lyn)"}));
    // The chooser opens on the note in front. Lighthouse is note 2 and, with Old mill gone and the
    // new note entry on top, also entry 2.
    EXPECT_EQ(host.choosers[0].Selected, 2);
    auto links = StoredLinks(map->SelObject->Entry.LinkPos);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->LinkKind, lnkNote);
    EXPECT_EQ(TargetName(links[0]->Target), crypt);
    // The value is the note's number in its own file, not its place in the chooser.
    EXPECT_EQ(links[0]->Value, 0);
    // Linking to a note that exists does not open it, unlike making a new one.
    EXPECT_TRUE(host.presented.empty());
}

TEST_F(LinksTest, NewNoteStoresTheNoteLinksItAndShowsIt) {
    const std::string lore = NoteFile();
    const std::string crypt = dir.File("crypt.lyn");
    AppendNote(crypt, "Ossuary", "Bones.");
    host.noteLayers = {lore, crypt};
    Select(*map);
    // "New Note...", then the layer, then the topic.
    host.answers = {0, 1};
    ui.Inputs.push_back("Watchtower ruins");
    map->LinkToNote();
    ASSERT_EQ(host.choosers.size(), 2u);
    EXPECT_EQ(host.choosers[1].Caption, "NEW NOTE");
    EXPECT_EQ(host.choosers[1].Entries, (std::vector<std::string>{lore, crypt}));
    EXPECT_EQ(ui.Prompts, std::vector<std::string>{"Topic of the new note:"});
    std::string topic, text;
    // A result of 0 means the note was read.
    ASSERT_EQ(ReadNote(crypt, 1, topic, text), 0);
    EXPECT_EQ(topic, "Watchtower ruins");
    auto links = StoredLinks(map->SelObject->Entry.LinkPos);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(TargetName(links[0]->Target), crypt);
    EXPECT_EQ(links[0]->Value, 1);
    EXPECT_EQ(host.presented, (std::vector<std::pair<std::string, uint16_t>>{{crypt, 1}}));

    // A blank topic stores nothing and links nothing.
    host.answers = {0, 0};
    ui.Inputs.push_back("  ");
    map->LinkToNote();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"A note needs a topic."});
    EXPECT_EQ(ReadTopics(lore).size(), 3u);
    EXPECT_EQ(StoredLinks(map->SelObject->Entry.LinkPos).size(), 1u);
}

TEST_F(LinksTest, ALongNameIsStoredBareWhenTheSearchPathFindsItAndRefusedOtherwise) {
    // The directory name alone has 70 characters, so the full path is sure to be longer than a
    // link can hold; the next ASSERT makes certain of it.
    const std::string deep = dir.File(std::string(70, 'd'));
    std::filesystem::create_directory(deep);
    const std::string world = deep + "/far.wld";
    ASSERT_GT(world.size(), LinkNameMax);
    Select(*map);
    // The name is refused before anything is written: there is no link file and the object is
    // still no hot spot.
    EXPECT_THROW(LinkWorld(world), EError);
    EXPECT_EQ(map->SelObject->Entry.LinkPos, 0);
    EXPECT_FALSE(files::Exists(LinkFileName(layer)));

    // Only the directory matters here; current.wld itself is never created.
    SetLayerSearchPathFor(deep + "/current.wld");
    LinkWorld(world);
    auto links = StoredLinks(map->SelObject->Entry.LinkPos);
    ASSERT_EQ(links.size(), 1u);
    // The path is left off because the search path leads to the file, and the bare name fits.
    EXPECT_EQ(TargetName(links[0]->Target), "far.wld");
}

TEST_F(LinksTest, OneLinkFollowsAtOnceSeveralThroughTheChooser) {
    Select(*map);
    map->FollowLinks(); // no links: nothing
    EXPECT_TRUE(host.posted.empty());
    EXPECT_TRUE(host.choosers.empty());

    LinkWorld(dir.File("coast.wld"));
    // A double click inside the rectangle goes the same way as FollowLinks. With a single link
    // there is nothing to choose.
    GuiDriver(*map).DoubleClick(100, 100);
    EXPECT_TRUE(host.choosers.empty());
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].LinkKind, lnkWorld);
    EXPECT_EQ(TargetName(host.posted[0].Target), dir.File("coast.wld"));

    const std::string notes = NoteFile();
    host.noteLayers = {notes};
    // Entry 0 is the new note and entry 1 Harbour, so 2 is Old mill, which is note number 1.
    host.answers = {2}; // Old mill
    map->LinkToNote();
    LinkWorld(dir.File("barrow.wld"));
    // LinkToNote used the chooser too; its record is removed so that only the one for following is
    // counted.
    host.choosers.clear();
    // The third link in the order they were made, the world barrow.wld.
    host.answers = {2};
    map->FollowLinks();
    ASSERT_EQ(host.choosers.size(), 1u);
    EXPECT_EQ(host.choosers[0].Caption, "CHOOSE LINK");
    EXPECT_EQ(host.choosers[0].Prompt, "Select the link to activate");
    EXPECT_EQ(host.choosers[0].Selected, 0);
    EXPECT_EQ(host.choosers[0].Entries,
              (std::vector<std::string>{"[World] " + dir.File("coast.wld"), "[Note]  Old mill",
                                        "[World] " + dir.File("barrow.wld")}));
    ASSERT_EQ(host.posted.size(), 2u);
    EXPECT_EQ(TargetName(host.posted[1].Target), dir.File("barrow.wld"));

    map->FollowLinks(); // cancelled
    EXPECT_EQ(host.posted.size(), 2u);
}

TEST_F(LinksTest, ADeletedNotesLinkIsNotOfferedAndTheItemAfterItFollowsItsOwnLink) {
    const std::string notes = NoteFile();
    host.noteLayers = {notes};
    Select(*map);
    // Entries 2 and 3, used up by the two calls in turn, for notes 1 and 2.
    host.answers = {2, 3};
    map->LinkToNote(); // Old mill
    map->LinkToNote(); // Lighthouse
    // The link to Old mill stays in the link file but now has no note behind it.
    DeleteNote(notes, 1);
    host.choosers.clear();
    // Entry 0 of the list shown is the second link of the chain, so the answer has to be mapped
    // back past the link that was left out.
    host.answers = {0};
    map->FollowLinks();
    // The chooser still appears with one entry, because the object has two links stored.
    ASSERT_EQ(host.choosers.size(), 1u);
    EXPECT_EQ(host.choosers[0].Entries, std::vector<std::string>{"[Note]  Lighthouse"});
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].Value, 2);
}

TEST_F(LinksTest, DeletingTheOnlyLinkEndsTheHotSpot) {
    Select(*map);
    LinkWorld(dir.File("coast.wld"));
    LinkWorld(dir.File("barrow.wld"));
    const std::string linked = ReadFileBytes(layer);

    // One of two: only the link file changes, the other link still follows.
    host.answers = {0};
    map->DeleteLink();
    ASSERT_EQ(host.choosers.size(), 1u);
    EXPECT_EQ(host.choosers[0].Caption, "DELETE LINK");
    EXPECT_EQ(host.choosers[0].Prompt, "Select the link to delete");
    EXPECT_EQ(host.choosers[0].Selected, 0);
    EXPECT_EQ(ReadFileBytes(layer), linked);
    // Only one link is left, so it is followed without a chooser; the answers are used up already.
    map->FollowLinks();
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(TargetName(host.posted[0].Target), dir.File("barrow.wld"));

    map->DeleteLink(); // cancelled
    EXPECT_EQ(map->SelObject->Entry.LinkPos, 19);

    host.answers = {0};
    map->DeleteLink();
    // With the last link gone, both the copy in memory and the stored entry go back to 0.
    EXPECT_EQ(map->SelObject->Entry.LinkPos, 0);
    EXPECT_EQ(StoredLinkPos(), 0);
    map->FollowLinks();
    // Still the one link posted earlier, so following an object without links does nothing.
    EXPECT_EQ(host.posted.size(), 1u);
    // Selected afresh from the file, it is no hot spot either.
    Select(*map);
    map->FollowLinks();
    EXPECT_EQ(host.posted.size(), 1u);
    auto fresh = Window();
    fresh->HotSpotsOn = true;
    GuiDriver f(*fresh);
    // No frame, although hot spots are switched on.
    EXPECT_EQ(f.Color(49, 100), White);
}

TEST_F(LinksTest, LinkToViewLeavesOutWindowsWithTheSameZoomReadOut) {
    auto same = Window();
    auto wide = Window();
    // Another extent and level than the map's, so its zoom read-out differs and it can be offered.
    wide->View = {400, 800, 0, 0, 2};
    wide->ShowZoom();
    // Moves the window, so that a stored position can be told from the default one.
    wide->move(30, 40);
    // Both the map itself and the window with the same read-out are skipped, so the third window
    // becomes entry 0.
    host.maps = {same.get(), map.get(), wide.get()};
    ASSERT_EQ(same->ZoomPanel->text(), map->ZoomPanel->text());
    ASSERT_NE(wide->ZoomPanel->text(), map->ZoomPanel->text());
    map->DisplayedLayers = {};
    map->DisplayedLayers.Include(0);

    Select(*map);
    host.answers = {0};
    map->LinkToView();
    ASSERT_EQ(host.choosers.size(), 1u);
    EXPECT_EQ(host.choosers[0].Caption, "CREATE VIEW LINK");
    EXPECT_EQ(host.choosers[0].Prompt, "Select window to link to");
    EXPECT_EQ(host.choosers[0].Entries, std::vector<std::string>{ToCp1252(wide->ZoomPanel->text())});
    EXPECT_EQ(host.choosers[0].Selected, 0);

    auto links = StoredLinks(map->SelObject->Entry.LinkPos);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->LinkKind, lnkView);
    const TViewPlacement p = TargetView(links[0]->Target);
    // The link keeps the target window's position and size as well as its view, so all of them are
    // compared.
    const TWindowPlacement w = wide->WindowPlacement();
    EXPECT_EQ(p.Left, w.Left);
    EXPECT_EQ(p.Top, w.Top);
    EXPECT_EQ(p.Width, w.Width);
    EXPECT_EQ(p.Height, w.Height);
    EXPECT_EQ(p.View, wide->View);
    EXPECT_TRUE(LayerSetHas(links[0]->ViewLayers, 0));

    // Following hands over the record with its layers; the chooser shows "[View]".
    LinkWorld(dir.File("coast.wld"));
    host.choosers.clear();
    host.answers = {0};
    map->FollowLinks();
    ASSERT_EQ(host.choosers.size(), 1u);
    EXPECT_EQ(host.choosers[0].Entries[0], "[View]");
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(TargetView(host.posted[0].Target), p);
    EXPECT_TRUE(LayerSetHas(host.posted[0].ViewLayers, 0));
}

TEST_F(LinksTest, ADamagedLinkFileIsReportedAndChangesNothing) {
    Select(*map);
    // Put in place of the link file before the first link is made, so LinkToWorld finds a file
    // whose magic is wrong.
    WriteFileBytes(LinkFileName(layer), "not a link file at all");
    const std::string before = ReadFileBytes(layer);
    // The message is shown first and EAbort then ends the command without a second report.
    EXPECT_THROW(LinkWorld(dir.File("coast.wld")), EAbort);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"This file is NOT a Tessany link file"});
    EXPECT_EQ(map->SelObject->Entry.LinkPos, 0);
    // The link file is checked before the layer is written, so neither the entry nor the object in
    // memory gets a LinkPos.
    EXPECT_EQ(ReadFileBytes(layer), before);
}

} // namespace
} // namespace tsy::test
