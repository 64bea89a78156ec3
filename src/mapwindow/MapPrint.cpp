// Printing the map: the map area rendered once at screen resolution and scaled to the page.
#include <exception>

#include "mapwindow/Map.h"
#include "platform/System.h"
#include "platform/qt/ImageCanvas.h"
#include "platform/qt/Printer.h"
#include "platform/qt/Text.h"

namespace tsy {

Bitmap TMapper::RenderMapArea() {
    Bitmap bitmap(MapWidth(), MapHeight());
    if (bitmap.Empty()) return bitmap;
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
    {
        ImageCanvas canvas(bitmap);
        PaintMap(canvas, {0, 0, bitmap.Width(), bitmap.Height()}, false);
        if (edited && SelObject->Kind() != okMarkerScaled && SelObject->Kind() != okLabel)
            SelObject->Draw(canvas, View, HotSpotsOn, false, Font{});
    }
    return bitmap;
}

void TMapper::PrintMapTo(PrintJob& job) {
    const Bitmap bitmap = RenderMapArea();
    if (bitmap.Empty()) return;
    // Equal scale on both axes, from the page's top-left corner, limited by whichever of the
    // page's width and height runs out first.
    const int64_t w = bitmap.Width(), h = bitmap.Height();
    const int64_t pw = job.PageWidth(), ph = job.PageHeight();
    int dw, dh;
    if (pw * h <= ph * w) {
        dw = static_cast<int>(pw);
        dh = static_cast<int>((h * pw + w / 2) / w);
    } else {
        dw = static_cast<int>((w * ph + h / 2) / h);
        dh = static_cast<int>(ph);
    }
    job.Page().StretchDraw({0, 0, dw, dh}, bitmap, {0, 0, bitmap.Width(), bitmap.Height()});
}

void TMapper::PrintMap() {
    std::unique_ptr<PrintJob> job = PrintJob::StartOnCurrent(ToCp1252(windowTitle()));
    if (!job) return;
    BusyCursor busy;
    std::exception_ptr error;
    try {
        PrintMapTo(*job);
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
