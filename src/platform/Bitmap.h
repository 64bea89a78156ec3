#pragma once
// A picture in memory: 32-bit pixels 0xAARRGGBB (not premultiplied), rows top to bottom.
// The GUI draws on it through an ImageCanvas; decoders write its rows directly.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Errors.h"

namespace tsy {

// 0x00BBGGRR colour to an opaque 0xFFRRGGBB pixel.
constexpr uint32_t PixelFromColor(Color32 c) {
    const uint32_t v = static_cast<uint32_t>(c);
    return 0xFF000000u | ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
}
// Opaque pixel back to 0x00BBGGRR.
constexpr Color32 ColorFromPixel(uint32_t p) {
    return static_cast<Color32>(((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu));
}

class Bitmap {
public:
    Bitmap() = default;
    // A w x h picture filled with `fill`. Negative sizes are taken as 0.
    Bitmap(int width, int height, uint32_t fill = 0xFFFFFFFFu);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    uint32_t* ScanLine(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
    const uint32_t* ScanLine(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
    uint32_t Pixel(int x, int y) const { return ScanLine(y)[x]; }
    void SetPixel(int x, int y, uint32_t p) { ScanLine(y)[x] = p; }
    void Fill(uint32_t p);

    // Composites `icon` over this picture with its top-left corner at (x, y), clipped.
    void BlendIcon(int x, int y, const Bitmap& icon);

    bool operator==(const Bitmap&) const = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
};

// The most pixels a picture file may claim (400 MB in memory); the readers refuse more before
// they make the bitmap, as they refuse a size the file's bytes could not hold.
constexpr int64_t MaxPicturePixels = 100'000'000;

// A picture file whose claimed size cannot be real. The text says why on its first line and
// names the file on the second.
class EPictureTooLarge : public EError {
public:
    EPictureTooLarge(const std::string& fileName, int64_t width, int64_t height, int64_t fileBytes);
};

// Throws EPictureTooLarge when width x height passes MaxPicturePixels or maxFromBytes, the
// most pixels the file's bytes could describe.
void CheckPictureSize(const std::string& fileName, int64_t width, int64_t height, int64_t fileBytes,
                      int64_t maxFromBytes);

} // namespace tsy
