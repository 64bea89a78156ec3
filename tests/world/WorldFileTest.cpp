/*
 * Checks that a world with its layers and windows is saved to the right bytes, comes back the
 * same, and survives missing layers, damaged files and failed writes. A test fills a Tworld, saves
 * it into a temporary folder and opens it again, often into a second world. FakeHost plays the
 * main window: saving reads its window list, and opening closes the old windows and creates new
 * ones through it. Warnings land in the scripted dialogs, while faults arrive as exceptions, which
 * the fixture's Open turns into text. Search path, program folder and the write-failure hook are
 * process-wide, so the fixture resets them around each test.
 */
#include "world/WorldFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "mapstore/MapDatabase.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/System.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "world/Backdrop.h"
#include "world/ValueStream.h"

namespace tsy {
namespace {

// Bytes from hex pairs ("02 0A") and tagged strings.
std::string H(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        i += 2;
    }
    return out;
}
// A string as the world file stores it: tag 6, a length byte, then the text, so "hex" becomes 06
// 03 68 65 78. The single length byte limits text to 255 bytes.
std::string S(const std::string& text) {
    // The braces matter: they make a string of two characters, the tag and the length. With
    // parentheses it would be six copies of the length character.
    return std::string{6, static_cast<char>(text.size())} + text;
}

// A window that only remembers what it was given, so a test can compare data and placement after
// opening with what was saved.
class FakeWindow final : public TWorldWindow {
  public:
    FakeWindow(TWindowData data, TWindowPlacement p = {}) : Data(std::move(data)), Placement(p) {}
    TWindowData SaveWindowData() override { return Data; }
    TWindowPlacement WindowPlacement() const override { return Placement; }
    void SetWindowPlacement(const TWindowPlacement& p) override { Placement = p; }
    TWindowData Data;
    TWindowPlacement Placement;
};

// The main window's part: child order front-most first; a new window comes in front.
class FakeHost final : public TWorldWindowHost {
  public:
    // The pointers are borrowed; the host keeps ownership, and they are valid until the windows
    // are closed.
    std::vector<TWorldWindow*> DocumentWindows() override {
        std::vector<TWorldWindow*> out;
        for (auto& w : Windows)
            out.push_back(w.get());
        return out;
    }
    // Counts its calls, so a test can tell whether an open got as far as discarding the old
    // windows.
    void CloseDocumentWindows() override {
        Windows.clear();
        ++Closed;
    }
    TWorldWindow* CreateDocumentWindow(const TWindowData& data) override {
        // Created keeps the order of the calls, while Windows keeps the stacking; the two run in
        // opposite directions, as each new window goes to the front.
        Created.push_back(data);
        Windows.insert(Windows.begin(), std::make_unique<FakeWindow>(data));
        return Windows.front().get();
    }
    // Adds behind the windows already there, unlike CreateDocumentWindow, so a test lists its
    // windows front-most first.
    void Add(TWindowData data, TWindowPlacement p) {
        Windows.push_back(std::make_unique<FakeWindow>(std::move(data), p));
    }
    std::vector<std::unique_ptr<FakeWindow>> Windows;
    std::vector<TWindowData> Created;
    int Closed = 0;
};

// Opening a database under a new name and closing it leaves a valid map file without objects,
// which is enough for a layer to be found and read.
void MakeMapFile(const std::string& name) {
    TMapDatabase db(name);
    db.Close();
}

// Fills the view with a scale of 1 to den and a fixed position of 10, 20. bits is the first byte
// of the displayed-layer set, which takes 32 bytes in the file.
TMapWindowData MapWindow(int32_t den, int8_t level, uint8_t bits) {
    TMapWindowData m;
    m.View = {1, den, 10, 20, level};
    m.DisplayedLayers[0] = bits;
    return m;
}

class WorldFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetDrawingState();
        ResetLayerSearchPath();
        // The program folder becomes an empty temporary one, apart from dir, so that files next to
        // the test program cannot affect a test.
        files::SetProgramDir(prog.Path());
    }
    void TearDown() override {
        ResetLayerSearchPath();
        files::SetProgramDir("");
        // Disarms the write failure even when a test ended early, so that it cannot strike in the
        // next one.
        FileStream::FailNthWrite(0);
    }
    // One layer of each kind under the given names, and settings off their defaults.
    void Fill(Tworld& w, const std::string& map, const std::string& backdrop, const std::string& note,
              const std::string& image) {
        w.UnitKind = 9;
        w.UnitName = "hex";
        w.GridSize = 1000;
        w.GridType = 1;
        w.GridOn = true;
        w.AddLayer(map, std::make_unique<TMapLayer>());
        // The map layer is the only one so far, so it is at index 0. The world owns the layer by
        // now, hence the plain pointer.
        auto* m = static_cast<TMapLayer*>(w.MapLayers.Objects(0));
        m->MinZoom = 5000; // after the layer took its file's zoom range
        m->AutoLabel = true;
        // The backdrop is set up before it is handed over. Its corners need different widths in
        // the file: 100 fits a signed byte, 200 needs two bytes and 300000 four.
        auto b = std::make_unique<TBackdropLayer>();
        b->MaxZoom = 1000000;
        b->LabelFont = {"Arial", -12, fsUnderline | fsStrikeOut, -5};
        b->TopLeftX = 100;
        b->BottomRightX = 300000;
        b->TopLeftY = 200;
        b->BottomRightY = -5;
        b->Level = -3;
        w.AddLayer(backdrop, std::move(b));
        w.AddLayer(note, std::make_unique<TNoteLayer>());
        w.AddLayer(image, std::make_unique<TImageLayer>());
    }
    // The three kinds of window, front-most first. The image window's placement takes the largest
    // and smallest values of two bytes and of one, to test the limits of the stored widths.
    void AddWindows(FakeHost& host, const std::string& note, const std::string& image) {
        host.Add(MapWindow(1000, -1, 0x03), {2, 300, 400, -10, 5});
        host.Add(TNoteWindowData{note, 300}, {0, 200, 150, 0, 0});
        host.Add(TImageWindowData{image}, {1, 32767, -32768, 127, -128});
    }
    // Opens into the fixture's world and host and returns "" on success, "abort" for EAbort, or
    // else the error's message, so a test can compare the outcome in one line.
    std::string Open(const std::string& name) {
        try {
            OpenWorldFile(name, world, &host);
            return "";
        } catch (const EAbort&) {
            return "abort";
        } catch (const EError& e) {
            return e.what();
        }
    }

    // Members are destroyed in reverse order, so world and host are gone before the temporary
    // folders are removed.
    test::TempDir dir, prog;
    test::ScriptedDialogs dialogs;
    Tworld world;
    FakeHost host;
};

