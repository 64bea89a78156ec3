// The Layer menu's Export...: the drawing layer as MIF/MID, GeoJSON or GeoPackage, or the map
// as a PNG picture or a PDF or SVG drawing painted by the window's own PaintMap, of the view or
// of the whole map.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "gisio/GisExport.h"
#include "import/MifExport.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/Map.h"
#include "mapwindow/MapHost.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "platform/qt/PictureFile.h"
#include "world/World.h"

namespace tsy {

namespace {

// Screen points are 16-bit; a side beyond this could not be drawn.
constexpr int MaxPictureSide = 16000;

// v with its scale multiplied by num / den, kept within 32 bits.
TViewTransform Rescaled(TViewTransform v, int64_t num, int64_t den) {
    int64_t n = int64_t{v.ScaleNum} * num, d = int64_t{v.ScaleDen} * den;
    const int64_t g = std::gcd(n, d);
    if (g > 1) n /= g, d /= g;
    while (n > INT32_MAX || d > INT32_MAX)
        n = (n + 1) / 2, d = (d + 1) / 2;
    v.ScaleNum = static_cast<int32_t>(std::max<int64_t>(1, n));
    v.ScaleDen = static_cast<int32_t>(std::max<int64_t>(1, d));
    return v;
}

// Puts the window's view and player flag back when the picture is drawn.
struct ViewKeeper {
    TMapper& m;
    TViewTransform view;
    bool player;
    explicit ViewKeeper(TMapper& w) : m(w), view(w.View), player(w.PlayerViewOn) {}
    ~ViewKeeper() {
        m.View = view;
        m.PlayerViewOn = player;
    }
};

} // namespace

void TMapper::Export1Click() {
    FileDialogSpec request;
    request.Title = "Export";
    request.Filter = "PNG picture|*.png|PDF document|*.pdf|SVG drawing|*.svg|Mapinfo exchange format|*.mif|"
                     "GeoJSON|*.geojson|GeoPackage|*.gpkg";
    request.DefaultExt = "png";
    request.OverwritePrompt = true;
    request.RejectReadOnly = true;
    if (!UI().SaveFile(request)) return;
    const std::string& path = request.FileName;
    if (!IsPictureFile(path)) {
        ExportDrawingLayer(path);
        return;
    }
    TPictureExport e;
    e.Width = MapWidth();
    e.Height = MapHeight();
    e.PlayerView = PlayerViewOn;
    if (!host_.ExecutePictureExportDialog(e)) return;
    ExportPicture(path, e);
}

void TMapper::ExportDrawingLayer(const std::string& path) {
    const Tworld& world = World();
    if (world.DrawingLayer < 0) {
        UI().ShowMessage("There is no drawing layer to export.");
        return;
    }
    const bool mif = files::SameText(files::FileExt(path), ".mif");
    if (!mif && !GisExportable(path)) {
        UI().ShowMessage("Layers are exported as .mif, .geojson or .gpkg files.");
        return;
    }
    BusyCursor busy;
    TMapDatabase db(LayerFile(world.DrawingLayer), TMapDatabase::OpenMode::ReadOnly);
    const int n = mif ? ExportMif(db, world, path) : ExportGis(db, world, path);
    UI().ShowMessage("Exported " + std::to_string(n) + (n == 1 ? " object to " : " objects to ") +
                     files::FileName(path) + ".");
}

void TMapper::ExportPicture(const std::string& path, const TPictureExport& e) {
    TViewTransform view = View;
    int64_t w = e.Width, h = e.Height;
    const double screenScale = static_cast<double>(View.ScaleDen) / View.ScaleNum; // world units a pixel
    if (e.WholeMap) {
        const TLongRect ext = DisplayedExtent(World(), [this](int i) { return DisplayedLayers.Has(i); });
        double s = 0; // as large as fits
        if (e.UseDpi) {
            s = screenScale * 96.0 / std::max(1, e.Dpi);
            w = std::llround((static_cast<double>(ext.Right) - ext.Left) / s);
            h = std::llround((static_cast<double>(ext.Bottom) - ext.Top) / s);
        }
        if (w >= 1 && h >= 1 && w <= MaxPictureSide && h <= MaxPictureSide)
            view = ViewOfExtent(ext, static_cast<int>(w), static_cast<int>(h), s, View.Level);
    } else {
        if (e.UseDpi) w = int64_t{MapWidth()} * e.Dpi / 96, h = int64_t{MapHeight()} * e.Dpi / 96;
        view = Rescaled(View, w, std::max(1, MapWidth()));
    }
    if (w < 1 || h < 1 || w > MaxPictureSide || h > MaxPictureSide)
        throw EConvertError("The picture would be " + std::to_string(w) + " x " + std::to_string(h) +
                            " pixels; a side can be 1 to " + std::to_string(MaxPictureSide) + ".");
    BusyCursor busy;
    const int iw = static_cast<int>(w), ih = static_cast<int>(h);
    // Vector pages: one unit a pixel of the picture, at the chosen resolution (96, as on the
    // screen, when a size was chosen).
    WritePictureFile(path, iw, ih, e.UseDpi ? e.Dpi : 96, BackgroundColour(), [&](Canvas& canvas) {
        ViewKeeper keep(*this);
        View = view;
        PlayerViewOn = e.PlayerView;
        PaintMap(canvas, {0, 0, iw, ih}, false);
    });
}

} // namespace tsy
