/*
 * Draws a world's layers and grid for one view and supplies the scale arithmetic behind it.
 * PaintWorldMap turns the screen rectangle into a world rectangle, then walks the layers from the
 * highest index down, so entry 0 ends on top. Map layers stream their objects from a read-only
 * database; backdrops stretch the matching part of their bitmap. With the grid shown, the map
 * layers are walked a second time after the grid lines, for the objects that stand over it. The
 * canvas is shared by these steps, so each sets the pen, brush or stretch mode it depends on.
 */
#include "mappaint/MapPainter.h"

#include <algorithm>
#include <cmath>

#include "mapstore/Geometry.h"
#include "mapstore/MapDatabase.h"
#include "platform/Errors.h"
#include "world/Backdrop.h"
#include "world/World.h"
#include "world/WorldGrid.h"

namespace tsy {

// The address of the bitmap of the last backdrop drawn, borrowed from its layer; it is not
// dereferenced here.
const void* LastPalette = nullptr;
void ResetLastPalette() {
    LastPalette = nullptr;
}

tsy::Font LabelFontOf(const TMapLayer& layer) {
    tsy::Font f;
    f.Name = layer.LabelFont.Name;
    // The stored height is in logical units at the screen's 96 pixels per inch.
    const int h = std::abs(static_cast<int>(layer.LabelFont.Height));
    // Pixels to points at 72 points an inch, rounded to nearest: a height of -13 gives (13 * 72 +
    // 48) / 96 = 10. A height of 0 would give size 0 and is raised to 1.
    f.Size = std::max(1, (h * 72 + 48) / 96);
    f.Style = layer.LabelFont.Style;
    f.Color = layer.LabelFont.Color;
    return f;
}

// Rounds the magnitude and puts the sign back, so halves go away from zero and d and -d give
// mirrored results. With ScaleDen 1536 and ScaleNum 1024, 3 pixels are 4.5 units and give 5, and
// -3 gives -5. ScaleNum must not be 0.
int64_t WorldLength(int64_t d, const TViewTransform& v) {
    const uint64_t a = static_cast<uint64_t>(d < 0 ? -d : d);
    const uint64_t num = static_cast<uint32_t>(v.ScaleNum);
    const uint64_t q = (a * static_cast<uint32_t>(v.ScaleDen) + num / 2) / num;
    return d < 0 ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
}

// The sum is made in 64 bits and then clamped, so a pixel far outside the world lands on the
// 32-bit limit instead of wrapping to the opposite side.
TLongPoint ScreenToWorld(const TViewTransform& view, int px, int py) {
    const auto clamp = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return {clamp(view.OriginX + WorldLength(px, view)), clamp(view.OriginY + WorldLength(py, view))};
}

// Opens each displayed map layer in turn to read its extent; backdrops do not count. An empty
// displayed function means that every layer is displayed.
TLongRect DisplayedExtent(const Tworld& world, const std::function<bool(int i)>& displayed) {
    // Starts inverted, so the first stored extent replaces all four sides.
    TLongRect ext{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < world.MapLayers.Count(); ++i) {
        if ((displayed && !displayed(i)) || world.MapLayers.Objects(i)->Kind != lkMap) continue;
        TMapDatabase db(world.MapLayers.Strings(i), TMapDatabase::OpenMode::ReadOnly);
        const TLongRect& x = db.Extent();
        if (x.Left > x.Right) continue; // nothing was ever stored
        ext = {std::min(ext.Left, x.Left), std::min(ext.Top, x.Top), std::max(ext.Right, x.Right),
               std::max(ext.Bottom, x.Bottom)};
    }
    // Still inverted: no layer contributed anything.
    if (ext.Left > ext.Right) return {0, 0, WorldMax, WorldMax};
    return ext;
}

// The scale is the fraction ScaleDen / ScaleNum, in world units a pixel. The extent counts as at
// least 1 unit each way, so a single point still gives a usable scale.
TViewTransform ViewOfExtent(const TLongRect& e, int width, int height, double worldPerPixel, int8_t level) {
    const double ew = std::max<double>(1, static_cast<double>(e.Right) - e.Left);
    const double eh = std::max<double>(1, static_cast<double>(e.Bottom) - e.Top);
    double s =
        worldPerPixel > 0 ? worldPerPixel : std::max(ew / std::max(1, width), eh / std::max(1, height));
    TViewTransform v;
    v.Level = level;
    // Working in 1024ths keeps fractional scales; a scale too coarse for that in 32 bits falls
    // back to whole units. Rounding up keeps the extent inside the window: 1000 units on 300
    // pixels need 3413.33 / 1024, stored as 3414 / 1024, and take 299.94 pixels.
    const double den = s * 1024;
    if (den <= INT32_MAX) {
        v.ScaleNum = 1024;
        v.ScaleDen = static_cast<int32_t>(std::max(1.0, std::ceil(den)));
    } else {
        v.ScaleNum = 1;
        v.ScaleDen = static_cast<int32_t>(std::min<double>(INT32_MAX, std::ceil(s)));
    }
    // Centring has to use the rounded scale that the view will apply, not the one asked for.
    s = static_cast<double>(v.ScaleDen) / v.ScaleNum;
    const double cx = e.Left + ew / 2, cy = e.Top + eh / 2;
    v.OriginX = static_cast<int32_t>(std::llround(cx - width / 2.0 * s));
    v.OriginY = static_cast<int32_t>(std::llround(cy - height / 2.0 * s));
    return v;
}

TColorRef32 BackgroundColourOf(const Tworld& w, int level) {
    return level == 0 ? w.SurfaceColour : level > 0 ? w.AboveColour : w.BelowColour;
}

namespace {
// Rounds towards minus infinity, so the margin left of world column 0 keeps its lines.
int64_t FloorTo(int64_t v, int64_t step) {
    // Division truncates towards zero, so a negative v that is no multiple comes out one step too
    // high: -5 with step 10 gives q = 0, which is corrected to -1 and returns -10.
    const int64_t q = v / step;
    return (q * step > v ? q - 1 : q) * step;
}

// Takes grid coordinates in world units and draws on the canvas in screen pixels. It holds
// references only, so the canvas and view must outlive it.
struct GridPen {
    Canvas& c;
    const TViewTransform& v;
    ScreenPoint At(int64_t x, int64_t y) const {
        // A line end can lie further from the origin than 32 bits hold; pinning the distance keeps
        // the cast from wrapping.
        auto axis = [](int64_t d) {
            return static_cast<int32_t>(std::clamp<int64_t>(d, -2000000000, 2000000000));
        };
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

// With the world grid shown a layer is drawn in two passes: labels and markers stand over the
// grid, the rest of the map under it.
enum class PaintPass { All, UnderGrid, OverGrid };
// Both passes ask this one test, so an object belongs to exactly one of them and is neither lost
// nor drawn twice.
bool StandsOverGrid(TObjKind k) { return k == okLabel || k == okMarker || k == okMarkerScaled; }

// The margin is rounded up so that it is never narrower than the pixels asked for: 4 pixels at
// 1500 / 1024 are 5.86 units and give 6. The sides are clamped to 32 bits.
TLongRect InflatedWorld(const TLongRect& r, int pixels, const TViewTransform& v) {
    const int64_t m = (static_cast<int64_t>(pixels) * v.ScaleDen + v.ScaleNum - 1) / v.ScaleNum;
    auto at = [](int64_t x) { return static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)); };
    return {at(r.Left - m), at(r.Top - m), at(r.Right + m), at(r.Bottom + m)};
}

// Frames the object's bounds and puts the caller's pen and brush back afterwards. Bounds covering
// pixels 10 to 20 give a rectangle from 7 to 24: the margin of 3 on both sides and 1 more at the
// right and bottom.
void DrawGMOnlyMark(Canvas& canvas, const TLongRect& b, const TViewTransform& v) {
    const ScreenPoint tl = WorldToScreen(b.Left - v.OriginX, b.Top - v.OriginY, v);
    const ScreenPoint br = WorldToScreen(b.Right - v.OriginX, b.Bottom - v.OriginY, v);
    const Pen pen = canvas.Pen;
    const Brush brush = canvas.Brush;
    canvas.Pen = Pen{GMMarkColour, 1, psDash, PenMode::Copy};
    canvas.Brush = Brush{GMMarkColour, bsClear, nullptr};
    const int m = GMMarkMargin;
    canvas.Rectangle(std::min(tl.x, br.x) - m, std::min(tl.y, br.y) - m, std::max(tl.x, br.x) + m + 1,
                     std::max(tl.y, br.y) + m + 1);
    canvas.Pen = pen;
    canvas.Brush = brush;
}

// Draws the objects of map layer i that the scan of r yields and that belong to pass. Entry i must
// be a map layer, as the cast is unchecked.
void PaintMapLayer(const Tworld& world, Canvas& canvas, int i, const TLongRect& r, const TMapPaint& p,
                   PaintPass pass) {
    const TViewTransform& View = p.View;
    const auto& layer = static_cast<const TMapLayer&>(*world.MapLayers.Objects(i));
    TMapDatabase db(world.MapLayers.Strings(i), TMapDatabase::OpenMode::ReadOnly);
    if (layer.ShownAtZoom(View.ScaleDen)) {
        const tsy::Font font = LabelFontOf(layer);
        const bool mark = p.MarkGMOnly && !p.PlayerView;
        // A mark stands around its object: objects just outside the rectangle bring theirs in.
        db.BeginScan(mark ? InflatedWorld(r, GMMarkMargin + 1, View) : r, View, p.ExtraLevel, p.PlayerView,
                     layer.AutoLabel, &canvas);
        uint16_t n = 0;
        std::unique_ptr<TMapObj> obj;
        while (db.NextPaintObject(View, n, obj)) {
            // obj is emptied before every further call of NextPaintObject, on this path as well.
            if (pass != PaintPass::All && StandsOverGrid(obj->Kind()) != (pass == PaintPass::OverGrid)) {
                obj.reset();
                continue;
            }
            if (!p.DrawnByCaller || !p.DrawnByCaller(i, n, *obj, font))
                obj->Draw(canvas, View, p.HotSpots, layer.AutoLabel, font);
            // Comes after the object so that the frame lies over it, and also applies when
            // DrawnByCaller drew the object.
            if (mark && obj->Entry.GMOnly) DrawGMOnlyMark(canvas, obj->Entry.Bounds, View);
            obj.reset();
        }
    }
    db.Close();
}

// Clips the backdrop's world rectangle to r, then maps the clipped part twice: to the screen as
// target and to bitmap pixels as source. The backdrop must be on the view's own level; ExtraLevel
// plays no part.
void PaintBackdrop(const Tworld& world, Canvas& canvas, int i, const TLongRect& r, const TMapPaint& paint) {
    const TViewTransform& View = paint.View;
    const auto& layer = static_cast<const TBackdropLayer&>(*world.MapLayers.Objects(i));
    if (!layer.ShownAtZoom(View.ScaleDen) || layer.Level != View.Level) return;
    const TLongRect p{layer.TopLeftX, layer.TopLeftY, layer.BottomRightX, layer.BottomRightY};
    // A picture without pixels, or registered to a rectangle without width or height, has
    // nothing to show and would divide by zero below.
    if (!layer.Bitmap || layer.Bitmap->Empty() || p.Right <= p.Left || p.Bottom <= p.Top) return;
    // The clipping below needs an overlap; for rectangles apart it would yield inverted sides.
    if (!RectsMeet(p, r)) return;
    const TLongRect c{std::max(r.Left, p.Left), std::max(r.Top, p.Top), std::min(r.Right, p.Right),
                      std::min(r.Bottom, p.Bottom)};
    const ScreenPoint d1 = WorldToScreen(c.Left - View.OriginX, c.Top - View.OriginY, View);
    const ScreenPoint d2 = WorldToScreen(c.Right - View.OriginX, c.Bottom - View.OriginY, View);
    const uint32_t w = static_cast<uint32_t>(layer.Bitmap->Width());
    const uint32_t h = static_cast<uint32_t>(layer.Bitmap->Height());
    const uint32_t pw = static_cast<uint32_t>(p.Right - p.Left);
    const uint32_t ph = static_cast<uint32_t>(p.Bottom - p.Top);
    // Scales the distance from the picture's edge by bitmap size over world size. For a 500-pixel
    // bitmap spread over world 1000 to 3000, a clip starting at 1400 gives 400 * 500 / 2000 =
    // column 100.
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
    // (eliminated lines dropped, never blended) unless the user asked for it smoothed.
    canvas.SmoothStretch = paint.SmoothBackdrop && paint.SmoothBackdrop(i);
    canvas.StretchDraw(
        {d1.x, d1.y, d2.x, d2.y}, *layer.Bitmap,
        {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)});
    // Smoothing is a canvas-wide setting and must not carry over to whatever is drawn next.
    canvas.SmoothStretch = false;
    LastPalette = layer.Bitmap.get();
}

// Draws lines at multiples of s, starting from the last one at or before the rectangle's edge. s
// must be positive, or the loops would not advance.
void DrawSquareGrid(Canvas& canvas, const TViewTransform& view, const TLongRect& r, int32_t s) {
    GridPen g{canvas, view};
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

// Flat-topped hexagons with sides of s, 2s wide and 24u high. For s = 140, u is 10 and one hexagon
// has the corners (70, 0), (210, 0), (280, 120), (210, 240), (70, 240) and (0, 120). The pattern
// repeats every 3s across and 24u down. s must be at least 14, since u = 0 would leave no row
// height.
void DrawHexGrid(Canvas& canvas, const TViewTransform& view, const TLongRect& r, int32_t s) {
    GridPen g{canvas, view};
    const int64_t u = s / 14;
    const int64_t half = s / 2;
    const int64_t x0 = FloorTo(r.Left, 3LL * s);
    const int64_t y0 = FloorTo(r.Top, 24 * u);
    // Every column and row whose pattern cell meets the rectangle is drawn: a slanted edge
    // can cross a narrow rectangle that holds none of its corners.
    for (int64_t x = x0; x < r.Right; x += 3LL * s) {
        // The zigzag of left-hand sides: out to x at half height and back to x + half at full
        // height.
        g.Move(x + half, y0);
        int64_t y = y0;
        do {
            y += 12 * u;
            g.Line(x, y);
            y += 12 * u;
            g.Line(x + half, y);
        } while (y <= r.Bottom);
        // The mirrored zigzag of right-hand sides, one and a half sides further on.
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
    // The horizontal sides: one set at the top of each row, and a second half a row lower and 1.5
    // sides to the right, which closes the hexagons of the staggered columns between.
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

} // namespace

void PaintWorldMap(const Tworld& world, Canvas& canvas, const ScreenRect& rect, const TMapPaint& p) {
    const TViewTransform& View = p.View;
    // The canvas may arrive with another pen mode, which would combine the map with what is
    // already there.
    canvas.Pen.Mode = PenMode::Copy;
    const TLongPoint tl = ScreenToWorld(View, rect.Left, rect.Top);
    const TLongPoint br = ScreenToWorld(View, rect.Right, rect.Bottom);
    const TLongRect r{tl.X, tl.Y, br.X, br.Y};
    ResetLastPalette();
    const int32_t s = GridStep(world);
    const bool grid = world.GridOn && GridShowsAt(s, View.ScaleDen);
    // Only the first 256 entries are painted. A missing Displayed function shows them all.
    for (int i = std::min(world.MapLayers.Count(), 256) - 1; i >= 0; --i) {
        if (p.Displayed && !p.Displayed(i)) continue;
        const TLayerKind kind = world.MapLayers.Objects(i)->Kind;
        if (kind == lkMap)
            NamingFile(world.MapLayers.Strings(i),
                       [&] { PaintMapLayer(world, canvas, i, r, p, grid ? PaintPass::UnderGrid : PaintPass::All); });
        else if (kind == lkBackdrop)
            PaintBackdrop(world, canvas, i, r, p);
    }
    // Without a grid the first walk used PaintPass::All, so nothing is left to draw.
    if (!grid) return;
    // Grid lines are placed in world units; a margin of a few pixels around the rectangle
    // brings in the lines that round onto its edge pixels, so that any piece of the window
    // repaints the lines a whole repaint would.
    const int64_t m = std::max<int64_t>(1, (3LL * View.ScaleDen + View.ScaleNum - 1) / View.ScaleNum);
    // Widened in 64 bits and clamped, because r may already touch the 32-bit limits.
    const TLongRect g{static_cast<int32_t>(std::max<int64_t>(INT32_MIN, r.Left - m)),
                      static_cast<int32_t>(std::max<int64_t>(INT32_MIN, r.Top - m)),
                      static_cast<int32_t>(std::min<int64_t>(INT32_MAX, r.Right + m)),
                      static_cast<int32_t>(std::min<int64_t>(INT32_MAX, r.Bottom + m))};
    // Set only now, since painting the layers may have changed the pen.
    canvas.Pen = Pen{GridColour, 1, psSolid, PenMode::Copy};
    if (world.GridType == 1)
        DrawHexGrid(canvas, View, g, s);
    else
        DrawSquareGrid(canvas, View, g, s);
    // Same order and limits as the first walk, without the backdrops. As it follows all of that
    // walk, labels and markers of a lower layer also stand over the lines and areas of the layers
    // above it.
    for (int i = std::min(world.MapLayers.Count(), 256) - 1; i >= 0; --i)
        if ((!p.Displayed || p.Displayed(i)) && world.MapLayers.Objects(i)->Kind == lkMap)
            NamingFile(world.MapLayers.Strings(i), [&] { PaintMapLayer(world, canvas, i, r, p, PaintPass::OverGrid); });
}

} // namespace tsy
