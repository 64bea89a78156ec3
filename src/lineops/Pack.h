#pragma once
// Rewrites a map layer file without its dead entries.
#include <string>

namespace tsy {

// Copies the live objects of layerFile into a temporary "TSY" file in the layer's own folder
// and renames that over the layer once the copy is complete; on any failure the layer is
// left as it was and the temporary file is removed.
void PackLayer(const std::string& layerFile);

} // namespace tsy
