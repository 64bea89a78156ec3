#pragma once
// Painting a world's map for a view: its displayed map layers and backdrops, last to first,
// and the world grid, onto any drawing surface. The map window adds its selection and drawing
// grid on top; tessany-util renders worlds with it alone.
#include <cstdint>
#include <functional>

#include "mapstore/MapObj.h"
#include "platform/Canvas.h"

namespace tsy {

class Tworld;
class TMapLayer;

// The palette of the last backdrop picture drawn, cleared at the start of every paint. On a
// true-colour surface a picture carries no palette to realise, so it only tells whether
// one was drawn.
extern const void* LastPalette;
void ResetLastPalette();
// A map layer's label font as the canvas takes it.
tsy::Font LabelFontOf(const TMapLayer& layer);

// d pixels (either sign) in world units for view: sign(d) x MulDivRound(|d|, ScaleDen, ScaleNum).
int64_t WorldLength(int64_t d, const TViewTransform& view);
// The world point under screen pixel (px, py) of view, held within 32 bits.
TLongPoint ScreenToWorld(const TViewTransform& view, int px, int py);

struct TMapPaint {
    TViewTransform View;
    int8_t ExtraLevel = 0;
    bool PlayerView = false;
    bool HotSpots = false;
    // A dashed frame around each GM-only object (never in player view).
    bool MarkGMOnly = false;
    // Whether MapLayers entry i is displayed.
    std::function<bool(int i)> Displayed;
    // Whether backdrop i's picture is drawn blended where it is magnified (a user's setting).
    std::function<bool(int i)> SmoothBackdrop;
    // Called before object n of layer i is drawn; true when the caller drew it itself.
    std::function<bool(int i, uint16_t n, TMapObj& obj, const tsy::Font& nameFont)> DrawnByCaller;
};

// Paints what lies in rect (screen pixels of p.View) onto canvas.
void PaintWorldMap(const Tworld& world, Canvas& canvas, const ScreenRect& rect, const TMapPaint& p);

// The union of the extents of the displayed map layers' files; (0, 0, WorldMax, WorldMax) when
// none holds anything.
TLongRect DisplayedExtent(const Tworld& world, const std::function<bool(int i)>& displayed);
// A view that shows extent whole and centred in width x height pixels, scaled as view is not:
// worldPerPixel world units a pixel (0: as large as fits).
TViewTransform ViewOfExtent(const TLongRect& extent, int width, int height, double worldPerPixel,
                            int8_t level);

// The GM-only mark: a dashed frame of this colour, this many pixels around the object.
constexpr int GMMarkMargin = 3;
constexpr TColorRef32 GMMarkColour = 0xFF00FF; // magenta

// The level's background colour: the surface, above or below.
TColorRef32 BackgroundColourOf(const Tworld& world, int level);

} // namespace tsy
