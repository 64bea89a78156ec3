/*
 * Opens a map layer file read-only just long enough to copy its zoom range.
 */
#include "world/MapLayerZoom.h"

#include "mapstore/MapDatabase.h"

namespace tsy {

void ReadMapLayerZoom(const std::string& fileName, int32_t& minZoom, int32_t& maxZoom) {
    TMapDatabase db(fileName, TMapDatabase::OpenMode::ReadOnly);
    minZoom = db.MinZoom();
    maxZoom = db.MaxZoom();
}

} // namespace tsy
