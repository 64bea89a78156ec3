// The layer commands of the main window and the map windows' displayed layers.
#include <QWidget>
#include <functional>
#include <filesystem>

#include "MainFixture.h"
#include "palettes/Layerctl.h"
#include "palettes/PaletteHost.h"
#include "platform/System.h"
#include "support/GuiDriver.h"
#include "world/Backdrop.h"

namespace tsy::test {
namespace {

using MainLayers = MainFixture;

// Drives the main window's layer commands, through menu handlers or direct calls, and checks the
// state they have to keep in step: the MapLayers and OtherLayers lists, the DrawingLayer index and
// the DisplayedLayers set of a map window. The members of that set are positions in MapLayers, so
// an insertion, removal or exchange has to renumber them and end a selection that holds such an
// index. Dialogs are scripted: file names, answers and the chooser's reply are queued before the
// command runs, and titles, entries and messages are read afterwards. Effects on files are checked
// by reading the files back.
TEST_F(MainLayers, AddingAMapLayerWithNoMapWindowOpensOne) {
    ASSERT_TRUE(Maps().empty());
    AddMapLayer("a.lym");
    ASSERT_EQ(Maps().size(), 1u);
    EXPECT_TRUE(Maps()[0]->DisplayedLayers.Has(0));
    EXPECT_EQ(World().DrawingLayer, 0);
    EXPECT_TRUE(palettes->drawing);
    // A second layer goes into the window there is.
    AddMapLayer("b.lym");
    EXPECT_EQ(Maps().size(), 1u);
}

// A new map layer takes index 0, so the numbers already in a window's set each move up by one and
// 0 is added. The window that hid a held {0}; after the third layer it holds {0, 1}, and a, now at
// 2, is still hidden.
TEST_F(MainLayers, SecondMapLayerGoesFirstAndWindowsKeepWhatTheyShowed) {
    AddMapLayer("a.lym");
    AddMapLayer("b.lym"); // MapLayers: b, a
    TMapper* all = Maps()[0];
    TMapper* some = form->NewMapWindow();
    some->DisplayedLayers.Exclude(1); // hides a
    AddMapLayer("c.lym");             // MapLayers: c, b, a

    ASSERT_EQ(World().MapLayers.Count(), 3);
    EXPECT_EQ(World().MapLayers.Strings(0), File("c.lym"));
    EXPECT_EQ(World().MapLayers.Strings(2), File("a.lym"));
    EXPECT_EQ(World().DrawingLayer, 0);
    // This window showed {0, 1}, which becomes {1, 2}, and the new layer adds 0.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(all->DisplayedLayers.Has(i)) << i;
    EXPECT_TRUE(some->DisplayedLayers.Has(0));  // c, new
    EXPECT_TRUE(some->DisplayedLayers.Has(1));  // b
    EXPECT_FALSE(some->DisplayedLayers.Has(2)); // a, still hidden
}

// The kind of layer is chosen by extension without regard to case. An extension that is no layer
// type adds to neither list.
TEST_F(MainLayers, ExtensionDecidesInAnyCase) {
    MakeMapLayer(File("upper.LYM"));
    form->AddLayerFile(File("upper.LYM"));
    MakeMapLayer(File("Mixed.Lym"));
    form->AddLayerFile(File("Mixed.Lym"));
    WriteFileBytes(File("notes.txt"), "x");
    form->AddLayerFile(File("notes.txt"));
    // Three files were offered; the .txt file is the one not counted here or in OtherLayers.
    EXPECT_EQ(World().MapLayers.Count(), 2);
    EXPECT_EQ(World().OtherLayers.Count(), 0);
}

// The duplicate has to be noticed before the displayed sets are renumbered, or a refused layer
// would still change what the windows show.
TEST_F(MainLayers, SameLayerTwiceWarnsAndShiftsNothing) {
    AddMapLayer("a.lym");
    AddMapLayer("b.lym");
    TMapper* map = Maps()[0];
    // Hiding a leaves {0}. Renumbering for a new first layer would make it {0, 1}, so the
    // comparison below would show it.
    map->DisplayedLayers.Exclude(1);
    const TDisplayedLayers before = map->DisplayedLayers;
    form->AddLayerFile(File("a.lym"));
    EXPECT_EQ(World().MapLayers.Count(), 2);
    EXPECT_EQ(map->DisplayedLayers, before);
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.back().Text, "This Layer already part of the world");
}

// Unlike a map layer, a backdrop is appended. The layers before it keep their indices, so the sets
// gain one number and DrawingLayer needs no change.
TEST_F(MainLayers, BackdropGoesLastAndIsShown) {
    AddMapLayer("a.lym");
    TMapper* map = Maps()[0];
    WriteBackdropFile(File("pic.lyb"), 100, 0, 100, 0, 0, WorldMax, 0);
    form->AddLayerFile(File("pic.lyb"));
    ASSERT_EQ(World().MapLayers.Count(), 2);
    EXPECT_EQ(World().MapLayers.Objects(1)->Kind, lkBackdrop);
    EXPECT_EQ(World().DrawingLayer, 0);
    EXPECT_TRUE(map->DisplayedLayers.Has(0));
    EXPECT_TRUE(map->DisplayedLayers.Has(1));
}

// Notes and images go into OtherLayers, which DisplayedLayers does not index, so adding or
// removing them must not renumber anything.
TEST_F(MainLayers, NoteLayersAndImagesLeaveDisplayedSetsAlone) {
    std::vector<std::string> notesOpened, imagesOpened;
    // The file name, mode and note number reach the note window through shell variables, so they
    // are recorded at the moment the window is asked for. Returning null opens no window, yet the
    // layer is still listed below.
    form->Factory.NoteWindow = [&](TMainForm&) -> QWidget* {
        notesOpened.push_back(shell::NoteFileName + (shell::NewNoteMode ? " new" : " browse") + " " +
                              std::to_string(shell::NoteNumber));
        return nullptr;
    };
    // The picture files here are empty, so a plain widget is returned and nothing has to be
    // decoded. The form receives the widget; the test does not delete it.
    form->Factory.ImageWindow = [&](TMainForm&, const std::string& f) -> QWidget* {
        imagesOpened.push_back(f);
        return new QWidget;
    };
    AddMapLayer("a.lym");
    AddMapLayer("b.lym");
    TMapper* map = Maps()[0];
    // This leaves {1}. A shift in either direction would change the set, which a full or empty one
    // might not show as clearly.
    map->DisplayedLayers.Exclude(0);
    const TDisplayedLayers before = map->DisplayedLayers;

    WriteFileBytes(File("n.LYN"), "");
    form->AddLayerFile(File("n.LYN"));
    WriteFileBytes(File("p.GiF"), "");
    form->AddLayerFile(File("p.GiF"));

    EXPECT_EQ(map->DisplayedLayers, before);
    EXPECT_EQ(World().MapLayers.Count(), 2);
    ASSERT_EQ(World().OtherLayers.Count(), 2);
    EXPECT_EQ(World().OtherLayers.Objects(0)->Kind, lkNote);
    EXPECT_EQ(World().OtherLayers.Objects(1)->Kind, lkImage);
    // An existing note layer opens for browsing at note 0, not in new-note mode.
    EXPECT_EQ(notesOpened, std::vector<std::string>{File("n.LYN") + " browse 0"});
    EXPECT_EQ(imagesOpened, std::vector<std::string>{File("p.GiF")});

    // Removing the note layer moves no bits either.
    form->RemoveLayerFile(File("n.LYN"));
    EXPECT_EQ(map->DisplayedLayers, before);
    EXPECT_EQ(World().OtherLayers.Count(), 1);
}

// A picture's layer lives as long as its window: closing the frame takes the entry out of
// OtherLayers, while the map layer stays.
TEST_F(MainLayers, APictureOpensAnImageWindowWhoseClosingRemovesItsLayer) {
    AddMapLayer("a.lym");
    TMapper* map = Maps()[0];
    const TDisplayedLayers before = map->DisplayedLayers;
    // The image window factory is left alone in this test, so the file needs real GIF contents.
    // The upper-case extension checks the choice of type again.
    WriteFileBytes(File("pic.GIF"), ReadFileBytes(SourceDir() + "/tests/fixtures/gif/four_interlaced.gif"));
    form->AddLayerFile(File("pic.GIF"));

    ASSERT_EQ(form->DocumentFrames().size(), 2);
    // The frames come front window first, so the picture just opened is at 0 and the map window
    // behind it.
    QMdiSubWindow* frame = form->DocumentFrames()[0];
    EXPECT_TRUE(TMainForm::DocumentOf(frame)->inherits("tsy::TImager"));
    ASSERT_EQ(World().OtherLayers.Count(), 1);
    EXPECT_EQ(World().OtherLayers.Objects(0)->Kind, lkImage);
    EXPECT_EQ(World().OtherLayers.Strings(0), File("pic.GIF"));
    EXPECT_EQ(map->DisplayedLayers, before);

    // Palettes go with an image window in front.
    palettes->tools = palettes->styles = true;
    // The activation handler is called directly. Both palette flags were set by hand just before,
    // so that their clearing can be seen.
    form->ActiveFormChangeTo(TMainForm::DocumentOf(frame));
    EXPECT_FALSE(palettes->tools || palettes->styles);

    frame->close();
    EXPECT_EQ(World().OtherLayers.Count(), 0);
    EXPECT_EQ(World().MapLayers.Count(), 1);
}

// A new map layer joins the world at once, while a new note layer only opens a note window in new
// mode and is not yet listed.
TEST_F(MainLayers, NewLayerAddsAnEmptyMapLayerOrStartsANewNote) {
    std::vector<std::string> notesOpened;
    form->Factory.NoteWindow = [&](TMainForm&) -> QWidget* {
        notesOpened.push_back(shell::NoteFileName + (shell::NewNoteMode ? " new" : " browse"));
        return nullptr;
    };
    // Answers the file dialog that the next click opens, so it has to be set first.
    ui.FileNames = {File("fresh.lym")};
    form->NewLayer1Click();
    ASSERT_EQ(ui.FileDialogs.size(), 1u);
    EXPECT_EQ(ui.FileDialogs[0].Title, "New Layer");
    EXPECT_EQ(ui.FileDialogs[0].Filter,
              "Map Layers|*.lym|Note Layers|*.lyn|Backdrop Layers|*.lyb|Images|*.bmp;*.gif");
    EXPECT_EQ(ui.FileDialogs[0].DefaultExt, "lym");
    EXPECT_TRUE(ui.FileDialogs[0].OverwritePrompt);
    EXPECT_EQ(World().MapLayers.Count(), 1);
    EXPECT_FALSE(files::Exists(File("fresh.lym"))); // made when first drawn on
    EXPECT_EQ(Maps().size(), 1u);

    // The extension typed in the same dialog leads to the note window instead of a map layer.
    ui.FileNames = {File("story.lyn")};
    form->NewLayer1Click();
    EXPECT_EQ(notesOpened, std::vector<std::string>{File("story.lyn") + " new"});
    EXPECT_EQ(World().OtherLayers.Count(), 0);
}

// Replacing a map file also removes the .LNK file of the same name, since its links belonged to
// objects that are gone. A file already in the world is refused instead, before anything in it is
// touched.
TEST_F(MainLayers, NewLayerOntoAnExistingMapFileReplacesItWithAnEmptyLayer) {
    MakeMapLayer(File("old.lym"));
    WriteFileBytes(File("old.LNK"), "links of the old objects");
    ui.FileNames = {File("old.lym")}; // the overwrite question was answered Yes
    form->NewLayer1Click();
    ASSERT_EQ(World().MapLayers.Count(), 1);
    EXPECT_EQ(ObjectCount(File("old.lym")), 0);
    EXPECT_FALSE(files::Exists(File("old.LNK")));
    EXPECT_TRUE(ui.Messages.empty());

    // A layer of the world, however spelt, is refused and keeps its objects.
    AddMapLayer("kept.lym");
    // The second spelling has an extra "/./", so comparing the two names as text would not match
    // although they name one file.
    for (const std::string& name : {File("kept.lym"), dir.Path() + "/./kept.lym"}) {
        // Cleared so that the whole list of texts can be compared: exactly one message in each
        // round.
        ui.Messages.clear();
        ui.FileNames = {name};
        form->NewLayer1Click();
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{"This Layer already part of the world"}) << name;
        EXPECT_EQ(ObjectCount(File("kept.lym")), 1) << name;
    }
    // old.lym and kept.lym; neither refused attempt added an entry.
    EXPECT_EQ(World().MapLayers.Count(), 2);
}

