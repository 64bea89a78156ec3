// The world commands of the main window, printing, the options and help.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>

#include "mapwindow/Map.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "platform/qt/Application.h"
#include "platform/qt/Printer.h"
#include "player/PlayerControl.h"
#include "player/PlayerFile.h"
#include "shell/About1.h"
#include "shell/Help.h"
#include "shell/Layerdlg.h"
#include "shell/Main.h"
#include "shell/MainState.h"
#include "shell/Usercdlg.h"
#include "world/WorldFile.h"

namespace tsy {

namespace {
const char* const kWorldFilter = "World files|*.wld";

// A map window's own command, found among its menus by name; nothing when it has none.
void RunMapCommand(TMapper* map, const QString& name) {
    if (!map) return;
    for (const auto& menu : map->Menus())
        for (QAction* a : menu.second->findChildren<QAction*>())
            if (a->objectName() == name) {
                // The first action with that name ends the search, so a command runs once at most,
                // and the menus are not walked any further after it has run.
                a->trigger();
                return;
            }
}
} // namespace

// Replaces the world by the one in fileName and rethrows if that fails. The watch host passes the
// reader's window requests on to the form and notes when the old windows were closed, which is the
// point of no return. letGo, when given, is set on success and on failure alike.
void TMainForm::OpenWorld(const std::string& fileName, bool* letGo) {
    // Once the old world has been let go, a failure must not leave its name on the part of
    // the new one that was read: a later save would overwrite the old file with it.
    class DiscardWatch final : public TWorldWindowHost {
      public:
        explicit DiscardWatch(TMainForm& f) : form(f) {}
        std::vector<TWorldWindow*> DocumentWindows() override { return form.DocumentWindows(); }
        void CloseDocumentWindows() override {
            form.CloseDocumentWindows();
            // Set only after the form has closed its windows. If closing throws, the old world
            // still counts as present and keeps its name and history.
            discarded = true;
        }
        TWorldWindow* CreateDocumentWindow(const TWindowData& d) override {
            return form.CreateDocumentWindow(d);
        }
        TMainForm& form;
        bool discarded = false;
    } host(*this);
    try {
        // The assignment happens only when the read returns, so a failure before the windows were
        // closed leaves the old name standing.
        shell::WorldFileName = OpenWorldFile(fileName, world_, &host);
    } catch (...) {
        if (host.discarded) {
            shell::WorldFileName.clear();
            history_.Clear();
        }
        if (letGo) *letGo = host.discarded;
        UpdateDrawingTools();
        throw;
    }
    if (letGo) *letGo = true;
    history_.Clear();
    // Windows placed on a larger screen than this one are brought into view.
    for (QMdiSubWindow* frame : DocumentFrames())
        KeepFrameInside(frame);
    // The saved mark is made after the frames have been moved, so it comes after this function's
    // own changes to the desk.
    MarkWorldSaved();
    UpdateDrawingTools();
    player_->WorldOpened(shell::WorldFileName);
}

void TMainForm::SaveWorld(const std::string& fileName) {
    // The order matters: an exception from writing the world or from the player's part skips
    // MarkWorldSaved, so a failed save does not pass for a finished one. WorldFileName is left to
    // the caller.
    SaveWorldFile(fileName, world_, this);
    player_->WorldSaved(fileName);
    MarkWorldSaved();
}

void TMainForm::NewWorld1Click() {
    // No result is tested here, so only an exception can stop the command and keep the old world.
    AskToSaveChangedWorld();
    // A window that refuses to close stops the command before anything is let go.
    CloseDocumentWindows();
    world_.Clear();
    history_.Clear();
    shell::WorldFileName.clear();
    MarkWorldSaved();
    UpdateDrawingTools();
    player_->Reset();
}

void TMainForm::OpenWorld1Click() {
    AskToSaveChangedWorld();
    FileDialogSpec request;
    request.Title = "Open World";
    request.Filter = kWorldFilter;
    request.DefaultExt = "wld";
    request.MustExist = true;
    // Cancelling leaves the current world untouched, as nothing has been closed or cleared yet.
    if (!UI().OpenFile(request)) return;
    OpenWorld(request.FileName);
}

void TMainForm::SaveWorldAs1Click() {
    FileDialogSpec request;
    request.Filter = kWorldFilter;
    request.DefaultExt = "wld";
    request.FileName = shell::WorldFileName.empty() ? "World1.wld" : shell::WorldFileName;
    request.OverwritePrompt = true;
    request.RejectReadOnly = true;
    if (!UI().SaveFile(request)) return;
    SaveWorld(request.FileName);
    // The new name is taken over only once the save has gone through. If SaveWorld throws, the
    // world keeps the name it had before.
    shell::WorldFileName = request.FileName;
}

void TMainForm::BackJump1Click() {
    PerformBackJump();
}

// Returns to the newest temporary world by reading its file, giving the world back its own name
// and layer search path, and then dropping the entry with its files. Does nothing when the list is
// empty.
void TMainForm::PerformBackJump() {
    if (shell::TempWorldFiles.empty()) return;
    // This is a copy because the entry is popped below, while its file name is still needed for
    // the two deletions.
    const shell::TTempWorld temp = shell::TempWorldFiles.back();
    // If this throws, the entry and its files are still there, so the jump can be tried again.
    OpenWorld(temp.File);
    // This has to follow OpenWorld, which ends by marking the world saved although it still holds
    // changes that its own file lacks.
    if (temp.Changed) savedDesk_.clear();
    // The world is back under its own name, so that saving it updates the user's file.
    shell::WorldFileName = temp.WorldFileName;
    LayerSearchPath = temp.LayerSearchPath;
    // Its temporary file has served and goes now rather than at shutdown, as no list
    // names it any more.
    shell::TempWorldFiles.pop_back();
    files::Delete(temp.File);
    files::Delete(PlayerFileName(temp.File));
}

void TMainForm::Print1Click() {
    QMdiSubWindow* frame = ActiveDocument();
    if (!frame) return;
    QWidget* doc = DocumentOf(frame);
    if (TMapper* map = MapperOf(frame)) {
        // A map prints itself, and a note goes through the factory hook, which may be unset; the
        // note form is recognised by its class name, so its type need not be known here. Other
        // windows get the print dialog and then only a message.
        map->PrintMap();
    } else if (doc && doc->inherits("tsy::TEditForm")) {
        if (Factory.PrintNote) Factory.PrintNote(doc);
    } else {
        QPrinter printer;
        QPrintDialog dlg(&printer, this);
        if (dlg.exec() == QDialog::Accepted) UI().ShowMessage("Not yet implemented");
    }
}

void TMainForm::PrintSetup1Click() {
    PrintJob::Setup(this);
}

void TMainForm::Exit1Click() {
    close();
}

void TMainForm::SetUserCoordinates1Click() {
    if (!TUserCoordsDlg::Execute(world_, this)) return;
    // The user coordinates belong to the world that the map windows share, so an accepted change
    // refreshes the zoom display in each of them.
    for (TMapper* map : MapWindows())
        map->ShowZoom();
}

void TMainForm::Preferences1Click() {
    UI().ShowMessage("Not yet implemented");
}

void TMainForm::NameObjectsascreated1Click() {
    // The check mark is itself the setting; NameObjects reads it back from the same item, which
    // must exist for both.
    Item("NameObjectsascreated1")->toggle();
}

bool TMainForm::NameObjects() const {
    return Item("NameObjectsascreated1")->isChecked();
}

void TMainForm::Tile1Click() {
    mdi_->tileSubWindows();
}

void TMainForm::Cascade1Click() {
    mdi_->cascadeSubWindows();
}

void TMainForm::ArrangeAll1Click() {
    // Minimised windows line up along the bottom of the frame, left to right, in the order
    // they were opened.
    const QSize area = mdi_->viewport()->size();
    // x is the left edge of the next window and y the bottom edge of the current row. In an area
    // 500 wide, windows of 160 by 30 go to x 0, 160 and 320; the fourth would end at 640, so it
    // starts a new row 30 higher.
    int x = 0;
    int y = area.height();
    for (QMdiSubWindow* frame : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        if (!frame->isMinimized()) continue;
        const QSize size = frame->size();
        // The test for x > 0 keeps a window wider than the whole area on the row it is on, instead
        // of leaving an empty row below it.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= size.height();
        }
        frame->move(x, y - size.height());
        x += size.width();
    }
}

