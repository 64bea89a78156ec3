#pragma once
// Converting objects between kinds, breaking a line at a node, preparing a line for
// extension and joining two lines. The map window gathers the selection and shows the
// results; these work on the objects and their layer files.
#include <cstdint>
#include <memory>
#include <string>

#include "mapstore/MapObj.h"

namespace tsy {

// Whether an object of kind `from` may be converted to `to` (okLine or okRegion).
bool CanConvert(TObjKind from, TObjKind to);

// A new object of kind target (okLine or okRegion) with src's outline: its entry, name and
// the current style and level, src's pen for lines, regions and rectangles; src is not
// changed. nullptr when the conversion is not offered.
std::unique_ptr<TMapObj> ConvertedObject(const TMapObj& src, TObjKind target, const TViewTransform& view);
// True when the converted record may be larger than src's, so it must go to the end of the
// file.
bool ConvertAppends(const TMapObj& src, TObjKind target);
// Converts src and rewrites entry n of layerFile with the result, which is returned.
std::unique_ptr<TMapObj> ConvertInLayer(const std::string& layerFile, uint16_t n, const TMapObj& src,
                                        TObjKind target, const TViewTransform& view);

// Break is offered at node k of an outline of `count` points when 2 < k < count.
bool CanBreakAt(int k, int count);
// Cuts sel (entry n of layerFile) before node k: points k..N go to a new line appended to the
// layer (same pen, level and game-master flag, no name or links), sel keeps 1..k-1 in memory
// for the caller to save. A region is first converted to a line (and written). Returns the
// new line's entry number; 0 when the layer's index is full, and then sel is not cut.
uint16_t BreakAtNode(std::unique_ptr<TMapObj>& sel, int k, const std::string& layerFile, uint16_t n,
                     const TViewTransform& view);

// Reverses points 1..count of a screen outline (point i with count + 1 - i).
void ReverseOutline(ScreenPoint* points, int count);
// Reverses the points of a line or region in place.
void ReversePoints(TMapObj& obj);
// Extend at node k of an outline of count points: true (ExtendAtEnd) when k lies in the
// second half, and the anchor is the last outline point; otherwise the anchor is the first
// point and both the outline and obj's points are reversed. anchor gets that screen point.
bool PrepareExtend(TMapObj& obj, int k, ScreenPoint* outline, int count, ScreenPoint& anchor);

constexpr const char* JoinTooBigText = "Combined object would be too big, try filtering.";

// Appends b to a (a line, node nodeA of an outline of countA points) at the ends nearest the
// two marked nodes. Shows the warning and returns false when the result would pass 8191
// points; a is then unchanged. b is not changed or deleted here.
bool JoinPoints(TMapObj& a, int nodeA, int countA, const TMapObj& b, int nodeB);
// Stores the joined a as entry aIndex of aLayer, then marks b (entry bIndex of bLayer) dead:
// b goes only once a is safely written.
void StoreJoin(const std::string& aLayer, uint16_t aIndex, TMapObj& a, const std::string& bLayer,
               uint16_t bIndex);

} // namespace tsy
