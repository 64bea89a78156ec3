/*
 * Tests the file that stores a player's display settings and fog areas, and the fog itself. Sample
 * and SampleBytes describe the same content, once as objects and once as bytes, and must be
 * changed together. The damage test alters SampleBytes at fixed offsets, so a change of layout
 * moves those offsets too.
 */
#include "player/PlayerFile.h"

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

// One display setting of each kind and a level with a rectangle and a polygon.
TPlayerFile Sample() {
    TPlayerFile f;
    f.Display.Open = true;
    f.Display.FullScreen = true;
    // Four different bytes, so the stored order 33 22 11 00 proves that the lowest byte comes
    // first.
    f.Display.FogColour = 0x00112233;
    f.Display.PinnedView = {1920, 5000, 100, 200, -2};
    f.Display.Left = 10;
    f.Display.Top = 20;
    f.Display.Width = 800;
    f.Display.Height = 600;
    f.Display.Screen = "TV";
    // The corners are given in reverse on purpose: the stored bytes hold them sorted, 100, 200 and
    // then 300, 400.
    f.Fog.Add(-2, TFogArea::Rectangle(foReveal, {300, 400, 100, 200}));
    f.Fog.Add(-2, TFogArea::Polygon(foHide, {{1, 2}, {3, 4}, {5, 6}}));
    return f;
}

std::vector<uint8_t> SampleBytes() {
    // Offsets used by the damage test: flags at 6, pinned view from 11, window from 28, level
    // count at 47, level at 49, its area count at 50, and the first area from 52 with its corners
    // from 56. The polygon's corners run from 76 to the end at 100.
    return {
        'T',  'F',  'O',  'G',  1,    0, // signature, version
        0x05,                            // open, full screen
        0x33, 0x22, 0x11, 0x00,          // fog colour
        0x80, 0x07, 0,    0,    0x88, 0x13, 0, 0, 100,  0,    0, 0, 200,  0,    0, 0, 0xFE, // pinned view
        10,   0,    0,    0,    20,   0,    0, 0, 0x20, 0x03, 0, 0, 0x58, 0x02, 0, 0,       // window
        2,    'T',  'V',                                                                    // screen
        1,    0,                                                                            // one level
        0xFE, 2,    0, // level -2, two areas
        1,    0,    2,    0,    100,  0,    0, 0, 200,  0,    0, 0, 0x2C, 1,    0, 0, 0x90, 1, 0, 0, // reveal
                                                                                                     // rectangle
        0,    1,    3,    0,    1,    0,    0, 0, 2,    0,    0, 0, 3,    0,    0, 0, 4,    0, 0, 0, 5,
        0,    0,    0,    6,    0,    0,    0};
}

TEST(PlayerFile, IsWrittenByteForByteAndReadsBack) {
    EXPECT_EQ(EncodePlayerFile(Sample()), SampleBytes());
    EXPECT_EQ(DecodePlayerFile(SampleBytes()), Sample());
    const std::vector<uint8_t> empty = EncodePlayerFile(TPlayerFile{});
    // Signature, version, flags, fog colour, pinned view, window, an empty screen name's length
    // byte, and a level count of 0: 47 bytes.
    EXPECT_EQ(empty.size(), 4u + 2 + 1 + 4 + 17 + 16 + 1 + 2);
    EXPECT_EQ(DecodePlayerFile(empty), TPlayerFile{});

    test::TempDir dir;
    const std::string path = dir.File("keep.FOG");
    WritePlayerFile(path, Sample());
    EXPECT_EQ(ReadPlayerFile(path), Sample());
}

TEST(PlayerFile, LivesBesideTheWorldUnderAnyCaseOfItsExtension) {
    test::TempDir dir;
    // Asked before any fog file exists, this gives the default upper-case extension. Once keep.fog
    // is there, its spelling wins, so that saving does not leave a second file beside it.
    EXPECT_EQ(PlayerFileName(dir.File("keep.wld")), dir.File("keep.FOG"));
    test::WriteFileBytes(dir.File("keep.fog"), "");
    EXPECT_EQ(PlayerFileName(dir.File("keep.wld")), dir.File("keep.fog"));
}

