#pragma once
// Rescale: every object of a layer scaled about a point and moved, in user units, for a map
// drawn at the wrong scale or in the wrong place.
#include "mapstore/MapDatabase.h"

namespace tsy {

class Tworld;

// A user point p goes to Centre + Scale x (p - Centre) + Move.
struct TRescale {
    double CentreX = 0, CentreY = 0;
    double Scale = 1;
    double MoveX = 0, MoveY = 0;
};

// Rewrites every live object of db in place; points that would leave the world stay at its
// edge. Symbols, labels and unscaled markers move with their point and keep their pixel size.
// Returns the number of objects changed.
int RescaleLayer(TMapDatabase& db, const Tworld& world, const TRescale& r);

} // namespace tsy
