/*
 * Checks backdrop files from their bytes up to a whole world. The first tests compare
 * WriteBackdropFile and ReadBackdropHeader with headers built by hand, in the current form and the
 * older one, and then look at bad, held and failing files. The later ones construct TBackdropLayer
 * beside small pictures, and save and reopen a world to see which values come from the backdrop
 * file and which from the world file. Messages are caught by the fixture's scripted dialogs.
 */
#include "world/Backdrop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include "mapstore/MapDatabase.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/System.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "world/ValueStream.h"
#include "world/WorldFile.h"

namespace tsy {
namespace {

// The number's bytes as they lie in memory, so the expected files follow the byte order of the
// machine running the test.
std::string F64(double v) {
    return std::string(reinterpret_cast<const char*>(&v), 8);
}
std::string I32(int32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}
// Both signatures are 23 bytes long, 21 characters between two control bytes, so the fields start
// at the same offset in either form.
const std::string kCurrent = std::string("\x16Tessany Backdrop v1.0\x1A", 23);
const std::string kOld = std::string("\x16Tessany Backdrop file\x1A", 23);

// A 1 x 1 Windows bitmap of one colour (24 bits a pixel).
std::string OnePixelBmp(uint8_t r, uint8_t g, uint8_t b) {
    // 58 is the whole size: 14 bytes of file header, 40 of information header and 4 of pixel data.
    // The pixels therefore start at 54.
    std::string s = "BM" + I32(58) + I32(0) + I32(54);
    s += I32(40) + I32(1) + I32(1) + std::string("\x01\x00\x18\x00", 4) + I32(0) + I32(4) + I32(0) + I32(0) +
         I32(0) + I32(0);
    // A pixel is stored blue first, and the zero fills the three-byte row up to four.
    s += std::string{static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), 0};
    return s;
}
// A 1 x 1 GIF whose one pixel is colour 0 of its table, red.
const std::string kRedGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                          35);

class BackdropTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Drawing state and the layer search path outlive a test, so each one starts by resetting
        // them.
        ResetDrawingState();
        ResetLayerSearchPath();
    }
    void TearDown() override {
        // Turns off the failure that WriteFailureWarns sets, so that it cannot strike a write in a
        // later test.
        FileStream::FailNthWrite(0);
        ResetLayerSearchPath();
    }
    // Left, top, right, bottom, the order of the expected arrays; the overload below does the same
    // for a layer.
    std::array<int32_t, 4> Corners(const TBackdropHeader& h) {
        return {h.TopLeftX, h.TopLeftY, h.BottomRightX, h.BottomRightY};
    }
    std::array<int32_t, 4> Corners(const TBackdropLayer& b) {
        return {b.TopLeftX, b.TopLeftY, b.BottomRightX, b.BottomRightY};
    }
    test::TempDir dir;
    // A new responder for each test, so Messages holds just what that test caused.
    test::ScriptedDialogs dialogs;
    Tworld world;
};

TEST_F(BackdropTest, WritesTheCurrentFormOverTheStart) {
    const std::string name = dir.File("plan.lyb");
    WriteBackdropFile(name, 2000.5, 1000, 3000, -4000.25, 7, 250000000, -2);
    // The four corner values are doubles in the order of the arguments, then come the two zoom
    // limits and the level as one signed byte, where FE is -2. That makes 23 + 32 + 8 + 1 = 64
    // bytes.
    const std::string expected = kCurrent + F64(2000.5) + F64(1000) + F64(3000) + F64(-4000.25) + I32(7) +
                                 I32(250000000) + std::string(1, '\xFE');
    ASSERT_EQ(expected.size(), BackdropFileSize);
    EXPECT_EQ(test::ReadFileBytes(name), expected);

    // A longer file keeps what lies past the header.
    test::WriteFileBytes(name, std::string(80, 'z'));
    // Of the 80 bytes the first 64 are replaced and 16 remain, which shows that an existing file
    // is not truncated.
    WriteBackdropFile(name, 2000.5, 1000, 3000, -4000.25, 7, 250000000, -2);
    EXPECT_EQ(test::ReadFileBytes(name), expected + std::string(16, 'z'));
}

