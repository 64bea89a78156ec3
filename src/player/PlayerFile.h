#pragma once
// The player display file beside a world file (NAME.FOG for NAME.wld): the player display's
// settings and the fog of every level. The world file's own format is left as it is.
//
// Layout, little-endian: "TFOG"; version (u16, 1); flags (u8: bit 0 open, bit 1 pinned,
// bit 2 full screen, bit 3 grid shown); fog colour (i32, a TColorRef32); the pinned view
// (17 bytes: ScaleNum, ScaleDen, OriginX, OriginY as i32, Level as i8); the window's left,
// top, width and height (i32 each); the screen's name (u8 length, then the bytes); the
// level count (u16); per level: level (i8), area count (u16), per area: op (u8, 0 hide,
// 1 reveal), shape (u8, 0 rectangle, 1 polygon), corner count (u16), corners (X, Y as i32).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "mapstore/Types.h"
#include "player/Fog.h"

namespace tsy {

struct TPlayerDisplaySettings {
    bool Open = false;
    bool Pinned = false;
    bool FullScreen = false;
    bool GridShown = false;
    TColorRef32 FogColour = 0x00202020;
    TViewTransform PinnedView{1920, WorldMax, 0, 0, 0};
    int32_t Left = 40, Top = 40, Width = 960, Height = 540;
    std::string Screen; // the name of the screen it goes full screen on ("" the first)
    bool operator==(const TPlayerDisplaySettings&) const = default;
};

struct TPlayerFile {
    TPlayerDisplaySettings Display;
    TFog Fog;
    bool operator==(const TPlayerFile&) const = default;
};

// A file that is not a player display file or breaks its layout; what() says where.
class EPlayerFileDamaged : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::vector<uint8_t> EncodePlayerFile(const TPlayerFile& file);
// Throws EPlayerFileDamaged.
TPlayerFile DecodePlayerFile(const std::vector<uint8_t>& bytes);

// The player display file of a world file: an existing sibling with the extension in any
// case, else the name with ".FOG".
std::string PlayerFileName(const std::string& worldFile);
// The file appears whole or not at all (platform errors of the save).
void WritePlayerFile(const std::string& path, const TPlayerFile& file);
// Throws EPlayerFileDamaged, or the platform's error when it cannot be read.
TPlayerFile ReadPlayerFile(const std::string& path);

} // namespace tsy