TEST_F(MainLayers, AddLayerDialog) {
    // With no name queued the dialog yields no file, and the world must stay as it was.
    ui.FileNames = {};
    form->AddLayertoWorld1Click();
    ASSERT_EQ(ui.FileDialogs.size(), 1u);
    EXPECT_EQ(ui.FileDialogs[0].Title, "Open Layer");
    EXPECT_TRUE(ui.FileDialogs[0].MustExist);
    EXPECT_EQ(ui.FileDialogs[0].DefaultExt, "lym");
    EXPECT_EQ(World().MapLayers.Count(), 0);
}

// The chooser lists MapLayers in their order and OtherLayers after them. Removing a layer closes
// the gap in the displayed sets, the reverse of what adding does.
TEST_F(MainLayers, RemoveLayerListsMapLayersInDisplayOrderThenNotes) {
    AddMapLayer("a.lym");
    WriteFileBytes(File("n.lyn"), "");
    form->AddLayerFile(File("n.lyn"));
    WriteBackdropFile(File("pic.lyb"), 100, 0, 100, 0, 0, WorldMax, 0);
    form->AddLayerFile(File("pic.lyb"));
    AddMapLayer("b.lym"); // MapLayers: b, a, pic
    TMapper* map = Maps()[0];
    // With b, a, pic the set is now {0, 2}. Removing a at index 1 turns it into {0, 1}: b stays
    // and pic comes down from 2.
    map->DisplayedLayers.Exclude(1); // a hidden

    AnswerChooser(File("a.lym"));
    form->RemoveLayer1Click();
    EXPECT_EQ(chooserTitle, "REMOVE LAYER");
    EXPECT_EQ(chooserEntries,
              (std::vector<std::string>{File("b.lym"), File("a.lym"), File("pic.lyb"), File("n.lyn")}));
    EXPECT_EQ(chooserCurrent, 0);

    ASSERT_EQ(World().MapLayers.Count(), 2);
    EXPECT_EQ(World().MapLayers.Strings(1), File("pic.lyb"));
    EXPECT_TRUE(map->DisplayedLayers.Has(0));
    EXPECT_TRUE(map->DisplayedLayers.Has(1)); // pic moved down and is still shown
    EXPECT_FALSE(map->DisplayedLayers.Has(2));

    // Removing the drawing layer leaves the backdrop only: no drawing layer, tools off.
    AnswerChooser(File("b.lym"));
    form->RemoveLayer1Click();
    // Only the backdrop is left, at index 0. It cannot be drawn on, so DrawingLayer becomes -1
    // instead of pointing at it.
    EXPECT_EQ(World().DrawingLayer, -1);
    EXPECT_FALSE(palettes->drawing);
}

