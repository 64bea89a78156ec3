// The Layer menu's Export...: the drawing layer as MIF/MID, GeoJSON or GeoPackage, or the map
// as a PNG picture or a PDF or SVG drawing painted by the window's own PaintMap, of the view or
// of the whole map.
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>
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
#include "platform/qt/ImageCanvas.h"
#include "platform/qt/Text.h"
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

// A view of s world units a pixel.
TViewTransform AtWorldPerPixel(TViewTransform v, double s) {
    const double den = s * 1024;
    if (den <= INT32_MAX) {
        v.ScaleNum = 1024;
        v.ScaleDen = static_cast<int32_t>(std::max(1.0, std::ceil(den)));
    } else {
        v.ScaleNum = 1;
        v.ScaleDen = static_cast<int32_t>(std::min<double>(INT32_MAX, std::ceil(s)));
    }
    return v;
}

uint32_t Argb(TColorRef32 c) {
    const uint32_t u = static_cast<uint32_t>(c);
    return 0xFF000000u | (u & 0xFF) << 16 | (u & 0xFF00) | (u >> 16 & 0xFF);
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
    const std::string ext = files::FileExt(path);
    if (!files::SameText(ext, ".png") && !files::SameText(ext, ".pdf") && !files::SameText(ext, ".svg")) {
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
    const Tworld& world = World();
    TViewTransform view = View;
    int64_t w = e.Width, h = e.Height;
    if (e.WholeMap) {
        TLongRect ext{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int i = 0; i < world.MapLayers.Count(); ++i) {
            if (!DisplayedLayers.Has(i) || world.MapLayers.Objects(i)->Kind != lkMap) continue;
            TMapDatabase db(world.MapLayers.Strings(i), TMapDatabase::OpenMode::ReadOnly);
            const TLongRect& x = db.Extent();
            if (x.Left > x.Right) continue; // nothing was ever stored
            ext = {std::min(ext.Left, x.Left), std::min(ext.Top, x.Top), std::max(ext.Right, x.Right),
                   std::max(ext.Bottom, x.Bottom)};
        }
        if (ext.Left > ext.Right) ext = {0, 0, WorldMax, WorldMax};
        const double ew = std::max<double>(1, static_cast<double>(ext.Right) - ext.Left);
        const double eh = std::max<double>(1, static_cast<double>(ext.Bottom) - ext.Top);
        double s; // world units a pixel
        if (e.UseDpi) {
            s = static_cast<double>(View.ScaleDen) / View.ScaleNum * 96.0 / std::max(1, e.Dpi);
            w = std::llround(ew / s), h = std::llround(eh / s);
        } else {
            s = std::max(ew / std::max<int64_t>(1, w), eh / std::max<int64_t>(1, h));
        }
        view = AtWorldPerPixel(View, s);
        const double cx = ext.Left + ew / 2, cy = ext.Top + eh / 2;
        view.OriginX = static_cast<int32_t>(std::llround(cx - double(w) / 2 * view.ScaleDen / view.ScaleNum));
        view.OriginY = static_cast<int32_t>(std::llround(cy - double(h) / 2 * view.ScaleDen / view.ScaleNum));
    } else {
        if (e.UseDpi) w = int64_t{MapWidth()} * e.Dpi / 96, h = int64_t{MapHeight()} * e.Dpi / 96;
        view = Rescaled(View, w, std::max(1, MapWidth()));
    }
    if (w < 1 || h < 1 || w > MaxPictureSide || h > MaxPictureSide)
        throw EConvertError("The picture would be " + std::to_string(w) + " x " + std::to_string(h) +
                            " pixels; a side can be 1 to " + std::to_string(MaxPictureSide) + ".");
    BusyCursor busy;
    const int iw = static_cast<int>(w), ih = static_cast<int>(h);
    const auto paint = [&](ImageCanvas& canvas) {
        ViewKeeper keep(*this);
        View = view;
        PlayerViewOn = e.PlayerView;
        PaintMap(canvas, {0, 0, iw, ih}, false);
    };
    const QString file = FromCp1252(path);
    const std::string ext = files::FileExt(path);
    if (files::SameText(ext, ".png")) {
        ImageCanvas canvas(iw, ih, Argb(BackgroundColour()));
        paint(canvas);
        if (!canvas.Image().save(file, "PNG")) throw EFOpenError::Create(path);
        return;
    }
    // Vector pages: one unit a pixel of the picture, at the chosen resolution (96 when a size was
    // chosen, as on the screen).
    const int dpi = e.UseDpi ? std::max(1, e.Dpi) : 96;
    const auto background = [&](ImageCanvas& canvas) {
        canvas.Brush = tsy::Brush{};
        canvas.Brush.Color = BackgroundColour();
        canvas.FillRect({0, 0, iw, ih});
    };
    if (files::SameText(ext, ".pdf")) {
        QPdfWriter pdf(file);
        pdf.setResolution(dpi);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setPageSize(QPageSize(QSizeF(iw * 72.0 / dpi, ih * 72.0 / dpi), QPageSize::Point));
        ImageCanvas canvas(pdf, iw, ih);
        background(canvas);
        paint(canvas);
    } else {
        QSvgGenerator svg;
        svg.setFileName(file);
        svg.setSize(QSize(iw, ih));
        svg.setViewBox(QRect(0, 0, iw, ih));
        svg.setResolution(dpi);
        svg.setTitle(windowTitle());
        ImageCanvas canvas(svg, iw, ih);
        background(canvas);
        paint(canvas);
    }
    if (!files::Exists(path)) throw EFOpenError::Create(path);
}

} // namespace tsy