// Pins the format itself, which a round trip cannot do, as reader and writer could change
// together. The layer files do not exist; saving needs only their names.
TEST_F(WorldFileTest, WritesTheExactBytes) {
    Fill(world, "/w/castle.lym", "/w/plan.lyb", "/w/notes.lyn", "/w/pic.gif");
    AddWindows(host, "/w/notes.lyn", "/w/pic.gif");
    SaveWorldFile(dir.File("w.wld"), world, &host);

    // The four numbers after the signature are 80-bit floats: 1, -1, 0 and 250000000. Tagged
    // integers take the smallest signed width: tag 02 has one byte, 03 two and 04 four, so 127 is
    // 02 7F but 200 is 03 C800 and 255 is 03 FF00. Colours, grid and map view are plain bytes
    // without tags. Both lists start with 01 and end with 00.
    const std::string expected =
        "TPF0" + H("05 0000000000000080 FF3F") + H("05 0000000000000080 FFBF") +
        H("05 00000000000000000000") + H("05 000000000028 6BEE 1A40") + H("09") + S("hex") +
        H("0000FF00 FFFFFF00 80808000") + H("02 00") + H("E8030000 01 01") + H("01") +
        // map layer
        S("/w/castle.lym") + H("02 01") + H("03 8813") + H("04 80B2E60E") + H("09") + S("MS Sans Serif") +
        H("02 0A") + H("01") + H("03 FF00") +
        // backdrop layer: map settings, then corners with both X first, and the level
        S("/w/plan.lyb") + H("02 05") + H("02 00") + H("04 40420F00") + H("08") + S("Arial") + H("02 F4") +
        H("0C") + H("02 FB") + H("02 64") + H("04 E0930400") + H("03 C800") + H("02 FB") + H("02 FD") +
        S("/w/notes.lyn") + H("02 02") + S("/w/pic.gif") + H("02 03") + H("00") +
        // windows, front-most first
        H("01") + S("TMapper") + H("01000000 E8030000 0A000000 14000000 FF") + H("03") +
        std::string(31, '\0') + H("02 02") + H("03 2C01") + H("03 9001") + H("02 F6") + H("02 05") +
        S("TEditForm") + S("/w/notes.lyn") + H("03 2C01") + H("02 00") + H("03 C800") + H("03 9600") +
        H("02 00") + H("02 00") + S("TImager") + S("/w/pic.gif") + H("02 01") + H("03 FF7F") + H("03 0080") +
        H("02 7F") + H("02 80") + H("00");
    EXPECT_EQ(test::ReadFileBytes(dir.File("w.wld")), expected);
    EXPECT_EQ(world.DrawingLayer, 0);
}

