/*
 * Turns the bytes of a Windows bitmap into a Bitmap with opaque pixels. ReadBmpFile loads the
 * whole file and hands it to ReadBmpBytes, which checks the header, reads the colour table, checks
 * the claimed size against the data and the limit, and only then allocates. Run-length data goes
 * to DecodeRle; other data is converted row by row. The row loop reads without further checks, so
 * it depends on the size tests made before it.
 */
#include "platform/BmpFile.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "platform/Errors.h"
#include "platform/FileStream.h"

namespace tsy {

namespace {

// Being noreturn, it lets ReadBmpBytes leave width, height and bpp unset on the branch that
// refuses the header.
[[noreturn]] void Invalid() { throw EError("Bitmap image is not valid"); }

uint32_t Opaque(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

// A view of the file's bytes that does not own them; each read through it is checked against the
// end.
class Bytes {
public:
    Bytes(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    size_t Size() const { return n_; }
    const uint8_t* At(size_t off, size_t len) const {
        // Written as a subtraction because off + len could wrap around and pass the test.
        if (off > n_ || len > n_ - off) Invalid();
        return p_ + off;
    }
    uint16_t U16(size_t off) const {
        const uint8_t* b = At(off, 2);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    uint32_t U32(size_t off) const {
        const uint8_t* b = At(off, 4);
        // The cast keeps a top byte of 128 or more from being shifted into the sign bit of an int.
        return b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24);
    }

private:
    const uint8_t* p_;
    size_t n_;
};

// One channel of a bit-field pixel, scaled to 0..255.
struct Channel {
    explicit Channel(uint32_t mask) {
        // A missing mask leaves max at 0, and the channel then reads as 0 for each pixel.
        if (mask == 0) return;
        // The mask 0x7C00 gives shift 10, 5 bits and max 31. The ten-bit mask 0x3FF00000 starts at
        // shift 20 and moves to 22, which drops its two lowest bits.
        shift = std::countr_zero(mask);
        bits = std::min(std::popcount(mask >> shift), 8);
        // Only the top 8 bits of a wider field count.
        shift += std::popcount(mask >> shift) - bits;
        max = (1u << bits) - 1;
    }
    // The field's bits repeated downwards, so that its maximum becomes 255.
    uint32_t operator()(uint32_t v) const {
        if (max == 0) return 0;
        const uint32_t c = (v >> shift) & max;
        uint32_t r = 0;
        // With 5 bits s takes the values 3 and -2: 31 becomes 248 | 7 = 255, and 16 becomes 128 |
        // 4 = 132.
        for (int s = 8 - bits; s > -bits; s -= bits) r |= s >= 0 ? c << s : c >> -s;
        return r & 0xFF;
    }
    int shift = 0, bits = 0;
    uint32_t max = 0;
};

enum Compression : uint32_t { biRGB = 0, biRLE8 = 1, biRLE4 = 2, biBitfields = 3 };

// Run-length data of 8- or 4-bit pixels, bottom-up. Pixels the runs skip keep colour 0;
// data that ends early leaves the rest so.
void DecodeRle(const uint8_t* p, size_t n, int bpp, const std::vector<uint32_t>& pal, Bitmap& bm) {
    const int w = bm.Width(), h = bm.Height();
    bm.Fill(pal[0]);
    auto color = [&](unsigned i) { return i < pal.size() ? pal[i] : Opaque(0, 0, 0); };
    size_t i = 0;
    int x = 0, line = 0;
    auto put = [&](unsigned index) {
        if (x < w && line < h) bm.ScanLine(h - 1 - line)[x] = color(index);
        ++x;
    };
    while (i + 1 < n && line < h) {
        const unsigned count = p[i], value = p[i + 1];
        i += 2;
        if (count > 0) {
            // A run of 4-bit pixels alternates the two halves of its byte: count 5 with value 0x3A
            // gives 3, A, 3, A, 3.
            for (unsigned k = 0; k < count && x < w; ++k)
                put(bpp == 8 ? value : (k & 1) ? (value & 15) : (value >> 4));
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++line;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // move by dx, dy
            if (i + 1 >= n) break;
            // Clipped, so that a long chain of moves cannot overflow.
            x = std::min(x + p[i], w);
            line = std::min(line + p[i + 1], h);
            i += 2;
        } else { // literal pixels, padded to a 16-bit boundary
            const size_t bytes = bpp == 8 ? value : (value + 1) / 2;
            // Checked for the whole group at once, so the loop below can read without tests.
            if (bytes > n - i) break;
            for (unsigned k = 0; k < value; ++k) {
                // Leaving early does no harm to the position: i has not moved yet and is advanced
                // past the whole group below.
                if (x >= w) break;
                put(bpp == 8 ? p[i + k] : (k & 1) ? (p[i + k / 2] & 15) : (p[i + k / 2] >> 4));
            }
            // Five 4-bit pixels take 3 bytes and are padded to 4. The padding can put i one past
            // n, which the loop condition catches.
            i += (bytes + 1) & ~size_t(1);
        }
    }
}

} // namespace

std::unique_ptr<Bitmap> ReadBmpBytes(const uint8_t* data, size_t size, const std::string& fileName) {
    const Bytes f(data, size);
    // The size is tested first, so data is not touched when there are too few bytes. 18 bytes
    // cover both fields read next.
    if (size < 18 || data[0] != 'B' || data[1] != 'M') Invalid();
    const uint32_t offBits = f.U32(10);
    const uint32_t headerSize = f.U32(14);
    int64_t width, height;
    int bpp;
    uint32_t compression = biRGB, colorsUsed = 0;
    size_t paletteEntry = 4;
    bool topDown = false;
    if (headerSize == 12) { // the old OS/2 core header
        width = f.U16(18);
        height = f.U16(20);
        bpp = f.U16(24);
        paletteEntry = 3;
    } else if (headerSize >= 40 && headerSize <= 124) {
        width = static_cast<int32_t>(f.U32(18));
        height = static_cast<int32_t>(f.U32(22));
        bpp = f.U16(28);
        compression = f.U32(30);
        colorsUsed = f.U32(46);
        // A negative height means the rows are stored top to bottom. In 64 bits even the lowest
        // 32-bit value can be negated; the range test below then refuses it.
        if (height < 0) {
            height = -height;
            topDown = true;
        }
        // The 64-byte OS/2 header gives compression 3 and 4 other meanings.
        if (headerSize == 64 && compression >= biBitfields) Invalid();
    } else {
        Invalid();
    }
    if (width <= 0 || height <= 0 || width > 0x7FFF'FFFF || height > 0x7FFF'FFFF) Invalid();

    const bool rle = compression == biRLE8 || compression == biRLE4;
    if (compression == biRLE8 && bpp != 8) Invalid();
    if (compression == biRLE4 && bpp != 4) Invalid();
    // DecodeRle fills pictures from the bottom up only.
    if (rle && topDown) Invalid();
    if (compression == biBitfields && bpp != 16 && bpp != 32) Invalid();
    if (compression > biBitfields) Invalid();
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) Invalid();

    size_t tableAt = 14 + size_t(headerSize);
    // Five bits for each colour, the layout of 16-bit pixels without masks of their own.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (compression == biBitfields) {
        // In a 40-byte header the three masks follow it; larger headers hold them.
        for (int c = 0; c < 3; ++c) masks[c] = f.U32(14 + 40 + 4 * c);
        if (headerSize == 40) tableAt += 12;
    }

