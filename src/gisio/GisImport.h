#pragma once
// Import of the vector files GDAL reads (GeoJSON, GeoPackage, Shapefile, KML, GPX, DXF,
// FlatGeobuf, CSV with a WKT column, ...): points become symbols (labels where the feature's
// style has a label), lines lines, polygons polygons with their holes as outlines, and every
// part of a multi-geometry its own object. Coordinates are the world's user coordinates.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "import/ImportResult.h"
#include "mapstore/MapDatabase.h"
#include "platform/Canvas.h"

namespace tsy {

class Tworld;

struct GisExtent {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};

// What an import dialog shows before the import: the attribute fields of every layer of the
// file (in order, each once), the number of features and their extent (when known).
struct GisSource {
    std::vector<std::string> Fields; // Windows-1252
    int64_t FeatureCount = 0;
    bool HasExtent = false;
    GisExtent Extent;
};

// File dialog filter of the formats offered, all of them first.
extern const char* const GisImportFilter;

// Throws EConvertError "Cannot read NAME as a map file" when GDAL opens no vector data there.
GisSource InspectGis(const std::string& path);

// Called now and then with the features done so far and the total; false cancels the import
// (what was stored stays and the result says Cancelled).
using ImportProgress = std::function<bool(int64_t done, int64_t total)>;

// Appends the features of every layer of the file to db. nameField names the field that becomes
// the objects' names ("" for none; case ignored); the fields the export writes (level, GM-only,
// kind, icon) are read when present. CurrentStyle gives what a feature's style does not say;
// CurrentStyle and CurrentLevel are as before afterwards.
ImportResult ImportGis(const std::string& path, TMapDatabase& db, const Tworld& world,
                       const TViewTransform& view, Canvas& canvas, const std::string& nameField,
                       const ImportProgress& progress = {});

// True when the extent, in user coordinates, maps inside the world.
bool ExtentInsideWorld(const Tworld& world, const GisExtent& extent);
// Sets the world's user coordinates (Y growing upwards) so that the extent fills the middle of
// the world with a margin, the same scale on both axes.
void FitUserCoordinates(Tworld& world, const GisExtent& extent);

} // namespace tsy
