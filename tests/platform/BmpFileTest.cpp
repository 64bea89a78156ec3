// The bitmap file reader against ImageMagick's reading of the same files, plus hand-made and
// damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/BmpFile.h"
#include "platform/Errors.h"
#include "support/Pictures.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

std::string Fixture(const std::string& name) { return test::SourceDir() + "/tests/fixtures/bmp/" + name; }

// A binary PPM ("P6 w h 255" and RGB bytes) as opaque pixels.
Bitmap ReadPpm(const std::string& path) {
    const std::string s = test::ReadFileBytes(path);
    // %n stores the number of characters read so far and is not counted in sscanf's result, so
    // three matches is full success.
    int w = 0, h = 0, max = 0, used = 0;
    if (std::sscanf(s.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || max != 255) {
        ADD_FAILURE() << "not a PPM: " << path;
        // ADD_FAILURE records the failure but does not leave the function, so an empty bitmap goes
        // back and the caller's comparison still runs.
        return {};
    }
    // One whitespace byte parts the header from the pixels. "P6 33 17 255" is 12 characters long,
    // so the pixels start at 13.
    const size_t at = static_cast<size_t>(used) + 1;
    // Widening w first makes the whole product size_t, so a large header cannot overflow int
    // before the comparison.
    if (s.size() < at + size_t(w) * h * 3) {
        ADD_FAILURE() << "short PPM: " << path;
        return {};
    }
    Bitmap bm(w, h);
    const auto* p = reinterpret_cast<const uint8_t*>(s.data() + at);
    // The pointer moves on with every pixel and rows have no padding, unlike those of a BMP. The
    // alpha is set to 255 because a PPM has none.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3) bm.SetPixel(x, y, 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2]);
    return bm;
}

std::unique_ptr<Bitmap> FromBytes(const std::string& b) {
    return ReadBmpBytes(reinterpret_cast<const uint8_t*>(b.data()), b.size());
}

// Overwrites four bytes that must already exist; the string does not grow. memcpy allows offsets
// that are not multiples of four, such as 2 and 10. The bytes go in the machine's own order, which
// on a little-endian machine is the order of the BMP header.
void Put32(std::string& s, size_t at, uint32_t v) { std::memcpy(s.data() + at, &v, 4); }
uint32_t Get32(const std::string& s, size_t at) {
    uint32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

TEST(BmpFile, MatchesImageMagick) {
    for (const char* name : {"bpp1", "bpp4", "bpp8", "rle8", "bpp24", "bpp32_fields", "bpp16_565", "os2_core"}) {
        SCOPED_TRACE(name);
        const auto bm = ReadBmpFile(Fixture(std::string(name) + ".bmp"));
        ASSERT_TRUE(bm);
        EXPECT_EQ(test::PictureDifference(*bm, ReadPpm(Fixture(std::string(name) + ".ppm"))), "");
    }
}

TEST(BmpFile, TopDownRowsReadTheSame) {
    std::string b = test::ReadFileBytes(Fixture("bpp24.bmp"));
    const uint32_t off = Get32(b, 10);
    const int w = 33, h = 17;
    // BMP rows are padded to a multiple of four bytes: 33 pixels take 99 bytes and are stored in
    // 100.
    const size_t row = (w * 3 + 3) / 4 * 4;
    std::string flipped = b.substr(0, off);
    // The stored rows run from the bottom up. Copying from the last to the first puts the top row
    // first, each with its padding.
    for (int y = h - 1; y >= 0; --y) flipped += b.substr(off + y * row, row);
    // A negative height, here -17, marks the rows as top-down. With both changes made, the picture
    // must equal the untouched file's.
    Put32(flipped, 22, static_cast<uint32_t>(-h));
    EXPECT_EQ(test::PictureDifference(*FromBytes(flipped), ReadPpm(Fixture("bpp24.ppm"))), "");
}

// A 40-byte header, a palette of `colours` entries (colour i = (i, 2i, 3i)), then `pixels`.
std::string Handmade(int w, int h, int bpp, uint32_t compression, int colours, const std::string& pixels) {
    // 14 bytes of file header and 40 of info header, all zero until filled in below.
    std::string s(54, '\0');
    s[0] = 'B', s[1] = 'M';
    Put32(s, 14, 40);
    Put32(s, 18, static_cast<uint32_t>(w));
    Put32(s, 22, static_cast<uint32_t>(h));
    s[26] = 1;
    s[28] = static_cast<char>(bpp);
    Put32(s, 30, compression);
    Put32(s, 46, static_cast<uint32_t>(colours));
    // Palette entries are stored blue, green, red, zero, so 3i comes first. Each value keeps only
    // its low byte, which lets a test ask for 200 colours.
    for (int i = 0; i < colours; ++i) s += std::string{char(3 * i), char(2 * i), char(i), 0};
    // Taken before the pixels are added, when the size is just where they will start: with 10
    // colours, 54 + 40 = 94. The total size at offset 2 has to wait until they are in.
    Put32(s, 10, static_cast<uint32_t>(s.size()));
    s += pixels;
    Put32(s, 2, static_cast<uint32_t>(s.size()));
    return s;
}

// Gives the pixel that Handmade's palette entry i should read as. It holds for i up to 85, where
// 3i is 255; above that the blue part would run into the green.
uint32_t Colour(int i) { return 0xFF000000u | (i << 16) | ((2 * i) << 8) | (3 * i); }

TEST(BmpFile, APictureOverTheLimitIsRefusedBeforeItIsMade) {
    // Run-length data may end at once, so only the limit bounds what a few bytes may claim.
    const std::string endOfBitmap("\x00\x01", 2);
    test::TempDir dir;
    const std::string path = dir.File("huge.bmp");
    test::WriteFileBytes(path, Handmade(40000, 30000, 8, 1, 1, endOfBitmap));
    try {
        ReadBmpFile(path);
        ADD_FAILURE() << "not refused";
    } catch (const EPictureTooLarge& e) {
        EXPECT_EQ(std::string(e.what()),
                  "This picture claims 40000 x 30000 pixels, more than the 100 megapixels a picture may have\n" + path);
    }
    // Within the limit it is made, and stays blank.
    const auto bm = FromBytes(Handmade(3000, 2000, 8, 1, 1, endOfBitmap));
    ASSERT_TRUE(bm);
    EXPECT_EQ(bm->Width(), 3000);
}

TEST(BmpFile, RunLengthEscapes) {
    // RLE8 4x3: bottom line "run of 3 x 5, then 1 x 6"; next line a delta of (2, 1) right away,
    // so line 1 stays colour 0; top line a literal run 7 8 9 then end of bitmap.
    const std::string rle8("\x03\x05\x01\x06\x00\x00"
                           "\x00\x02\x00\x01"
                           "\x00\x03\x07\x08\x09\x00"
                           "\x00\x01",
                           18);
    // The bytes 00 02 00 01 move 0 right and 1 up, so the literal run starts at column 0 of the
    // top line. Its three values are followed by a padding byte, and column 3 keeps colour 0. The
    // lengths are given to the strings because a literal with zero bytes would otherwise end at
    // the first one.
    auto bm = FromBytes(Handmade(4, 3, 8, 1, 10, rle8));
    const uint32_t expect8[3][4] = {{Colour(7), Colour(8), Colour(9), Colour(0)},
                                    {Colour(0), Colour(0), Colour(0), Colour(0)},
                                    {Colour(5), Colour(5), Colour(5), Colour(6)}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(bm->Pixel(x, y), expect8[y][x]) << x << "," << y;

    // RLE4 5x1: a run of 5 alternating 1 and 2, then over-long literal data is clipped.
    const std::string rle4("\x05\x12\x00\x00\x00\x01", 6);
    // The run byte 0x12 holds two colours, the high half first: 1 2 1 2 1. Only an end of line and
    // an end of bitmap follow.
    bm = FromBytes(Handmade(5, 1, 4, 2, 3, rle4));
    const uint32_t expect4[5] = {Colour(1), Colour(2), Colour(1), Colour(2), Colour(1)};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(bm->Pixel(x, 0), expect4[x]) << x;

    // A run past the right edge and runs past the top neither fault nor wrap.
    const std::string wild("\xFF\x01\x00\x00\xFF\x02\x00\x00\xFF\x03\x00\x02\xFF\xFF\x05\x04", 16);
    // The first run of 255 fills the bottom line and the second the top one. The third starts
    // above the picture, the delta then moves 255 by 255 further, and the last run uses colour 4
    // of a palette that ends at 3.
    bm = FromBytes(Handmade(3, 2, 8, 1, 4, wild));
    EXPECT_EQ(bm->Pixel(0, 1), Colour(1));
    EXPECT_EQ(bm->Pixel(2, 0), Colour(2));
}

TEST(BmpFile, BadFilesAreNotValid) {
    // Two rows of two pixels take 6 bytes each, padded to 8, which makes the 16. This file must
    // read without error, or the refusals below would prove nothing about the changes made to it.
    const std::string good = Handmade(2, 2, 24, 0, 0, std::string(16, '\x40'));
    ASSERT_NO_THROW(FromBytes(good));
    auto with = [&](size_t at, uint32_t v) {
        std::string s = good;
        Put32(s, at, v);
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // "pixels cut" lacks just one byte. The last case declares 200 colours, so its palette would
    // end at 54 + 800 = 854, but only 300 bytes are kept.
    const Case cases[] = {
        {"empty", ""},
        {"not BM", "XY" + good.substr(2)},
        {"header cut", good.substr(0, 30)},
        {"pixels cut", good.substr(0, good.size() - 1)},
        {"header size 20", with(14, 20)},
        {"zero width", with(18, 0)},
        {"negative width", with(18, 0xFFFFFFFFu)},
        {"7 bits", with(28, 7 | (1u << 16))},
        {"JPEG inside", with(30, 4)},
        {"RLE8 at 24 bits", with(30, 1)},
        {"data past the end", with(10, 1000)},
        {"top-down RLE", [] {
             std::string s = Handmade(2, 2, 8, 1, 2, std::string("\x00\x01", 2));
             Put32(s, 22, static_cast<uint32_t>(-2));
             return s;
         }()},
        {"palette past the end", Handmade(2, 2, 8, 0, 200, "").substr(0, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one message, and only EError is caught: an exception of an unrelated
        // type would fail the test.
        try {
            FromBytes(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const EError& e) {
            EXPECT_STREQ(e.what(), "Bitmap image is not valid");
        }
    }
}

// Every cut of a real file either reads or is refused with the reader's own message.
TEST(BmpFile, EveryTruncationIsSafe) {
    for (const char* name : {"bpp4.bmp", "rle8.bmp", "os2_core.bmp"}) {
        const std::string b = test::ReadFileBytes(Fixture(name));
        // Starts with no bytes at all and stops one short of the whole file. A cut that still
        // reads must give the full width, not a narrower picture.
        for (size_t n = 0; n < b.size(); ++n) {
            try {
                auto bm = FromBytes(b.substr(0, n));
                EXPECT_EQ(bm->Width(), 33);
            } catch (const EError& e) {
                EXPECT_STREQ(e.what(), "Bitmap image is not valid");
            }
        }
    }
}

TEST(BmpFile, MissingFileCannotBeOpened) {
    test::TempDir dir;
    // A file that cannot be opened has its own error type, apart from the message for bad
    // contents.
    EXPECT_THROW(ReadBmpFile(dir.File("none.bmp")), EFOpenError);
}

} // namespace
} // namespace tsy
