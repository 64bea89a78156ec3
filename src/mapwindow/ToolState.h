#pragma once
// The selected tool and the shared point buffer. The tool palette sets them; every map window
// reads them to decide what a mouse action means. They live below both so that the map
// window never needs the palette's headers.
#include <cstdint>
#include <memory>
#include <string>

#include "mapstore/MapObj.h"
#include "mapstore/Types.h"
#include "platform/Canvas.h"

namespace tsy {

enum TToolCode : uint8_t {
    tcSelect = 0,
    tcZoomIn = 1,
    tcZoomOut = 2,
    tcNode = 3,
    tcSymbol = 4,
    tcLabel = 5,
    tcLine = 6,
    tcPolygon = 7,
    tcCentre = 8,
    tcRectangle = 9,
    tcDistance = 10,
    tcMarker = 11,
    // The fog of war and the player display's area; the map extension handles them.
    tcRevealRect = 12,
    tcRevealPolygon = 13,
    tcHideRect = 14,
    tcHidePolygon = 15,
    tcRevealObject = 16,
    tcShowArea = 17,
};
constexpr int ToolCount = 18;
constexpr bool IsFogTool(TToolCode tool) { return tool >= tcRevealRect && tool <= tcShowArea; }

// The screen points the line, polygon, distance and node tools collect; at most one exists.
class TToolVar {
  public:
    TToolVar();
    ~TToolVar();
    TToolVar(const TToolVar&) = delete;
    TToolVar& operator=(const TToolVar&) = delete;

    // Points[1..Count] are in use (index 0 unused), window pixels.
    ScreenPoint* Points() { return points_.get(); }
    const ScreenPoint* Points() const { return points_.get(); }
    ScreenPoint& Point(int i) { return points_[i]; }
    bool Full() const { return Count >= MaxNodes; }
    // Appends p unless the buffer is full; false when it is.
    bool Append(ScreenPoint p);

    uint16_t Count = 0;
    // The node tool's sub-mode: 0 select node, 1 insert, 2 extend, 3 set label point.
    uint8_t NodeMode = 0;
    // Extend found the node in the line's second half: the line grows at its end.
    bool ExtendAtEnd = false;

  private:
    std::unique_ptr<ScreenPoint[]> points_; // MaxNodes + 1, so that 1-based indices fit
};

namespace tools {

// Program-wide tool state (the tool palette owns it).
extern TToolCode Tool;
// The tool's work is built from clicks and finished by the map window's EndTool.
extern bool PointTool;
// The point buffer, while the tool needs one.
extern std::unique_ptr<TToolVar> ToolVar;

// Back to the start-up state: select tool, no point buffer (tests).
void ResetToolState();

} // namespace tools

// Whether a tool builds its work from clicks.
bool IsPointTool(TToolCode tool);
// Whether a tool collects points in the shared buffer.
bool ToolNeedsBuffer(TToolCode tool);
// Steps 2 and 3 of choosing a tool: the buffer made or freed as the tool needs, then Tool
// and PointTool. The buffer of a tool chosen again is kept with its points.
void SetCurrentTool(TToolCode tool);
// The style palette's page of a tool ("" for tools without one).
std::string StylePageOfTool(TToolCode tool);
// The style palette's page that shows an object's kind.
std::string StylePageOfKind(TObjKind kind);
// The tools with which the style palette is shown: select and the creation tools but the
// distance and node tools.
bool ToolShowsStyles(TToolCode tool);

// The style palette as the tools and the selection drive it. The style palette implements
// it; until it exists nothing is connected and the calls are dropped.
class TStylePaletteLink {
  public:
    virtual ~TStylePaletteLink() = default;
    // Turns to the page with this caption.
    virtual void ShowPage(const std::string& caption) = 0;
    virtual void ShowPalette() = 0;
    virtual void HidePalette() = 0;
    virtual bool PaletteVisible() const = 0;
    // Loads CurrentStyle into the controls without writing it back to a selected object.
    virtual void RefreshSynced() = 0;
};

} // namespace tsy
