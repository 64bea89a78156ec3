// Map painting: layers from the last to the first, backdrops on their own level, the
// selection highlight, the drawing-grid dots and the world grid.
#include <algorithm>
#include <cmath>

#include "mapstore/MapDatabase.h"
#include "mapwindow/Map.h"
#include "platform/Errors.h"
#include "platform/qt/ImageCanvas.h"
#include "world/Backdrop.h"
#include "world/World.h"

namespace tsy {

const void* LastPalette = nullptr;
void ResetLastPalette() { LastPalette = nullptr; }

tsy::Font LabelFontOf(const TMapLayer& layer) {
    tsy::Font f;
    f.Name = layer.LabelFont.Name;
    // The stored height is in logical units at the screen's 96 pixels per inch.
    const int h = std::abs(static_cast<int>(layer.LabelFont.Height));
    f.Size = std::max(1, (h * 72 + 48) / 96);
    f.Style = layer.LabelFont.Style;
    f.Color = layer.LabelFont.Color;
    return f;
}

TColorRef32 TMapper::BackgroundColour() const {
    const Tworld& w = World();
    return View.Level == 0 ? w.SurfaceColour : View.Level > 0 ? w.AboveColour : w.BelowColour;
}

void TMapper::PaintMap(Canvas& canvas, const ScreenRect& rect, bool extras) {
    canvas.Pen.Mode = PenMode::Copy;
    const TLongPoint tl = ScreenToWorld(rect.Left, rect.Top);
    const TLongPoint br = ScreenToWorld(rect.Right, rect.Bottom);
    const TLongRect r{tl.X, tl.Y, br.X, br.Y};
    ResetLastPalette();
    const Tworld& world = World();
    for (int i = std::min(world.MapLayers.Count(), 256) - 1; i >= 0; --i) {
        if (!DisplayedLayers.Has(i)) continue;
        const TLayerKind kind = world.MapLayers.Objects(i)->Kind;
        if (kind == lkMap) NamingFile(world.MapLayers.Strings(i), [&] { PaintMapLayer(canvas, i, r); });
        else if (kind == lkBackdrop) PaintBackdrop(canvas, i, r);
    }
    if (Selected && extras) DrawSelectionOn(canvas);
    if (extras && DrawingGridShown()) DrawDots(canvas, rect);
    if (world.GridOn) {
        const int32_t s = world.GridType == 1 ? (world.GridSize / 14) * 14 : world.GridSize;
        // Neither cells wider than twice the window's longer side nor more than 600 across.
        if (s > 0 && !(s / 2 > View.ScaleDen) && !(View.ScaleDen / 600 > s)) {
            // Grid lines are placed in world units; a margin of a few pixels around the
            // rectangle brings in the lines that round onto its edge pixels, so that any piece
            // of the window repaints the lines a whole repaint would.
            const int64_t m = std::max<int64_t>(1, (3LL * View.ScaleDen + View.ScaleNum - 1) / View.ScaleNum);
            const TLongRect g{static_cast<int32_t>(std::max<int64_t>(INT32_MIN, r.Left - m)),
                              static_cast<int32_t>(std::max<int64_t>(INT32_MIN, r.Top - m)),
                              static_cast<int32_t>(std::min<int64_t>(INT32_MAX, r.Right + m)),
                              static_cast<int32_t>(std::min<int64_t>(INT32_MAX, r.Bottom + m))};
            canvas.Pen = Pen{clBlack, 1, psSolid, PenMode::NotXor};
            if (world.GridType == 1) DrawHexGrid(canvas, g, s);
            else DrawSquareGrid(canvas, g, s);
            canvas.Pen.Mode = PenMode::Copy;
        }
    }
}

void TMapper::PaintMapLayer(Canvas& canvas, int i, const TLongRect& r) {
    const Tworld& world = World();
    const auto& layer = static_cast<const TMapLayer&>(*world.MapLayers.Objects(i));
    TMapDatabase db(world.MapLayers.Strings(i), TMapDatabase::OpenMode::ReadOnly);
    if (layer.ShownAtZoom(View.ScaleDen)) {
        const tsy::Font font = LabelFontOf(layer);
        db.BeginScan(r, View, ExtraLevel, PlayerViewOn, layer.AutoLabel, &canvas);
        uint16_t n = 0;
        std::unique_ptr<TMapObj> obj;
        while (db.NextPaintObject(View, n, obj)) {
            if (Selected && NodeEditing && i == SelLayer && n == SelIndex && obj->Kind() != okMarkerScaled) {
                // Its shape comes from the edit outline that DrawSelection draws.
                DrawName(font, canvas, SelNameRect.Left, SelNameRect.Top, obj->Name);
            } else {
                obj->Draw(canvas, View, HotSpotsOn, layer.AutoLabel, font);
            }
            obj.reset();
        }
    }
    db.Close();
}

void TMapper::PaintBackdrop(Canvas& canvas, int i, const TLongRect& r) {
    const auto& layer = static_cast<const TBackdropLayer&>(*World().MapLayers.Objects(i));
    if (!layer.ShownAtZoom(View.ScaleDen) || layer.Level != View.Level) return;
    const TLongRect p{layer.TopLeftX, layer.TopLeftY, layer.BottomRightX, layer.BottomRightY};
    // A picture without pixels, or registered to a rectangle without width or height, has
    // nothing to show and would divide by zero below.
    if (!layer.Bitmap || layer.Bitmap->Empty() || p.Right <= p.Left || p.Bottom <= p.Top) return;
    if (!RectsMeet(p, r)) return;
    const TLongRect c{std::max(r.Left, p.Left), std::max(r.Top, p.Top), std::min(r.Right, p.Right),
                      std::min(r.Bottom, p.Bottom)};
    const ScreenPoint d1 = WorldToScreen(c.Left - View.OriginX, c.Top - View.OriginY, View);
    const ScreenPoint d2 = WorldToScreen(c.Right - View.OriginX, c.Bottom - View.OriginY, View);
    const uint32_t w = static_cast<uint32_t>(layer.Bitmap->Width());
    const uint32_t h = static_cast<uint32_t>(layer.Bitmap->Height());
    const uint32_t pw = static_cast<uint32_t>(p.Right - p.Left);
    const uint32_t ph = static_cast<uint32_t>(p.Bottom - p.Top);
    int64_t left = MulDivRound(static_cast<uint32_t>(c.Left - p.Left), w, pw);
    int64_t right = MulDivRound(static_cast<uint32_t>(c.Right - p.Left), w, pw);
    int64_t top = MulDivRound(static_cast<uint32_t>(c.Top - p.Top), h, ph);
    int64_t bottom = MulDivRound(static_cast<uint32_t>(c.Bottom - p.Top), h, ph);
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, w);
    bottom = std::min<int64_t>(bottom, h);
    // At least one source column and row, however small the picture is on screen.
    if (right == left) ++right;
    if (bottom == top) ++bottom;
    // A true-colour surface has no palette to realise; the picture is copied pixel for pixel
    // (eliminated lines dropped, never blended).
    canvas.StretchDraw({d1.x, d1.y, d2.x, d2.y}, *layer.Bitmap,
                       {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)});
    LastPalette = layer.Bitmap.get();
}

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
    for (int x = rect.Left / step * step; x <= rect.Right; x += step) {
        for (int y = rect.Top / step * step; y <= rect.Bottom; y += step) {
            canvas.MoveTo(x, y);
            canvas.LineTo(x + 1, y);
        }
    }
    canvas.Pen.Mode = PenMode::Copy;
}

