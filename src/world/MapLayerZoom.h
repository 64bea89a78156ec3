#pragma once
// The zoom range stored in a map layer file's header, read when the layer joins a world.
#include <cstdint>
#include <string>

namespace tsy {

// Sets minZoom and maxZoom from the header of an existing map layer file. A file that is
// no map layer file warns and abandons the operation (EAbort).
void ReadMapLayerZoom(const std::string& fileName, int32_t& minZoom, int32_t& maxZoom);

} // namespace tsy
