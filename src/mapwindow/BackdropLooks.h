#pragma once
// Whether a backdrop's picture is drawn smoothed where it is magnified: the user's own
// setting for that layer file (by its absolute path), kept in the user's settings so that
// neither the backdrop file nor the world file changes.
#include <string>

namespace tsy {

bool SmoothBackdrop(const std::string& layerFile);
void SetSmoothBackdrop(const std::string& layerFile, bool smooth);

} // namespace tsy
