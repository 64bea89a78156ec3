// Following links through the main window: jumps to other worlds and back, views, notes and
// pictures, and the follow-link message posted by a map window.
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <cstdlib>
#include <filesystem>

#include "MainFixture.h"
#include "images/Imager.h"
#include "images_gui/PictureFiles.h"
#include "links/LinkDatabase.h"
#include "notes/MDIEdit.h"
#include "notes/NoteStore.h"
#include "platform/FileStream.h"
#include "platform/System.h"
#include "platform/qt/Text.h"
#include "world/WorldFile.h"

namespace tsy::test {
namespace {

// Follows links from a selected map object to worlds, views, notes and pictures, and checks where
// the main window ends up. The helpers build the path: make and save a world, select its first
// object, attach a link, then follow it. Following only posts a message, recorded in
// shell::PendingLink, and the form acts on it when the event is delivered. A jump to another world
// first saves the current one to a temporary file listed in shell::TempWorldFiles; a back jump
// reads the last of these and deletes it. An object has to be selected before a link is made or
// followed, and dialog answers have to be queued first.
class MainLinks : public MainFixture {
  protected:
    // The first object of the map window's first layer selected as the select tool does.
    static void SelectFirst(TMapper& m) {
        // Opened for reading only, and closed when the helper returns, before any link is written
        // to the layer.
        TMapDatabase db(m.World().MapLayers.Strings(0), TMapDatabase::OpenMode::ReadOnly);
        // Objects count from 1. A failed ASSERT leaves only this helper, not the calling test, and
        // then Selected is not set here.
        ASSERT_TRUE(db.LoadObject(1, m.SelObject));
        m.SelObject->ScaleExtent(m.View);
        const TLongRect& b = m.SelObject->Entry.Bounds;
        // The view's origin is subtracted first, so the corners are converted relative to what the
        // window shows.
        const ScreenPoint a = WorldToScreen(b.Left - m.View.OriginX, b.Top - m.View.OriginY, m.View);
        const ScreenPoint c = WorldToScreen(b.Right - m.View.OriginX, b.Bottom - m.View.OriginY, m.View);
        m.SelRect = {a.x, a.y, c.x, c.y};
        m.SelLayer = 0;
        m.SelIndex = 1;
        // Set last, when object, rectangle and indices all agree.
        m.Selected = true;
    }
    // A world of one map layer holding one symbol, saved with its map window.
    std::string MakeWorld(const std::string& name, const std::string& layerName) {
        // Starts from an empty world, so the saved one has this layer alone. The world stays open
        // afterwards, so the one made last is the current one in a test.
        form->NewWorld1Click();
        AddMapLayer(layerName);
        const std::string file = File(name);
        form->SaveWorld(file);
        return file;
    }
    // The front map window's object links to target (a world file).
    void LinkToWorld(const std::string& target) {
        TMapper* m = Maps().front();
        SelectFirst(*m);
        // Queued before LinkToWorld, which takes the target from a file dialog.
        ui.FileNames.push_back(target);
        m->LinkToWorld();
    }
    // A double click on the front map window's selected object, and the posted message.
    void Follow() {
        // This only posts the message. Delivering the form's posted events on the next line makes
        // the jump happen before the helper returns.
        Maps().front()->FollowLinks();
        QCoreApplication::sendPostedEvents(form.get());
    }
    // An empty world gives an empty name, so a comparison fails cleanly instead of reading past
    // the list.
    std::string FirstLayer() { return World().MapLayers.Count() ? World().MapLayers.Strings(0) : ""; }
    // Temporary worlds are made in the given folder for its lifetime, so they can be counted.
    struct TemporariesHere {
        explicit TemporariesHere(const std::string& d) {
            // The value is copied, since the pointer from getenv need not stay valid after setenv.
            // The comma puts both assignments under the if.
            if (const char* t = std::getenv("TMPDIR")) old = t, had = true;
            setenv("TMPDIR", d.c_str(), 1);
        }
        // A variable that was not set before is removed again, not left as an empty string; had
        // tells the two cases apart.
        ~TemporariesHere() { had ? setenv("TMPDIR", old.c_str(), 1) : unsetenv("TMPDIR"); }
        std::string old;
        bool had = false;
    };
    // Counts the names that begin with TSY: rfind from position 0 can only match at the start. The
    // count covers the test directory alone, so it means something only while TemporariesHere is
    // in force.
    int Temporaries() const {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            n += e.path().filename().string().rfind("TSY", 0) == 0;
        return n;
    }
};

// The worlds are made from last to first, since each has to exist before another links to it. The
// jumps go one, two, three and the back jumps return in reverse, with the temporary files used as
// a stack.
TEST_F(MainLinks, TwoWorldJumpsAndTwoBackJumpsReturnToEachWorldInTurn) {
    const std::string w3 = MakeWorld("three.wld", "three.lym");
    const std::string w2 = MakeWorld("two.wld", "two.lym");
    LinkToWorld(w3);
    form->SaveWorld(w2);
    MakeWorld("one.wld", "one.lym");
    LinkToWorld(w2);

    // The message is posted: nothing is followed until the double click has been handled.
    Maps().front()->FollowLinks();
    EXPECT_NE(shell::PendingLink, nullptr);
    EXPECT_EQ(FirstLayer(), File("one.lym"));
    // Until this call the link is pending and the old world is still in place; the handler then
    // clears PendingLink.
    QCoreApplication::sendPostedEvents(form.get());
    EXPECT_EQ(shell::PendingLink, nullptr);
    EXPECT_EQ(FirstLayer(), File("two.lym"));
    EXPECT_EQ(shell::WorldFileName, w2);
    ASSERT_EQ(shell::TempWorldFiles.size(), 1u);
    // Copied out, as the list entry goes away with the back jump while the name is still needed to
    // check the file.
    const std::string t1 = shell::TempWorldFiles[0].File;
    EXPECT_EQ(files::FileName(t1).substr(0, 3), "TSY");

    ASSERT_EQ(Maps().size(), 1u);
    // The jump replaced the world and its window, so the object has to be selected again in the
    // new one.
    SelectFirst(*Maps().front());
    Follow();
    EXPECT_EQ(FirstLayer(), File("three.lym"));
    ASSERT_EQ(shell::TempWorldFiles.size(), 2u);
    // The newest way back is at the end: t1 returns to world one and t2 to world two.
    const std::string t2 = shell::TempWorldFiles[1].File;
    EXPECT_TRUE(files::Exists(t1));
    EXPECT_TRUE(files::Exists(t2));

    // Brings the File menu's items up to date, so it comes before each look at whether Back Jump
    // is enabled.
    form->File1Click();
    QAction* back = form->Item("BackJump1");
    EXPECT_TRUE(back->isEnabled());
    EXPECT_EQ(back->text().toStdString(), "&Back Jump");
    EXPECT_EQ(back->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    back->trigger();
    EXPECT_EQ(FirstLayer(), File("two.lym"));
    EXPECT_EQ(shell::WorldFileName, w2); // not the temporary file, which is
    EXPECT_FALSE(files::Exists(t2));     // read, so gone

    // A map window without a previous view jumps back.
    ASSERT_EQ(Maps().size(), 1u);
    // The second way to go back. It uses up t1, after which the list is empty and the file is
    // gone.
    Maps().front()->PreviousViewAction()->trigger();
    EXPECT_EQ(FirstLayer(), File("one.lym"));
    EXPECT_TRUE(shell::TempWorldFiles.empty());
    EXPECT_FALSE(files::Exists(t1));
    form->File1Click();
    EXPECT_FALSE(back->isEnabled());
    // Nothing left to jump back to: Previous View does nothing.
    Maps().front()->PreviousView();
    EXPECT_EQ(FirstLayer(), File("one.lym"));
    EXPECT_TRUE(ui.Messages.empty());
}

// The world comes back from a temporary file but has to keep its own file name, or later saves
// would go to a file that has been deleted.
TEST_F(MainLinks, SavingAfterBackJumpWritesTheWorldsOwnFile) {
    TemporariesHere tmp(dir.Path());
    const std::string w2 = MakeWorld("two.wld", "two.lym");
    const std::string w1 = MakeWorld("one.wld", "one.lym");
    form->OpenWorld(w1);
    // Copied before the jump, to compare once the back jump has brought the world back.
    const std::string searchPath = LayerSearchPath;
    LinkToWorld(w2);
    Follow();
    ASSERT_EQ(FirstLayer(), File("two.lym"));
    form->PerformBackJump();
    ASSERT_EQ(FirstLayer(), File("one.lym"));
    EXPECT_EQ(shell::WorldFileName, w1);
    EXPECT_EQ(LayerSearchPath, searchPath);

    // Save World As proposes the world's own file, and saving there updates it.
    MakeMapLayer(File("added.lym"));
    form->AddLayerFile(File("added.lym"));
    // Answers the Save As dialog with the world's own name, so the save goes over w1.
    ui.FileNames.push_back(w1);
    form->SaveWorldAs1Click();
    ASSERT_FALSE(ui.FileDialogs.empty());
    EXPECT_EQ(ui.FileDialogs.back().FileName, w1);
    // Read into a separate world, so the check sees what is in the file and not what is in memory:
    // one.lym and added.lym.
    Tworld saved;
    OpenWorldFile(w1, saved, nullptr);
    EXPECT_EQ(saved.MapLayers.Count(), 2);
    EXPECT_EQ(Temporaries(), 0);
    EXPECT_TRUE(ui.Messages.empty());
}

// Leaving a world closes its windows, and one of them may refuse. The jump is then called off as a
// whole: same world, same windows, and no temporary file or list entry left over.
TEST_F(MainLinks, AJumpRefusedByAWindowLeavesNoWayBack) {
    TemporariesHere tmp(dir.Path());
    const std::string w2 = MakeWorld("two.wld", "two.lym");
    const std::string w1 = MakeWorld("one.wld", "one.lym");
    form->OpenWorld(w1);
    AppendNote(File("lore.lyn"), "Harbour", "Boats.");
    form->AddLayerFile(File("lore.lyn"));
    auto* note = qobject_cast<TEditForm*>(TMainForm::DocumentOf(form->ActiveDocument()));
    ASSERT_NE(note, nullptr);
    // A changed note makes its window ask before closing, which gives the test something to
    // cancel.
    note->SetModified(true);
    LinkToWorld(w2);
    ui.Answers.push_back(ModalResult::Cancel); // "Save Changes to ...?"
    Follow();
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_EQ(FirstLayer(), File("one.lym"));
    EXPECT_EQ(shell::WorldFileName, w1);
    // The map window and the note window are both still open.
    EXPECT_EQ(form->DocumentFrames().size(), 2);
    EXPECT_TRUE(shell::TempWorldFiles.empty());
    EXPECT_EQ(Temporaries(), 0);
    form->File1Click();
    EXPECT_FALSE(form->Item("BackJump1")->isEnabled());
}

// A target that does not exist leaves no way back, since no jump took place. Ways back still
// unused when the main window goes are deleted with it.
TEST_F(MainLinks, AMissingTargetDoesNothingAndShutdownDeletesTheTemporaryWorlds) {
    const std::string w2 = MakeWorld("two.wld", "two.lym");
    MakeWorld("one.wld", "one.lym");
    LinkToWorld(File("gone.wld"));
    Follow();
    EXPECT_EQ(FirstLayer(), File("one.lym"));
    EXPECT_TRUE(shell::TempWorldFiles.empty());
    EXPECT_TRUE(ui.Messages.empty());

    LinkToWorld(w2);
    // Only the selected object in memory is changed. That is enough, because following starts from
    // SelObject.
    Maps().front()->SelObject->Entry.LinkPos = 19 + 87; // the second link alone
    Follow();
    EXPECT_EQ(FirstLayer(), File("two.lym"));
    ASSERT_EQ(shell::TempWorldFiles.size(), 1u);
    const std::string temp = shell::TempWorldFiles[0].File;
    // The temporary file holds the world that was current.
    Tworld saved;
    OpenWorldFile(temp, saved, nullptr);
    ASSERT_EQ(saved.MapLayers.Count(), 1);
    EXPECT_EQ(saved.MapLayers.Strings(0), File("one.lym"));
    // Destroys the form, which does the cleaning up. The file name was copied out before, and
    // nothing below uses the form.
    form.reset();
    EXPECT_FALSE(files::Exists(temp));
}

// Two failures with different results. If the way back cannot be written, the jump is dropped and
// nothing remains. If the target cannot be opened, the way back was already written and is kept.
TEST_F(MainLinks, AFailedSaveFollowsNothingAndAFailedOpenLeavesTheWayBack) {
    TemporariesHere tmp(dir.Path());
    const std::string w2 = MakeWorld("two.wld", "two.lym");
    MakeWorld("one.wld", "one.lym");
    LinkToWorld(w2);
    // Makes the first write fail, which is the one for the temporary world. It is reset to 0 right
    // after following, so later writes work.
    FileStream::FailNthWrite(1);
    Follow();
    FileStream::FailNthWrite(0);
    // The way back is a file of its own, which the message names.
    ASSERT_EQ(ui.Texts().size(), 1u);
    // The temporary name is not known in advance, so only the beginning is compared, up to the
    // directory it lies in.
    EXPECT_EQ(ui.Texts()[0].rfind("Stream write error\n" + dir.Path(), 0), 0u) << ui.Texts()[0];
    EXPECT_EQ(FirstLayer(), File("one.lym"));
    EXPECT_TRUE(shell::TempWorldFiles.empty());
    EXPECT_EQ(Temporaries(), 0);

    // A target that is no world: the current world stays, and so does its way back.
    ui.Messages.clear();
    // The file still exists, so the jump gets as far as saving the way back and fails only on
    // reading the target.
    WriteFileBytes(w2, "XXXX");
    Follow();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Invalid stream format\n" + w2});
    EXPECT_EQ(FirstLayer(), File("one.lym"));
    ASSERT_EQ(shell::TempWorldFiles.size(), 1u);
    EXPECT_EQ(Temporaries(), 1);
    // An empty world in between, so that finding one.lym again proves the back jump restored it.
    form->NewWorld1Click();
    form->PerformBackJump();
    EXPECT_EQ(FirstLayer(), File("one.lym"));
    EXPECT_EQ(Temporaries(), 0);
}

// A view link stays within the current world: it opens a window with the stored view and placement
// and needs no way back.
TEST_F(MainLinks, AViewLinkOpensAnotherMapWindowWithoutATemporaryFile) {
    AddMapLayer("one.lym");
    AddMapLayer("two.lym");
    TMapper* first = Maps().front();
    TMapper* second = form->NewMapWindow();
    second->SetWindowPlacement({0, 260, 330, 40, 25});
    // Half the scale denominator and another level keep this view apart from the first window's,
    // so the comparison cannot succeed by chance.
    second->View.ScaleDen = first->View.ScaleDen / 2;
    second->View.Level = 3;
    // Brings the zoom text up to date, since the chooser lists the window under that text.
    second->ShowZoom();
    const TViewTransform stored = second->View;
    const TWindowPlacement placed = second->WindowPlacement();
    // Leaves layer 0 alone in the first window's set; the window the link opens has to show the
    // same.
    first->DisplayedLayers = {};
    first->DisplayedLayers.Include(0);

    SelectFirst(*first);
    AnswerChooser(ToCp1252(second->ZoomPanel->text()));
    first->LinkToView();
    EXPECT_EQ(chooserTitle, "CREATE VIEW LINK");
    EXPECT_EQ(chooserEntries, std::vector<std::string>{ToCp1252(second->ZoomPanel->text())});
    // With the target window gone, following has to open a new one from the stored values instead
    // of finding the old one.
    second->parentWidget()->close();
    ASSERT_EQ(Maps().size(), 1u);

    first->FollowLinks();
    QCoreApplication::sendPostedEvents(form.get());
    ASSERT_EQ(Maps().size(), 2u);
    TMapper* view = Maps().front();
    EXPECT_NE(view, first);
    EXPECT_EQ(view->View, stored);
    EXPECT_EQ(view->WindowPlacement(), placed);
    EXPECT_TRUE(view->DisplayedLayers.Has(0));
    EXPECT_FALSE(view->DisplayedLayers.Has(1));
    EXPECT_EQ(World().MapLayers.Count(), 2);
    EXPECT_TRUE(shell::TempWorldFiles.empty());
}

// The link was made while the notes lay in another folder. After the move it still has to be found
// by its file name beside the world file.
TEST_F(MainLinks, ANoteLinkWhoseLayerMovedNextToTheWorldIsFound) {
    std::filesystem::create_directory(File("old"));
    const std::string oldNotes = File("old/lore.lyn");
    AppendNote(oldNotes, "Harbour", "Boats.");
    AppendNote(oldNotes, "Lighthouse", "Tall.");
    AddMapLayer("town.lym");
    form->AddLayerFile(oldNotes); // a note window on note 0
    auto* note = qobject_cast<TEditForm*>(TMainForm::DocumentOf(form->ActiveDocument()));
    ASSERT_NE(note, nullptr);
    // Moves from note 0 to note 1. New Note... takes the chooser's first place, so note 1 is entry
    // 2, the one expected to be preselected.
    note->NextNote();
    ASSERT_EQ(note->NoteNumber, 1);

    TMapper* m = Maps().front();
    SelectFirst(*m);
    AnswerChooser("Lighthouse  (lore.lyn)");
    m->LinkToNote();
    EXPECT_EQ(chooserTitle, "CREATE LINK");
    EXPECT_EQ(chooserEntries,
              (std::vector<std::string>{"New Note...", "Harbour  (lore.lyn)", "Lighthouse  (lore.lyn)"}));
    EXPECT_EQ(chooserCurrent, 2); // the note window's note
    note->parentWidget()->close();
    // Takes the old path out of the world before it is saved, so the link alone leads to the
    // notes.
    form->RemoveLayerFile(oldNotes);
    form->SaveWorld(File("town.wld"));

    std::filesystem::rename(oldNotes, File("lore.lyn"));
    // A note layer is two files, the notes and their contents file, and they have to move
    // together.
    std::filesystem::rename(NoteContentsFile(oldNotes), NoteContentsFile(File("lore.lyn")));
    form->OpenWorld(File("town.wld"));
    // Opening the world made new map windows, so the earlier pointer m is not used from here on.
    SelectFirst(*Maps().front());
    Follow();
    auto* shown = qobject_cast<TEditForm*>(TMainForm::DocumentOf(form->ActiveDocument()));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Caption(), File("lore.lyn"));
    EXPECT_EQ(shown->NoteNumber, 1);
    EXPECT_EQ(shown->Topic(), "Lighthouse");
    EXPECT_FALSE(shown->NewNoteMode);
    EXPECT_TRUE(ui.Messages.empty());
}

// Closing a note window leaves its layer in the world, unlike a picture's, so its notes can still
// be linked to. Following looks for a window already showing the note before opening another.
TEST_F(MainLinks, ANoteOfAClosedWindowIsLinkedAndAFollowedLinkReusesTheWindowShowingIt) {
    AppendNote(File("lore.lyn"), "Harbour", "Boats.");
    AppendNote(File("lore.lyn"), "Lighthouse", "Tall.");
    AddMapLayer("town.lym");
    form->AddLayerFile(File("lore.lyn"));
    form->DocumentFrames().front()->close(); // no note window is open
    QCoreApplication::processEvents();
    ASSERT_EQ(form->DocumentFrames().size(), 1);
    TMapper* m = Maps().front();
    SelectFirst(*m);
    // Sent by hand, since no menu is really opened; the handler decides which link items are
    // enabled.
    emit m->findChild<QAction*>("AddLink1")->menu()->aboutToShow();
    EXPECT_TRUE(m->findChild<QAction*>("ToNote")->isEnabled());
    AnswerChooser("Lighthouse  (lore.lyn)");
    m->LinkToNote();

    // Window > New Window > Note opens the layer's first note.
    form->Window1Click();
    QAction* newNote = form->Item("Note1");
    ASSERT_TRUE(newNote->isEnabled());
    newNote->trigger();
    auto* first = qobject_cast<TEditForm*>(TMainForm::DocumentOf(form->ActiveDocument()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Topic(), "Harbour");

    // Following the link twice opens the Lighthouse once, in a window of its own.
    for (int round = 0; round < 2; ++round) {
        SelectFirst(*m);
        Follow();
        auto* shown = qobject_cast<TEditForm*>(TMainForm::DocumentOf(form->ActiveDocument()));
        ASSERT_NE(shown, nullptr) << round;
        EXPECT_EQ(shown->Topic(), "Lighthouse");
        EXPECT_EQ(form->DocumentFrames().size(), 3) << round;
        // Brings the rearmost window forward, so the next round has to activate the Lighthouse
        // window itself.
        form->MdiArea()->setActiveSubWindow(form->DocumentFrames().back());
    }
    // The window on the other note was left alone and not turned to the linked one.
    EXPECT_EQ(first->Topic(), "Harbour");
    EXPECT_TRUE(ui.Messages.empty());
}

// Following an image link adds the picture to the world again, as its layer left with its window,
// but does so only once.
TEST_F(MainLinks, AnImageLinkOpensThePictureAsAnImageLayerOnce) {
    const std::string chart = File("chart.bmp");
    // A small picture of one colour, 8 by 6, as the real image window has to read it.
    WriteFileBytes(chart, BmpBytes(8, 6, [](int, int) { return 0x336699u; }));
    AddMapLayer("coast.lym");
    form->AddLayerFile(chart);
    TMapper* m = Maps().front();
    SelectFirst(*m);
    AnswerChooser(chart);
    m->LinkToImage();
    EXPECT_EQ(chooserTitle, "CREATE LINK");
    form->DocumentFrames().front()->close(); // the picture leaves the world with its window
    ASSERT_EQ(World().OtherLayers.Count(), 0);

    // The first round opens the picture and adds its layer; the second finds both and adds
    // nothing. The object stays selected throughout, because an image layer changes no map layer
    // indices.
    for (int round = 0; round < 2; ++round) {
        m->FollowLinks();
        QCoreApplication::sendPostedEvents(form.get());
        auto* image = qobject_cast<TImager*>(TMainForm::DocumentOf(form->ActiveDocument()));
        ASSERT_NE(image, nullptr) << round;
        EXPECT_EQ(image->FileName(), chart);
        ASSERT_EQ(World().OtherLayers.Count(), 1);
        EXPECT_EQ(World().OtherLayers.Strings(0), chart);
        EXPECT_EQ(World().OtherLayers.Objects(0)->Kind, lkImage);
    }
    // Followed again while it is open, the picture's window comes to the front.
    EXPECT_EQ(form->DocumentFrames().size(), 2);
    EXPECT_TRUE(ui.Messages.empty());
}

} // namespace
} // namespace tsy::test
