#pragma once
// Icon files: the standard ICO layout (a directory of images, each a PNG stream or a DIB with
// its AND mask). A single ".ico" file is one icon drawn at several sizes; an icon library
// (".ilb") uses the same layout with one icon per directory entry. Every offset and size is
// checked against the bytes at hand, so a damaged file gives no icon rather than a crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

namespace tsy::ico {

struct IcoEntry {
    int Width = 0;  // from the directory; 0 there means 256
    int Height = 0;
    int BitCount = 0;
    uint32_t Offset = 0;
    uint32_t Size = 0;
};

// The directory of an icon file; empty when the bytes are not one (wrong header, no entries,
// or a directory that runs past the end). Entries whose image lies outside the data are kept,
// so the numbering stays that of the file; they decode to nothing.
std::vector<IcoEntry> ReadDirectory(const uint8_t* data, size_t size);

// The image of one entry, not scaled; nullptr when it cannot be decoded.
std::unique_ptr<Bitmap> DecodeEntry(const uint8_t* data, size_t size, const IcoEntry& entry);

// A picture of exactly width x height: scaled smoothly when it has another size.
std::unique_ptr<Bitmap> FitToSize(const Bitmap& image, int width, int height);

// Whole-file helpers for the icon extraction service. A library counts its directory entries;
// any other icon file counts as one icon (0 when it is no icon file).
bool IsLibraryName(const std::string& path);
int CountIcons(const std::vector<uint8_t>& file, bool library);
// Icon `index` at width x height; nullptr when there is none or it cannot be decoded. A single
// icon takes the image that fits best: the exact size (the most colours among those), else
// the nearest, larger before smaller; a damaged image gives way to the next.
std::unique_ptr<Bitmap> ExtractIcon(const std::vector<uint8_t>& file, bool library, int index, int width,
                                    int height);

// Writes an icon file of PNG-compressed entries (the icon tool and tests make files with it).
struct PngImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Png;
};
std::vector<uint8_t> WriteIco(const std::vector<PngImage>& images);

} // namespace tsy::ico
