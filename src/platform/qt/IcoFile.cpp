/*
 * Turns the bytes of an icon file into bitmaps of a requested size, and builds such files from PNG
 * streams. Extraction reads the directory, picks an entry by number or by ranking, lets the
 * signature of its bytes choose between the PNG and the DIB decoder, and scales the result. Both
 * decoders yield 32-bit ARGB pixels whose colours are not premultiplied by alpha. A failure at any
 * stage travels up as nullptr or an empty directory, and no state is kept between calls.
 */
#include "platform/qt/IcoFile.h"

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace tsy::ico {

namespace {

// Images in icon files are at most 256 pixels a side; anything claiming more is damage.
constexpr int MaxSide = 256;

// Values are put together byte by byte, so they may start at any address and the host's byte order
// does not matter.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
// PNG stores its integers with the highest byte first, unlike the directory and the DIB header.
uint32_t Get32BE(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) |
           static_cast<uint32_t>(p[3]);
}
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

bool IsPng(const uint8_t* p, size_t n) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return n >= 8 && std::memcmp(p, sig, 8) == 0;
}

std::unique_ptr<Bitmap> FromImage(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return nullptr;
    auto out = std::make_unique<Bitmap>(image.width(), image.height());
    // Copied row by row, because each side is asked for the start of its own rows; both hold four
    // bytes per pixel.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out->ScanLine(y), image.constScanLine(y), static_cast<size_t>(image.width()) * 4);
    return out;
}

// The 33 bytes are the signature (8) and the whole IHDR chunk: length (4), type (4), data (13) and
// checksum (4). That puts the type at 12, the width at 16 and the height at 20.
std::unique_ptr<Bitmap> DecodePng(const uint8_t* p, size_t n) {
    // The header's own size is checked first so that a forged one cannot ask for a huge picture.
    if (n < 33 || std::memcmp(p + 12, "IHDR", 4) != 0) return nullptr;
    const uint32_t w = Get32BE(p + 16);
    const uint32_t h = Get32BE(p + 20);
    if (w == 0 || h == 0 || w > MaxSide || h > MaxSide) return nullptr;
    const QImage image = QImage::fromData(p, static_cast<int>(n), "PNG");
    if (image.isNull()) return nullptr;
    return FromImage(image);
}