// Source and target have to be compared before the target is written, or saving a layer onto
// itself would destroy the objects being copied.
TEST_F(MainLayers, SaveLayerAsCopiesTheObjectsButNotOntoItself) {
    AddMapLayer("a.lym");
    // The whole file is kept, so any rewriting shows, even one that leaves the same number of
    // objects.
    const std::string before = ReadFileBytes(File("a.lym"));

    AnswerChooser(File("a.lym"));
    ui.FileNames = {File("a.lym")};
    form->SaveLayerAs1Click();
    EXPECT_EQ(chooserTitle, "Choose LAYER");
    ASSERT_EQ(ui.FileDialogs.size(), 1u);
    EXPECT_EQ(ui.FileDialogs[0].Title, "Save Layer As...");
    EXPECT_EQ(ui.FileDialogs[0].Filter, "Map Layer file|*.lym");
    EXPECT_EQ(ReadFileBytes(File("a.lym")), before);
    // Another spelling of the same file is the same file.
    form->SaveLayerCopy(File("a.lym"), dir.Path() + "/./a.lym");
    EXPECT_EQ(ReadFileBytes(File("a.lym")), before);

    AnswerChooser(File("a.lym"));
    ui.FileNames = {File("copy.lym")};
    form->SaveLayerAs1Click();
    EXPECT_EQ(ObjectCount(File("copy.lym")), 1);
    EXPECT_EQ(World().MapLayers.Count(), 1); // the copy is not added
}

