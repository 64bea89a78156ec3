#pragma once
// The world grid as the map windows draw it and snap to it: its step, when it shows, its
// nearest point, and the colour it is drawn in.
#include <cstdint>

#include "mapstore/Types.h"

namespace tsy {

class Tworld;

// The cell size in world units: the hex grid's rounded down to a multiple of 14, the square
// grid's as the user typed it.
int32_t GridStep(const Tworld& world);
// A grid of step s shows at a zoom of scaleDen: no cell wider than twice the window's longer
// side, no more than 600 cells across it.
bool GridShowsAt(int32_t s, int32_t scaleDen);
// The grid point nearest p: a crossing of the square grid; a corner or the centre of a hexagon
// of the hex grid (flat-topped, side s).
TLongPoint NearestGridPoint(TLongPoint p, int32_t s, uint8_t gridType);

// The colour of the world grid in every map window, 0x00BBGGRR: the user's choice, kept in the
// user's settings rather than in the world.
extern TColorRef32 GridColour;

} // namespace tsy