// A device-independent bitmap: header, palette, the colour rows and the AND mask, bottom-up.
std::unique_ptr<Bitmap> DecodeDib(const uint8_t* p, size_t n) {
    // The fixed header fields read below all lie within these 40 bytes.
    if (n < 40) return nullptr;
    const uint32_t headerSize = Get32(p);
    if (headerSize < 40 || headerSize > n) return nullptr;
    const int32_t width = static_cast<int32_t>(Get32(p + 4));
    const int32_t doubleHeight = static_cast<int32_t>(Get32(p + 8));
    const int bitCount = Get16(p + 14);
    const uint32_t compression = Get32(p + 16);
    const uint32_t colorsUsed = Get32(p + 32);
    // The height counts the colour rows and the mask rows together.
    if (width <= 0 || width > MaxSide || doubleHeight <= 0 || doubleHeight > 2 * MaxSide) return nullptr;
    // A 32-row icon states 64 here. A stated height of 1 halves to 0 and is refused next.
    const int height = doubleHeight / 2;
    if (height == 0) return nullptr;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return nullptr;
    if (compression != 0 && !(compression == 3 && bitCount == 32)) return nullptr;

    size_t paletteCount = 0;
    if (bitCount <= 8) {
        const size_t full = size_t{1} << bitCount;
        // Zero means a full palette, such as 16 entries at 4 bits. A larger claim is cut to that
        // number, since no pixel could address the rest.
        paletteCount = colorsUsed == 0 ? full : std::min<size_t>(colorsUsed, full);
    }
    // BI_BITFIELDS keeps its three masks after a 40-byte header; the usual order is assumed.
    const size_t masks = (compression == 3 && headerSize == 40) ? 12 : 0;
    // Rows are padded to whole 32-bit words: 10 pixels at 24 bits are 240 bits, which take 8 words
    // or 32 bytes.
    const size_t colourStride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
    const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    const size_t paletteAt = headerSize + masks;
    const size_t colourAt = paletteAt + paletteCount * 4;
    const size_t maskAt = colourAt + colourStride * static_cast<size_t>(height);
    const size_t end = maskAt + maskStride * static_cast<size_t>(height);
    // A 32-bit image may leave its mask out; every other depth needs it for transparency.
    const bool hasMask = end <= n;
    // The pixel loops read without further bounds checks, so the palette and all colour rows must
    // be known to fit before they start.
    if (maskAt > n || (!hasMask && bitCount != 32)) return nullptr;

    auto out = std::make_unique<Bitmap>(width, height, 0);
    bool anyAlpha = false;
    for (int row = 0; row < height; ++row) {
        // The last stored row is the top of the picture, so output row 0 reads stored row height -
        // 1.
        const uint8_t* src = p + colourAt + colourStride * static_cast<size_t>(height - 1 - row);
        uint32_t* dst = out->ScanLine(row);
        for (int x = 0; x < width; ++x) {
            uint32_t argb = 0;
            if (bitCount == 32) {
                const uint8_t* q = src + x * 4;
                argb = (static_cast<uint32_t>(q[3]) << 24) | (q[2] << 16) | (q[1] << 8) | q[0];
                // One pixel with non-zero alpha is enough to trust the whole channel; if all are
                // zero, the channel counts as unused and the mask decides.
                if (q[3] != 0) anyAlpha = true;
            } else if (bitCount == 24) {
                const uint8_t* q = src + x * 3;
                argb = 0xFF000000u | (q[2] << 16) | (q[1] << 8) | q[0];
            } else {
                const int perByte = 8 / bitCount;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 gives shift 4
                // (upper half of the byte) and x = 1 gives shift 0 (lower half).
                const int shift = 8 - bitCount * (x % perByte + 1);
                const size_t index = (src[x / perByte] >> shift) & ((1u << bitCount) - 1);
                // An index beyond a shortened palette keeps the value 0, which the mask pass turns
                // into opaque black or leaves transparent.
                if (index < paletteCount) {
                    const uint8_t* q = p + paletteAt + index * 4;
                    argb = 0xFF000000u | (q[2] << 16) | (q[1] << 8) | q[0];
                }
            }
            dst[x] = argb;
        }
    }
    // Without an alpha channel of its own the image is opaque except where the mask is set.
    if (bitCount == 32 && anyAlpha) return out;
    for (int row = 0; row < height; ++row) {
        // The mask can be absent only at 32 bits; then every pixel becomes opaque.
        const uint8_t* mask = hasMask ? p + maskAt + maskStride * static_cast<size_t>(height - 1 - row) : nullptr;
        uint32_t* dst = out->ScanLine(row);
        for (int x = 0; x < width; ++x) {
            // Mask bits also run from bit 7 at the left. A set bit clears the colour along with
            // the alpha.
            const bool transparent = mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
            dst[x] = transparent ? 0 : (dst[x] | 0xFF000000u);
        }
    }
    return out;
}

int Side(int directoryValue) { return directoryValue == 0 ? 256 : directoryValue; }

} // namespace

std::vector<IcoEntry> ReadDirectory(const uint8_t* data, size_t size) {
    if (!data || size < 6) return {};
    // Reserved 0, type 1 (icon), then the count.
    if (Get16(data) != 0 || Get16(data + 2) != 1) return {};
    const size_t count = Get16(data + 4);
    // The count comes from 16 bits, so this product stays near one million and cannot overflow.
    if (count == 0 || 6 + count * 16 > size) return {};
    std::vector<IcoEntry> entries(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = data + 6 + i * 16;
        IcoEntry& entry = entries[i];
        // The directory's sides and bit count serve only to rank entries; the decoders take the
        // real values from the image data.
        entry.Width = Side(e[0]);
        entry.Height = Side(e[1]);
        entry.BitCount = Get16(e + 6);
        entry.Size = Get32(e + 8);
        entry.Offset = Get32(e + 12);
    }
    return entries;
}

std::unique_ptr<Bitmap> DecodeEntry(const uint8_t* data, size_t size, const IcoEntry& entry) {
    // The offset is tested first so that the subtraction cannot wrap. Comparing the size with the
    // remaining bytes avoids a sum of two file values that might overflow.
    if (!data || entry.Offset >= size || entry.Size == 0 || entry.Size > size - entry.Offset) return nullptr;
    const uint8_t* p = data + entry.Offset;
    if (IsPng(p, entry.Size)) return DecodePng(p, entry.Size);
    return DecodeDib(p, entry.Size);
}

