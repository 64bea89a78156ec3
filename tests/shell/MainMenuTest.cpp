// The main window's menus, their enabling and merging, the speed bar and the palettes.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "MainFixture.h"
#include "mapwindow/ToolState.h"
#include "support/GuiDriver.h"

namespace tsy::test {

// A note window stand-in that brings a File menu of its own (group 0).
class NoteLike : public QWidget {
    Q_OBJECT
  public:
    // Both menus are children of the widget but sit in no menu bar; the main window has to find
    // them and place them by their GroupIndex property. Group 0 competes with the main window's
    // File menu, while group 4 has to land between File and Options.
    NoteLike() {
        auto* file = new QMenu("&File", this);
        file->setObjectName("NoteFile");
        file->setProperty("GroupIndex", 0);
        auto* extra = new QMenu("&Topics", this);
        extra->setProperty("GroupIndex", 4);
    }
};

namespace {

using MainMenus = MainFixture;

// Turns the menus into plain strings in their given order, so that one vector comparison checks
// both which menus are present and how they are arranged.
std::vector<std::string> Titles(const QList<QMenu*>& menus) {
    std::vector<std::string> t;
    for (QMenu* m : menus)
        t.push_back(m->title().toStdString());
    return t;
}

// Reads the items before any menu handler has run, so the Enabled column holds the states of a
// fresh window with no layer and no document window.
TEST_F(MainMenus, ItemsHaveTheirCaptionsHintsShortcutsAndStartStates) {
    struct Row {
        const char* Name;
        const char* Caption;
        const char* Hint;
        const char* Shortcut;
        bool Enabled;
    };
    // The texts are compared character for character, including ampersands and the double space in
    // the hint of OpenWorld1. An empty hint or shortcut is a claim too: the item must have none.
    const Row rows[] = {
        {"NewWorld1", "&New World...", "Close current world and start new file", "", true},
        {"OpenWorld1", "&Open World...", "Open an existing  world file", "", true},
        {"SaveWorldAs1", "Save &World As...", "", "", false},
        {"BackJump1", "&Back Jump", "Return to world view before the jump", "Ctrl+B", false},
        {"AddLayertoWorld1", "Add Layer to World...", "Add an existing layer to world", "Ctrl+A", true},
        {"NewLayer1", "New &Layer...", "Create a layer", "", true},
        {"RemoveLayer1", "&Remove Layer...", "", "", false},
        {"SaveLayerAs1", "&Save Layer As...", "", "", false},
        {"Print1", "&Print...", "Print Map", "", false},
        {"PrintSetup1", "P&rint Setup...", "Change printer setup", "", true},
        {"Exit1", "E&xit", "Exit this application", "", true},
        {"SetUserCoordinates1", "Set &User Coordinates...", "Establish a user coordinate system", "", true},
        {"Preferences1", "&Preferences...", "Set up user preferences", "", true},
        {"NameObjectsascreated1", "Name Objects as created", "", "", true},
        {"Tile1", "&Tile", "Tile all windows", "", true},
        {"Cascade1", "&Cascade", "Cascade all windows", "", true},
        {"ArrangeAll1", "&Arrange All", "Arrange minimized windows", "", true},
        {"NewWindow1", "New Window", "Open a new MDI window", "", false},
        {"Map1", "&Map", "", "", true},
        {"Note1", "&Note", "", "", true},
        {"Contents1", "&Contents", "Display the help contents screen", "", true},
        {"SearchforHelpOn1", "&Search for Help On...", "Search help file for a topic", "", true},
        {"HowtoUseHelp1", "&How to Use Help", "Help on using the help system", "", true},
        {"About1", "&About...", "Show program information", "", true},
    };
    for (const Row& r : rows) {
        QAction* a = form->Item(r.Name);
        // Stops at a missing item, since the checks below dereference the pointer; the other
        // mismatches are collected over the whole table.
        ASSERT_NE(a, nullptr) << r.Name;
        EXPECT_EQ(a->text().toStdString(), r.Caption) << r.Name;
        EXPECT_EQ(a->statusTip().toStdString(), r.Hint) << r.Name;
        EXPECT_EQ(a->shortcut().toString().toStdString(), r.Shortcut) << r.Name;
        EXPECT_EQ(a->isEnabled(), r.Enabled) << r.Name;
    }
    EXPECT_TRUE(form->Item("NameObjectsascreated1")->isCheckable());
    EXPECT_FALSE(form->NameObjects());
    // Calling the handler directly and triggering the action must each flip the setting exactly
    // once: off to on here, then on to off through trigger. A double toggle on either path would
    // leave the value unchanged and fail.
    form->NameObjectsascreated1Click();
    EXPECT_TRUE(form->NameObjects());
    form->Item("NameObjectsascreated1")->trigger();
    EXPECT_FALSE(form->NameObjects());
    EXPECT_EQ(Titles(form->MenuBarMenus()),
              (std::vector<std::string>{"&File", "&Options", "&Window", "&Help"}));
}

// Calls File1Click after each change because that handler brings the items' states up to date. The
// steps build on each other: nothing open, then a layer with its window, then a world to jump back
// to, then the layer without a window.
TEST_F(MainMenus, FileMenuEnabling) {
    form->File1Click();
    for (const char* name : {"SaveWorldAs1", "RemoveLayer1", "SaveLayerAs1", "Print1", "BackJump1"})
        EXPECT_FALSE(form->Item(name)->isEnabled()) << name;

    AddMapLayer("a.lym"); // opens a map window too
    form->File1Click();
    for (const char* name : {"SaveWorldAs1", "RemoveLayer1", "SaveLayerAs1", "Print1"})
        EXPECT_TRUE(form->Item(name)->isEnabled()) << name;
    EXPECT_FALSE(form->Item("BackJump1")->isEnabled());

    // One entry in the list is enough to enable Back Jump. The file t.wld is not created here, so
    // enabling must not depend on its being there.
    shell::TempWorldFiles = {{File("t.wld"), "", ""}};
    form->File1Click();
    EXPECT_TRUE(form->Item("BackJump1")->isEnabled());

    // With the map window closed Print goes off; the layer still enables the rest.
    shell::TempWorldFiles.clear();
    form->CloseDocumentWindows();
    form->File1Click();
    EXPECT_FALSE(form->Item("Print1")->isEnabled());
    EXPECT_TRUE(form->Item("RemoveLayer1")->isEnabled());
    // Print with no document window does nothing.
    form->SpeedButton("PrintBtn")->click();
    EXPECT_TRUE(ui.Messages.empty());
}

// The layer count decides here, not the windows: the item is off in an empty world and on once a
// note layer is added, although no document window is open yet.
TEST_F(MainMenus, WindowMenuOffersNewWindowOnceTheWorldHasALayer) {
    form->Factory.NoteWindow = nullptr; // a note layer alone, no window on it
    form->Window1Click();
    EXPECT_FALSE(form->Item("NewWindow1")->isEnabled());
    // An empty file is enough for this test, as the layer only has to be counted.
    WriteFileBytes(File("n.lyn"), "");
    form->AddLayerFile(File("n.lyn"));
    form->Window1Click();
    EXPECT_TRUE(form->Item("NewWindow1")->isEnabled());

    // Opens two map windows in a world that has only a note layer, which gives them equal
    // captions.
    form->Map1Click();
    form->Map1Click();
    ASSERT_EQ(Maps().size(), 2u);
    form->Window1Click();
    QAction* first = form->Item("WindowItem1");
    QAction* second = form->Item("WindowItem2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->text().startsWith("&1 "));
    // Both draw on no layer: the same caption, told apart in the list.
    EXPECT_EQ(Maps()[0]->windowTitle(), Maps()[1]->windowTitle());
    // The list follows the order of opening while Maps() has the front window first, so the
    // indexes cross: entry 1 is Maps()[1], the older window, and entry 2 is Maps()[0]. The
    // suffixes (1) and (2) appear because the captions are equal.
    EXPECT_EQ(first->text(), "&1 " + Maps()[1]->windowTitle() + " (1)");
    EXPECT_EQ(second->text(), "&2 " + Maps()[0]->windowTitle() + " (2)");
    EXPECT_TRUE(second->isChecked()); // the one opened last is active
    first->trigger();
    // Entry 1 must bring forward the window created first, which shows that the numbering and the
    // action's target agree.
    EXPECT_EQ(form->ActiveDocument(), form->MdiArea()->subWindowList(QMdiArea::CreationOrder)[0]);
}

TEST_F(MainMenus, ArrangeAllLinesUpMinimisedWindowsAlongTheBottom) {
    form->Map1Click();
    form->Map1Click();
    form->Map1Click();
    // Taken in creation order, which stays the same when windows are minimised or activated, so
    // the indexes below keep naming the same frames.
    const auto frames = form->MdiArea()->subWindowList(QMdiArea::CreationOrder);
    frames[0]->showMinimized();
    frames[2]->showMinimized();
    form->ArrangeAll1Click();
    const int bottom = form->MdiArea()->viewport()->height();
    // QRect::bottom() is y + height - 1, so one is added to compare it with the viewport's height:
    // a frame at y 570 and 30 high has bottom() 599 and touches the edge of a viewport 600 high.
    EXPECT_EQ(frames[0]->geometry().bottom() + 1, bottom);
    EXPECT_EQ(frames[0]->x(), 0);
    EXPECT_EQ(frames[2]->geometry().bottom() + 1, bottom);
    // The middle window is not minimised and takes no slot, so the third one starts right where
    // the first one ends.
    EXPECT_EQ(frames[2]->x(), frames[0]->width());
    EXPECT_FALSE(frames[1]->isMinimized());
}

TEST_F(MainMenus, MapWindowMenusMergeBetweenFileAndOptions) {
    AddMapLayer("a.lym");
    TMapper* map = Maps()[0];
    ASSERT_EQ(form->MapperOf(form->ActiveDocument()), map);
    // The middle part is taken from the map window itself, so the test fixes where its menus go
    // without repeating their titles.
    std::vector<std::string> expected{"&File"};
    for (const auto& m : map->Menus())
        expected.push_back(m.second->title().toStdString());
    for (const char* t : {"&Options", "&Window", "&Help"})
        expected.push_back(t);
    EXPECT_EQ(Titles(form->MenuBarMenus()), expected);
    std::vector<std::string> shown;
    // Checks the real menu bar as well as MenuBarMenus(), as the two could drift apart if the bar
    // were not rebuilt after a merge.
    for (QAction* a : form->menuBar()->actions())
        shown.push_back(a->text().toStdString());
    EXPECT_EQ(shown, expected);

    // A window with a File menu of its own replaces the main window's.
    form->AddDocumentWindow(new NoteLike);
    // The map window's menus must be gone as well: only the window in front contributes to the
    // bar.
    EXPECT_EQ(Titles(form->MenuBarMenus()),
              (std::vector<std::string>{"&File", "&Topics", "&Options", "&Window", "&Help"}));
    // Both File menus have the same title, so only the object name tells which of them is in the
    // bar.
    EXPECT_EQ(form->MenuBarMenus()[0]->objectName(), "NoteFile");

    // With no document window the main window's menus stand alone.
    form->CloseDocumentWindows();
    EXPECT_EQ(Titles(form->MenuBarMenus()),
              (std::vector<std::string>{"&File", "&Options", "&Window", "&Help"}));
}

TEST_F(MainMenus, PasteIsEnabledInAWindowActivatedAfterACopyElsewhere) {
    AddMapLayer("a.lym");
    TMapper* first = Maps()[0];
    // The new window comes to the front, so the first one has to be found among the frames and
    // activated again before anything is copied in it.
    TMapper* second = form->NewMapWindow();
    QMdiSubWindow* firstFrame = nullptr;
    for (QMdiSubWindow* f : form->DocumentFrames())
        if (form->MapperOf(f) == first) firstFrame = f;
    ASSERT_TRUE(firstFrame);
    form->MdiArea()->setActiveSubWindow(firstFrame);
    ASSERT_EQ(form->MapperOf(form->ActiveDocument()), first);
    const ScreenPoint p = WorldPointToScreen({1000, 1000}, first->View);
    GuiDriver(*first).Click(p.x, p.y);
    ASSERT_TRUE(first->Selected);
    first->CopyAction()->trigger();
    ASSERT_TRUE(form->ClipObject());
    // Copying does not reach the window behind, whose Paste stays off until it is activated. This
    // also makes the final check meaningful, since the state must change from off to on.
    EXPECT_FALSE(second->PasteAction()->isEnabled());
    // With just two windows open, the next one can only be the second map window.
    form->MdiArea()->activateNextSubWindow();
    ASSERT_EQ(form->MapperOf(form->ActiveDocument()), second);
    // Ctrl+V in the window now in front pastes what the other one copied.
    EXPECT_TRUE(second->PasteAction()->isEnabled());
}

TEST_F(MainMenus, SpeedBarAndItsMapButtons) {
    struct Row {
        const char* Name;
        const char* Hint;
    };
    const Row rows[] = {
        {"NewWorldBtn", "New World"},
        {"OpenWorldBtn", "Open World"},
        {"AddLayerBtn", "Add a layer to world"},
        {"SaveWorldAsBtn", "Save World As"},
        {"PrintBtn", "Print"},
        {"PrintSetupBtn", "Print Setup"},
        {"ExitBtn", "Exit"},
        {"DownLevelBtn", "Down a level"},
        {"UpLevelBtn", "Up Level"},
        {"LayerControlBtn", "Layer control"},
        {"AboutBtn", "About"},
    };
    // Starts below zero so that a first button at x 0 passes. Hidden buttons are left out of the
    // order check because the bar gives them no place of their own.
    int lastX = -1;
    for (const Row& r : rows) {
        QToolButton* b = form->SpeedButton(r.Name);
        ASSERT_NE(b, nullptr) << r.Name;
        EXPECT_EQ(b->size(), QSize(25, 25)) << r.Name;
        EXPECT_EQ(b->toolTip().toStdString(), r.Hint) << r.Name;
        EXPECT_FALSE(b->icon().isNull()) << r.Name;
        if (b->isVisible()) {
            EXPECT_TRUE(b->isEnabled()) << r.Name;
            EXPECT_GT(b->x(), lastX) << r.Name;
            lastX = b->x();
        }
    }
    // These three act on a map window, so their visibility follows the kind of window in front:
    // hidden with none, shown for a map, hidden again for a note.
    const char* mapOnly[] = {"DownLevelBtn", "UpLevelBtn", "LayerControlBtn"};
    for (const char* n : mapOnly)
        EXPECT_FALSE(form->SpeedButton(n)->isVisible()) << n;
    // Without a map window they do nothing.
    for (const char* n : mapOnly)
        form->SpeedButton(n)->click();
    EXPECT_TRUE(ui.Messages.empty());

    AddMapLayer("a.lym");
    QApplication::processEvents(); // the bar lays its buttons out
    for (const char* n : mapOnly) {
        EXPECT_TRUE(form->SpeedButton(n)->isVisible()) << n;
        EXPECT_TRUE(form->SpeedButton(n)->isEnabled()) << n;
    }
    form->AddDocumentWindow(new NoteLike);
    QApplication::processEvents();
    for (const char* n : mapOnly)
        EXPECT_FALSE(form->SpeedButton(n)->isVisible()) << n;
}

// The steps share the palettes' state and so depend on their order; several start from what the
// one before left behind.
TEST_F(MainMenus, ActiveWindowShowsAndHidesThePalettes) {
    AddMapLayer("a.lym");
    TMapper* map = Maps()[0];
    QWidget other;

    struct Row {
        int Tool;
        bool PaletteShown;
        bool Styles;
    };
    // Tools 0, 4 and 9 bring up the style palette, tools 1 and 8 do not. The last row repeats tool
    // 0 with PaletteShown off: the tool palette still comes up, but the style palette stays
    // hidden.
    for (const Row r : {Row{0, true, true}, Row{4, true, true}, Row{9, true, true}, Row{1, true, false},
                        Row{8, true, false}, Row{0, false, false}}) {
        // Both must be down before each row, because the handler leaves everything alone when the
        // tool palette is already up.
        palettes->tools = palettes->styles = false;
        palettes->tool = r.Tool;
        shell::PaletteShown = r.PaletteShown;
        form->ActiveFormChangeTo(map);
        EXPECT_TRUE(palettes->tools) << r.Tool;
        EXPECT_EQ(palettes->styles, r.Styles) << r.Tool << " " << r.PaletteShown;
    }
    // The tool palette already up: nothing changes, not even the style palette.
    palettes->styles = false;
    // Tool 0 with PaletteShown on would bring up the style palette, as in the first row; the tool
    // palette left up by the last row is the one thing that prevents it.
    palettes->tool = 0;
    shell::PaletteShown = true;
    form->ActiveFormChangeTo(map);
    EXPECT_FALSE(palettes->styles);

    // A dialog or a palette changes nothing; the main window hides both.
    palettes->styles = true;
    form->ActiveFormChangeTo(&other);
    EXPECT_TRUE(palettes->tools && palettes->styles);
    form->ActiveFormChangeTo(form.get());
    EXPECT_FALSE(palettes->tools || palettes->styles);

    // Tools not wanted: a map window leaves them hidden.
    shell::ToolsShown = false;
    // The main window's turn above hid the tool palette, so a false value here means that it was
    // not shown again.
    form->ActiveFormChangeTo(map);
    EXPECT_FALSE(palettes->tools);
    // No active window at all hides them.
    palettes->tools = palettes->styles = true;
    form->ActiveFormChangeTo(nullptr);
    EXPECT_FALSE(palettes->tools || palettes->styles);
}

} // namespace
} // namespace tsy::test

#include "MainMenuTest.moc"

namespace tsy::test {
namespace {

// Document windows opened one after the other land where the user sees them whole, even
// when the area's free places lie near its far corner.
TEST_F(MainMenus, NewDocumentWindowsLieInsideTheArea) {
    form->resize(1024, 720);
    QApplication::processEvents();
    auto* area = form->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    // Starts at 0,0 because frame geometry is relative to the viewport, and contains() requires
    // the whole frame to lie inside, not just its corner.
    const QRect inside(QPoint(0, 0), area->viewport()->size());
    // Six windows of 440 by 320 cannot lie side by side: three across need 1320 of at most 1024
    // pixels, three down need 960 of at most 720. From the fifth on, windows must overlap and
    // still stay inside.
    for (int i = 0; i < 6; ++i) {
        auto* w = new QWidget;
        w->resize(440, 320);
        QMdiSubWindow* frame = form->AddDocumentWindow(w);
        QApplication::processEvents();
        EXPECT_TRUE(inside.contains(frame->geometry())) << i << ": " << frame->x() << "," << frame->y() << " "
                                                         << frame->width() << "x" << frame->height();
    }
}

} // namespace
} // namespace tsy::test

namespace tsy::test {
namespace {

// The palettes are windows in their own right though owned by the main window, so isWindow()
// leaves out ordinary child widgets that might have the same title. Gives null if there is none.
QWidget* PaletteTitled(const TMainForm& form, const QString& title) {
    for (QWidget* w : form.findChildren<QWidget*>())
        if (w->isWindow() && w->windowTitle() == title) return w;
    return nullptr;
}

// The palettes first come up side by side with the document area's top right corner, not
// on top of each other over the menus.
TEST_F(MainMenus, PalettesFirstComeUpAtTheAreaTopRightWithoutOverlapping) {
    form->CreatePalettes();
    form->move(0, 0);
    form->resize(1024, 720);
    QApplication::processEvents();
    QWidget* tools = PaletteTitled(*form, "Tools");
    QWidget* styles = PaletteTitled(*form, "Palette");
    ASSERT_TRUE(tools && styles);
    form->ShowToolPalette(true);
    form->StylePalette()->ShowPalette();
    QApplication::processEvents();
    // The palettes' geometry is in screen coordinates, so the document area is mapped to the
    // screen before they are compared.
    const QRect area(form->centralWidget()->mapToGlobal(QPoint(0, 0)), form->centralWidget()->size());
    EXPECT_TRUE(area.contains(tools->geometry()));
    EXPECT_TRUE(area.contains(styles->geometry()));
    EXPECT_FALSE(tools->geometry().intersects(styles->geometry()));
    EXPECT_GT(tools->x(), area.center().x());

    // Moved by the user, a palette comes back where it was left.
    tools->move(300, 300);
    // Hiding and showing again must not run the first-time placement a second time, which would
    // move the palette back to the corner.
    form->ShowToolPalette(false);
    form->ShowToolPalette(true);
    QApplication::processEvents();
    EXPECT_EQ(tools->pos(), QPoint(300, 300));
}

TEST_F(MainMenus, ShowPalettesTickFollowsWhetherThePaletteIsUp) {
    form->CreatePalettes();
    AddMapLayer("town.lym");
    TMapper* first = Maps().front();
    TMapper* second = form->NewMapWindow();
    QAction* tick = second->ShowPaletteAction();
    // Reaches the View menu through the widget the action was added to, since the test needs the
    // menu itself to emit its signal.
    QMenu* view = tick->associatedObjects().isEmpty() ? nullptr : qobject_cast<QMenu*>(tick->associatedObjects()[0]);
    ASSERT_NE(view, nullptr);
    TStylePaletteLink* styles = form->StylePalette();

    // A tool without styles hides it: the tick goes; asking brings it back whatever the tool.
    styles->HidePalette();
    // Stands in for the user opening the menu: the tick is brought up to date at that moment, not
    // when the palette is hidden.
    emit view->aboutToShow();
    EXPECT_FALSE(tick->isChecked());
    tick->trigger();
    EXPECT_TRUE(styles->PaletteVisible());
    // Checked without another aboutToShow, so the command itself must leave the tick right.
    EXPECT_TRUE(tick->isChecked());

    // Closed with its close box while another window was active.
    form->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(first->parentWidget()));
    // The tick is still set from the step above, so the next opening of the menu has to clear it,
    // though the palette closed while the other map window was in front.
    PaletteTitled(*form, "Palette")->close();
    emit view->aboutToShow();
    EXPECT_FALSE(tick->isChecked());
}

} // namespace
} // namespace tsy::test
