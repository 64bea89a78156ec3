// The main window's menus, speed bar and the merging of document windows' menus.
#include <QAction>
#include <QActionGroup>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "mapwindow/Map.h"
#include "notes/MDIEdit.h"
#include "platform/qt/Application.h"
#include "player/PlayerControl.h"
#include "shell/Main.h"
#include "shell/MainState.h"
#include "shell/SpeedBar.h"

namespace tsy {

namespace {
// Group numbers of the main window's own menus; document windows bring 0 to 3.
constexpr int kFileGroup = 0;
// The gap after File leaves room for document groups 1 to 3, which sort between File and Options.
// A document menu of group 0 takes the place of File instead.
constexpr int kOptionsGroup = 7;
constexpr int kWindowGroup = 8;
constexpr int kHelpGroup = 9;

// A document window other than a map window brings the direct child menus that carry
// this property (their group number).
constexpr const char* kGroupProperty = "GroupIndex";

// Collects the menus a document window contributes, each with its group number. Map and note
// windows supply their own lists, and other windows are searched for marked child menus. A null
// document gives an empty list, so the main window's menus then stand alone.
std::vector<std::pair<int, QMenu*>> ChildMenus(QWidget* doc) {
    if (!doc) return {};
    if (auto* map = qobject_cast<TMapper*>(doc)) return map->Menus();
    if (auto* note = qobject_cast<TEditForm*>(doc)) return note->Menus();
    std::vector<std::pair<int, QMenu*>> menus;
    for (QMenu* m : doc->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        // A menu without the property yields an invalid QVariant and stays out of the menu bar,
        // which is right for a popup the window keeps for itself.
        const QVariant group = m->property(kGroupProperty);
        if (group.isValid()) menus.emplace_back(group.toInt(), m);
    }
    return menus;
}
} // namespace

// Item looks actions up by the object name set here, so a name must be unique among the main
// window's menus and match the strings used in File1Click and Window1Click. With a null command
// the action is left unconnected.
QAction* TMainForm::AddItem(QMenu* menu, const char* name, const QString& caption, const QString& hint,
                            void (TMainForm::*command)(), const QKeySequence& shortcut) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    // Menus show the hint as a tip; an item without one shows none.
    if (!hint.isEmpty()) a->setToolTip(hint);
    a->setStatusTip(hint);
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    if (command)
        connect(a, &QAction::triggered, this, [this, command] {
            // File1Click runs after the command because shortcuts work without the menu being
            // opened. Once a first map layer is added, for example, Ctrl+S would otherwise meet a
            // SaveWorld1 item that is still disabled and do nothing.
            Guarded([this, command] { (this->*command)(); });
            File1Click();
        });
    return a;
}