// An object that cannot be read is skipped and counted, and the rest are still copied in order.
TEST_F(MainLayers, SaveLayerAsCopiesAroundADamagedRecordAndSaysSo) {
    for (int i = 0; i < 3; ++i) MakeMapLayer(File("a.lym"), 10 * i, 10 * i);
    {
        // The inner block closes the database before the copy opens the same file.
        TMapDatabase db(File("a.lym"));
        TObjEntry e;
        // Entries count from 1, so this is the object at (10, 10). The copies at (0, 0) and (20,
        // 20) remain.
        ASSERT_TRUE(db.ReadEntry(2, e));
        e.DataPos = 0x7FFFFF00; // past the end of the file
        db.WriteEntry(2, e);
    }
    form->SaveLayerCopy(File("a.lym"), File("copy.lym"));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"1 object of this layer could not be read and was not copied."});
    const auto copied = ReadLayerObjects(File("copy.lym"));
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[0]->Entry.Anchor, (TLongPoint{0, 0}));
    EXPECT_EQ(copied[1]->Entry.Anchor, (TLongPoint{20, 20}));
}

// The source holds one object and the target two. Yes replaces them and leaves 1, No adds and
// gives 2 + 1 = 3, and Cancel leaves 2.
TEST_F(MainLayers, SaveLayerAsOntoAnExistingLayerAsksToReplaceOrAdd) {
    AddMapLayer("a.lym");
    const struct {
        ModalResult answer;
        int32_t objects; // in the target afterwards, which held two
    } cases[] = {
        {ModalResult::Yes, 1},
        {ModalResult::No, 3},
        {ModalResult::Cancel, 2},
    };
    for (const auto& c : cases) {
        // Each round changes the target differently, so it is made anew here and deleted at the
        // end. Both calls write to one file and give it two objects.
        MakeMapLayer(File("other.lym"));
        MakeMapLayer(File("other.lym"), 2000, 2000); // a second object
        WriteFileBytes(File("other.LNK"), "links of its objects");
        ui.Messages.clear();
        ui.Answers = {c.answer};
        AnswerChooser(File("a.lym"));
        ui.FileNames = {File("other.lym")};
        form->SaveLayerAs1Click();
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{File("other.lym") +
                                                       " already exists.\nReplace it with this layer (Yes), "
                                                       "or add this layer's objects to it (No)?"});
        EXPECT_EQ(ObjectCount(File("other.lym")), c.objects) << int(c.answer);
        // The links go only when the objects they belong to are replaced; adding and cancelling
        // keep the file.
        EXPECT_EQ(files::Exists(File("other.LNK")), c.answer != ModalResult::Yes) << int(c.answer);
        files::Delete(File("other.lym"));
        files::Delete(File("other.LNK"));
    }

    // Onto another layer of the world: a selection in it ends before its objects go.
    AddMapLayer("b.lym");
    TMapper* map = Maps().front();
    // Set by hand, to look like a selection of the first object in b.lym, which the replacement is
    // about to take away.
    map->Selected = true;
    map->SelLayer = 0; // b.lym
    map->SelIndex = 1;
    ui.Answers = {ModalResult::Yes};
    AnswerChooser(File("a.lym"));
    ui.FileNames = {File("b.lym")};
    form->SaveLayerAs1Click();
    EXPECT_FALSE(map->Selected);
    // Each layer held one object: replaced gives 1, whereas adding would have given 2.
    EXPECT_EQ(ObjectCount(File("b.lym")), 1);
}

