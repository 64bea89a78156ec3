#pragma once
// What the user sets for every world, kept in the user's settings (platform/qt/UserSettings),
// never in a world file.
#include "mapstore/Types.h"

namespace tsy::settings {

// The world grid's colour (0x00BBGGRR), fallback when none was stored.
TColorRef32 StoredGridColour(TColorRef32 fallback);
void StoreGridColour(TColorRef32 colour);

} // namespace tsy::settings
