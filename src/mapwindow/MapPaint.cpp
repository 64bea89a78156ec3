// Map painting: layers from the last to the first, backdrops on their own level, the
// selection highlight, the drawing-grid dots and the world grid.
#include <QAction>
#include <algorithm>
#include <cmath>

#include "mapstore/MapDatabase.h"
#include "mapwindow/BackdropLooks.h"
#include "mapwindow/Map.h"
#include "platform/qt/ImageCanvas.h"
#include "world/Backdrop.h"
#include "world/World.h"

namespace tsy {

// Paints the map on whatever canvas it is given, so the window and an offscreen picture share one
// path: PaintMap copies the window's switches into a TMapPaint, has PaintWorldMap draw the world
// from it and, when extras are asked for, adds the highlight, the unfinished gesture and the grid
// dots. The extras use an inverting pen, so DrawSelection both shows and hides the highlight. Code
// that changes the selection's state must run it once before the change and once after.
TColorRef32 TMapper::BackgroundColour() const {
    return BackgroundColourOf(World(), View.Level);
}

void TMapper::PaintMap(Canvas& canvas, const ScreenRect& rect, bool extras) {
    TMapPaint p;
    p.View = View;
    p.ExtraLevel = ExtraLevel;
    p.PlayerView = PlayerViewOn;
    p.HotSpots = HotSpotsOn;
    p.MarkGMOnly = MarksGMOnly();
    p.SmoothBackdrop = [this](int i) { return tsy::SmoothBackdrop(World().MapLayers.Strings(i)); };
    p.Displayed = [this](int i) { return DisplayedLayers.Has(i); };
    if (Selected && NodeEditing) {
        p.DrawnByCaller = [this, &canvas](int i, uint16_t n, TMapObj& obj, const tsy::Font& font) {
            // False leaves the object to the ordinary painting, as for a scaled marker; true
            // counts it as drawn, here with only its name.
            if (i != SelLayer || n != SelIndex || obj.Kind() == okMarkerScaled) return false;
            // Its shape comes from the edit outline that DrawSelection draws.
            DrawName(font, canvas, SelNameRect.Left, SelNameRect.Top, obj.Name);
            return true;
        };
    }
    PaintWorldMap(World(), canvas, rect, p);
    // The inverting highlight and dots come last, so that drawing them again removes them.
    if (Selected && extras) DrawSelectionOn(canvas);
    // A repaint covers the rubber band too; putting it back lets the next DrawBand with the old
    // ends erase it instead of leaving a stray line.
    if (extras) DrawGestureOn(canvas);
    if (extras && DrawingGridShown()) DrawDots(canvas, rect);
}

bool TMapper::MarksGMOnly() const { return !PlayerViewOn && markGMAct_ && markGMAct_->isChecked(); }

void TMapper::DrawSelection() {
    DrawSelectionOn(WindowCanvas());
    update(QRect(0, 0, MapWidth(), MapHeight()));
}

void TMapper::DrawSelectionOn(Canvas& canvas) {
    canvas.Pen = Pen{clBlack, 1, psSolid, PenMode::NotXor};
    if (NodeEditing) {
        canvas.Brush = Brush{clBlack, bsSolid, nullptr};
        const int count = static_cast<int>(EditPoints.size());
        if (count > 1) canvas.Polyline(EditPoints.data(), count);
        if (NodeIndex >= 1 && NodeIndex <= count) {
            const ScreenPoint n = EditPoints[NodeIndex - 1];
            canvas.Rectangle(n.x - 2, n.y - 2, n.x + 2, n.y + 2);
        }
        if (count > 1) {
            // NodeIndex counts from 1. The cross goes on the node before the current one, or on
            // node 2 when the current one is the first: 3 gives 2, 1 gives 2, and 0 gives -1,
            // which the range test drops.
            const int k = NodeIndex == 1 ? 2 : NodeIndex - 1;
            if (k >= 1 && k <= count) {
                const ScreenPoint x = EditPoints[k - 1];
                canvas.MoveTo(x.x - 2, x.y - 2);
                canvas.LineTo(x.x + 2, x.y + 2);
                canvas.MoveTo(x.x + 2, x.y - 2);
                canvas.LineTo(x.x - 2, x.y + 2);
            }
        }
        if (JoinMarked) {
            // NotXor turns a white pixel into the pen's own colour, so the ring is red on white
            // and still goes at the second draw.
            canvas.Pen.Color = clRed;
            canvas.Ellipse(JoinRect.Left, JoinRect.Top, JoinRect.Right, JoinRect.Bottom);
            canvas.Pen.Color = clBlack;
        }
    } else {
        canvas.Brush = Brush{clBlack, bsClear, nullptr};
        canvas.Rectangle(SelRect.Left, SelRect.Top, SelRect.Right, SelRect.Bottom);
        if (!SelObject || SelObject->Kind() != okLabel) {
            canvas.MoveTo(SelRect.Left, SelRect.Top);
            canvas.LineTo(SelRect.Right, SelRect.Bottom);
            canvas.MoveTo(SelRect.Left, SelRect.Bottom);
            canvas.LineTo(SelRect.Right, SelRect.Top);
        }
    }
    canvas.Pen.Mode = PenMode::Copy;
}

void TMapper::DrawDots(Canvas& canvas, const ScreenRect& rect) {
    canvas.Pen = Pen{clBlack, 1, psSolid, PenMode::NotXor};
    constexpr int step = 6; // DrawGridStep
    // Rounding down to a multiple of 6 ties the dots to the window, not to the rectangle: a Left
    // of 20 starts at 18, so a partial repaint meets the dots around it.
    for (int x = rect.Left / step * step; x <= rect.Right; x += step) {
        for (int y = rect.Top / step * step; y <= rect.Bottom; y += step) {
            canvas.MoveTo(x, y);
            canvas.LineTo(x + 1, y);
        }
    }
    canvas.Pen.Mode = PenMode::Copy;
}

int TMapper::QueryNewPalette() {
    // Realising a true-colour picture's palette changes no entries, so nothing is repainted.
    if (!LastPalette) return 0;
    return 0;
}

int TMapper::PaletteChanged(const QWidget* changer) {
    if (changer == this || !LastPalette) return 0;
    return 0;
}

} // namespace tsy