TEST_F(BackdropTest, ReadsBothForms) {
    // Current form: user coordinates with Y growing upwards, converted with the world's.
    const auto [ulx, uly] = world.UserFromWorld(1000, 2000);
    const auto [ubx, uby] = world.UserFromWorld(90000, 80000);
    // Mind the argument order: top Y, left X, right X, bottom Y.
    WriteBackdropFile(dir.File("new.lyb"), uly, ulx, ubx, uby, 5, 6000, 3);
    const TBackdropHeader h = ReadBackdropHeader(dir.File("new.lyb"), world);
    EXPECT_EQ(Corners(h), (std::array<int32_t, 4>{1000, 2000, 90000, 80000}));
    EXPECT_EQ(h.MinZoom, 5);
    EXPECT_EQ(h.MaxZoom, 6000);
    EXPECT_EQ(h.Level, 3);
    EXPECT_FALSE(h.OldForm);

    // Older form: world coordinates as they stand, whatever the user coordinates.
    world.ScaleX = 7;
    // Here the corners are four 32-bit integers in the order left, top, right, bottom, so this
    // form takes 23 + 16 + 8 + 1 = 48 bytes.
    test::WriteFileBytes(dir.File("old.lyb"), kOld + I32(11) + I32(22) + I32(33) + I32(44) + I32(1) + I32(2) +
                                                  std::string(1, '\x81'));
    const TBackdropHeader o = ReadBackdropHeader(dir.File("old.lyb"), world);
    EXPECT_EQ(Corners(o), (std::array<int32_t, 4>{11, 22, 33, 44}));
    EXPECT_EQ(o.MinZoom, 1);
    EXPECT_EQ(o.MaxZoom, 2);
    // The level byte 81 is read as signed: 129 - 256 = -127.
    EXPECT_EQ(o.Level, -127);
    EXPECT_TRUE(o.OldForm);
}

TEST_F(BackdropTest, CornersFollowTheUserCoordinatesInForceWhenRead) {
    // User coordinates are world times scale plus offset: X 10 gives 2 * 10 + 100 = 120, and Y 20
    // gives -2 * 20 + 1000 = 960.
    world.ScaleX = 2; // user units per world unit
    world.OffsetX = 100;
    world.ScaleY = -2;
    world.OffsetY = 1000;
    // Registered at world (10, 20) .. (50, 60).
    WriteBackdropFile(dir.File("p.lyb"), 960, 120, 200, 880, 0, WorldMax, 0);
    EXPECT_EQ(Corners(ReadBackdropHeader(dir.File("p.lyb"), world)),
              (std::array<int32_t, 4>{10, 20, 50, 60}));
    // The user now calls the same place by other numbers: the picture moves with them.
    world.ScaleX = 4;
    world.OffsetX = 0;
    world.ScaleY = 1;
    world.OffsetY = 0;
    // The stored numbers are the same but now convert as 120 / 4 = 30 and 200 / 4 = 50, with Y
    // unchanged. Top 960 lies beyond bottom 880, and the corners are not put in order.
    EXPECT_EQ(Corners(ReadBackdropHeader(dir.File("p.lyb"), world)),
              (std::array<int32_t, 4>{30, 960, 50, 880}));
}

TEST_F(BackdropTest, BadFilesGiveTheirMessages) {
    // Full length at 23 + 41 = 64 bytes, so the signature alone is what gets refused.
    test::WriteFileBytes(dir.File("x.lyb"),
                         std::string("\x16Tessany Backdrop v1.1\x1A", 23) + std::string(41, '\0'));
    EXPECT_THROW(ReadBackdropHeader(dir.File("x.lyb"), world), EAbort);
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"This file is NOT a Tessany backdrop file"});
    EXPECT_EQ(dialogs.Messages[0].Kind, MsgKind::Warning);

    // Lengths 0, 10, 63 and 47: nothing at all, a cut signature, and each form one byte short of
    // its 64 or 48.
    const struct {
        std::string bytes;
    } shortFiles[] = {
        {""}, {kCurrent.substr(0, 10)}, {kCurrent + std::string(40, '\0')}, {kOld + std::string(24, '\0')}};
    for (const auto& c : shortFiles) {
        test::WriteFileBytes(dir.File("s.lyb"), c.bytes);
        try {
            ReadBackdropHeader(dir.File("s.lyb"), world);
            ADD_FAILURE() << c.bytes.size();
        } catch (const EStreamError& e) {
            EXPECT_STREQ(e.what(), "Stream read error");
        }
    }
    try {
        ReadBackdropHeader(dir.File("none.lyb"), world);
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.what(), "Cannot open file " + dir.File("none.lyb"));
    }
    // Still the one message from the wrong signature; short and missing files are reported by
    // exception alone.
    EXPECT_EQ(dialogs.Messages.size(), 1u);
}

