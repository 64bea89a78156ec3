// The desk: Save World to the world's own file, the question before a changed world is
// dropped, the main window's size in the user's settings and reopened windows in view.
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "MainFixture.h"
#include "notes/MDIEdit.h"
#include "notes/NoteStore.h"
#include "platform/System.h"
#include "support/GuiDriver.h"
#include "world/WorldFile.h"

namespace tsy::test {
namespace {

using MainDesk = MainFixture;

// Checks how the main window saves a world, asks before losing changes and restores its windows.
// Each test has a fresh folder and form from the fixture; file names and button answers are queued
// in the scripted dialogs before the command that needs them, and the questions asked are read
// back from there. Results are mostly checked by loading the saved world into a second Tworld, so
// that the file is tested and not just the state in memory.
TEST_F(MainDesk, SaveWorldAsksForAFileOnlyTheFirstTime) {
    AddMapLayer("town.lym");
    form->File1Click();
    QAction* save = form->Item("SaveWorld1");
    ASSERT_TRUE(save->isEnabled());
    EXPECT_EQ(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    ui.FileNames = {File("town.wld")};
    save->trigger();
    ASSERT_EQ(ui.FileDialogs.size(), 1u);
    EXPECT_EQ(shell::WorldFileName, File("town.wld"));
    const std::string first = ReadFileBytes(File("town.wld"));

    // The second window makes the world differ from the file; without it the comparison of bytes
    // couldn't show that the second save wrote anything.
    form->NewMapWindow();
    save->trigger();
    EXPECT_EQ(ui.FileDialogs.size(), 1u); // no dialog the second time
    EXPECT_NE(ReadFileBytes(File("town.wld")), first);
    Tworld saved;
    OpenWorldFile(File("town.wld"), saved, nullptr);
    // The new window shows the same layer, so the count stays at one.
    EXPECT_EQ(saved.MapLayers.Count(), 1);
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(MainDesk, CtrlSSavesTheWorldFromAMapWindowAndFromANoteWindow) {
    AddMapLayer("town.lym");
    AppendNote(File("lore.lyn"), "Harbour", "Boats.");
    form->SaveWorld(File("town.wld"));
    // Set by hand so that Ctrl+S has a file to write to and needs no dialog.
    shell::WorldFileName = File("town.wld");
    form->activateWindow();
    QApplication::processEvents();
    // The key goes to the active window, so the test stops here if the main window didn't get the
    // focus.
    ASSERT_EQ(QGuiApplication::focusWindow(), form->windowHandle());
    form->NewMapWindow();
    ASSERT_TRUE(form->WorldChanged());
    GuiDriver::KeyToActiveWindow(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(form->WorldChanged());

    form->AddLayerFile(File("lore.lyn")); // a note window in front
    // Makes sure a note window is in front, or the second half would only repeat the map window's
    // case.
    ASSERT_NE(qobject_cast<TEditForm*>(TMainForm::DocumentOf(form->ActiveDocument())), nullptr);
    ASSERT_TRUE(form->WorldChanged());
    GuiDriver::KeyToActiveWindow(Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents(); // the note window's File commands run queued
    EXPECT_FALSE(form->WorldChanged());
    Tworld saved;
    OpenWorldFile(File("town.wld"), saved, nullptr);
    EXPECT_EQ(saved.OtherLayers.Count(), 1);
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(MainDesk, NewOpenAndExitAskBeforeDroppingAChangedWorld) {
    AddMapLayer("town.lym");
    form->SaveWorld(File("town.wld"));
    shell::WorldFileName = File("town.wld");
    const std::string question = "Save changes to '" + File("town.wld") + "'?";

    // Saved and unchanged: nothing to ask; looking around is no change either.
    form->OpenWorld(File("town.wld"));
    // Scrolls the view only, which must not count as a change to the world.
    Maps().front()->View.OriginX += 500;
    ui.FileNames = {File("town.wld")};
    form->OpenWorld1Click();
    EXPECT_TRUE(ui.Messages.empty());

    // A second window: Cancel keeps everything, Yes saves it into the world's own file.
    form->NewMapWindow();
    ui.Answers = {ModalResult::Cancel};
    // Cancel leaves the command by throwing EAbort, before anything is closed: both windows are
    // still there.
    EXPECT_THROW(form->NewWorld1Click(), EAbort);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{question});
    EXPECT_EQ(ui.Messages[0].Buttons, unsigned(mbYes | mbNo | mbCancel));
    EXPECT_EQ(Maps().size(), 2u);
    ui.Answers = {ModalResult::Yes};
    form->NewWorld1Click();
    EXPECT_TRUE(form->DocumentFrames().isEmpty());
    form->OpenWorld(File("town.wld"));
    // Two windows again, which shows that Yes wrote the world before it was dropped; the file held
    // one until then.
    EXPECT_EQ(Maps().size(), 2u);

    // Exit: Cancel keeps the program running; No lets the world go unsaved.
    World().GridOn = !World().GridOn;
    // Cleared so that Texts holds only the question asked on exit.
    ui.Messages.clear();
    ui.Answers = {ModalResult::Cancel};
    EXPECT_FALSE(form->close());
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{question});
    EXPECT_EQ(Maps().size(), 2u);
    ui.Answers = {ModalResult::No};
    EXPECT_TRUE(form->close());
    Tworld saved;
    OpenWorldFile(File("town.wld"), saved, nullptr);
    // The grid was switched after the last save, so the file must still hold the opposite value.
    EXPECT_NE(saved.GridOn, World().GridOn);
}

TEST_F(MainDesk, ANoteWindowWithUnsavedTextAsksBeforeItCloses) {
    AppendNote(File("lore.lyn"), "Harbour", "Boats.");
    form->AddLayerFile(File("lore.lyn"));
    auto* note = qobject_cast<TEditForm*>(TMainForm::DocumentOf(form->ActiveDocument()));
    ASSERT_NE(note, nullptr);
    note->SetText("Boats and nets.");
    // Set after the text, so that closing finds unsaved work to ask about.
    note->SetModified(true);
    ui.Answers = {ModalResult::Cancel};
    EXPECT_FALSE(form->ActiveDocument()->close());
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Save Changes to '" + File("lore.lyn") + "'?"});
    ui.Answers = {ModalResult::Yes};
    EXPECT_TRUE(form->ActiveDocument()->close());
    std::string topic, text;
    // ReadNote gives 0 on success; index 0 is the only note in the file.
    ASSERT_EQ(ReadNote(File("lore.lyn"), 0, topic, text), 0);
    EXPECT_EQ(text, "Boats and nets.");
}

TEST_F(MainDesk, TheMainWindowsSizeAndMaximisedStateAreKeptInTheUsersSettings) {
    form->resize(700, 500);
    ASSERT_TRUE(form->close());
    // A second main window stands in for the next start: it shares only the stored settings with
    // the first, which wrote them on closing.
    TMainForm again;
    again.RestoreFrameSettings();
    EXPECT_EQ(again.size(), QSize(700, 500));
    EXPECT_FALSE(again.isMaximized());

    again.show();
    again.showMaximized();
    ASSERT_TRUE(again.close());
    TMainForm third;
    third.RestoreFrameSettings();
    EXPECT_TRUE(third.windowState() & Qt::WindowMaximized);
    // The world file knows nothing of it.
    EXPECT_EQ(third.World().MapLayers.Count(), 0);
}

TEST_F(MainDesk, WindowsOfAWorldSavedOnALargerScreenOpenInView) {
    AddMapLayer("town.lym");
    QMdiSubWindow* frame = form->DocumentFrames().front();
    // Far outside any area the test window can have, as if saved on a huge screen.
    frame->move(30000, 20000);
    form->SaveWorld(File("town.wld"));
    form->OpenWorld(File("town.wld"));
    const QSize area = form->MdiArea()->viewport()->size();
    // Fetched again, because opening the world replaced the windows and the old pointer no longer
    // counts.
    frame = form->DocumentFrames().front();
    EXPECT_GE(frame->x(), 0);
    EXPECT_GE(frame->y(), 0);
    // In an area 800 wide, a frame of 300 may start at 500 at most. A frame of 900 can't fit, so
    // the limit becomes its own width and only x = 0 passes.
    EXPECT_LE(frame->x() + frame->width(), std::max(area.width(), frame->width()));
    EXPECT_LE(frame->y() + frame->height(), std::max(area.height(), frame->height()));
}

} // namespace
} // namespace tsy::test
