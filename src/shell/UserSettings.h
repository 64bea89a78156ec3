#pragma once
// What the user sets for every world, kept in Qt's settings store for the user (on Linux
// ~/.config/Tessany/Tessany.conf), never in a world file.
#include "mapstore/Types.h"

namespace tsy::settings {

// The world grid's colour (0x00BBGGRR), fallback when none was stored.
TColorRef32 StoredGridColour(TColorRef32 fallback);
void StoreGridColour(TColorRef32 colour);

} // namespace tsy::settings