// The name picked in the chooser has to match the layer's full path for both commands, so a long
// path must not be shortened on the way.
TEST_F(MainLayers, ALayerInADeepFolderIsRemovedAndCopiedUnderItsWholeName) {
    const std::string folder = File("the-saltmarch-campaign/maps-of-the-second-year-and-after");
    std::filesystem::create_directories(folder);
    const std::string deep = folder + "/harbour.lym";
    // Makes sure the path really is longer than 79 characters wherever the test directory lies.
    ASSERT_GT(deep.size(), 79u);
    MakeMapLayer(deep);
    form->AddLayerFile(deep);

    AnswerChooser(deep);
    ui.FileNames = {File("copy.lym")};
    form->SaveLayerAs1Click();
    EXPECT_EQ(ObjectCount(File("copy.lym")), 1);

    AnswerChooser(deep);
    form->RemoveLayer1Click();
    EXPECT_EQ(World().MapLayers.Count(), 0);
    EXPECT_TRUE(ui.Messages.empty());
}

// Ending an edit has to restore the pixels under the selection marks as well as clear the flag,
// and has to reach the windows that are not in front.
TEST_F(MainLayers, EndingEditsErasesTheSelectionMarks) {
    AddMapLayer("a.lym");
    AddMapLayer("b.lym");
    TMapper* older = Maps()[0]; // the only one yet
    TMapper* newer = form->NewMapWindow();
    // A deep copy of the pixels, so drawing on the surface later cannot alter it.
    const QImage clean = newer->Surface().copy();
    newer->Selected = true;
    newer->SelRect = {10, 10, 60, 40};
    newer->DrawSelection();
    // Without this check the later comparison would also pass if no marks had been drawn.
    ASSERT_NE(newer->Surface(), clean);
    // A different edit state in the other window shows that each window is visited, not just one.
    older->PopupArmed = true;

    form->EndEditsInAllMapWindows();
    EXPECT_FALSE(newer->Selected);
    EXPECT_EQ(newer->Surface(), clean);
    EXPECT_FALSE(older->PopupArmed);

    // Inserting a layer moves the indices a selection holds, so it ends the selection.
    newer->Selected = true;
    newer->DrawSelection();
    AddMapLayer("c.lym");
    EXPECT_FALSE(newer->Selected);
}

