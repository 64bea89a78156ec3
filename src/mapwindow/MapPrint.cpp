// Printing the map as figures and text: the map area filling one page as the window shows it,
// or at a scale over as many pages as it takes, with marks where the pages overlap; for the
// game master or as a player handout.
#include <QAction>
#include <algorithm>
#include <cmath>
#include <exception>

#include "mapwindow/Map.h"
#include "mapwindow/MapHost.h"
#include "platform/Dialogs.h"
#include "platform/System.h"
#include "platform/qt/ImageCanvas.h"
#include "platform/qt/Printer.h"
#include "platform/qt/Text.h"
#include "world/World.h"

namespace tsy {

namespace {
// The window's pixels are a 96th of an inch, as on the screen.
constexpr int kScreenDpi = 96;
// Neighbouring pages of a scaled print share this much of the map, a quarter of an inch.
constexpr double kOverlapInches = 0.25;
constexpr int kMaxPages = 400;
constexpr TColorRef32 kMarkColour = 0x808080;
} // namespace

void TMapper::PaintOffscreen(Canvas& canvas, const ScreenRect& rect) {
    // The paint leaves out a node-edited object, whose outline stands for it on screen. As
    // stored it is painted in its place in the drawing order; with edits pending it is drawn
    // over the rest as edited so far (the paint has drawn its name, a label's text, already).
    const bool edited = Selected && NodeEditing && EditsPending && SelObject;
    struct Keep {
        bool& flag;
        bool was;
        ~Keep() { flag = was; }
    } keep{Selected, Selected};
    Selected = edited;
    canvas.SetClipRect(rect);
    canvas.Brush = Brush{BackgroundColour(), bsSolid, nullptr};
    canvas.FillRect(rect);
    PaintMap(canvas, rect, false);
    if (edited && SelObject->Kind() != okMarkerScaled && SelObject->Kind() != okLabel)
        SelObject->Draw(canvas, View, HotSpotsOn, false, Font{});
}

Bitmap TMapper::RenderMapArea() {
    Bitmap bitmap(MapWidth(), MapHeight());
    if (bitmap.Empty()) return bitmap;
    ImageCanvas canvas(bitmap);
    PaintOffscreen(canvas, {0, 0, bitmap.Width(), bitmap.Height()});
    return bitmap;
}

namespace {
// The window's switches for the time of a print, put back however it ends.
struct PrintSwitches {
    TMapper& m;
    TViewTransform view;
    bool hotSpots, playerView;
    explicit PrintSwitches(TMapper& w) : m(w), view(w.View), hotSpots(w.HotSpotsOn), playerView(w.PlayerViewOn) {}
    ~PrintSwitches() {
        m.View = view;
        m.HotSpotsOn = hotSpots;
        m.PlayerViewOn = playerView;
    }
};

// Short ticks in the margin of a page at the lines where its neighbours' pages begin or end,
// so that the sheets can be laid over each other.
void OverlapMarks(Canvas& c, int w, int h, int overlap, bool left, bool top, bool right, bool bottom) {
    c.Pen = Pen{kMarkColour, 1, psSolid, PenMode::Copy};
    const int tick = std::max(4, overlap / 2);
    auto vertical = [&](int x) {
        c.MoveTo(x, 0);
        c.LineTo(x, tick);
        c.MoveTo(x, h - tick);
        c.LineTo(x, h);
    };
    auto horizontal = [&](int y) {
        c.MoveTo(0, y);
        c.LineTo(tick, y);
        c.MoveTo(w - tick, y);
        c.LineTo(w, y);
    };
    if (left) vertical(overlap);
    if (right) vertical(w - overlap);
    if (top) horizontal(overlap);
    if (bottom) horizontal(h - overlap);
}
} // namespace

int TMapper::PrintMapTo(PrintJob& job, const TMapPrint& p) {
    PrintSwitches keep(*this);
    if (p.Handout) {
        PlayerViewOn = true;
        HotSpotsOn = false;
    }
    const int w = MapWidth(), h = MapHeight();
    if (w <= 0 || h <= 0) return 0;
    if (!p.AtScale) {
        // The map area as the window shows it, as large as the page takes it.
        const double across = std::max(w / job.PageWidthInches(), h / job.PageHeightInches());
        job.SetDpi(static_cast<int>(std::ceil(across)));
        PaintOffscreen(job.Page(), {0, 0, w, h});
        return 1;
    }
    job.SetDpi(kScreenDpi);
    const double unitsPerPx = std::abs(World().ScaleX);
    if (!(p.UserPerInch > 0) || !(unitsPerPx > 0)) throw EConvertError("Give the scale as a length above 0.");
    // World units a page pixel at the scale asked for.
    const double worldPerPx = p.UserPerInch / unitsPerPx / kScreenDpi;
    const int pw = job.PageWidth(), ph = job.PageHeight();
    const int overlap = static_cast<int>(std::lround(kOverlapInches * kScreenDpi));
    const double areaW = WorldLengthOf(w) / worldPerPx, areaH = WorldLengthOf(h) / worldPerPx;
    const int cols = std::max(1, static_cast<int>(std::ceil((areaW - overlap) / (pw - overlap))));
    const int rows = std::max(1, static_cast<int>(std::ceil((areaH - overlap) / (ph - overlap))));
    if (static_cast<int64_t>(cols) * rows > kMaxPages)
        throw EConvertError("At this scale the map takes " + std::to_string(int64_t(cols) * rows) +
                            " pages; " + std::to_string(kMaxPages) + " is the most.");
    // The page's longer side stands for the window's, so that layers show at the zoom they
    // would in a window of the page's size.
    TViewTransform v = keep.view;
    v.ScaleNum = std::max(pw, ph);
    v.ScaleDen = static_cast<int32_t>(std::clamp<double>(std::llround(worldPerPx * v.ScaleNum), 1, WorldMax));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (r > 0 || c > 0) job.NewPage();
            View = v;
            View.OriginX = static_cast<int32_t>(keep.view.OriginX + std::llround(c * (pw - overlap) * worldPerPx));
            View.OriginY = static_cast<int32_t>(keep.view.OriginY + std::llround(r * (ph - overlap) * worldPerPx));
            PaintOffscreen(job.Page(), {0, 0, pw, ph});
            if (cols * rows > 1) OverlapMarks(job.Page(), pw, ph, overlap, c > 0, r > 0, c + 1 < cols, r + 1 < rows);
        }
    }
    return cols * rows;
}

