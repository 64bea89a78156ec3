// The GIF decoder against giflib on files written by ImageMagick and by giflib's encoder,
// and on damaged files.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "images/GifDecoder.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "support/Pictures.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

// Opaque white, the colour of pixels the decoder did not reach.
constexpr uint32_t kBlank = 0xFFFFFFFFu;

std::string Fixture(const std::string& name) { return test::SourceDir() + "/tests/fixtures/gif/" + name; }

// Packs a colour as alpha, red, green and blue from the highest byte down, with full alpha: pure
// red gives 0xFFFF0000.
uint32_t Opaque(const GifColorType& c) { return 0xFF000000u | (c.Red << 16) | (c.Green << 8) | c.Blue; }

// The first image as giflib decodes it, through its local or else the global colour map;
// indices past the map are black, and with no map at all the grey ramp of `rampBits`.
Bitmap GiflibDecode(const std::string& path, int rampBits = 8) {
    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    // On failure an empty bitmap is returned besides the reported error, and the test goes on to
    // its comparison.
    if (!gif) {
        ADD_FAILURE() << "giflib cannot open " << path << ": " << GifErrorString(err);
        return {};
    }
    // DGifSlurp reads the whole file and puts interlaced rows into picture order, so the raster
    // below can be addressed by y directly.
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
        ADD_FAILURE() << "giflib cannot read " << path;
        DGifCloseFile(gif, &err);
        return {};
    }
    const SavedImage& img = gif->SavedImages[0];
    const ColorMapObject* map = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap;
    // The size is that of the image, not of the screen, which may differ.
    const int w = img.ImageDesc.Width, h = img.ImageDesc.Height;
    Bitmap bm(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = img.RasterBits[size_t(y) * w + x];
            uint32_t p = 0xFF000000u;
            if (map) {
                if (i < map->ColorCount) p = Opaque(map->Colors[i]);
            } else {
                // Spreads the indices evenly from black to white. With 3 bits there are eight
                // greys: index 3 gives 3 * 255 / 7 = 109 and index 7 gives 255.
                const uint32_t v = i * 255 / ((1 << rampBits) - 1);
                p = 0xFF000000u | (v << 16) | (v << 8) | v;
            }
            bm.SetPixel(x, y, p);
        }
    DGifCloseFile(gif, &err);
    return bm;
}

bool RowBlank(const Bitmap& bm, int y) {
    for (int x = 0; x < bm.Width(); ++x)
        if (bm.Pixel(x, y) != kBlank) return false;
    return true;
}