namespace {
// Lower is better: the distance in size first, larger before smaller, then more colours.
long FitScore(const IcoEntry& e, int width, int height) {
    const long distance = std::labs(e.Width - width) + std::labs(e.Height - height);
    const bool smaller = e.Width < width || e.Height < height;
    // Colour depth is capped at 999, below the step of 1000, so it only separates entries of equal
    // size rank. For 32 x 32 at 32 bits, an exact image scores -32, 48 x 48 scores 63968 and 16 x
    // 16 scores 64968.
    return (distance * 2 + (smaller ? 1 : 0)) * 1000 - std::min(e.BitCount, 999);
}

// Entry numbers from the best fit to the worst.
std::vector<int> ByFit(const std::vector<IcoEntry>& entries, int width, int height) {
    std::vector<int> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // Equal scores keep their file order, so the choice is repeatable.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return FitScore(entries[static_cast<size_t>(a)], width, height) <
               FitScore(entries[static_cast<size_t>(b)], width, height);
    });
    return order;
}
} // namespace

std::unique_ptr<Bitmap> FitToSize(const Bitmap& image, int width, int height) {
    // The caller owns the result in either case, so a picture that already fits is copied.
    if (image.Width() == width && image.Height() == height) return std::make_unique<Bitmap>(image);
    if (image.Empty() || width <= 0 || height <= 0) return nullptr;
    // This view borrows the bitmap's pixels and relies on its rows lying back to back, width * 4
    // bytes apart. The emptiness test has to come before it because it asks for row 0.
    const QImage view(reinterpret_cast<const uchar*>(image.ScanLine(0)), image.Width(), image.Height(),
                      image.Width() * 4, QImage::Format_ARGB32);
    return FromImage(view.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

bool IsLibraryName(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    // The cast to unsigned char matters: tolower is undefined for negative values, which bytes
    // above 127 can be where char is signed.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".ilb";
}

// Only the directory is examined, so an icon counted here may still fail to decode.
int CountIcons(const std::vector<uint8_t>& file, bool library) {
    const std::vector<IcoEntry> entries = ReadDirectory(file.data(), file.size());
    if (library) return static_cast<int>(entries.size());
    return entries.empty() ? 0 : 1;
}

std::unique_ptr<Bitmap> ExtractIcon(const std::vector<uint8_t>& file, bool library, int index, int width,
                                    int height) {
    const std::vector<IcoEntry> entries = ReadDirectory(file.data(), file.size());
    if (index < 0 || entries.empty()) return nullptr;
    std::unique_ptr<Bitmap> image;
    if (library) {
        // Each library entry is an icon of its own, so a damaged one yields nothing instead of a
        // neighbour's picture.
        if (static_cast<size_t>(index) >= entries.size()) return nullptr;
        image = DecodeEntry(file.data(), file.size(), entries[static_cast<size_t>(index)]);
    } else {
        if (index != 0) return nullptr;
        // The best-fitting image that decodes; a damaged one gives way to the next best.
        for (int i : ByFit(entries, width, height)) {
            image = DecodeEntry(file.data(), file.size(), entries[static_cast<size_t>(i)]);
            if (image) break;
        }
    }
    if (!image) return nullptr;
    return FitToSize(*image, width, height);
}

std::vector<uint8_t> WriteIco(const std::vector<PngImage>& images) {
    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(images.size()));
    // Image data starts right after the directory. Two images of 100 and 200 bytes get offsets 6 +
    // 32 = 38 and 138.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (const PngImage& image : images) {
        // A side has a single byte, so 256 is written as 0, which Side turns back when reading.
        out.push_back(static_cast<uint8_t>(image.Width >= 256 ? 0 : image.Width));
        out.push_back(static_cast<uint8_t>(image.Height >= 256 ? 0 : image.Height));
        out.push_back(0); // colour count: none for true colour
        out.push_back(0);
        Put16(out, 1);  // planes
        Put16(out, 32); // bits per pixel
        Put32(out, static_cast<uint32_t>(image.Png.size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(image.Png.size());
    }
    // The streams must follow in the order of the directory, because the offsets above were summed
    // in that order.
    for (const PngImage& image : images) out.insert(out.end(), image.Png.begin(), image.Png.end());
    return out;
}

} // namespace tsy::ico