namespace {
// Rounds towards minus infinity, so the margin left of world column 0 keeps its lines.
int64_t FloorTo(int64_t v, int64_t step) {
    const int64_t q = v / step;
    return (q * step > v ? q - 1 : q) * step;
}

struct GridPen {
    Canvas& c;
    const TViewTransform& v;
    ScreenPoint At(int64_t x, int64_t y) const {
        auto axis = [](int64_t d) { return static_cast<int32_t>(std::clamp<int64_t>(d, -2000000000, 2000000000)); };
        return WorldToScreen(axis(x - v.OriginX), axis(y - v.OriginY), v);
    }
    void Move(int64_t x, int64_t y) {
        const ScreenPoint p = At(x, y);
        c.MoveTo(p.x, p.y);
    }
    void Line(int64_t x, int64_t y) {
        const ScreenPoint p = At(x, y);
        c.LineTo(p.x, p.y);
    }
};
} // namespace

void TMapper::DrawSquareGrid(Canvas& canvas, const TLongRect& r, int32_t s) {
    GridPen g{canvas, View};
    const int64_t x0 = FloorTo(r.Left, s);
    if (!(x0 != r.Left && x0 + s > r.Right)) {
        for (int64_t x = x0; x < r.Right; x += s) {
            g.Move(x, r.Top);
            g.Line(x, r.Bottom);
        }
    }
    const int64_t y0 = FloorTo(r.Top, s);
    if (!(y0 != r.Top && y0 + s > r.Bottom)) {
        for (int64_t y = y0; y < r.Bottom; y += s) {
            g.Move(r.Left, y);
            g.Line(r.Right, y);
        }
    }
}

void TMapper::DrawHexGrid(Canvas& canvas, const TLongRect& r, int32_t s) {
    GridPen g{canvas, View};
    const int64_t u = s / 14;
    const int64_t half = s / 2;
    const int64_t x0 = FloorTo(r.Left, 3LL * s);
    const int64_t y0 = FloorTo(r.Top, 24 * u);
    // Every column and row whose pattern cell meets the rectangle is drawn: a slanted edge
    // can cross a narrow rectangle that holds none of its corners.
    for (int64_t x = x0; x < r.Right; x += 3LL * s) {
        g.Move(x + half, y0);
        int64_t y = y0;
        do {
            y += 12 * u;
            g.Line(x, y);
            y += 12 * u;
            g.Line(x + half, y);
        } while (y <= r.Bottom);
        const int64_t x2 = x + 3LL * s / 2;
        g.Move(x2, y0);
        y = y0;
        do {
            y += 12 * u;
            g.Line(x2 + half, y);
            y += 12 * u;
            g.Line(x2, y);
        } while (y <= r.Bottom);
    }
    for (int64_t y = y0; y < r.Bottom; y += 24 * u) {
        int64_t x = x0 + half;
        do {
            g.Move(x, y);
            g.Line(x + s, y);
            x += 3LL * s;
        } while (x <= r.Right);
        x = x0 + 2LL * s;
        do {
            g.Move(x, y + 12 * u);
            g.Line(x + s, y + 12 * u);
            x += 3LL * s;
        } while (x <= r.Right);
    }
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