void TMainForm::Map1Click() {
    NewMapWindow();
}

void TMainForm::Contents1Click() {
    HelpContents();
}

void TMainForm::SearchforHelpOn1Click() {
    HelpSearch("");
}

void TMainForm::HowtoUseHelp1Click() {
    HelpOnHelp();
}

void TMainForm::RunFileCommand(TNoteFileCommand command) {
    // The switch only chooses the handler, so that all of them run through the one Guarded call
    // below. A command without a case leaves this null and runs nothing.
    void (TMainForm::*run)() = nullptr;
    switch (command) {
    case TNoteFileCommand::NewWorld:
        run = &TMainForm::NewWorld1Click;
        break;
    case TNoteFileCommand::OpenWorld:
        run = &TMainForm::OpenWorld1Click;
        break;
    case TNoteFileCommand::SaveWorldAs:
        run = &TMainForm::SaveWorldAs1Click;
        break;
    case TNoteFileCommand::SaveWorld:
        run = &TMainForm::SaveWorld1Click;
        break;
    case TNoteFileCommand::AddLayer:
        run = &TMainForm::AddLayertoWorld1Click;
        break;
    case TNoteFileCommand::NewLayer:
        run = &TMainForm::NewLayer1Click;
        break;
    case TNoteFileCommand::RemoveLayer:
        run = &TMainForm::RemoveLayer1Click;
        break;
    case TNoteFileCommand::PrintSetup:
        run = &TMainForm::PrintSetup1Click;
        break;
    case TNoteFileCommand::Exit:
        run = &TMainForm::Exit1Click;
        break;
    }
    if (run) Guarded([this, run] { (this->*run)(); });
    // Called after the command whether or not one was found.
    File1Click();
}

