#pragma once
// Import of MapInfo interchange (MIF) files: polylines, regions, rectangles, points and texts
// become lines, polygons, rectangles, symbols and labels of a map layer, styled by the pen,
// brush, symbol and font clauses that follow them. Of the MID file beside it only a column
// called "name" is read, as the objects' names.
#include <string>
#include <string_view>

#include "import/ImportResult.h"
#include "mapstore/MapDatabase.h"
#include "platform/Canvas.h"

namespace tsy {

class Tworld;

// Appends the objects of the MIF file to db. Coordinates are user coordinates of world; view
// and canvas are what the objects take their style and extent with (labels measure their
// text on canvas). CurrentStyle and CurrentLevel are as before afterwards, whatever happens.
// Throws EInOutError when the file cannot be read and ERangeError for a number out of its
// range; the objects stored before that stay in the layer. An error met in the file names it
// and the line ("NAME, line N"; "line N" for a text).
ImportResult ImportMif(const std::string& mifFile, TMapDatabase& db, const Tworld& world,
                       const TViewTransform& view, Canvas& canvas);
// The same on the texts of the MIF file and its MID file ("" for none).
ImportResult ImportMifText(std::string_view text, std::string_view mid, TMapDatabase& db, const Tworld& world,
                           const TViewTransform& view, Canvas& canvas);

// MIF colour (red x 65536 + green x 256 + blue) as a colour value (0x00BBGGRR); throws
// ERangeError outside 0..0xFFFFFF.
TColorRef32 MifColor(int64_t mifColor);

} // namespace tsy