TEST_F(BackdropTest, ReadOnlyBackdropFilesStillRead) {
    WriteBackdropFile(dir.File("ro.lyb"), 0, 0, 10, -10, 0, 5, 1);
    // Held by a writer that denies others write access (as a read-only file denies it).
    FileStream holder(dir.File("ro.lyb"), FileStream::Mode::ReadWrite);
    // The holder stays open to the end of the test, so both reads meet a file that is open for
    // writing, the second one with its write permission gone as well.
    EXPECT_EQ(ReadBackdropHeader(dir.File("ro.lyb"), world).Level, 1);
    ::chmod(dir.File("ro.lyb").c_str(), 0444);
    EXPECT_EQ(ReadBackdropHeader(dir.File("ro.lyb"), world).MaxZoom, 5);
}

TEST_F(BackdropTest, WriteFailureWarns) {
    // The very first write fails, and the caller gets the warning followed by EAbort rather than
    // the stream's own error.
    FileStream::FailNthWrite(1);
    EXPECT_THROW(WriteBackdropFile(dir.File("w.lyb"), 0, 0, 1, 1, 0, 1, 0), EAbort);
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Cannot write to this Tessany backdrop file"});
}

TEST_F(BackdropTest, LayerTakesItsPictureAndRegistration) {
    const std::string name = dir.File("castle.lyb");
    // In a fresh world user X equals world X and user Y is 250000000 minus world Y, so these
    // arguments stand for the corners (10, 20) and (30, 40).
    WriteBackdropFile(name, 250000000 - 20, 10, 30, 250000000 - 40, 3, 900, -1);
    test::WriteFileBytes(dir.File("castle.gif"), kRedGif);

    // Only a GIF (lower-case extension): its picture.
    {
        TBackdropLayer layer(name, world);
        EXPECT_EQ(layer.Kind, lkBackdrop);
        ASSERT_EQ(layer.Bitmap->Width(), 1);
        EXPECT_EQ(layer.Bitmap->Pixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(Corners(layer), (std::array<int32_t, 4>{10, 20, 30, 40}));
        EXPECT_EQ(layer.MinZoom, 3);
        EXPECT_EQ(layer.MaxZoom, 900);
        EXPECT_EQ(layer.Level, -1);
        EXPECT_TRUE(layer.Placed());
    }
    // A bitmap beside it wins over the GIF.
    test::WriteFileBytes(dir.File("Castle.Bmp"), OnePixelBmp(0x30, 0x20, 0x10));
    {
        TBackdropLayer layer(name, world);
        ASSERT_EQ(layer.Bitmap->Width(), 1);
        // Pixels read as alpha, red, green, blue, so 302010 is the bitmap's colour and not the
        // GIF's red. Castle.Bmp was found for castle.lyb in spite of its capitals.
        EXPECT_EQ(layer.Bitmap->Pixel(0, 0), 0xFF302010u);
    }
    // Neither picture: an empty one, and the header's corners.
    files::Delete(dir.File("Castle.Bmp"));
    files::Delete(dir.File("castle.gif"));
    {
        TBackdropLayer layer(name, world);
        // Bitmap is an empty picture here, not a null pointer, so it can be asked without a check.
        EXPECT_TRUE(layer.Bitmap->Empty());
        EXPECT_EQ(Corners(layer), (std::array<int32_t, 4>{10, 20, 30, 40}));
    }
    // No backdrop file: not placed. No name: no picture, corners 0.
    EXPECT_FALSE(TBackdropLayer(dir.File("nothing.lyb"), world).Placed());
    TBackdropLayer none("", world);
    EXPECT_TRUE(none.Bitmap->Empty());
    EXPECT_EQ(Corners(none), (std::array<int32_t, 4>{0, 0, 0, 0}));
}

TEST_F(BackdropTest, APictureTooLargeToBeRealIsNamedAndLeftOut) {
    const std::string name = dir.File("castle.lyb");
    WriteBackdropFile(name, 250000000 - 20, 10, 30, 250000000 - 40, 3, 900, -1);
    // The 35-byte GIF with its sizes changed to 30000 x 30000.
    std::string gif = kRedGif;
    // Offsets 6 and 8 are the width and height of the GIF's screen, 24 and 26 those of its image.
    // They are stored low byte first: 30 75 is 0x7530 = 30000.
    for (size_t at : {6, 8, 24, 26}) gif[at] = '\x30', gif[at + 1] = '\x75';
    test::WriteFileBytes(dir.File("castle.gif"), gif);
    TBackdropLayer layer(name, world);
    EXPECT_TRUE(layer.Bitmap->Empty());
    EXPECT_EQ(Corners(layer), (std::array<int32_t, 4>{10, 20, 30, 40})) << "the layer opens all the same";
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Text, "This picture claims 30000 x 30000 pixels, more than the 100 megapixels a "
                                        "picture may have\n" + dir.File("castle.gif"));
    EXPECT_EQ(dialogs.Messages[0].Kind, MsgKind::Warning);
}

