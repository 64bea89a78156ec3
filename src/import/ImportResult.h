#pragma once
// What an import brought in and what it left out, and the one message that says so.
#include <string>

namespace tsy {

struct ImportResult {
    int Stored = 0;             // objects appended to the layer
    int Dropped = 0;            // objects the full index had no room for
    int Unsupported = 0;        // features of a kind the program cannot show (arcs, ellipses, ...)
    int Empty = 0;              // features without a point
    int Holes = 0;              // holes of polygons, stored as outlines without fill
    int Split = 0;              // geometries of more than 8,191 points stored as several pieces
    bool StoppedAtText = false; // a MIF text object without a quoted string ended the import
    bool Cancelled = false;     // the user stopped the import; what came before stays
};

// The summary shown when an import ends, e.g. "Imported 12 objects from roads.mif." and a
// line for each reason something was skipped or changed.
std::string ImportSummary(const ImportResult& r, const std::string& fileName);

} // namespace tsy
