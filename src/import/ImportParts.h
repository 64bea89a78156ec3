#pragma once
// Pieces every importer needs: the drawing state it borrows, long point lists cut to what an
// object holds, which rings of a polygon are its holes, and storing what it made.
#include <memory>
#include <vector>

#include "import/ImportResult.h"
#include "mapstore/MapDatabase.h"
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

// Lines (or polygons) through the points, in pieces as SplitIntoPieces cuts them (counted in
// result.Split when there are several); none for no points.
std::vector<std::unique_ptr<TMapObj>> PathObjects(const std::vector<TLongPoint>& points, bool polygon,
                                                  Canvas& canvas, const TViewTransform& view,
                                                  ImportResult& result);

// Gives a polygon made for a hole its outline only.
void MakeHole(TMapObj& polygon);

// Sizes a label or symbol from its point, as drawing one does, and appends the object; counted
// in result.Stored, or in result.Dropped when the layer's index is full.
void StoreObject(TMapObj& obj, TMapDatabase& db, Canvas& canvas, const TViewTransform& view,
                 ImportResult& result);

} // namespace tsy
