#pragma once
// A backdrop layer: a picture (the ".BMP" or ".GIF" beside its ".lyb" file) stretched over a
// rectangle of world coordinates and drawn on one level. The ".lyb" file holds the
// registration: corners in user coordinates, zoom range and level.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Bitmap.h"
#include "platform/ByteOrder.h"
#include "world/World.h"

namespace tsy {

class TBackdropLayer : public TMapLayer {
  public:
    // No file: no picture, corners 0.
    TBackdropLayer();
    // Loads the picture beside fileName and the corners, zoom range and level of its header
    // (converted with world's user coordinates); a missing backdrop file leaves the layer
    // not placed. An empty name is the same as the constructor without a file.
    TBackdropLayer(const std::string& fileName, const Tworld& world);

    // The map layer settings, then TopLeftX, BottomRightX, TopLeftY, BottomRightY and Level;
    // the corners and level read are kept only when the backdrop file gave none.
    void SaveSettings(TValueWriter& w) const override;
    void LoadSettings(TValueReader& r) override;

    bool Placed() const { return !(TopLeftX == WorldMax && BottomRightX == -WorldMax); }
    void MarkNotPlaced() {
        TopLeftX = WorldMax;
        BottomRightX = -WorldMax;
    }

    std::unique_ptr<tsy::Bitmap> Bitmap; // never null; empty without a picture
    int32_t TopLeftX = 0;
    int32_t TopLeftY = 0;
    int32_t BottomRightX = 0;
    int32_t BottomRightY = 0;
    int8_t Level = 0;
};

// The registration of a backdrop file, corners in world coordinates.
struct TBackdropHeader {
    int32_t TopLeftX = 0, TopLeftY = 0, BottomRightX = 0, BottomRightY = 0;
    // The current form's corners as stored, in user coordinates (0 in the older form).
    double UserTopLeftY = 0, UserTopLeftX = 0, UserBottomRightX = 0, UserBottomRightY = 0;
    int32_t MinZoom = 0, MaxZoom = 0;
    int8_t Level = 0;
    bool OldForm = false; // the 48-byte form with world coordinates
    bool operator==(const TBackdropHeader&) const = default;
};

constexpr size_t BackdropFileSize = 64;
constexpr size_t OldBackdropFileSize = 48;

// Reads a header from bytes: a signature of neither form warns "This file is NOT a Tessany
// backdrop file" and abandons the operation (EAbort); too few bytes: "Stream read error".
TBackdropHeader ParseBackdropHeader(ByteReader& r, const Tworld& world);
// Reads the header of a file (opened read-only; closed before any message).
TBackdropHeader ReadBackdropHeader(const std::string& fileName, const Tworld& world);
// Writes the current form over the start of the file (created when missing; a longer file
// keeps its tail). A write failure warns "Cannot write to this Tessany backdrop file" and
// abandons the operation.
void WriteBackdropFile(const std::string& fileName, double topLeftY, double topLeftX, double bottomRightX,
                       double bottomRightY, int32_t minZoom, int32_t maxZoom, int8_t level);
// The picture beside fileName: its ".BMP" sibling, else its ".GIF" sibling (extension in any
// case), else an empty picture. A picture that cannot be read, or whose claimed size cannot
// be real, is refused with a warning naming it, and the picture is empty.
std::unique_ptr<tsy::Bitmap> LoadBackdropPicture(const std::string& fileName);

} // namespace tsy
