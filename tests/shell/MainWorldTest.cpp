// The world commands of the main window: new, open, save, Back Jump and shutdown.
#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QScrollBar>
#include <QScreen>
#include <QToolButton>
#include <QWidget>

#include "MainFixture.h"
#include "links/LinkDatabase.h"
#include "notes/MDIEdit.h"
#include "platform/System.h"

namespace tsy::test {

// A document window that may refuse to close, as a note window does when its save question
// is cancelled.
class Refuser : public QWidget, public TWorldWindow {
    Q_OBJECT
  public:
    // Q_INVOKABLE registers the method with Qt's meta-object system, so it can be called by name
    // on a window known only as a QWidget. Each call is counted, whatever the answer, so a test
    // can tell how often the window was asked.
    Q_INVOKABLE bool CloseQuery() {
        ++asked;
        return agree;
    }
    TWindowData SaveWindowData() override { return TNoteWindowData{"n.lyn", 3}; }
    TWindowPlacement WindowPlacement() const override { return {}; }
    void SetWindowPlacement(const TWindowPlacement&) override {}
    bool agree = false;
    int asked = 0;

  protected:
    void closeEvent(QCloseEvent* e) override {
        // The property is read here because this is the last point at which the window surely
        // still exists. An unset property gives an invalid QVariant, which reads as false.
        if (closedQueriedOut) *closedQueriedOut = property(CloseQueriedProperty).toBool();
        QWidget::closeEvent(e);
    }

  public:
    // Points at a variable of the test, which must outlive the window's closing. Null means that
    // no test wants the value.
    bool* closedQueriedOut = nullptr;
};

// A note window as the world file sees it.
class NoteStub : public QWidget, public TWorldWindow {
  public:
    NoteStub(std::string file, uint16_t note) : file_(std::move(file)), note_(note) {}
    // Gives back the constructor's file and note number, so what goes into the world file is what
    // the factory is later expected to ask for.
    TWindowData SaveWindowData() override { return TNoteWindowData{file_, note_}; }
    TWindowPlacement WindowPlacement() const override { return placement; }
    void SetWindowPlacement(const TWindowPlacement& p) override { placement = p; }
    TWindowPlacement placement{0, 200, 300, 10, 20};

