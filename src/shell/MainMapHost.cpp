// What the main window does for its map windows beyond hosting them.
#include "mapwindow/Map.h"
#include "shell/Exportdlg.h"
#include "shell/Fractdlg.h"
#include "shell/Printdlg.h"
#include "shell/Main.h"
#include "shell/Rescaledlg.h"
#include "shell/MainState.h"

namespace tsy {

// Hands out the owning pointer itself by reference, so a caller can fill, replace or empty the one
// shared slot and the next caller sees the result.
std::unique_ptr<TMapObj>& TMainForm::ClipObject() { return shell::ClipObject; }

bool TMainForm::ExecuteFractalDialog(TFractalSettings& s) { return TFractalDlg::Execute(s, this); }

bool TMainForm::ExecuteRescaleDialog(TRescale& r, const std::string& unit) {
    return TRescaleDlg::Execute(r, unit, this);
}

bool TMainForm::ExecutePictureExportDialog(TPictureExport& e) { return TPictureExportDlg::Execute(e, this); }

bool TMainForm::ExecutePrintDialog(TMapPrint& p, const std::string& unit) {
    return TPrintMapDlg::Execute(p, unit, this);
}

// The layer is passed on as an index, so it must match the current layer order when this is
// called.
void TMainForm::DropSelectionsInLayer(int layer) {
    for (TMapper* map : MapWindows())
        map->DropSelectionInLayer(layer);
}

} // namespace tsy