TEST_F(WorldFileTest, RoundTripsEverySetting) {
    MakeMapFile(dir.File("castle.lym"));
    // Empty files will do for the note and image layers: the open only needs to find them.
    for (const char* f : {"notes.lyn", "pic.gif"})
        test::WriteFileBytes(dir.File(f), "");
    // A backdrop file of the older form that holds no placement yet.
    test::WriteFileBytes(dir.File("plan.lyb"),
                         std::string("\x16Tessany Backdrop file\x1A") +
                             H("80B2E60E 00000000 804D19F1 00000000 00000000 80B2E60E 00"));
    Fill(world, dir.File("castle.lym"), dir.File("plan.lyb"), dir.File("notes.lyn"), dir.File("pic.gif"));
    // Hard values for the change from double to 80 bits and back: one that is not exact in binary,
    // one very small, the smallest denormal and one near the largest double. They are compared for
    // equality, since the wider format can hold a double exactly.
    world.ScaleX = -0.1;
    world.ScaleY = 1e-300;
    world.OffsetX = 4.9e-324;
    world.OffsetY = -1e308;
    world.SurfaceColour = -21;
    world.AboveColour = 0x02123456;
    world.BelowColour = 0;
    AddWindows(host, dir.File("notes.lyn"), dir.File("pic.gif"));
    SaveWorldFile(dir.File("w.wld"), world, &host);
    const std::string first = test::ReadFileBytes(dir.File("w.wld"));

    // Opens into a fresh world and host, so nothing left over from the saved ones can make a check
    // pass.
    Tworld back;
    FakeHost host2;
    EXPECT_EQ(OpenWorldFile(dir.File("w.wld"), back, &host2), dir.File("w.wld"));
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(back.ScaleX, -0.1);
    EXPECT_EQ(back.ScaleY, 1e-300);
    EXPECT_EQ(back.OffsetX, 4.9e-324);
    EXPECT_EQ(back.OffsetY, -1e308);
    EXPECT_EQ(back.UnitKind, 9);
    EXPECT_EQ(back.UnitName, "hex");
    EXPECT_EQ(back.SurfaceColour, -21);
    EXPECT_EQ(back.AboveColour, 0x02123456);
    EXPECT_EQ(back.BelowColour, 0);
    EXPECT_EQ(back.DrawingLayer, 0);
    EXPECT_EQ(back.GridSize, 1000);
    EXPECT_EQ(back.GridType, 1);
    EXPECT_TRUE(back.GridOn);
    ASSERT_EQ(back.MapLayers.Count(), 2);
    ASSERT_EQ(back.OtherLayers.Count(), 2);
    EXPECT_EQ(back.MapLayers.Strings(0), dir.File("castle.lym"));
    EXPECT_EQ(back.OtherLayers.Strings(1), dir.File("pic.gif"));
    const auto* m = dynamic_cast<TMapLayer*>(back.MapLayers.Objects(0));
    ASSERT_TRUE(m && m->Kind == lkMap);
    EXPECT_EQ(m->MinZoom, 5000);
    EXPECT_TRUE(m->AutoLabel);
    EXPECT_EQ(m->LabelFont, (TLayerFont{"MS Sans Serif", 10, fsBold, 0xFF}));
    const auto* b = dynamic_cast<TBackdropLayer*>(back.MapLayers.Objects(1));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->MaxZoom, 1000000);
    EXPECT_EQ(b->LabelFont, (TLayerFont{"Arial", -12, fsUnderline | fsStrikeOut, -5}));
    // The backdrop file gave no placement, so the world file's corners hold.
    EXPECT_EQ((std::array<int32_t, 4>{b->TopLeftX, b->TopLeftY, b->BottomRightX, b->BottomRightY}),
              (std::array<int32_t, 4>{100, 200, 300000, -5}));
    EXPECT_EQ(b->Level, -3);
    EXPECT_EQ(back.OtherLayers.Objects(0)->Kind, lkNote);
    EXPECT_EQ(back.OtherLayers.Objects(1)->Kind, lkImage);

    ASSERT_EQ(host2.Windows.size(), 3u);
    EXPECT_EQ(host2.Windows[0]->Data, TWindowData(MapWindow(1000, -1, 0x03)));
    EXPECT_EQ(host2.Windows[0]->Placement, (TWindowPlacement{2, 300, 400, -10, 5}));
    EXPECT_EQ(host2.Windows[1]->Data, TWindowData(TNoteWindowData{dir.File("notes.lyn"), 300}));
    EXPECT_EQ(host2.Windows[2]->Placement, (TWindowPlacement{1, 32767, -32768, 127, -128}));

    // Saving what was read must give the same bytes again, which also covers settings not compared
    // one by one above.
    SaveWorldFile(dir.File("w.wld"), back, &host2);
    EXPECT_EQ(test::ReadFileBytes(dir.File("w.wld")), first);
}

// Kind 9 is the custom unit and is followed by its name. With kind 3 the colours come straight
// after the kind, so the name set here is lost and the abbreviation is the built-in "ft".
TEST_F(WorldFileTest, StoresTheUnitNameOnlyForACustomUnit) {
    const struct {
        uint8_t kind;
        std::string after;
    } cases[] = {{9, H("09") + S("leagues of the realm") + H("0000FF00")}, {3, H("03 0000FF00")}};
    for (const auto& c : cases) {
        Tworld w;
        w.UnitKind = c.kind;
        w.UnitName = "leagues of the realm";
        SaveWorldFile(dir.File("u.wld"), w, nullptr);
        const std::string bytes = test::ReadFileBytes(dir.File("u.wld"));
        // The unit kind is at byte 48: 4 bytes of signature, then four numbers of 11 bytes each, a
        // tag and 10 bytes of value.
        EXPECT_EQ(bytes.substr(48, c.after.size()), c.after);
        Tworld back;
        OpenWorldFile(dir.File("u.wld"), back, nullptr);
        EXPECT_EQ(back.UnitKind, c.kind);
        EXPECT_EQ(back.UnitName, c.kind == 9 ? "leagues of the realm" : "");
        EXPECT_EQ(back.UnitAbbreviation(), c.kind == 9 ? "leagues of the realm" : "ft");
    }
}

