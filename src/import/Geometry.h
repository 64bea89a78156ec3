#pragma once
// Pieces every importer needs: the drawing state it borrows, long point lists cut to what an
// object holds, and which rings of a polygon are its holes.
#include <vector>

#include "mapstore/MapObj.h"

namespace tsy {

// Saves CurrentStyle and CurrentLevel, which importers style their objects through, and puts
// them back when it goes.
class DrawingStateGuard {
  public:
    DrawingStateGuard();
    ~DrawingStateGuard();
    DrawingStateGuard(const DrawingStateGuard&) = delete;
    DrawingStateGuard& operator=(const DrawingStateGuard&) = delete;

  private:
    TLineStyle line_, border_;
    TFillStyle fill_;
    TSymbolStyle symbol_;
    TLabelStyle text_;
    TMarkerStyle marker_;
    bool scaled_;
    int8_t level_;
};

// The points in pieces of at most MaxNodes; each piece after the first starts at the last point
// of the one before, so a line stays joined. One piece when the points fit.
std::vector<std::vector<TLongPoint>> SplitIntoPieces(const std::vector<TLongPoint>& points);

// True when the first point of ring lies inside polygon (even-odd rule, world points).
bool StartsInside(const std::vector<TLongPoint>& ring, const std::vector<TLongPoint>& polygon);

// For the rings of one polygon feature in file order: true for each ring that lies inside an
// odd number of the rings before it, which is how writers order a polygon's holes.
std::vector<bool> HoleRings(const std::vector<std::vector<TLongPoint>>& rings);

} // namespace tsy
