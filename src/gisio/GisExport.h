#pragma once
// Export of a map layer as GeoJSON or GeoPackage through GDAL, in user coordinates: symbols,
// markers and labels as points, lines as lines, polygons, rectangles and scaled markers as
// polygons, each with its name, level, GM-only flag, kind, marker icon and an OGR style string
// as fields, which the import reads back.
#include <string>

#include "mapstore/MapDatabase.h"

namespace tsy {

class Tworld;

// True for the extensions ExportGis writes (".geojson", ".json", ".gpkg"; case ignored).
bool GisExportable(const std::string& path);
// Replaces outFile with the layer's live objects; returns their number. Throws
// EFOpenError "Cannot create file %s" when GDAL cannot write it.
int ExportGis(TMapDatabase& db, const Tworld& world, const std::string& outFile);

// The OGR style string of an object ("PEN(...)", "BRUSH(...)", "SYMBOL(...)", "LABEL(...)").
std::string OgrStyleOf(const TMapObj& obj);

} // namespace tsy
