#include "world/WorldGrid.h"

#include <algorithm>
#include <cmath>

#include "world/World.h"

namespace tsy {

// Mid grey shows on light and dark maps alike.
TColorRef32 GridColour = 0x808080;

int32_t GridStep(const Tworld& world) {
    return world.GridType == 1 ? (world.GridSize / 14) * 14 : world.GridSize;
}

bool GridShowsAt(int32_t s, int32_t scaleDen) { return s > 0 && !(s / 2 > scaleDen) && !(scaleDen / 600 > s); }

namespace {

int64_t FloorDiv(int64_t v, int64_t step) {
    const int64_t q = v / step;
    return q * step > v ? q - 1 : q;
}

int32_t ClampWorld(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

TLongPoint NearestSquare(TLongPoint p, int64_t s) {
    auto axis = [s](int64_t v) {
        const int64_t low = FloorDiv(v, s) * s;
        return v - low < low + s - v ? low : low + s;
    };
    return {ClampWorld(axis(p.X)), ClampWorld(axis(p.Y))};
}

TLongPoint NearestHex(TLongPoint p, int64_t s) {
    // One period of the pattern is 3s across and 24u down (u = s / 14): its corners and the
    // centres of its two hexagons, as offsets from the period's top-left corner.
    const int64_t u = s / 14;
    const int64_t half = s / 2;
    const int64_t period[][2] = {{half, 0},          {s + half, 0},  {0, 12 * u},     {2 * s, 12 * u},
                                 {s, 12 * u},        {2 * s + half, 0}};
    const int64_t w = 3 * s, h = 24 * u;
    const int64_t px = FloorDiv(p.X, w) * w, py = FloorDiv(p.Y, h) * h;
    int64_t bestX = px, bestY = py;
    double best = -1;
    // The neighbouring periods hold the nearest point when p lies near an edge of its own.
    for (int64_t oy = -h; oy <= h; oy += h) {
        for (int64_t ox = -w; ox <= w; ox += w) {
            for (const auto& c : period) {
                const int64_t x = px + ox + c[0], y = py + oy + c[1];
                const double d = std::hypot(static_cast<double>(x - p.X), static_cast<double>(y - p.Y));
                if (best < 0 || d < best) {
                    best = d;
                    bestX = x;
                    bestY = y;
                }
            }
        }
    }
    return {ClampWorld(bestX), ClampWorld(bestY)};
}

} // namespace

TLongPoint NearestGridPoint(TLongPoint p, int32_t s, uint8_t gridType) {
    if (s <= 0 || (gridType == 1 && s < 14)) return p;
    return gridType == 1 ? NearestHex(p, s) : NearestSquare(p, s);
}

} // namespace tsy