  private:
    std::string file_;
    uint16_t note_;
};

namespace {

using MainWorld = MainFixture;

TEST_F(MainWorld, NoteWindowsOfASavedWorldComeBackThroughTheFactory) {
    std::vector<std::string> made;
    form->Factory.NoteWindow = [&](TMainForm&) -> QWidget* {
        made.push_back(shell::NoteFileName + " " + std::to_string(shell::NoteNumber) +
                       (shell::NewNoteMode ? " new" : " browse"));
        return new NoteStub(shell::NoteFileName, shell::NoteNumber);
    };
    // A name longer than the world file's old 79 characters comes back whole.
    const std::string deep = File("the-saltmarch-campaign/session-notes-of-the-second-year/harbour.lyn");
    ASSERT_GT(deep.size(), 79u);
    AddMapLayer("a.lym");
    form->AddDocumentWindow(new NoteStub(deep, 2));
    form->AddDocumentWindow(new NoteStub(File("n.lyn"), 7));
    form->SaveWorld(File("w.wld"));
    shell::NewNoteMode = true;
    form->OpenWorld(File("w.wld"));
    EXPECT_EQ(made, (std::vector<std::string>{deep + " 2 browse", File("n.lyn") + " 7 browse"}));
    ASSERT_EQ(form->DocumentFrames().size(), 3);
    // The note window was in front and is made last, so it is in front again.
    auto* note = dynamic_cast<NoteStub*>(TMainForm::DocumentOf(form->DocumentFrames()[0]));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->placement.Width, 300);
}

TEST_F(MainWorld, OpeningASavedWorldRestoresLayersAndWindows) {
    AddMapLayer("a.lym");
    AddMapLayer("b.lym");
    TMapper* first = Maps()[0];
    // The newer layer goes in at index 0, so index 1 is a.lym. Hiding it gives this window a layer
    // set that can be recognised after reopening.
    first->DisplayedLayers.Exclude(1);
    // Layers and view are copied by value, because New World below destroys the window that first
    // points to.
    const TDisplayedLayers shown = first->DisplayedLayers;
    const TViewTransform view = first->View;
    // The new window goes in front and pushes first to the back, which is why the restored one is
    // looked up at index 1 further down.
    form->NewMapWindow();
    ASSERT_EQ(Maps().size(), 2u);

    ui.FileNames = {File("w.wld")};
    form->SaveWorldAs1Click();
    ASSERT_EQ(ui.FileDialogs.size(), 1u);
    // The world has no file name yet, so the dialog proposes a default one.
    EXPECT_EQ(ui.FileDialogs[0].FileName, "World1.wld");
    EXPECT_EQ(ui.FileDialogs[0].Filter, "World files|*.wld");
    EXPECT_EQ(ui.FileDialogs[0].DefaultExt, "wld");
    EXPECT_TRUE(ui.FileDialogs[0].OverwritePrompt);
    EXPECT_TRUE(ui.FileDialogs[0].RejectReadOnly);
    EXPECT_EQ(shell::WorldFileName, File("w.wld"));

    form->NewWorld1Click();
    EXPECT_TRUE(form->DocumentFrames().isEmpty());
    EXPECT_EQ(World().MapLayers.Count(), 0);
    EXPECT_EQ(shell::WorldFileName, "");
    // With the last layer gone there is nothing to draw on, and the palettes are told so. They are
    // switched on again once the opened world brings its layers.
    EXPECT_FALSE(palettes->drawing);

    ui.FileNames = {File("w.wld")};
    form->OpenWorld1Click();
    EXPECT_EQ(ui.FileDialogs.back().Title, "Open World");
    EXPECT_TRUE(ui.FileDialogs.back().MustExist);
    ASSERT_EQ(World().MapLayers.Count(), 2);
    EXPECT_EQ(World().MapLayers.Strings(0), File("b.lym"));
    EXPECT_EQ(World().DrawingLayer, 0);
    EXPECT_TRUE(palettes->drawing);
    ASSERT_EQ(Maps().size(), 2u);
    // The window that was at the back comes first and ends at the back again.
    TMapper* back = Maps()[1];
    EXPECT_EQ(back->DisplayedLayers, shown);
    EXPECT_EQ(back->View.ScaleDen, view.ScaleDen);
    EXPECT_EQ(back->View.OriginX, view.OriginX);
    EXPECT_EQ(shell::WorldFileName, File("w.wld"));

    // Save World As now proposes the world's own name.
    ui.FileNames = {};
    form->SaveWorldAs1Click();
    EXPECT_EQ(ui.FileDialogs.back().FileName, File("w.wld"));
}

TEST_F(MainWorld, ReopenedMapWindowsShowTheirStoredViews) {
    AddMapLayer("a.lym");
    form->NewMapWindow();
    // ScaleNum need not be the window's longer side; the second view lies partly past the
    // world's edge, which a loaded view may.
    const TViewTransform stored[] = {{720, 100000, 1000, 2000, 0}, {720, 100000, WorldMax - 5000, 2000, 3}};
    ASSERT_EQ(Maps().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // Not the size a new window gets, so that placing the reopened one resizes it.
        Maps()[i]->parentWidget()->resize(520 + 40 * i, 410);
        Maps()[i]->View = stored[i];
    }
    form->SaveWorld(File("w.wld"));
    form->NewWorld1Click();
    form->OpenWorld(File("w.wld"));
    ASSERT_EQ(Maps().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TMapper* m = Maps()[i];
        EXPECT_EQ(m->View, stored[i]);
        EXPECT_EQ(m->OrigView, stored[i]);
        EXPECT_EQ(m->ZoomPanel->text().toStdString().substr(0, 14), " Zoom: 100,000");
        const int64_t w = (static_cast<int64_t>(m->MapWidth()) * 100000 + 360) / 720;
        const int thumb = static_cast<int>(std::clamp<int64_t>(
            (32767LL * stored[i].OriginX + (WorldMax - w) / 2) / (WorldMax - w), 0, 32767));
        EXPECT_EQ(m->Hscrollbar->value(), thumb);
    }
    EXPECT_TRUE(Maps()[0]->windowTitle().endsWith("Level:0"));
    EXPECT_TRUE(Maps()[1]->windowTitle().endsWith("Level:3"));
}

TEST_F(MainWorld, AWindowThatRefusesToCloseStopsNewAndOpenWorld) {
    AddMapLayer("a.lym");
    SaveWorldFile(File("other.wld"), World(), nullptr);
    auto* refuser = new Refuser;
    form->AddDocumentWindow(refuser);
    form->NewMapWindow();
    const auto frames = form->DocumentFrames();
    ASSERT_EQ(frames.size(), 3);
    shell::WorldFileName = File("mine.wld");
    ui.Answers = {ModalResult::No, ModalResult::No}; // "Save changes to ...?", each New World

    EXPECT_THROW(form->NewWorld1Click(), EAbort);
    EXPECT_EQ(form->DocumentFrames(), frames);
    EXPECT_EQ(World().MapLayers.Count(), 1);
    EXPECT_EQ(shell::WorldFileName, File("mine.wld"));

    EXPECT_THROW(form->OpenWorld(File("other.wld")), EAbort);
    EXPECT_EQ(form->DocumentFrames(), frames);
    EXPECT_EQ(shell::WorldFileName, File("mine.wld"));
    EXPECT_EQ(refuser->asked, 2);

    // When it agrees, its close is marked as already asked.
    refuser->agree = true;
    bool closedQueried = false;
    refuser->closedQueriedOut = &closedQueried;
    form->NewWorld1Click();
    EXPECT_TRUE(form->DocumentFrames().isEmpty());
    EXPECT_TRUE(closedQueried);
}

TEST_F(MainWorld, ANoteWindowIsAskedOnceAndItsCancelStopsNewWorld) {
    AddMapLayer("a.lym");
    ui.FileNames = {File("story.lyn")};
    form->NewLayer1Click();
    auto* note = qobject_cast<TEditForm*>(TMainForm::DocumentOf(form->ActiveDocument()));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->NewNoteMode);
    // While it is active its File menu stands in for the main window's.
    EXPECT_EQ(form->MenuBarMenus()[0], note->Menus()[0].second);
    note->SetText("The old mill");
    note->SetModified(true);