// Builds the menus, then the speed bar, and fills the menu bar last. It has to run before
// File1Click, Window1Click or DocumentChanged, which use the items and the speed bar without
// checking for them. Each menu enters menus_ as soon as it exists, because Item searches only
// there.
void TMainForm::CreateCommands() {
    QMenu* file = new QMenu("&File", this);
    file->setObjectName("File1");
    file->setToolTipsVisible(true);
    menus_.emplace_back(kFileGroup, file);
    AddItem(file, "NewWorld1", "&New World...", "Close current world and start new file",
            &TMainForm::NewWorld1Click);
    AddItem(file, "OpenWorld1", "&Open World...", "Open an existing  world file",
            &TMainForm::OpenWorld1Click);
    AddItem(file, "SaveWorld1", "Sa&ve World", "Save the world to its file", &TMainForm::SaveWorld1Click,
            QKeySequence(Qt::CTRL | Qt::Key_S));
    AddItem(file, "SaveWorldAs1", "Save &World As...", "", &TMainForm::SaveWorldAs1Click);
    AddItem(file, "BackJump1", "&Back Jump", "Return to world view before the jump",
            &TMainForm::BackJump1Click, QKeySequence(Qt::CTRL | Qt::Key_B));
    file->addSeparator();
    AddItem(file, "AddLayertoWorld1", "Add Layer to World...", "Add an existing layer to world",
            &TMainForm::AddLayertoWorld1Click, QKeySequence(Qt::CTRL | Qt::Key_A));
    AddItem(file, "NewLayer1", "New &Layer...", "Create a layer", &TMainForm::NewLayer1Click);
    AddItem(file, "RemoveLayer1", "&Remove Layer...", "", &TMainForm::RemoveLayer1Click);
    AddItem(file, "SaveLayerAs1", "&Save Layer As...", "", &TMainForm::SaveLayerAs1Click);
    file->addSeparator();
    AddItem(file, "Print1", "&Print...", "Print Map", &TMainForm::Print1Click);
    AddItem(file, "PrintSetup1", "P&rint Setup...", "Change printer setup", &TMainForm::PrintSetup1Click);
    file->addSeparator();
    AddItem(file, "Exit1", "E&xit", "Exit this application", &TMainForm::Exit1Click);
    // This is the state for a world without layers, windows or jumps. File1Click recomputes the
    // same six items later, so an item added to one list belongs in the other too.
    for (const char* name : {"SaveWorld1", "SaveWorldAs1", "BackJump1", "RemoveLayer1", "SaveLayerAs1", "Print1"})
        Item(name)->setEnabled(false);
    connect(file, &QMenu::aboutToShow, this, &TMainForm::File1Click);

    QMenu* options = new QMenu("&Options", this);
    options->setObjectName("Options1");
    options->setToolTipsVisible(true);
    menus_.emplace_back(kOptionsGroup, options);
    AddItem(options, "SetUserCoordinates1", "Set &User Coordinates...", "Establish a user coordinate system",
            &TMainForm::SetUserCoordinates1Click);
    AddItem(options, "Preferences1", "&Preferences...", "Set up user preferences",
            &TMainForm::Preferences1Click);
    // The item toggles its own check mark.
    QAction* name = AddItem(options, "NameObjectsascreated1", "Name Objects as created", "", nullptr);
    name->setCheckable(true);
    name->setChecked(false);

    QMenu* window = new QMenu("&Window", this);
    window->setObjectName("Window1");
    window->setToolTipsVisible(true);
    menus_.emplace_back(kWindowGroup, window);
    windowMenu_ = window;
    AddItem(window, "Tile1", "&Tile", "Tile all windows", &TMainForm::Tile1Click);
    AddItem(window, "Cascade1", "&Cascade", "Cascade all windows", &TMainForm::Cascade1Click);
    AddItem(window, "ArrangeAll1", "&Arrange All", "Arrange minimized windows", &TMainForm::ArrangeAll1Click);
    AddItem(window, "FindinNotes1", "&Find in Notes...", "Find notes by their words in every note layer",
            &TMainForm::FindinNotes1Click, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    // Qt flips the mark of a checkable action before it emits triggered, so the command already
    // runs with the new mark.
    AddItem(window, "PlayerDisplay1", "&Player Display", "Show the map to the players on a screen of their own",
            &TMainForm::PlayerDisplay1Click, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P))
        ->setCheckable(true);
    window->addMenu(Player().CreateMenu(window));
    QMenu* newWindow = window->addMenu("New Window");
    newWindow->setObjectName("NewWindow1");
    // Item compares the names of actions, not of menus, so the submenu's action needs the name as
    // well for Window1Click to reach it.
    newWindow->menuAction()->setObjectName("NewWindow1");
    newWindow->menuAction()->setToolTip("Open a new MDI window");
    newWindow->menuAction()->setStatusTip("Open a new MDI window");
    newWindow->menuAction()->setEnabled(false);
    AddItem(newWindow, "Map1", "&Map", "", &TMainForm::Map1Click);
    AddItem(newWindow, "Note1", "&Note", "", &TMainForm::Note1Click);
    // FillWindowList deletes everything below this separator each time the menu opens, so fixed
    // entries must be added above it.
    windowListSeparator_ = window->addSeparator();
    connect(window, &QMenu::aboutToShow, this, &TMainForm::Window1Click);

    QMenu* help = new QMenu("&Help", this);
    help->setObjectName("Help1");
    help->setToolTipsVisible(true);
    menus_.emplace_back(kHelpGroup, help);
    AddItem(help, "Contents1", "&Contents", "Display the help contents screen", &TMainForm::Contents1Click);
    AddItem(help, "SearchforHelpOn1", "&Search for Help On...", "Search help file for a topic",
            &TMainForm::SearchforHelpOn1Click);
    AddItem(help, "HowtoUseHelp1", "&How to Use Help", "Help on using the help system",
            &TMainForm::HowtoUseHelp1Click);
    help->addSeparator();
    AddItem(help, "About1", "&About...", "Show program information", &TMainForm::About1Click);

    CreateSpeedBar();
    // The menus have only been created so far; this call puts them into the bar, with no document
    // to merge.
    MergeMenus(nullptr);
}