// The layer control dialog's view of the main window.
class FormPaletteHost final : public TPaletteHost {
  public:
    // Keeps a reference, so the form has to outlive the host.
    explicit FormPaletteHost(TMainForm& f) : form(f) {}
    TMainForm& form;
    Tworld& World() override { return form.World(); }
    TMapper* ActiveMapWindow() override { return form.CurrentMapWindow(); }
    // World and windows are those of the real form, so a change made in the dialog reaches the
    // displayed layers and the selection under test.
    std::vector<TMapper*> MapWindows() override { return form.MapWindows(); }
    bool PaletteShown() const override { return false; }
    void SetPaletteShown(bool) override {}
    std::string WorldFileName() const override { return ""; }
    void SaveWorld() override {}
};

// A selection holds a layer index and an object index. After a change to either numbering it would
// point at something else, and Delete would then remove the wrong object.
TEST_F(MainLayers, NoSelectionOutlivesAChangeOfLayerIndices) {
    // Each layer gets one object at its own place, so a click at (1000, 1000) can only hit the one
    // in a.lym.
    auto addLayer = [&](const std::string& name, int32_t at) {
        MakeMapLayer(File(name), at, at);
        form->AddLayerFile(File(name));
    };
    addLayer("a.lym", 1000);
    addLayer("b.lym", 3000);
    TMapper* map = Maps()[0];
    FormPaletteHost paletteHost(*form);
    struct Change {
        const char* name;
        std::function<void()> run;
    };
    // The changes run in this order and build on each other. The list starts as b, a; add makes c,
    // b, a; remove needs that c and returns to b, a; exchange moves a up, giving a, b; pack then
    // works on a.
    const Change changes[] = {
        {"add", [&] { addLayer("c.lym", 5000); }},
        {"remove", [&] { form->RemoveLayerFile(File("c.lym")); }},
        {"exchange", [&] {
             TLayerControl dlg(*map, paletteHost);
             dlg.FormShow();
             // Rows follow MapLayers, so the index serves as the row. Here a is at 1 and can move
             // up.
             dlg.Layerlist->setCurrentRow(World().MapLayers.IndexOf(File("a.lym")));
             dlg.UpArrowClick();
         }},
        {"pack", [&] {
             AnswerChooser(File("a.lym"));
             map->Pack1Click();
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        GuiDriver g(*map);
        // Worked out afresh in each round from the window's current view, so the click lands on
        // the object in a.lym.
        const ScreenPoint p = WorldPointToScreen({1000, 1000}, map->View);
        g.Click(p.x, p.y);
        ASSERT_TRUE(map->Selected);
        c.run();
        EXPECT_FALSE(map->Selected);
        // Delete has nothing to hit, in that layer or another.
        g.Key(Qt::Key_Delete);
        // Had a selection survived, the key would have taken the object from one of these two
        // files.
        EXPECT_EQ(ReadLayerObjects(File("a.lym")).size(), 1u);
        EXPECT_EQ(ReadLayerObjects(File("b.lym")).size(), 1u);
    }
}

// A backdrop is a member of MapLayers but holds no objects to copy, so it is not offered, and with
// nothing chosen the file dialog does not appear.
TEST_F(MainLayers, SaveLayerAsOffersOnlyMapLayers) {
    WriteBackdropFile(File("pic.lyb"), 100, 0, 100, 0, 0, WorldMax, 0);
    form->AddLayerFile(File("pic.lyb"));
    AnswerChooser("");
    form->SaveLayerAs1Click();
    EXPECT_EQ(chooserTitle, "Choose LAYER");
    EXPECT_TRUE(chooserEntries.empty());
    EXPECT_TRUE(ui.FileDialogs.empty());
}

} // namespace
} // namespace tsy::test
