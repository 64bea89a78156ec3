// The desk: Save World to the world's own file, the question before a world with unsaved
// changes to its layers, settings or windows is dropped, and the main window's size kept in
// the user's settings.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

#include "controls/FramePlacement.h"
#include "images/Imager.h"
#include "mapwindow/Map.h"
#include "notes/MDIEdit.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "platform/qt/UserSettings.h"
#include "shell/Main.h"
#include "shell/MainState.h"
#include "world/ValueStream.h"

namespace tsy {

void TMainForm::SaveWorld1Click() {
    if (shell::WorldFileName.empty()) {
        SaveWorldAs1Click();
        return;
    }
    SaveWorld(shell::WorldFileName);
}

std::string TMainForm::DeskFingerprint() const {
    // The world record and what each window shows; views and placements change as the user
    // looks around and are no reason to ask.
    TValueWriter w;
    world_.Save(w);
    std::string desk(w.Bytes().begin(), w.Bytes().end());
    for (QMdiSubWindow* frame : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        QWidget* doc = DocumentOf(frame);
        if (auto* map = qobject_cast<TMapper*>(doc)) {
            desk += "\nmap ";
            desk.append(map->DisplayedLayers.Bits.begin(), map->DisplayedLayers.Bits.end());
        } else if (auto* note = qobject_cast<TEditForm*>(doc)) {
            desk += "\nnote " + note->Caption();
        } else if (auto* image = qobject_cast<TImager*>(doc)) {
            desk += "\nimage " + image->FileName();
        }
    }
    return desk;
}

void TMainForm::MarkWorldSaved() {
    savedDesk_ = DeskFingerprint();
}

bool TMainForm::WorldChanged() const {
    return DeskFingerprint() != savedDesk_;
}

void TMainForm::AskToSaveChangedWorld() {
    if (!WorldChanged()) return;
    const std::string name =
        shell::WorldFileName.empty() ? "the new world" : "'" + shell::WorldFileName + "'";
    switch (
        UI().MessageDlg("Save changes to " + name + "?", MsgKind::Confirmation, mbYes | mbNo | mbCancel)) {
    case ModalResult::Yes:
        SaveWorld1Click();
        if (WorldChanged()) throw EAbort(); // the file dialog was cancelled
        return;
    case ModalResult::No:
        return;
    default:
        throw EAbort();
    }
}

void TMainForm::KeepFrameInside(QMdiSubWindow* frame) {
    const QSize area = mdi_->viewport()->size();
    const QPoint at(std::max(0, std::min(frame->x(), area.width() - frame->width())),
                    std::max(0, std::min(frame->y(), area.height() - frame->height())));
    if (at != frame->pos()) frame->move(at);
}

namespace {
constexpr const char* kFrameSize = "MainWindow/Size";
constexpr const char* kFrameMaximised = "MainWindow/Maximised";
} // namespace

void TMainForm::RestoreFrameSettings() {
    const auto settings = UserSettings();
    const QSize size = settings->value(kFrameSize).toSize();
    if (size.isValid()) resize(WithinScreen(size, this));
    if (settings->value(kFrameMaximised, false).toBool()) setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::SaveFrameSettings() const {
    const auto settings = UserSettings();
    // A maximised window keeps the size it returns to.
    settings->setValue(kFrameSize, isMaximized() ? normalGeometry().size() : size());
    settings->setValue(kFrameMaximised, isMaximized());
}

} // namespace tsy