TEST_F(WorldFileTest, EmptyWorldOpensEmpty) {
    // The world starts with layers and a window, so that opening the empty file has something to
    // clear.
    Fill(world, "a.lym", "b.lyb", "c.lyn", "d.gif");
    Tworld empty;
    SaveWorldFile(dir.File("e.wld"), empty, nullptr);
    // Signature 4, four numbers 44, unit kind 1, three colours 12, drawing layer 2, grid 6, and a
    // start and end mark for each of the two lists: 73 bytes.
    EXPECT_EQ(test::ReadFileBytes(dir.File("e.wld")).size(), 4u + 44 + 1 + 12 + 2 + 6 + 2 + 2);
    host.Add(TImageWindowData{"x.gif"}, {});
    EXPECT_EQ(Open(dir.File("e.wld")), "");
    EXPECT_EQ(world.MapLayers.Count() + world.OtherLayers.Count(), 0);
    EXPECT_EQ(world.DrawingLayer, -1);
    EXPECT_EQ(host.Closed, 1);
    EXPECT_TRUE(host.Windows.empty());
}

TEST_F(WorldFileTest, MissingLayerWarnsOnceAndIsLeftOut) {
    MakeMapFile(dir.File("Castle.LYM"));
    MakeMapFile(dir.File("top.lym"));
    Tworld w;
    // A map layer goes in front of those already there, so the order after the three calls is top,
    // GONE, CASTLE. The DOS paths do not exist here; CASTLE can only be found by its bare name.
    w.AddLayer("C:\\MAPS\\CASTLE.LYM", std::make_unique<TMapLayer>());
    w.AddLayer("C:\\MAPS\\GONE.LYM", std::make_unique<TMapLayer>());
    w.AddLayer(dir.File("top.lym"), std::make_unique<TMapLayer>());
    w.DrawingLayer = 2; // CASTLE, after the missing one
    SaveWorldFile(dir.File("w.wld"), w, nullptr);

    EXPECT_EQ(Open(dir.File("w.wld")), "");
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Couldnt find file C:\\MAPS\\GONE.LYM"});
    EXPECT_EQ(dialogs.Messages[0].Kind, MsgKind::Warning);
    ASSERT_EQ(world.MapLayers.Count(), 2);
    EXPECT_EQ(world.MapLayers.Strings(0), dir.File("top.lym"));
    // Found beside the world under another case, and kept under its new name.
    EXPECT_EQ(world.MapLayers.Strings(1), dir.File("Castle.LYM"));
    // The drawing layer follows its entry past the gap.
    EXPECT_EQ(world.DrawingLayer, 1);

    // Saving again drops the missing layer for good and writes the found one under its new path.
    SaveWorldFile(dir.File("w.wld"), world, nullptr);
    const std::string saved = test::ReadFileBytes(dir.File("w.wld"));
    EXPECT_EQ(saved.find("GONE"), std::string::npos);
    EXPECT_NE(saved.find(S(dir.File("Castle.LYM"))), std::string::npos);
}

TEST_F(WorldFileTest, MissingLayersAreNamedInOneWarning) {
    // Builds the list part of the expected warning, one name to a line: gone(2) is
    // "\ngone0.lym\ngone1.lym".
    auto gone = [](int n) {
        std::string names;
        for (int i = 0; i < n; ++i)
            names += "\ngone" + std::to_string(i) + ".lym";
        return names;
    };
    // Three names are listed in full. A long list stops after 20 names and gives the rest as a
    // number: 10000 - 20 = 9980.
    const struct {
        int missing;
        std::string warning;
    } cases[] = {
        {3, "Couldnt find 3 files:" + gone(3)},
        {10000, "Couldnt find 10000 files:" + gone(20) + "\nand 9980 more"},
    };
    for (const auto& c : cases) {
        Tworld w;
        // Adds to the list directly, which keeps the names in counting order; AddLayer would put
        // each new map in front.
        for (int i = 0; i < c.missing; ++i)
            w.MapLayers.Add("gone" + std::to_string(i) + ".lym", std::make_unique<TMapLayer>());
        SaveWorldFile(dir.File("w.wld"), w, nullptr);
        dialogs.Messages.clear();
        EXPECT_EQ(Open(dir.File("w.wld")), "") << c.missing;
        EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{c.warning}) << c.missing;
        EXPECT_EQ(world.MapLayers.Count(), 0);
    }
    // A list cut short still names the files it could not find before the fault.
    const std::string bytes = test::ReadFileBytes(dir.File("w.wld"));
    test::WriteFileBytes(dir.File("cut.wld"), bytes.substr(0, bytes.size() / 2));
    dialogs.Messages.clear();
    EXPECT_EQ(Open(dir.File("cut.wld")), "Stream read error");
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Text.rfind("Couldnt find ", 0), 0u);
    EXPECT_EQ(dialogs.Messages[0].Kind, MsgKind::Warning);
}