TEST(PlayerFile, DamagedFilesAreReportedWithWhatIsWrong) {
    struct Case {
        const char* what;
        size_t at; // byte changed, or the length cut to
        int value; // -1: cut
        const char* message;
    } cases[] = {
        {"another file's signature", 0, 'X', "it is not a player display file"},
        {"a newer version", 4, 2, "it was written by a newer version of the program"},
        {"an unknown flag", 6, 0x15, "its settings hold unknown flags"},
        {"a pinned view without scale", 14, 0x80, "the pinned view has no scale"},
        {"a window without size", 43, 0x80, "the window has no size"},
        {"a level of -128", 49, 0x80, "a level is out of range"},
        {"an area that is neither reveal nor hide", 52, 2, "an area is neither revealed nor hidden"},
        {"an unknown shape", 53, 2, "an area has an unknown shape"},
        {"a rectangle of three corners", 54, 3, "an area has a wrong number of corners"},
        {"a corner beyond the world", 59, 0x7F, "a corner lies outside the world"},
        {"a file cut inside its header", 20, -1, "the file ends early"},
        {"a file cut inside a polygon", 90, -1, "the file ends inside an area"},
        {"no areas at all on a stored level", 50, 0, "a level holds no areas"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = SampleBytes();
        if (c.value < 0) {
            bytes.resize(c.at);
        } else {
            bytes[c.at] = static_cast<uint8_t>(c.value);
            // With the area count set to 0, the old area bytes have to go too, so that the empty
            // level is the one thing wrong with the file.
            if (c.at == 50) bytes.resize(52);
        }
        try {
            DecodePlayerFile(bytes);
            ADD_FAILURE() << c.what << " was read";
        } catch (const EPlayerFileDamaged& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
    }
    std::vector<uint8_t> longer = SampleBytes();
    // One byte too many is refused as well: the data must end exactly where the last area does.
    longer.push_back(0);
    EXPECT_THROW(DecodePlayerFile(longer), EPlayerFileDamaged);
}

// The point (50, 20) lies in both the room and the diamond, and the diamond, added later, hides
// it. At (50, 50) the small rectangle, added last, reveals it again. (5, 5) is outside the
// diamond, so the room decides.
TEST(Fog, TheLastAreaOverAPointDecidesAndEverythingStartsHidden) {
    TFog fog;
    fog.Add(0, TFogArea::Rectangle(foReveal, {0, 0, 100, 100}));
    fog.Add(0, TFogArea::Polygon(foHide, {{50, 0}, {100, 50}, {50, 100}, {0, 50}}));
    fog.Add(0, TFogArea::Rectangle(foReveal, {45, 45, 55, 55}));
    struct Case {
        const char* what;
        int level;
        TLongPoint p;
        bool revealed;
    } cases[] = {
        {"a corner of the revealed room", 0, {5, 5}, true},
        {"inside the hidden diamond", 0, {50, 20}, false},
        {"the revealed middle of the diamond", 0, {50, 50}, true},
        {"outside every area", 0, {500, 500}, false},
        {"the same point on another level", 1, {5, 5}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fog.IsRevealed(c.level, c.p), c.revealed) << c.what;

    fog.RevealAll(1);
    EXPECT_TRUE(fog.IsRevealed(1, {WorldMax - 1, 7}));
    fog.HideAll(0);
    EXPECT_FALSE(fog.IsRevealed(0, {5, 5}));
    // HideAll leaves nothing stored for level 0, because hidden is the state without areas. Level
    // 1 is the one remaining, which fits the file format's refusal of levels that hold no areas.
    EXPECT_EQ(fog.Levels().size(), 1u);
}

} // namespace
} // namespace tsy