// Compares over the width of a, so b must be at least as wide; the tests check the sizes first.
bool RowsEqual(const Bitmap& a, const Bitmap& b, int y) {
    for (int x = 0; x < a.Width(); ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
}

TEST(GifDecoder, FixturesMatchGiflib) {
    struct Case {
        const char* file;
        int width, height;
    };
    const Case cases[] = {
        {"two.gif", 37, 23},                  // 2 colours, application block first
        {"four_interlaced.gif", 61, 47},      // 4 colours, interlaced
        {"sixteen.gif", 50, 40},              //
        {"photo256.gif", 160, 120},           // 256 colours, 12-bit codes and clear codes
        {"photo256_interlaced.gif", 160, 120},
        {"one.gif", 1, 1},
        {"wide.gif", 1201, 5},                // wider than the old 803-pixel row buffer
        {"gif87a.gif", 40, 30},
        {"ext89a.gif", 40, 30},               // graphic control (transparency ignored) and comment
        {"all_ext.gif", 50, 40},              // comment, plain text and application blocks
        {"animated.gif", 30, 20},             // only the first frame
        {"local_only.gif", 24, 16},           // no global table
        {"local_over_global.gif", 24, 16},    // the local table wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Bitmap ours;
        EXPECT_EQ(DecodeGifToBitmap(Fixture(c.file), ours), geNone);
        EXPECT_EQ(ours.Width(), c.width);
        EXPECT_EQ(ours.Height(), c.height);
        // PictureDifference returns an empty text when the pictures agree.
        EXPECT_EQ(test::PictureDifference(ours, GiflibDecode(Fixture(c.file))), "");
    }
}

TEST(GifDecoder, WithoutAnyColourTableUsesAGreyRamp) {
    Bitmap ours;
    // The error is returned although the picture is complete. The 3 passed to GiflibDecode makes
    // the reference use a ramp of eight greys.
    EXPECT_EQ(DecodeGifToBitmap(Fixture("no_table.gif"), ours), geNoColorTable);
    EXPECT_EQ(test::PictureDifference(ours, GiflibDecode(Fixture("no_table.gif"), 3)), "");
}

// Images written by giflib's own encoder: every colour depth, interlaced and not, with a
// global or a local table, sizes from one pixel up.
TEST(GifDecoder, GiflibEncodedImagesRoundTrip) {
    struct Case {
        int bits, width, height;
        bool interlaced, local;
    };
    const Case cases[] = {
        {1, 1, 1, false, false},   {1, 300, 200, false, false}, {1, 97, 13, true, true},
        {2, 64, 64, true, false},  {4, 255, 3, false, true},    {4, 123, 77, true, false},
        {8, 333, 222, false, false}, {8, 517, 9, true, true},   {8, 2, 1000, false, false},
        {3, 7, 10, true, false},   {8, 9, 2, true, false},
    };
    test::TempDir dir;
    // A fixed seed keeps the pictures the same from run to run.
    std::mt19937 rng(42);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                     (c.interlaced ? " interlaced" : "") + (c.local ? " local" : ""));
        const int colours = 1 << c.bits;
        std::vector<GifColorType> rgb(colours);
        for (auto& e : rgb) e = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
        // Runs as well as noise, so that both short and long strings occur.
        std::vector<GifPixelType> pix(size_t(c.width) * c.height);
        // The pixels are cut into stretches of 97. Every third stretch, starting with the first,
        // is noise; in the others the colour changes every 31 pixels. Pixel 97, for example, lies
        // in the second stretch and gets colour 97 / 31 = 3, taken modulo the number of colours.
        for (size_t i = 0; i < pix.size(); ++i) pix[i] = (i / 97) % 3 == 0 ? GifPixelType(rng() % colours) : GifPixelType((i / 31) % colours);

        const std::string path = dir.File("enc.gif");
        int err = 0;
        GifFileType* gif = EGifOpenFileName(path.c_str(), false, &err);
        ASSERT_NE(gif, nullptr);
        ColorMapObject* map = GifMakeMapObject(colours, rgb.data());
        // The table goes either here or into the image descriptor, so each file has exactly one.
        ASSERT_EQ(EGifPutScreenDesc(gif, c.width, c.height, c.bits, 0, c.local ? nullptr : map), GIF_OK);
        ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, c.width, c.height, c.interlaced, c.local ? map : nullptr), GIF_OK);
        std::vector<int> order;
        // EGifPutLine writes rows in the order they are handed over, so for an interlaced file the
        // caller has to sort them into the four passes. A height of 10 gives 0, 8, then 4, then 2,
        // 6, then 1, 3, 5, 7, 9.
        if (c.interlaced) {
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = start[p]; y < c.height; y += step[p]) order.push_back(y);
        } else {
            for (int y = 0; y < c.height; ++y) order.push_back(y);
        }
        for (int y : order) ASSERT_EQ(EGifPutLine(gif, pix.data() + size_t(y) * c.width, c.width), GIF_OK);
        // Has to come before the decoding, since it finishes and closes the file.
        ASSERT_EQ(EGifCloseFile(gif, &err), GIF_OK);
        // giflib made its own copies of the table, so this one still belongs to the test.
        GifFreeMapObject(map);

        Bitmap ours;
        EXPECT_EQ(DecodeGifToBitmap(path, ours), geNone);
        // Built from the source pixels and not from the file, so an error that the decoder shared
        // with giflib's reader would show as well.
        Bitmap expected(c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) expected.SetPixel(x, y, Opaque(rgb[pix[size_t(y) * c.width + x]]));
        EXPECT_EQ(test::PictureDifference(ours, expected), "");
        EXPECT_EQ(test::PictureDifference(ours, GiflibDecode(path)), "");
    }
}