TEST_F(WorldFileTest, UnreadableLayersAreLeftOutAndNamedWithTheMissingOnes) {
    MakeMapFile(dir.File("good.lym"));
    MakeMapFile(dir.File("cut.lym"));
    Tworld w;
    // The world is saved first and the files are damaged afterwards, so the fault is met only when
    // opening.
    for (const char* name : {"good.lym", "cut.lym", "alien.lym", "gone.lym"})
        w.AddLayer(dir.File(name), std::make_unique<TMapLayer>());
    w.AddLayer(dir.File("short.lyb"), std::make_unique<TBackdropLayer>());
    w.AddLayer(dir.File("notes.lyn"), std::make_unique<TNoteLayer>());
    // Looked up by name because later maps have moved good.lym back in the list.
    w.DrawingLayer = static_cast<int16_t>(w.MapLayers.IndexOf(dir.File("good.lym")));
    SaveWorldFile(dir.File("w.wld"), w, nullptr);
    test::WriteFileBytes(dir.File("cut.lym"), test::ReadFileBytes(dir.File("cut.lym")).substr(0, 40));
    test::WriteFileBytes(dir.File("alien.lym"), std::string(5000, 'x'));
    test::WriteFileBytes(dir.File("short.lyb"), "\x16Tessany Backdrop v1.0\x1A");
    // An empty note file still counts as a layer, since opening the world does not read notes;
    // that is the one left in OtherLayers below.
    test::WriteFileBytes(dir.File("notes.lyn"), "");

    EXPECT_EQ(Open(dir.File("w.wld")), "");
    // One dialog carries both lists, missing files first. Unreadable ones follow in layer order
    // with their own reason; the maps stand in reverse of the order they were added.
    EXPECT_EQ(dialogs.Texts(),
              std::vector<std::string>{"Couldnt find file " + dir.File("gone.lym") +
                                       "\n\nLeft out 3 files, as they cannot be read:\n" +
                                       dir.File("alien.lym") + ": This file is NOT a Tessany map file\n" +
                                       dir.File("cut.lym") + ": Cannot read this Tessany map file\n" +
                                       dir.File("short.lyb") + ": Stream read error"});
    ASSERT_EQ(world.MapLayers.Count(), 1);
    EXPECT_EQ(world.MapLayers.Strings(0), dir.File("good.lym"));
    EXPECT_EQ(world.DrawingLayer, 0);
    EXPECT_EQ(world.OtherLayers.Count(), 1);
}

// gone.lym is added last and so heads the list. When it is left out, a.lym moves up to index 0 and
// the drawing layer must be a valid index there.
TEST_F(WorldFileTest, DrawingLayerFallsBackWhenItsEntryIsGone) {
    MakeMapFile(dir.File("a.lym"));
    Tworld w;
    w.AddLayer(dir.File("a.lym"), std::make_unique<TMapLayer>());
    w.AddLayer(dir.File("gone.lym"), std::make_unique<TMapLayer>());
    SaveWorldFile(dir.File("w.wld"), w, nullptr);
    EXPECT_EQ(Open(dir.File("w.wld")), "");
    EXPECT_EQ(world.DrawingLayer, 0);
    EXPECT_EQ(world.MapLayers.Strings(0), dir.File("a.lym"));
}

// The file lists windows front-most first, but a new window opens in front, so they must be
// created from the back. Hence Created starts with back.gif while Windows starts with front.gif.
TEST_F(WorldFileTest, ReopenedWindowsKeepTheirStacking) {
    host.Add(TImageWindowData{"front.gif"}, {});
    host.Add(TImageWindowData{"middle.gif"}, {});
    host.Add(TImageWindowData{"back.gif"}, {});
    SaveWorldFile(dir.File("w.wld"), world, &host);
    FakeHost again;
    OpenWorldFile(dir.File("w.wld"), world, &again);
    ASSERT_EQ(again.Created.size(), 3u);
    EXPECT_EQ(again.Created[0], TWindowData(TImageWindowData{"back.gif"}));
    EXPECT_EQ(again.Created[2], TWindowData(TImageWindowData{"front.gif"}));
    EXPECT_EQ(again.Windows[0]->Data, TWindowData(TImageWindowData{"front.gif"}));
    EXPECT_EQ(again.Windows[2]->Data, TWindowData(TImageWindowData{"back.gif"}));
}

