#pragma once
// The fog of war over a world: per level, everything is hidden from the players until the
// game master reveals it. A level's fog is the list of areas revealed and hidden, in order;
// a later area wins over an earlier one where they overlap. World coordinates throughout.
#include <cstdint>
#include <map>
#include <vector>

#include "mapstore/Types.h"

namespace tsy {

enum TFogOp : uint8_t { foHide = 0, foReveal = 1 };
enum TFogShape : uint8_t { fsRectangle = 0, fsPolygon = 1 };

struct TFogArea {
    TFogOp Op = foReveal;
    TFogShape Shape = fsRectangle;
    // A rectangle: its top-left and bottom-right corners. A polygon: its corners, at least 3.
    std::vector<TLongPoint> Points;

    static TFogArea Rectangle(TFogOp op, const TLongRect& r);
    static TFogArea Polygon(TFogOp op, std::vector<TLongPoint> corners);
    TLongRect Bounds() const;
    bool Contains(TLongPoint p) const;
    bool operator==(const TFogArea&) const = default;
};

using TFogAreas = std::vector<TFogArea>;

class TFog {
  public:
    // At most this many corners in a polygon, as in a map polygon.
    static constexpr int MaxCorners = 8191;

    const TFogAreas& Areas(int level) const;
    void SetAreas(int level, TFogAreas areas);
    void Add(int level, TFogArea area);
    // The whole world revealed, or hidden, on one level (earlier areas are dropped).
    void RevealAll(int level);
    void HideAll(int level);
    bool IsRevealed(int level, TLongPoint p) const;
    // The levels that hold areas, lowest first.
    const std::map<int, TFogAreas>& Levels() const { return levels_; }
    void Clear() { levels_.clear(); }
    bool operator==(const TFog&) const = default;

  private:
    std::map<int, TFogAreas> levels_;
};

} // namespace tsy
