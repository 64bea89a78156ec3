#pragma once
// Mouse and key input as the map window's handlers take it: the program's shift state,
// buttons, scroll codes and key codes.
#include <cstdint>

namespace tsy {

// A set of ss* flags.
using TShiftState = uint8_t;
enum : uint8_t {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64,
};

enum class TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// What a scroll bar reports.
enum class TScrollCode : uint8_t {
    scLineUp,   // line left / up
    scLineDown, // line right / down
    scPageUp,
    scPageDown,
    scPosition, // thumb released at a position
    scTrack,    // thumb being dragged
    scTop,
    scBottom,
    scEndScroll,
};

// Key codes of the keys the map window knows (the classic virtual-key numbers).
enum : uint16_t {
    vkBack = 8,
    vkEscape = 27,
    vkEnd = 35,
    vkHome = 36,
    vkLeft = 37,
    vkUp = 38,
    vkRight = 39,
    vkDown = 40,
    vkInsert = 45,
    vkDelete = 46,
    vkNumpad4 = 100,
    vkNumpad6 = 102,
};

} // namespace tsy