// At most 64 windows are opened, and they are the front-most, numbers 0 to 63, in their saved
// order. The limit itself must pass without a warning, which the second half checks.
TEST_F(WorldFileTest, AnAbsurdWindowCountOpensTheFrontMostWithAWarning) {
    for (int i = 0; i < 20000; ++i)
        host.Add(TImageWindowData{std::to_string(i) + ".gif"}, {});
    SaveWorldFile(dir.File("w.wld"), world, &host);
    FakeHost again;
    OpenWorldFile(dir.File("w.wld"), world, &again);
    EXPECT_EQ(dialogs.Texts(),
              std::vector<std::string>{"This world file lists 20000 windows; only the first 64 are opened."});
    ASSERT_EQ(again.Windows.size(), 64u);
    EXPECT_EQ(again.Windows.front()->Data, TWindowData(TImageWindowData{"0.gif"}));
    EXPECT_EQ(again.Windows.back()->Data, TWindowData(TImageWindowData{"63.gif"}));

    // As many as that open without a word.
    host.Windows.resize(64);
    SaveWorldFile(dir.File("w.wld"), world, &host);
    dialogs.Messages.clear();
    OpenWorldFile(dir.File("w.wld"), world, &again);
    EXPECT_TRUE(dialogs.Messages.empty());
}

// Each case changes one spot in a good file and expects the matching message. The unchanged file
// comes first, to show that the errors come from the changes.
TEST_F(WorldFileTest, BadFilesStopWithTheirMessage) {
    // A reference file: one map layer (present) and one map window.
    TMapDatabase(dir.File("a.lym")).Close();
    const std::string head = "TPF0" + H("05 0000000000000080 FF3F") + H("05 0000000000000080 FFBF") +
                             H("05 00000000000000000000") + H("05 000000000028 6BEE 1A40") + H("00") +
                             H("0000FF00 FFFFFF00 80808000") + H("02 00") + H("E8030000 00 00") + H("01");
    const std::string layer =
        S(dir.File("a.lym")) + H("02 01") + H("02 00 02 10 08") + S("Arial") + H("02 0A 00 02 00");
    const std::string window =
        S("TMapper") + H("01000000 E8030000 07000000 00000000 00") + std::string(32, '\0');
    const std::string place = H("02 00 02 10 02 10 02 00 02 00");
    const std::string good = head + layer + H("00 01") + window + place + H("00");
    // Replaces the first match only, so a pattern carries enough neighbouring bytes to hit the
    // right spot. A pattern that is not found fails the test and cannot leave a case running on
    // the good file.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << "fixture";
        return s.replace(at, from.size(), to);
    };
    // A wrong tag or an unknown kind or class gives "Invalid property value"; a number outside its
    // range gives "Range check error". In the length case 120 bytes are announced, but only 7 + 17
    // + 32 + 10 + 1 = 67 follow, so the read runs past the end.
    const struct {
        std::string bytes;
        std::string error;
    } cases[] = {
        {good, ""},
        {replaced("TPF0", "TPF1"), "Invalid stream format"},
        {replaced(H("05 0000000000000080 FFBF"), H("02 01")), "Invalid property value"},
        {replaced(H("02 0A 00 02 00"), H("04 409C0000 00 02 00")), "Range check error"}, // font height 40000
        {replaced(H("02 01 02 00 02 10"), H("02 04 02 00 02 10")), "Invalid property value"}, // kind 4
        {replaced(H("02 01 02 00 02 10"), H("03 2C01 02 00 02 10")), "Range check error"},    // kind 300
        {replaced(S("TMapper"), S("TMystery")), "Invalid property value"},
        {replaced(place, H("02 03") + place.substr(2)), "Range check error"},            // window state 3
        {replaced(H("01000000 E8030000"), H("01000000 00000000")), "Range check error"}, // zero scale
        {replaced(H("07000000 00000000 00"), H("07000000 00000000 80")), "Range check error"}, // level -128
        {replaced(S("TMapper"), std::string{6, 120} + "TMapper"), "Stream read error"}, // length past the end
        {replaced(S("Arial"), H("02 01")), "Invalid property value"},
    };
    for (const auto& c : cases) {
        Tworld w;
        FakeHost h;
        test::WriteFileBytes(dir.File("bad.wld"), c.bytes);
        std::string error;
        try {
            OpenWorldFile(dir.File("bad.wld"), w, &h);
        } catch (const EError& e) {
            error = e.what();
        }
        // The pointer difference is the index of the case in the table.
        EXPECT_EQ(error, c.error) << "case " << &c - cases;
    }

    // Every truncation ends with "Stream read error" and keeps what was read.
    for (size_t n = 4; n < good.size(); ++n) {
        Tworld w;
        FakeHost h;
        test::WriteFileBytes(dir.File("cut.wld"), good.substr(0, n));
        try {
            OpenWorldFile(dir.File("cut.wld"), w, &h);
            ADD_FAILURE() << n;
        } catch (const EStreamError& e) {
            EXPECT_STREQ(e.what(), "Stream read error");
        }
        // The window appears only once its whole entry is read, and it is kept even if just the
        // final end mark is missing. In the same way the layer counts from the byte where its
        // entry is complete.
        EXPECT_EQ(h.Windows.size(), n >= good.size() - 1 ? 1u : 0u) << n; // only the end mark cut
        EXPECT_EQ(w.MapLayers.Count(), n >= head.size() + layer.size() ? 1 : 0) << n;
    }
}

