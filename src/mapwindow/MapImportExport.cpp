// The Layer menu's Import...: MIF files through the program's own reader, every other vector
// format through GDAL, with a name field to choose and a progress dialog that can be cancelled;
// and Rescale..., which scales and moves the drawing layer.
#include <QApplication>
#include <QProgressDialog>

#include "gisio/GisImport.h"
#include "history/History.h"
#include "import/MifImport.h"
#include "lineops/Rescale.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/Map.h"
#include "mapwindow/MapHost.h"
#include "platform/Dialogs.h"
#include "platform/System.h"
#include "platform/qt/ImageCanvas.h"
#include "platform/qt/Text.h"
#include "world/World.h"

namespace tsy {

namespace {

// The field the user picks for the objects' names: "name" (any case) when there is one.
// "" for none; false after Cancel.
bool ChooseNameField(TMapHost& host, const std::vector<std::string>& fields, std::string& field) {
    std::vector<std::string> entries{"(no names)"};
    int selected = 0;
    for (const std::string& f : fields) {
        entries.push_back(f);
        if (selected == 0 && files::SameText(f, "name")) selected = static_cast<int>(entries.size()) - 1;
    }
    if (fields.empty()) {
        field.clear();
        return true;
    }
    const int k = host.ChooseFromList("Import", "Field that names the objects", entries, selected);
    if (k < 0 || k >= static_cast<int>(entries.size())) return false;
    field = k == 0 ? std::string() : entries[static_cast<size_t>(k)];
    return true;
}

} // namespace

void TMapper::Import1Click() {
    if (World().DrawingLayer < 0) return;
    FileDialogSpec request;
    request.Title = "Import Filename";
    request.Filter = GisImportFilter;
    request.DefaultExt = "mif";
    request.MustExist = true;
    if (!UI().OpenFile(request)) return;
    ImportFile(request.FileName);
}

void TMapper::ImportFile(const std::string& path) {
    THistoryStep step(host_.History(), "Import");
    Tworld& world = World();
    if (world.DrawingLayer < 0) return;
    const bool mif = files::SameText(files::FileExt(path), ".mif");
    std::string nameField;
    int64_t features = 0;
    if (!mif) {
        const GisSource source = InspectGis(path);
        if (!ChooseNameField(host_, source.Fields, nameField)) return;
        features = source.FeatureCount;
        if (source.HasExtent && !ExtentInsideWorld(world, source.Extent)) {
            const ModalResult fit = UI().MessageDlg(
                "The data lies outside the world's user coordinates.\nFit the user coordinates to the data?",
                MsgKind::Confirmation, mbYes | mbNo | mbCancel);
            if (fit == ModalResult::Cancel) return;
            if (fit == ModalResult::Yes) {
                FitUserCoordinates(world, source.Extent);
                for (TMapper* map : host_.OpenMapWindows())
                    map->ShowZoom();
            }
        }
    }
    auto repaint = [this] {
        InvalidateAll();
        host_.RepaintMapWindows();
    };
    std::string summary;
    try {
        TMapDatabase db(LayerFile(world.DrawingLayer));
        BusyCursor busy;
        Canvas& c = WindowCanvas();
        const tsy::Font font = c.Font;
        const int32_t minZoom = db.MinZoom(), maxZoom = db.MaxZoom();
        ImportResult result;
        if (mif) {
            result = ImportMif(path, db, world, View, c);
        } else {
            QProgressDialog progress(QString("Importing %1...").arg(FromCp1252(files::FileName(path))),
                                     "Cancel", 0, static_cast<int>(std::min<int64_t>(features, INT32_MAX)),
                                     this);
            progress.setWindowTitle("Import");
            progress.setWindowModality(Qt::WindowModal);
            progress.setMinimumDuration(500);
            result = ImportGis(path, db, world, View, c, nameField, [&progress](int64_t done, int64_t) {
                progress.setValue(static_cast<int>(std::min<int64_t>(done, progress.maximum())));
                QApplication::processEvents();
                return !progress.wasCanceled();
            });
        }
        summary = ImportSummary(result, files::FileName(path));
        c.Font = font;
        // A zoom range read from the file is the layer's from now on.
        if (db.MinZoom() != minZoom || db.MaxZoom() != maxZoom) {
            auto& layer = static_cast<TMapLayer&>(*world.MapLayers.Objects(world.DrawingLayer));
            layer.MinZoom = db.MinZoom();
            layer.MaxZoom = db.MaxZoom();
        }
        db.Close();
    } catch (...) {
        // What was stored before the failure is shown.
        repaint();
        throw;
    }
    repaint();
    UI().ShowMessage(summary);
}

void TMapper::Rescale1Click() {
    Tworld& world = World();
    if (world.DrawingLayer < 0) return;
    TRescale r;
    // About the middle of the view, proposed.
    const TLongPoint mid = ScreenToWorld(MapWidth() / 2, MapHeight() / 2);
    std::tie(r.CentreX, r.CentreY) = world.UserFromWorld(mid.X, mid.Y);
    if (!host_.ExecuteRescaleDialog(r, world.UnitAbbreviation())) return;
    RescaleDrawingLayer(r);
}

void TMapper::RescaleDrawingLayer(const TRescale& r) {
    THistoryStep step(host_.History(), "Rescale");
    Tworld& world = World();
    if (world.DrawingLayer < 0) return;
    // The selection's object is read again after the move.
    DropSelectionInLayer(world.DrawingLayer);
    host_.DropSelectionsInLayer(world.DrawingLayer);
    {
        TMapDatabase db(LayerFile(world.DrawingLayer));
        BusyCursor busy;
        RescaleLayer(db, world, r);
        db.Close();
    }
    InvalidateAll();
    host_.RepaintMapWindows();
}

} // namespace tsy