// Large pictures are made at test time, not kept in the tree.
TEST(GifDecoder, LargeImagesMadeByImageMagickMatchGiflib) {
    test::TempDir dir;
    struct Case {
        const char* name;
        const char* args;
    };
    const Case cases[] = {
        {"photo.gif", "-seed 3 -size 3000x2000 plasma:fractal -colors 256"},
        {"flat_interlaced.gif", "-size 3000x2000 xc:white -fill red -draw 'circle 1500,1000 1500,100' -fill blue "
                                "-draw 'rectangle 100,100 900,1900' -colors 16 -interlace GIF"},
        {"flat.gif", "-size 3000x2000 xc:white -fill '#3060a0' -draw 'circle 1500,1000 1500,150' -fill '#c04020' "
                     "-draw 'rectangle 200,200 1100,1800' -colors 256"},
        {"two.gif", "-seed 4 -size 1500x1100 plasma:fractal -colors 2"},
        {"four_interlaced.gif", "-seed 5 -size 999x1001 plasma:fractal -colors 4 -interlace GIF"},
    };
    // The environment variable names another program to run in place of convert.
    const char* convert = std::getenv("TESSANY_CONVERT");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        const std::string cmd = std::string(convert ? convert : "convert") + " " + c.args + " '" + path + "'";
        // The first command that fails skips the rest of the test, including the pictures not yet
        // made.
        if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "ImageMagick's convert is not available";
        Bitmap ours;
        EXPECT_EQ(DecodeGifToBitmap(path, ours), geNone);
        EXPECT_EQ(test::PictureDifference(ours, GiflibDecode(path)), "");
    }
}

TEST(GifDecoder, DamagedFilesKeepWhatDecodes) {
    Bitmap intact;
    ASSERT_EQ(DecodeGifToBitmap(Fixture("photo256.gif"), intact), geNone);
    struct Case {
        const char* file;
        int error;
    };
    // The first rows match the intact picture, then at most one partly decoded row, then blank.
    const Case cases[] = {{"truncated.gif", geEmptyBlock}, {"zero_block.gif", geEmptyBlock}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Bitmap bm;
        EXPECT_EQ(DecodeGifToBitmap(Fixture(c.file), bm), c.error);
        ASSERT_EQ(bm.Width(), 160);
        ASSERT_EQ(bm.Height(), 120);
        // Counts the rows that match the intact picture. If rows 0 to 59 match, y stops at 60;
        // that row may be partly decoded and is passed over, and rows 61 to 119 have to be blank.
        int y = 0;
        while (y < bm.Height() && RowsEqual(bm, intact, y)) ++y;
        EXPECT_GT(y, 0);
        // A picture that matched to the last row would mean the damage had no effect.
        EXPECT_LT(y, bm.Height());
        for (++y; y < bm.Height(); ++y) EXPECT_TRUE(RowBlank(bm, y)) << "row " << y;
    }
    {
        // A damaged code stream decodes to something of the right size, without a fault.
        Bitmap bm;
        // Which error is returned is left open; it must be some error, with the size right and at
        // least the first row intact.
        EXPECT_NE(DecodeGifToBitmap(Fixture("corrupt_lzw.gif"), bm), geNone);
        EXPECT_EQ(bm.Width(), 160);
        EXPECT_EQ(bm.Height(), 120);
        EXPECT_TRUE(RowsEqual(bm, intact, 0));
    }
    {
        Bitmap bm;
        // The code size follows the image descriptor, so the bitmap already has its size when the
        // error is found, but no row has been filled.
        EXPECT_EQ(DecodeGifToBitmap(Fixture("bad_codesize.gif"), bm), geCodeSize);
        ASSERT_EQ(bm.Width(), 50);
        ASSERT_EQ(bm.Height(), 40);
        for (int y = 0; y < bm.Height(); ++y) EXPECT_TRUE(RowBlank(bm, y));
    }
}