// Cuts the file at each byte from within the first window's entry onward, then tries an unknown
// class. The windows before the fault must open as if the list had ended there.
TEST_F(WorldFileTest, ADamagedWindowListBringsBackTheWindowsReadBeforeTheFault) {
    const std::vector<TWindowData> windows = {TImageWindowData{"front.gif"},
                                              TNoteWindowData{"middle.lyn", 4},
                                              MapWindow(1000, 2, 0x01)};
    // ends[k]: where the entry of window k ends, from a save of the first k + 1 windows
    // (the list's end mark is one byte).
    std::vector<size_t> ends;
    std::string whole;
    for (size_t k = 0; k < windows.size(); ++k) {
        FakeHost saved;
        for (size_t i = 0; i <= k; ++i)
            saved.Add(windows[i], {0, 100, 200, int16_t(10 * i), 0});
        SaveWorldFile(dir.File("w.wld"), world, &saved);
        whole = test::ReadFileBytes(dir.File("w.wld"));
        ends.push_back(whole.size() - 1);
    }
    // Opens the bytes into a new world and host and expects the error and count windows. The
    // ASSERT in it leaves only this lambda, so the loop goes on with the next cut.
    auto opened = [&](const std::string& bytes, const std::string& error, size_t count,
                      const std::string& what) {
        FakeHost h;
        Tworld w;
        test::WriteFileBytes(dir.File("bad.wld"), bytes);
        try {
            OpenWorldFile(dir.File("bad.wld"), w, &h);
            ADD_FAILURE() << what;
        } catch (const EError& e) {
            EXPECT_EQ(e.what(), error) << what;
        }
        ASSERT_EQ(h.Windows.size(), count) << what;
        // The windows read are the front-most ones, in their saved stacking and places.
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(h.Windows[i]->Data, windows[i]) << what;
            EXPECT_EQ(h.Windows[i]->Placement.Left, 10 * int(i)) << what;
        }
    };
    // Starts 20 bytes before the end of the first entry, where no window is complete. n never
    // reaches the full size, so at least the end mark is missing and an error is due each time.
    for (size_t n = ends[0] - 20; n < whole.size(); ++n) {
        // A window is complete when its entry ends at or before the cut.
        const size_t complete = std::count_if(ends.begin(), ends.end(), [n](size_t e) { return e <= n; });
        opened(whole.substr(0, n), "Stream read error", complete, "cut at " + std::to_string(n));
    }
    std::string mystery = whole;
    // The new name also has 9 letters, so the stored length stays right and only the class is
    // unknown. It is the second window, so just the first one opens.
    mystery.replace(mystery.find("TEditForm"), 9, "TMystery!");
    opened(mystery, "Invalid property value", 1, "an unknown class");
}

// A wrong signature or a file that cannot be opened must leave the current world, its layers and
// its windows as they were; Closed at 0 shows that the host was not even asked.
TEST_F(WorldFileTest, SignatureIsCheckedBeforeTheWorldIsDiscarded) {
    Fill(world, "a.lym", "b.lyb", "c.lyn", "d.gif");
    host.Add(TImageWindowData{"x.gif"}, {});
    test::WriteFileBytes(dir.File("bad.wld"), "TPFX and more");
    EXPECT_EQ(Open(dir.File("bad.wld")), "Invalid stream format");
    EXPECT_EQ(Open(dir.File("none.wld")), "Cannot open file " + dir.File("none.wld"));
    EXPECT_EQ(world.MapLayers.Count(), 2);
    EXPECT_EQ(world.OtherLayers.Count(), 2);
    EXPECT_EQ(host.Windows.size(), 1u);
    EXPECT_EQ(host.Closed, 0);
}