bool TMainForm::FileCommandEnabled(TNoteFileCommand command) {
    switch (command) {
    case TNoteFileCommand::SaveWorld:
    case TNoteFileCommand::SaveWorldAs:
    case TNoteFileCommand::RemoveLayer:
        // Saving the world and removing a layer need at least one map layer; the other commands
        // are enabled in any state.
        return world_.MapLayers.Count() > 0;
    default:
        return true;
    }
}

int TMainForm::ChooseFromList(const std::string& caption, const std::string& prompt,
                              const std::vector<std::string>& entries, int selected) {
    // The dialog's entries keep the order of the vector, and the result is the dialog's selected
    // index, or -1 when it is not accepted. Callers must test for -1 before using it as an index.
    TLayerSelect dlg(caption, prompt, this);
    for (const std::string& e : entries)
        dlg.AddEntry(e);
    dlg.SetCurrent(selected);
    if (RunModal(dlg) != QDialog::Accepted) return -1;
    return dlg.SelectedIndex();
}

int TMainForm::ChooseNarrowing(const std::string& caption, const std::string& prompt,
                               const std::vector<std::string>& entries, int selected, int kept) {
    TLayerSelect dlg(caption, prompt, this);
    for (const std::string& e : entries)
        dlg.AddEntry(e);
    dlg.SetCurrent(selected);
    // This is the one difference from ChooseFromList. The filter is added after the entries and
    // the selection are in place.
    dlg.AddFilter(kept);
    if (RunModal(dlg) != QDialog::Accepted) return -1;
    return dlg.SelectedIndex();
}

void TMainForm::ShowHelpTopic(const std::string& id) {
    HelpTopic(id);
}

void TMainForm::About1Click() {
    TAboutBox::Execute(this);
}

void TMainForm::DownLevelBtnClick() {
    // The button triggers the map window's own menu action, so both share one implementation.
    // Without an active map window nothing happens.
    RunMapCommand(MapperOf(ActiveDocument()), "DownLevel1");
}

void TMainForm::UpLevelBtnClick() {
    RunMapCommand(MapperOf(ActiveDocument()), "UpLevel1");
}

void TMainForm::LayerControlBtnClick() {
    RunMapCommand(MapperOf(ActiveDocument()), "LayerControl1");
}

} // namespace tsy
