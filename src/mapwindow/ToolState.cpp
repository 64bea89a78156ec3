// The selected tool and the shared point buffer.
#include "mapwindow/ToolState.h"

namespace tsy {

TToolVar::TToolVar() : points_(std::make_unique<ScreenPoint[]>(MaxNodes + 1)) {}
TToolVar::~TToolVar() = default;

bool TToolVar::Append(ScreenPoint p) {
    if (Full()) return false;
    // Count goes up before the write, so the first point lands in slot 1 and slot 0 stays unused.
    // With Count at MaxNodes - 1 the write goes to slot MaxNodes, the last one allocated; the next
    // call is refused.
    points_[++Count] = p;
    return true;
}

namespace tools {

TToolCode Tool = tcSelect;
bool PointTool = false;
std::unique_ptr<TToolVar> ToolVar;

void ResetToolState() {
    Tool = tcSelect;
    PointTool = false;
    ToolVar.reset();
}

} // namespace tools

bool IsPointTool(TToolCode tool) {
    switch (tool) {
    case tcSelect:
    case tcZoomIn:
    case tcZoomOut:
    case tcCentre: return false;
    // A tool code added to the enum counts as a point tool unless it is listed above or falls
    // within the range of IsFogTool.
    default: return !IsFogTool(tool);
    }
}

bool ToolNeedsBuffer(TToolCode tool) {
    return tool == tcNode || tool == tcLine || tool == tcPolygon || tool == tcDistance;
}

void SetCurrentTool(TToolCode tool) {
    if (ToolNeedsBuffer(tool)) {
        // An existing buffer is kept even when the tool differs: going from line to polygon
        // carries over Count, NodeMode and the points.
        if (!tools::ToolVar) tools::ToolVar = std::make_unique<TToolVar>();
    } else {
        // Pointers taken earlier from Points() dangle from here on.
        tools::ToolVar.reset();
    }
    tools::Tool = tool;
    tools::PointTool = IsPointTool(tool);
}

std::string StylePageOfTool(TToolCode tool) {
    switch (tool) {
    case tcSymbol:
    case tcLabel: return "Symbol/Text";
    case tcLine: return "Lines";
    case tcPolygon:
    case tcRectangle: return "Solids";
    case tcMarker: return "Markers";
    default: return "";
    }
}

std::string StylePageOfKind(TObjKind kind) {
    switch (kind) {
    case okSymbol:
    case okLabel: return "Symbol/Text";
    case okRect:
    case okRegion: return "Solids";
    case okLine: return "Lines";
    case okMarker:
    case okMarkerScaled: return "Markers";
    }
    return "";
}

bool ToolShowsStyles(TToolCode tool) {
    switch (tool) {
    case tcSelect:
    case tcSymbol:
    case tcLabel:
    case tcLine:
    case tcPolygon:
    case tcRectangle:
    case tcMarker: return true;
    default: return false;
    }
}

} // namespace tsy