// Inputs the fuzz harness grew, each reaching one of the recorded errors.
TEST(GifDecoder, FuzzFindingsDecodeSafely) {
    struct Case {
        const char* file;
        int error, width, height;
    };
    // The last of these has a width but no rows, so even an image of height 0 must keep the width
    // it was given.
    const Case cases[] = {
        {"fuzz-bad-code.gif", geBadCode, 51, 40},
        {"fuzz-table-full.gif", geTableFull, 160, 120},
        {"fuzz-no-rows.gif", geNoColorTable, 11264, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Bitmap bm;
        EXPECT_EQ(DecodeGifToBitmap(Fixture(c.file), bm), c.error);
        EXPECT_EQ(bm.Width(), c.width);
        EXPECT_EQ(bm.Height(), c.height);
    }
}

// A size the file's bytes could never fill, or past the limit, is refused before the bitmap
// is made, with the file named.
TEST(GifDecoder, SizesThatCannotBeRealAreRefused) {
    // The screen and image descriptors of a w x h image, then a byte of code size and n bytes
    // of data.
    auto file = [](int w, int h, size_t n) {
        std::string s = "GIF89a";
        // The length is passed because the literals contain zero bytes, at which the constructor
        // would otherwise stop.
        s += std::string("\x01\x00\x01\x00\x00\x00\x00", 7);
        s += std::string("\x2C\x00\x00\x00\x00", 5);
        // Sizes are stored with the low byte first: 9000 is 0x2328 and is written as 28 23.
        s += static_cast<char>(w & 0xFF), s += static_cast<char>(w >> 8);
        s += static_cast<char>(h & 0xFF), s += static_cast<char>(h >> 8);
        s += std::string("\x00\x02", 2);
        // Writes n - 1 blocks holding a single zero byte, then the empty block that ends the data.
        // For n = 6 this is 5 * 2 + 1 = 11 bytes; with the signature (6), the screen (7), the
        // descriptor (10), the code size and the trailer the file has 36.
        for (size_t i = 0; i < n; ++i) s += n - i > 1 ? std::string("\x01\x00", 2) : std::string(1, '\0');
        return s + ";";
    };
    // The two reasons are kept apart by the numbers: 9000 x 9000 is 81 megapixels, under the limit
    // of 100, and is refused for its few bytes, while 65535 x 65535 is over the limit whatever the
    // length of the file.
    const struct {
        const char* what;
        std::string bytes;
        std::string reason; // "" when it decodes
    } cases[] = {
        {"9000 x 9000 in 36 bytes", file(9000, 9000, 6), "more than its 36 bytes can hold"},
        {"found by the fuzzer: 37 x 64263 in 23 bytes", test::ReadFileBytes(Fixture("fuzz-tall-short.gif")),
         "more than its 23 bytes can hold"},
        {"found by the fuzzer: 6 x 17410 in 24 bytes", test::ReadFileBytes(Fixture("fuzz-code-size.gif")),
         "more than its 24 bytes can hold"},
        {"past the limit however long", file(65535, 65535, 40000), "more than the 100 megapixels a picture may have"},
        {"a small picture with little data", file(20, 20, 5), ""},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("claim.gif");
        test::WriteFileBytes(path, c.bytes);
        Bitmap bm;
        if (c.reason.empty()) {
            // Whether the data fills the picture does not matter here; the size must be accepted
            // and a bitmap made.
            EXPECT_NO_THROW(DecodeGifToBitmap(path, bm));
            EXPECT_FALSE(bm.Empty());
            continue;
        }
        try {
            DecodeGifToBitmap(path, bm);
            ADD_FAILURE() << "not refused";
        } catch (const EPictureTooLarge& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            // The path stands on a line of its own after the reason.
            EXPECT_NE(std::string(e.what()).find("\n" + path), std::string::npos) << e.what();
        }
        EXPECT_TRUE(bm.Empty());
        // The same bytes decoded from memory are refused with a return value, where the function
        // taking a file name throws.
        EXPECT_EQ(DecodeGifBytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), bm), geTooLarge);
    }
}

// Every cut of a small file decodes without a fault, to a size that is either none or the
// image's own.
TEST(GifDecoder, EveryTruncationIsSafe) {
    const std::string bytes = test::ReadFileBytes(Fixture("four_interlaced.gif"));
    ASSERT_FALSE(bytes.empty());
    // Runs from no bytes at all up to the complete file, whose result must be free of errors. For
    // the shorter lengths the error code is left open.
    for (size_t n = 0; n <= bytes.size(); ++n) {
        Bitmap bm;
        const int e = DecodeGifBytes(reinterpret_cast<const uint8_t*>(bytes.data()), n, bm);
        EXPECT_TRUE(bm.Empty() || (bm.Width() == 61 && bm.Height() == 47)) << n;
        if (n == bytes.size()) {
            EXPECT_EQ(e, geNone);
        }
    }
}

