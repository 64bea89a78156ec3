#pragma once
// Program colours (0x00BBGGRR, negative = system colour) as pixels and Qt colours.
#include <QColor>
#include <cstdint>

#include "platform/Canvas.h"

namespace tsy {

// Opaque 0xFFRRGGBB pixel of a colour. System colours -1..-21 take fixed values (the
// classic default desktop scheme) so that drawings look the same on every machine;
// the palette-matched form 0x02BBGGRR is the plain RGB colour.
uint32_t PixelOf(Color32 c);
inline QColor ToQColor(Color32 c) {
    return QColor::fromRgb(PixelOf(c));
}
inline Color32 FromQColor(const QColor& c) {
    return static_cast<Color32>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

} // namespace tsy