TEST_F(WorldFileTest, FailedSaveKeepsTheOldFile) {
    Tworld old;
    SaveWorldFile(dir.File("w.wld"), old, nullptr);
    ::chmod(dir.File("w.wld").c_str(), 0640);
    const std::string before = test::ReadFileBytes(dir.File("w.wld"));

    // A world big enough to need several writes; each one failing in turn.
    for (int i = 0; i < 20; ++i)
        world.AddLayer("layer" + std::to_string(i) + ".lym", std::make_unique<TMapLayer>());
    // Fails the first, second and third write in turn. Whichever it is, the old file must still be
    // there byte for byte, so the new content may not touch it until it is complete.
    for (int nth = 1; nth <= 3; ++nth) {
        FileStream::FailNthWrite(nth);
        try {
            SaveWorldFile(dir.File("w.wld"), world, nullptr);
            ADD_FAILURE() << nth;
        } catch (const EStreamError& e) {
            EXPECT_STREQ(e.what(), "Stream write error");
        }
        // Disarmed before the file is read back and the next round begins.
        FileStream::FailNthWrite(0);
        EXPECT_EQ(test::ReadFileBytes(dir.File("w.wld")), before);
    }
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

    // A complete save replaces the file and keeps its permissions.
    SaveWorldFile(dir.File("w.wld"), world, nullptr);
    EXPECT_NE(test::ReadFileBytes(dir.File("w.wld")), before);
    struct stat st {};
    ::stat(dir.File("w.wld").c_str(), &st);
    // The mode was set to 0640 above; a file that takes the place of the old one has to be given
    // it again.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Checked twice: first the type of the exception, then its message with the full name.
    EXPECT_THROW(SaveWorldFile(dir.File("no/such/w.wld"), world, nullptr), EFOpenError);
    try {
        SaveWorldFile(dir.File("no/such/w.wld"), world, nullptr);
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.what(), "Cannot create file " + dir.File("no/such/w.wld"));
    }
}

// Replacing link.wld itself would turn the link into a plain file and leave the target old. The
// chain has two hops, one with a full path and one relative to the link's own folder, so both
// forms must be followed.
TEST_F(WorldFileTest, SavingThroughALinkWritesItsTargetAndKeepsTheLink) {
    std::filesystem::create_directories(dir.File("real"));
    Tworld old;
    SaveWorldFile(dir.File("real/w.wld"), old, nullptr);
    ::chmod(dir.File("real/w.wld").c_str(), 0640);
    std::filesystem::create_symlink("real/w.wld", dir.File("hop.wld"));
    std::filesystem::create_symlink(dir.File("hop.wld"), dir.File("link.wld"));
    world.AddLayer("beside.lym", std::make_unique<TMapLayer>());
    SaveWorldFile(dir.File("link.wld"), world, nullptr);

    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.wld")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("hop.wld")));
    EXPECT_EQ(test::ReadFileBytes(dir.File("link.wld")), test::ReadFileBytes(dir.File("real/w.wld")));
    EXPECT_NE(test::ReadFileBytes(dir.File("real/w.wld")).find("beside.lym"), std::string::npos);
    struct stat st {};
    ::stat(dir.File("real/w.wld").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file is left in either folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("real")), {}), 1);
    // The folder real and the two links.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3);
}

// No temporary file can be made in this folder, but w.wld itself can be written, so the save has
// to fall back to writing it directly. The file is made before the folder is locked.
TEST_F(WorldFileTest, AWorldInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    const std::string folder = dir.File("shared");
    std::filesystem::create_directory(folder);
    const std::string file = folder + "/w.wld";
    SaveWorldFile(file, world, nullptr);
    ::chmod(folder.c_str(), 0555);
    // Permission bits do not stop root, so there the folder refuses through the hook.
    if (::geteuid() == 0) files::FailMakeTempIn(folder);
    // Undoes the lock and the hook however the test ends; otherwise later tests would meet the
    // hook, and the temporary folder could not be emptied.
    struct Restore {
        std::string folder;
        ~Restore() {
            files::FailMakeTempIn("");
            ::chmod(folder.c_str(), 0755);
        }
    } restore{folder};

    MakeMapFile(dir.File("a.lym"));
    world.AddLayer(dir.File("a.lym"), std::make_unique<TMapLayer>());
    SaveWorldFile(file, world, nullptr);
    Tworld back;
    OpenWorldFile(file, back, nullptr);
    EXPECT_EQ(back.MapLayers.Count(), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1); // no temporary left
    EXPECT_TRUE(dialogs.Messages.empty());
}

// A name is stored with a one-byte length, so at most 255 bytes. The two folders alone give 250,
// and with "/map.lym" and the temporary path the full name is too long.
TEST_F(WorldFileTest, LongNamesAreStoredSoTheyResolve) {
    const std::string sub = dir.Path() + "/" + std::string(150, 'd') + "/" + std::string(100, 'e');
    std::filesystem::create_directories(sub);
    const std::string layer = sub + "/map.lym";
    MakeMapFile(layer);
    Tworld w;
    w.AddLayer(layer, std::make_unique<TMapLayer>());
    // Beside the world: the bare name.
    SaveWorldFile(sub + "/w.wld", w, nullptr);
    EXPECT_EQ(Open(sub + "/w.wld"), "");
    ASSERT_EQ(world.MapLayers.Count(), 1);
    // The bare name is found beside the world file and turned back into the full path.
    EXPECT_EQ(world.MapLayers.Strings(0), layer);
    // Elsewhere: refused, and nothing is written.
    try {
        SaveWorldFile(dir.File("w.wld"), w, nullptr);
        ADD_FAILURE();
    } catch (const EError& e) {
        EXPECT_EQ(e.what(), "File name too long: " + layer);
    }
    // The name is refused before anything is created, so not even an empty world file appears.
    EXPECT_FALSE(files::Exists(dir.File("w.wld")));
}

} // namespace
} // namespace tsy