double TMapper::WorldLengthOf(int pixels) const { return double(pixels) * View.ScaleDen / View.ScaleNum; }

void TMapper::PrintMap() {
    TMapPrint p = lastPrint_;
    p.Handout = PlayerViewOn || p.Handout;
    if (!host_.ExecutePrintDialog(p, World().UnitAbbreviation())) return;
    lastPrint_ = p;
    const std::string title = ToCp1252(windowTitle());
    std::unique_ptr<PrintJob> job;
    if (p.ToPdfFile || p.Printer.empty()) {
        FileDialogSpec request;
        request.Title = "Print to PDF File";
        request.Filter = "PDF files|*.pdf";
        request.DefaultExt = "pdf";
        request.FileName = "map.pdf";
        request.OverwritePrompt = true;
        request.RejectReadOnly = true;
        if (!UI().SaveFile(request)) return;
        job = PrintJob::ToPdf(request.FileName, title, true);
    } else {
        job = PrintJob::OnPrinter(p.Printer, title);
    }
    BusyCursor busy;
    std::exception_ptr error;
    try {
        PrintMapTo(*job, p);
    } catch (...) {
        error = std::current_exception();
    }
    // The document is ended whatever happened while it was drawn.
    try {
        job->End();
    } catch (...) {
        if (!error) error = std::current_exception();
    }
    if (error) std::rethrow_exception(error);
}

} // namespace tsy