    // The world is asked about first, then the note.
    ui.Answers = {ModalResult::No, ModalResult::Cancel};
    EXPECT_THROW(form->NewWorld1Click(), EAbort);
    EXPECT_EQ(form->DocumentFrames().size(), 2);
    EXPECT_EQ(World().MapLayers.Count(), 1);
    ASSERT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(ui.Messages[1].Text, "Save Changes to '" + File("story.lyn") + "'?");

    ui.Answers = {ModalResult::No, ModalResult::No};
    form->NewWorld1Click();
    EXPECT_TRUE(form->DocumentFrames().isEmpty());
    EXPECT_EQ(ui.Messages.size(), 4u); // asked once, not again on closing
}

TEST_F(MainWorld, CommandsRunInsideTheGuard) {
    form->AddDocumentWindow(new Refuser);
    // The refusal ends the command silently.
    EXPECT_NO_THROW(form->Item("NewWorld1")->trigger());
    EXPECT_EQ(form->DocumentFrames().size(), 1);
    EXPECT_TRUE(ui.Messages.empty());
    // Any other error shows its text and the program goes on.
    WriteFileBytes(File("bad.wld"), "XXXX");
    ui.FileNames = {File("bad.wld")};
    EXPECT_NO_THROW(form->SpeedButton("OpenWorldBtn")->click());
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Invalid stream format\n" + File("bad.wld")});
    EXPECT_EQ(form->DocumentFrames().size(), 1);
}

TEST_F(MainWorld, AFailedOpenAfterTheOldWorldWentForgetsItsName) {
    AddMapLayer("a.lym");
    SaveWorldFile(File("good.wld"), World(), form.get());
    // The same file cut off in its window list: the signature is good, the rest is not.
    const std::string bytes = ReadFileBytes(File("good.wld"));
    WriteFileBytes(File("cut.wld"), bytes.substr(0, bytes.size() - 6));
    shell::WorldFileName = File("good.wld");
    // By the time the window list fails to load, the old world is already gone. Keeping its name
    // would let a later save write the wrong contents over good.wld.
    EXPECT_THROW(form->OpenWorld(File("cut.wld")), EStreamError);
    EXPECT_EQ(shell::WorldFileName, "");

    // A wrong signature keeps the world and its name.
    form->OpenWorld(File("good.wld"));
    WriteFileBytes(File("bad.wld"), "XXXX");
    // The signature is read before anything is closed, so this failure has a different exception
    // type and leaves the one layer and the name untouched.
    EXPECT_THROW(form->OpenWorld(File("bad.wld")), EFilerError);
    EXPECT_EQ(shell::WorldFileName, File("good.wld"));
    EXPECT_EQ(World().MapLayers.Count(), 1);
}

