#pragma once
// Export of a map layer as a MIF file and its MID file, in the clauses the MIF import reads
// (with the program's own Name and Level clauses, which other readers pass over): lines,
// polygons, rectangles, symbols and labels with their styles. Markers go out as symbols at
// their anchor. The MID file holds each object's name, level and GM-only flag.
#include <string>

#include "mapstore/MapDatabase.h"

namespace tsy {

class Tworld;

struct MifTexts {
    std::string Mif, Mid;
};

// The MIF and MID texts of every live object of db, in user coordinates of world.
MifTexts MifOfLayer(TMapDatabase& db, const Tworld& world);
// Writes them to mifFile and the ".mid" file beside it; returns the number of objects.
int ExportMif(TMapDatabase& db, const Tworld& world, const std::string& mifFile);

} // namespace tsy