    std::vector<uint32_t> pal;
    if (bpp <= 8) {
        const uint32_t full = 1u << bpp;
        const uint32_t count = (colorsUsed == 0 || colorsUsed > full) ? full : colorsUsed;
        // Files that stop their table short of the pixel data keep what fits.
        size_t room = offBits > tableAt ? (offBits - tableAt) / paletteEntry : 0;
        // Without a data offset there is nothing to measure the table against, so it is taken as
        // complete; At still checks that it lies within the file.
        if (offBits == 0) room = count;
        const size_t have = std::min<size_t>(count, room);
        const uint8_t* t = f.At(tableAt, have * paletteEntry);
        // Filled up to the full 2, 16 or 256 entries with black, so any index a pixel can hold is
        // valid.
        pal.resize(full, Opaque(0, 0, 0));
        for (size_t i = 0; i < have; ++i) {
            const uint8_t* e = t + i * paletteEntry;
            pal[i] = Opaque(e[2], e[1], e[0]);
        }
    }

    const size_t dataAt = offBits != 0 ? offBits : tableAt + pal.size() * paletteEntry;
    if (dataAt > size) Invalid();
    // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored in (120 + 31) /
    // 32 * 4 = 16.
    const uint64_t rowBytes = ((uint64_t(width) * bpp + 31) / 32) * 4;
    // Even the largest sides allowed above, at 32 bits a pixel, keep this product within 64 bits.
    if (!rle && rowBytes * uint64_t(height) > size - dataAt) Invalid();
    // Run-length data may end the picture at once and leave it blank, so any size fits in
    // its bytes; only the limit holds it back.
    CheckPictureSize(fileName, width, height, static_cast<int64_t>(size), INT64_MAX);

    auto bm = std::make_unique<Bitmap>(static_cast<int>(width), static_cast<int>(height));
    if (rle) {
        DecodeRle(data + dataAt, size - dataAt, bpp, pal, *bm);
        return bm;
    }
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    const bool plain32 = bpp == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
    for (int y = 0; y < h; ++y) {
        // Bottom-up files store the last row first: for h = 10, row 0 of the picture is stored row
        // 9.
        const uint8_t* src = data + dataAt + rowBytes * size_t(topDown ? y : h - 1 - y);
        uint32_t* dst = bm->ScanLine(y);
        switch (bpp) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
            for (int x = 0; x < w; ++x) dst[x] = pal[(src[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            // The left pixel of each pair is the high half of its byte.
            for (int x = 0; x < w; ++x) dst[x] = pal[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
            break;
        case 8:
            for (int x = 0; x < w; ++x) dst[x] = pal[src[x]];
            break;
        case 16:
            for (int x = 0; x < w; ++x) {
                const uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
                dst[x] = Opaque(red(v), green(v), blue(v));
            }
            break;
        case 24:
            for (int x = 0; x < w; ++x) dst[x] = Opaque(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            break;
        case 32:
            for (int x = 0; x < w; ++x) {
                const uint8_t* s = src + 4 * x;
                const uint32_t v = s[0] | (s[1] << 8) | (s[2] << 16) | (uint32_t(s[3]) << 24);
                // The file's fourth byte is not used as alpha; the pixel is made opaque either
                // way.
                dst[x] = plain32 ? (0xFF000000u | (v & 0xFFFFFF)) : Opaque(red(v), green(v), blue(v));
            }
            break;
        }
    }
    return bm;
}

std::unique_ptr<Bitmap> ReadBmpFile(const std::string& path) {
    return NamingFile(path, [&] {
        FileStream f(path, FileStream::Mode::Read);
        std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(f.Size(), 0)));
        // Cuts the buffer to what was really read, so that a short read does not pass zero bytes
        // off as picture data.
        bytes.resize(f.ReadSome(bytes.data(), bytes.size()));
        return ReadBmpBytes(bytes.data(), bytes.size(), path);
    });
}

} // namespace tsy