TEST_F(MainWorld, BackJumpReturnsToTheWorldsInTurnAndDeletesTheirFiles) {
    AddMapLayer("one.lym");
    const std::string t1 = files::MakeTemp("TSY", dir.Path());
    SaveWorldFile(t1, World(), form.get());
    ui.Answers = {ModalResult::No, ModalResult::No}; // neither world is kept in a file of its own
    form->NewWorld1Click();
    AddMapLayer("two.lym");
    const std::string t2 = files::MakeTemp("TSY", dir.Path());
    SaveWorldFile(t2, World(), form.get());
    // The first world was never saved; the second came from two.wld.
    shell::TempWorldFiles = {{t1, "", "/one/"}, {t2, File("two.wld"), dir.Path() + "/"}};
    form->NewWorld1Click();

    form->File1Click();
    EXPECT_TRUE(form->Item("BackJump1")->isEnabled());
    form->BackJump1Click();
    EXPECT_EQ(World().MapLayers.Strings(0), File("two.lym"));
    // Each world comes back under its own name and finds its layers where it did.
    EXPECT_EQ(shell::WorldFileName, File("two.wld"));
    EXPECT_EQ(LayerSearchPath, dir.Path() + "/");
    EXPECT_FALSE(files::Exists(t2));
    form->PerformBackJump();
    EXPECT_EQ(World().MapLayers.Strings(0), File("one.lym"));
    EXPECT_EQ(shell::WorldFileName, "");
    EXPECT_EQ(LayerSearchPath, "/one/");
    EXPECT_TRUE(shell::TempWorldFiles.empty());
    form->File1Click();
    EXPECT_FALSE(form->Item("BackJump1")->isEnabled());
    form->PerformBackJump(); // nothing left: nothing happens
    EXPECT_EQ(World().MapLayers.Count(), 1);
}

TEST_F(MainWorld, WindowsFromAWorldFileOrAViewLinkAreNoBiggerThanTheScreen) {
    // A world file made elsewhere, placing a map window at the largest size it can hold.
    struct HugeMap final : TWorldWindowHost, TWorldWindow {
        std::vector<TWorldWindow*> DocumentWindows() override { return {this}; }
        void CloseDocumentWindows() override {}
        TWorldWindow* CreateDocumentWindow(const TWindowData&) override { return nullptr; }
        TWindowData SaveWindowData() override { return TMapWindowData{{1, 1000, 0, 0, 0}, {1}}; }
        TWindowPlacement WindowPlacement() const override { return {0, 32767, 32767, 0, 0}; }
        void SetWindowPlacement(const TWindowPlacement&) override {}
    } huge;
    AddMapLayer("a.lym");
    SaveWorldFile(File("huge.wld"), World(), &huge);
    const QSize screen = form->screen()->availableGeometry().size();
    auto withinScreen = [&](const char* what) {
        ASSERT_EQ(Maps().size(), 1u) << what;
        TMapper* map = Maps().front();
        EXPECT_LE(map->width(), screen.width()) << what;
        EXPECT_LE(map->height(), screen.height()) << what;
        EXPECT_LE(map->parentWidget()->width(), screen.width()) << what;
        EXPECT_LE(map->parentWidget()->height(), screen.height()) << what;
    };
    form->OpenWorld(File("huge.wld"));
    withinScreen("world file");

    Maps().front()->parentWidget()->close();
    TViewPlacement p;
    p.View = {1, 1000, 0, 0, 0};
    p.Width = p.Height = 32767;
    shell::PendingLink = std::make_unique<TLinkObj>();
    shell::PendingLink->LinkKind = lnkView;
    shell::PendingLink->Target = ViewTarget(p);
    form->FollowPendingLink();
    withinScreen("view link");
}

TEST_F(MainWorld, ShutdownDeletesTheTemporaryWorldFiles) {
    const std::string t1 = files::MakeTemp("TSY", dir.Path());
    const std::string t2 = files::MakeTemp("TSY", dir.Path());
    shell::TempWorldFiles = {{t1, "", ""}, {t2, "", ""}};
    form.reset();
    EXPECT_FALSE(files::Exists(t1));
    EXPECT_FALSE(files::Exists(t2));
    EXPECT_TRUE(shell::TempWorldFiles.empty());
}

TEST_F(MainWorld, PreferencesAreNotYetImplemented) {
    form->Preferences1Click();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Not yet implemented"});
}

} // namespace
} // namespace tsy::test

#include "MainWorldTest.moc"