TEST_F(BackdropTest, FileCornersWinOverTheWorldFiles) {
    const std::string name = dir.File("plan.lyb");
    WriteBackdropFile(name, 250000000 - 200, 100, 300, 250000000 - 400, 0, WorldMax, 4);
    auto layer = std::make_unique<TBackdropLayer>(name, world);
    // Whatever the world file says of the corners and level...
    layer->TopLeftX = 1;
    layer->TopLeftY = 2;
    layer->BottomRightX = 3;
    layer->BottomRightY = 4;
    layer->Level = -9;
    layer->MaxZoom = 777;
    world.AddLayer(name, std::move(layer));
    SaveWorldFile(dir.File("w.wld"), world, nullptr);

    Tworld back;
    OpenWorldFile(dir.File("w.wld"), back, nullptr);
    ASSERT_EQ(back.MapLayers.Count(), 1);
    // The cast holds because the one layer saved was a backdrop.
    const auto& b = *static_cast<TBackdropLayer*>(back.MapLayers.Objects(0));
    // ...the backdrop file's registration holds; the zoom range comes from the world file.
    EXPECT_EQ(Corners(b), (std::array<int32_t, 4>{100, 200, 300, 400}));
    EXPECT_EQ(b.Level, 4);
    // 777 was set in memory alone, while plan.lyb holds WorldMax, so it can have come back only
    // through the world file.
    EXPECT_EQ(b.MaxZoom, 777);
}

TEST_F(BackdropTest, ABadBackdropFileIsNamedAndLeftOutOfTheWorld) {
    // 64 bytes is a full header, so the file fails on its signature and not for being short.
    test::WriteFileBytes(dir.File("bad.lyb"), std::string(64, 'x'));
    // Made without a file name, so the bad contents are not met until the world is opened.
    world.AddLayer(dir.File("bad.lyb"), std::make_unique<TBackdropLayer>());
    WriteBackdropFile(dir.File("good.lyb"), 0, 0, 10, 10, 0, 1000, 0);
    world.AddLayer(dir.File("good.lyb"), std::make_unique<TBackdropLayer>());
    SaveWorldFile(dir.File("w.wld"), world, nullptr);
    Tworld back;
    EXPECT_NO_THROW(OpenWorldFile(dir.File("w.wld"), back, nullptr));
    // The reader's own text becomes the last line of a single message instead of a dialog of its
    // own, and opening goes on to the next layer.
    EXPECT_EQ(dialogs.Texts(),
              std::vector<std::string>{"Left out, as it cannot be read:\n" + dir.File("bad.lyb") +
                                       "\nThis file is NOT a Tessany backdrop file"});
    ASSERT_EQ(back.MapLayers.Count(), 1);
    EXPECT_EQ(back.MapLayers.Strings(0), dir.File("good.lyb"));
}

} // namespace
} // namespace tsy
