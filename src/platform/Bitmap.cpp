/*
 * Creates, fills and composites 32-bit pictures in memory and refuses picture files whose claimed
 * size is too large. Readers call CheckPictureSize before they make a Bitmap, because the
 * constructor allocates all the pixels at once. BlendIcon works row by row through ScanLine, which
 * does no range check, so the clipping is done before each access.
 */
#include "platform/Bitmap.h"

#include <algorithm>

namespace tsy {

// The pixel count uses the members already clamped to 0, which works because they are declared
// before pixels_. The size_t cast keeps 50000 x 50000 from overflowing an int.
Bitmap::Bitmap(int width, int height, uint32_t fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * height_, fill) {}

void Bitmap::Fill(uint32_t p) { std::fill(pixels_.begin(), pixels_.end(), p); }

void Bitmap::BlendIcon(int x, int y, const Bitmap& icon) {
    for (int iy = 0; iy < icon.Height(); ++iy) {
        const int ty = y + iy;
        if (ty < 0 || ty >= height_) continue;
        const uint32_t* src = icon.ScanLine(iy);
        uint32_t* dst = ScanLine(ty);
        for (int ix = 0; ix < icon.Width(); ++ix) {
            const int tx = x + ix;
            if (tx < 0 || tx >= width_) continue;
            const uint32_t s = src[ix];
            const uint32_t a = s >> 24;
            if (a == 0) continue;
            if (a == 255) {
                dst[tx] = s;
                continue;
            }
            const uint32_t d = dst[tx];
            // Adding 127 rounds to the nearest value: 200 over 100 with a = 128 gives (25600 +
            // 12700 + 127) / 255 = 150.
            auto mix = [a](uint32_t sc, uint32_t dc) { return (sc * a + dc * (255 - a) + 127) / 255; };
            const uint32_t r = mix((s >> 16) & 0xFF, (d >> 16) & 0xFF);
            const uint32_t g = mix((s >> 8) & 0xFF, (d >> 8) & 0xFF);
            const uint32_t b = mix(s & 0xFF, d & 0xFF);
            // The larger alpha wins, so an opaque pixel stays opaque under a translucent icon.
            const uint32_t da = std::max(a, d >> 24);
            dst[tx] = (da << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

namespace {
std::string TooLargeText(const std::string& fileName, int64_t width, int64_t height, int64_t fileBytes) {
    std::string why = "This picture claims " + std::to_string(width) + " x " + std::to_string(height) + " pixels, ";
    why += width * height > MaxPicturePixels ? "more than the 100 megapixels a picture may have"
                                             : "more than its " + std::to_string(fileBytes) + " bytes can hold";
    return fileName.empty() ? why : why + "\n" + fileName;
}
} // namespace

EPictureTooLarge::EPictureTooLarge(const std::string& fileName, int64_t width, int64_t height, int64_t fileBytes)
    : EError(TooLargeText(fileName, width, height, fileBytes)) {}

void CheckPictureSize(const std::string& fileName, int64_t width, int64_t height, int64_t fileBytes,
                      int64_t maxFromBytes) {
    // Sides up to 0x7FFFFFFF keep this product within 64 bits.
    const int64_t pixels = width * height;
    if (pixels > MaxPicturePixels || pixels > maxFromBytes) throw EPictureTooLarge(fileName, width, height, fileBytes);
}

} // namespace tsy
