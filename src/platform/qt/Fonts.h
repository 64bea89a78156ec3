#pragma once
// Program fonts as Qt fonts.
#include <QFont>

#include "platform/Canvas.h"

namespace tsy {

// The Qt font for f: size in points at 96 pixels per inch, so text measures the same on every
// screen. Faces the machine lacks ("MS Sans Serif", "Arial", ...) fall back to an installed
// face of the same kind (Liberation, else DejaVu). Aliased for drawing on surfaces, so that
// pixels are exact and repeatable.
QFont ToQFont(const Font& f, bool aliased = true);
// Name, size and style of q; the colour of f is kept.
void FromQFont(const QFont& q, Font& f);

} // namespace tsy