TEST(GifDecoder, HandMadeStreams) {
    // "GIF89a", a 3x2 screen with a 2-entry global table, then `tail`.
    auto file = [](const std::string& tail) {
        std::string s = "GIF89a";
        // The byte 0x80 announces a global table, and its low bits, being 0, give it two entries:
        // black and white, added next.
        s += std::string("\x03\x00\x02\x00\x80\x00\x00", 7);
        s += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
        return s + tail;
    };
    const std::string descriptor("\x2C\x00\x00\x00\x00\x03\x00\x02\x00\x00", 10);
    struct Case {
        const char* what;
        std::string bytes;
        int error, width, height;
    };
    // With code size 2 the codes start 3 bits wide, with 4 for clear and 5 for end, and are read
    // from the low bits up. 0x2C is 00 101 100 in binary and so gives 4, then 5. In the extension
    // case "ab" is a separate literal, because a and b are hex digits and would be taken into the
    // escape before them.
    const Case cases[] = {
        {"not a GIF", "PNG89a" + file("").substr(6), geSignature, 0, 0},
        {"empty file", "", geSignature, 0, 0},
        {"trailer only", file("\x3B"), geNoImage, 0, 0},
        {"header cut short", file("").substr(0, 10), geNoImage, 0, 0},
        {"extension never ends", file(std::string("\x21\xFE\x05", 3) + "ab"), geNoImage, 0, 0},
        {"no data", file(descriptor), geEmptyBlock, 3, 2},
        {"code size 1", file(descriptor + std::string("\x01\x02\x4C\x01\x00\x3B", 6)), geCodeSize, 3, 2},
        {"code size 12", file(descriptor + std::string("\x0C\x02\x4C\x01\x00\x3B", 6)), geCodeSize, 3, 2},
        // clear, then end: 3-bit codes 4, 5
        {"end after clear", file(descriptor + std::string("\x02\x01\x2C\x00\x3B", 5)), geBadCode, 3, 2},
        // clear, then code 7 which no table holds
        {"bad first code", file(descriptor + std::string("\x02\x01\x3C\x00\x3B", 5)), geBadCode, 3, 2},
        {"zero width", file(std::string("\x2C\x00\x00\x00\x00\x00\x00\x02\x00\x00\x02\x01\x2C\x00\x3B", 15)), geNone, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with a size of its own, so that the cases expecting 0 x 0 show that the decoder
        // clears what the bitmap held before.
        Bitmap bm(5, 5);
        EXPECT_EQ(DecodeGifBytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), bm), c.error);
        EXPECT_EQ(bm.Width(), c.width);
        EXPECT_EQ(bm.Height(), c.height);
    }
    // A bad first code counts as colour 0.
    Bitmap bm;
    // 0x3C is 00 111 100 in binary: code 4, then 7. Pixel 0 takes colour 0 of the table, which is
    // black, and decoding stops there, leaving pixel 1 blank.
    const std::string bad = file(descriptor + std::string("\x02\x01\x3C\x00\x3B", 5));
    DecodeGifBytes(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), bm);
    EXPECT_EQ(bm.Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(bm.Pixel(1, 0), kBlank);
}

TEST(GifDecoder, RefusesImagesOverTheCallersLimit) {
    const std::string bytes = test::ReadFileBytes(Fixture("photo256.gif"));
    Bitmap bm;
    // The last argument is the largest number of pixels allowed. The picture has 19200: a limit of
    // 19199 refuses it, and a limit of exactly 19200 lets it through.
    EXPECT_EQ(DecodeGifBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), bm, 160 * 120 - 1), geTooLarge);
    EXPECT_TRUE(bm.Empty());
    EXPECT_EQ(DecodeGifBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), bm, 160 * 120), geNone);
}

// Notes the calls in order, so that a test can see the busy state switched on and off again.
class BusyCounter : public Services {
public:
    void SetBusy(bool busy) override { calls.push_back(busy); }
    std::vector<bool> calls;
};

TEST(GifDecoder, AddsTheExtensionAndShowsTheBusyCursor) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File("castle.gif"), test::ReadFileBytes(Fixture("sixteen.gif")));
    BusyCounter busy;
    // busy is a local object, so the platform has to be reset before it goes out of scope.
    SetPlatform(&busy);
    Bitmap bm;
    // The name is given without its extension, while the file on disk is castle.gif.
    EXPECT_EQ(DecodeGifToBitmap(dir.File("castle"), bm), geNone);
    SetPlatform(nullptr);
    EXPECT_EQ(bm.Width(), 50);
    EXPECT_EQ(busy.calls, (std::vector<bool>{true, false}));
}

} // namespace
} // namespace tsy
