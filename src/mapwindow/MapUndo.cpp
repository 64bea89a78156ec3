// The Undo and Redo items of the map window's Edit menu. The history is the world's, kept by
// the main window; a window only names the steps it makes and asks for them back.
#include <QAction>
#include <QKeyEvent>
#include <QMenu>

#include "history/History.h"
#include "mapwindow/Map.h"
#include "mapwindow/MapHost.h"
#include "platform/qt/Application.h"

namespace tsy {

namespace {

bool EditsPendingIn(const TMapper& m) {
    return m.Selected && m.NodeEditing && m.EditsPending && m.SelObject;
}

QString Caption(const char* verb, const std::string& step) {
    return step.empty() ? QString(verb) : QString("%1 %2").arg(verb, QString::fromStdString(step));
}

} // namespace

void TMapper::CreateUndoItems(QMenu* edit) {
    undoAct_ = edit->addAction("&Undo");
    undoAct_->setObjectName("Undo1");
    undoAct_->setShortcut(QKeySequence("Ctrl+Z"));
    connect(undoAct_, &QAction::triggered, this, [this] { Guarded([this] { Undo1Click(); }); });
    redoAct_ = edit->addAction("&Redo");
    redoAct_->setObjectName("Redo1");
    redoAct_->setShortcuts({QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")});
    connect(redoAct_, &QAction::triggered, this, [this] { Guarded([this] { Redo1Click(); }); });
    edit->addSeparator();
    UpdateUndoItems();
}

void TMapper::UpdateUndoItems() {
    const THistory* history = host_.History();
    const bool pending = EditsPendingIn(*this);
    undoAct_->setText(pending ? QString("&Undo Pending Edits")
                              : Caption("&Undo", history ? history->UndoName() : ""));
    undoAct_->setEnabled(pending || (history && history->CanUndo()));
    redoAct_->setText(Caption("&Redo", history && !pending ? history->RedoName() : ""));
    redoAct_->setEnabled(!pending && history && history->CanRedo());
}

void TMapper::Undo1Click() {
    if (EditsPendingIn(*this))
        AbandonEdits1Click();
    else
        host_.TakeBackStep(false);
    UpdateUndoItems();
}

void TMapper::Redo1Click() {
    // Pending edits would be saved first as a new step, and that drops the redo steps.
    if (!EditsPendingIn(*this)) host_.TakeBackStep(true);
    UpdateUndoItems();
}

bool TMapper::UndoKey(const QKeyEvent& e) {
    const QKeyCombination k = e.keyCombination();
    const bool undo = k == QKeyCombination(Qt::ControlModifier, Qt::Key_Z);
    const bool redo = k == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
                      k == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
    if (!undo && !redo) return false;
    Guarded([this, undo] { undo ? Undo1Click() : Redo1Click(); });
    return true;
}

} // namespace tsy
