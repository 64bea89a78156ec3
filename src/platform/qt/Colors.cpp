#include "platform/qt/Colors.h"

#include <array>

#include "platform/Bitmap.h"

namespace tsy {

namespace {
// Index n - 1 holds system colour -n, as 0xRRGGBB.
constexpr std::array<uint32_t, 21> kSystem = {
    0xC0C0C0, // -1  scroll bar
    0x008080, // -2  desktop
    0x000080, // -3  active caption
    0xFFFFFF, // -4  inactive caption
    0xFFFFFF, // -5  menu
    0xFFFFFF, // -6  window
    0x000000, // -7  window frame
    0x000000, // -8  menu text
    0x000000, // -9  window text
    0xFFFFFF, // -10 caption text
    0xC0C0C0, // -11 active border
    0xC0C0C0, // -12 inactive border
    0x808080, // -13 application workspace
    0x000080, // -14 highlight
    0xFFFFFF, // -15 highlight text
    0xC0C0C0, // -16 button face
    0x808080, // -17 button shadow
    0x808080, // -18 grey text
    0x000000, // -19 button text
    0x000000, // -20 inactive caption text
    0xFFFFFF, // -21 button highlight
};
} // namespace

uint32_t PixelOf(Color32 c) {
    if (c < 0) return c >= -21 ? 0xFF000000u | kSystem[static_cast<size_t>(-c - 1)] : 0xFF000000u;
    return PixelFromColor(c & 0x00FFFFFF);
}

} // namespace tsy