// Builds the speed bar from a table, one row per button in display order. Buttons marked MapOnly
// start hidden and are gathered in mapButtons_, which DocumentChanged shows or hides as a group.
void TMainForm::CreateSpeedBar() {
    speedBar_ = new QToolBar("SpeedBar", this);
    speedBar_->setObjectName("SpeedBar");
    speedBar_->setMovable(false);
    speedBar_->setFloatable(false);
    speedBar_->setContextMenuPolicy(Qt::PreventContextMenu);
    speedBar_->setIconSize(QSize(20, 20));
    addToolBar(Qt::TopToolBarArea, speedBar_);

    struct Button {
        const char* Name;
        TSpeedPicture Picture;
        const char* Hint;
        void (TMainForm::*Command)();
        bool MapOnly;
    };
    const Button buttons[] = {
        {"NewWorldBtn", TSpeedPicture::NewWorld, "New World", &TMainForm::NewWorld1Click, false},
        {"OpenWorldBtn", TSpeedPicture::OpenWorld, "Open World", &TMainForm::OpenWorld1Click, false},
        {"AddLayerBtn", TSpeedPicture::AddLayer, "Add a layer to world", &TMainForm::AddLayertoWorld1Click,
         false},
        {"SaveWorldAsBtn", TSpeedPicture::SaveWorldAs, "Save World As|", &TMainForm::SaveWorldAs1Click,
         false},
        {"PrintBtn", TSpeedPicture::Print, "Print|", &TMainForm::Print1Click, false},
        {"PrintSetupBtn", TSpeedPicture::PrintSetup, "Print Setup|", &TMainForm::PrintSetup1Click, false},
        {"ExitBtn", TSpeedPicture::Exit, "Exit|", &TMainForm::Exit1Click, false},
        {"DownLevelBtn", TSpeedPicture::DownLevel, "Down a level", &TMainForm::DownLevelBtnClick, true},
        {"UpLevelBtn", TSpeedPicture::UpLevel, "Up Level", &TMainForm::UpLevelBtnClick, true},
        {"LayerControlBtn", TSpeedPicture::LayerControl, "Layer control", &TMainForm::LayerControlBtnClick,
         true},
        {"UndoBtn", TSpeedPicture::Undo, "Undo the last change", &TMainForm::UndoBtnClick, true},
        {"RedoBtn", TSpeedPicture::Redo, "Redo the change last undone", &TMainForm::RedoBtnClick, true},
        {"FindInNotesBtn", TSpeedPicture::FindInNotes, "Find in Notes|", &TMainForm::FindinNotes1Click, false},
        {"PlayerDisplayBtn", TSpeedPicture::PlayerDisplay, "Player Display|", &TMainForm::PlayerDisplay1Click,
         false},
        {"AboutBtn", TSpeedPicture::About, "About|", &TMainForm::About1Click, false},
    };
    for (const Button& b : buttons) {
        QToolButton* button = MakeSpeedButton(speedBar_, b.Name, b.Picture, b.Hint);
        // A widget in a QToolBar is shown and hidden through the action that addWidget returns,
        // not through the widget itself, so mapButtons_ keeps these actions.
        QAction* slot = speedBar_->addWidget(button);
        // The command is copied because the table is a local array, long gone by the time the
        // button is clicked.
        const auto command = b.Command;
        connect(button, &QToolButton::clicked, this, [this, command] {
            Guarded([this, command] { (this->*command)(); });
            File1Click();
        });
        if (b.MapOnly) {
            slot->setVisible(false);
            mapButtons_.push_back(slot);
        }
        // The separators follow two particular commands and split the row into seven general
        // buttons, five map buttons and three more. Moving the Exit or Redo row moves its
        // separator along with it.
        if (b.Command == &TMainForm::Exit1Click || b.Command == &TMainForm::RedoBtnClick)
            speedBar_->addSeparator();
    }
}

// Sets the File items from the present state rather than tracking changes. It runs when the menu
// opens, after menu commands and speed button clicks, and when the active document changes. Print1
// needs some document window, and BackJump1 needs a temporary world left by a followed link.
void TMainForm::File1Click() {
    const bool hasMapLayers = world_.MapLayers.Count() > 0;
    Item("RemoveLayer1")->setEnabled(hasMapLayers);
    Item("SaveWorld1")->setEnabled(hasMapLayers);
    Item("SaveWorldAs1")->setEnabled(hasMapLayers);
    Item("SaveLayerAs1")->setEnabled(hasMapLayers);
    Item("Print1")->setEnabled(!mdi_->subWindowList().isEmpty());
    Item("BackJump1")->setEnabled(!shell::TempWorldFiles.empty());
}

// Refreshes the Window menu just before it shows. A new window needs at least one layer of either
// kind in the world, and a note window needs a note layer file.
void TMainForm::Window1Click() {
    Item("NewWindow1")->setEnabled(world_.MapLayers.Count() > 0 || world_.OtherLayers.Count() > 0);
    Item("Note1")->setEnabled(!NoteLayerFiles().empty());
    FillWindowList();
}

