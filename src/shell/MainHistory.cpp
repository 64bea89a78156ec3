// The world's edit history, which the main window keeps for all its map windows.
#include "history/History.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/Map.h"
#include "platform/Dialogs.h"
#include "shell/Main.h"

namespace tsy {

void TMainForm::TakeBackStep(bool redo) {
    // Edits pending in a window are a change of their own: they are saved, as a step, first.
    // Every window lets go of its selection, so none is left holding what the step changes.
    EndEditsInAllMapWindows();
    const THistoryResult r = redo ? history_.Redo() : history_.Undo();
    if (!r.Refusal.empty()) UI().MessageDlg(r.Refusal, MsgKind::Warning, mbOK);
    if (!r.Done) return;
    // An import sets the layer's zoom range in its file; the world keeps a copy of it.
    for (const std::string& file : r.Files) {
        const int i = world_.MapLayers.IndexOf(file);
        if (i < 0 || world_.MapLayers.Objects(i)->Kind != lkMap) continue;
        auto& layer = static_cast<TMapLayer&>(*world_.MapLayers.Objects(i));
        const TMapDatabase db(file, TMapDatabase::OpenMode::ReadOnly);
        layer.MinZoom = db.MinZoom();
        layer.MaxZoom = db.MaxZoom();
    }
    RepaintMapWindows();
}

void TMainForm::UndoBtnClick() {
    if (currentMap_)
        currentMap_->Undo1Click();
    else
        TakeBackStep(false);
}

void TMainForm::RedoBtnClick() {
    if (currentMap_)
        currentMap_->Redo1Click();
    else
        TakeBackStep(true);
}

} // namespace tsy