void TMainForm::FillWindowList() {
    // The window list follows the separator: one numbered entry per document window, in
    // the order they were opened, the active one checked.
    const QList<QAction*> actions = windowMenu_->actions();
    // The list returned by actions() is a copy, so removing entries from the menu does not shift
    // the positions in this loop.
    const qsizetype first = actions.indexOf(windowListSeparator_) + 1;
    for (qsizetype i = first; i < actions.size(); ++i) {
        windowMenu_->removeAction(actions[i]);
        // removeAction only detaches the entry, and the menu would stay its parent. Deleting it
        // frees it along with its connection to a window that may be gone.
        delete actions[i];
    }
    const QList<QMdiSubWindow*> frames = mdi_->subWindowList(QMdiArea::CreationOrder);
    windowListSeparator_->setVisible(!frames.isEmpty());
    // Windows of the same caption (two maps drawing on one layer) are told apart by a count.
    QHash<QString, int> sameCaption, seen;
    // Captions are counted in a pass of their own because the first of two equal ones must already
    // get its number. Windows titled A, B and A become "1 A (1)", "2 B" and "3 A (2)".
    for (QMdiSubWindow* frame : frames)
        ++sameCaption[frame->windowTitle()];
    int n = 0;
    for (QMdiSubWindow* frame : frames) {
        ++n;
        // Only 1 to 9 get a mnemonic; in "&10" the key would be 1 again and clash with the first
        // window.
        const QString number = n < 10 ? QString("&%1 ").arg(n) : QString("%1 ").arg(n);
        QString caption = frame->windowTitle();
        const int k = ++seen[caption];
        if (sameCaption[caption] > 1) caption += QString(" (%1)").arg(k);
        QAction* a = windowMenu_->addAction(number + caption);
        a->setObjectName(QString("WindowItem%1").arg(n));
        a->setCheckable(true);
        a->setChecked(frame == ActiveDocument());
        connect(a, &QAction::triggered, this, [this, frame] {
            // The window may have closed since the list was filled. Looking for the bare pointer
            // among the open windows does not touch the frame, so a stale one is simply ignored.
            if (mdi_->subWindowList().contains(frame)) {
                if (frame->isMinimized()) frame->showNormal();
                mdi_->setActiveSubWindow(frame);
            }
        });
    }
}

// Rebuilds the menu bar for the given document window, or for none when frame is null. mergedWith_
// must be set first, since MenuBarMenus reads it. Clearing the bar only takes the menus off it;
// they still belong to their windows.
void TMainForm::MergeMenus(QMdiSubWindow* frame) {
    mergedWith_ = frame;
    menuBar()->clear();
    for (QMenu* m : MenuBarMenus())
        menuBar()->addMenu(m);
}

// For a document bringing groups 0, 1 and 2, File drops out and the bar runs 0, 1, 2, 7, 8, 9.
QList<QMenu*> TMainForm::MenuBarMenus() const {
    // A document's menu replaces the main window's menu of its group; the others take
    // their places by group number, the main window's first within a group.
    const std::vector<std::pair<int, QMenu*>> child = ChildMenus(DocumentOf(mergedWith_));
    std::vector<std::pair<int, QMenu*>> merged;
    for (const auto& own : menus_) {
        const bool replaced =
            std::any_of(child.begin(), child.end(), [&](const auto& c) { return c.first == own.first; });
        if (!replaced) merged.push_back(own);
    }
    merged.insert(merged.end(), child.begin(), child.end());
    // The sort must be stable so that several menus a document brings under one group number keep
    // the order it gave them.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QMenu*> menus;
    for (const auto& m : merged)
        menus.push_back(m.second);
    return menus;
}

// Brings the menus, map buttons and item states in line with the newly active document window. The
// bar is rebuilt only when the window differs from the one already merged.
void TMainForm::DocumentChanged(QMdiSubWindow* frame) {
    if (frame != mergedWith_) MergeMenus(frame);
    const bool map = MapperOf(frame) != nullptr;
    for (QAction* slot : mapButtons_)
        slot->setVisible(map);
    // Another window may have filled the object clipboard since: Paste's key follows it.
    if (TMapper* mapper = MapperOf(frame)) mapper->Edit1Click();
    File1Click();
    ActiveFormChange();
    // Sent last, so that receivers find the menus and buttons already switched.
    emit DocumentActivated(frame);
}

// Returns null when no button has that name. The speed bar must already exist.
QToolButton* TMainForm::SpeedButton(const QString& name) const {
    return speedBar_->findChild<QToolButton*>(name);
}

// Searches the main window's own menus, submenus included, but not those merged in from a
// document. An unknown name gives null; callers here use the result directly, so a renamed item
// must be renamed at its callers too.
QAction* TMainForm::Item(const QString& name) const {
    for (const auto& m : menus_)
        for (QAction* a : m.second->findChildren<QAction*>())
            if (a->objectName() == name) return a;
    for (const auto& m : menus_)
        for (QMenu* sub : m.second->findChildren<QMenu*>())
            if (sub->menuAction()->objectName() == name) return sub->menuAction();
    return nullptr;
}

} // namespace tsy
