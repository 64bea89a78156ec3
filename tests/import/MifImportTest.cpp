/*
 * Feeds MIF text and files to the importer, which writes map objects into a layer file in a
 * temporary directory, and checks what the layer holds. Most tests close the layer after the
 * import and open it again to load the objects, so they compare what reached the file and not what
 * was in memory. The importer shares the global CurrentStyle and CurrentLevel with the rest of the
 * program, which is why the fixture resets the drawing state around each test and several tests
 * check that the old values come back. An import adds to a layer that already exists, so tests
 * that run several cases delete the file between them.
 */
#include "import/MifImport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "mapstore/MapDatabase.h"
#include "platform/Errors.h"
#include "platform/RecordingCanvas.h"
#include "platform/System.h"
#include "support/FaultInjection.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "world/World.h"

namespace tsy {
namespace {

// Nodes are numbered from 1 to NodeCount. Copying them out lets a whole shape be compared in one
// expectation.
std::vector<TLongPoint> NodesOf(const TMapObj& obj) {
    std::vector<TLongPoint> v;
    for (int i = 1; i <= obj.NodeCount; ++i)
        v.push_back(obj.GetNode(i));
    return v;
}

// World and user coordinates are the same here unless a test sets its own scale, so numbers in the
// MIF text can be compared directly with stored points.
class MifImport : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetDrawingState();
        world.ScaleY = 1; // user coordinates are world coordinates in these tests
        world.OffsetY = 0;
    }
    void TearDown() override { ResetDrawingState(); }

    // Imports text into a fresh layer; returns the live objects in entry order.
    std::vector<std::unique_ptr<TMapObj>> Import(const std::string& text, ImportResult* result = nullptr) {
        {
            TMapDatabase db(layer);
            const ImportResult r = ImportMifText(text, {}, db, world, view, canvas);
            if (result) *result = r;
            // The layer is closed before Objects opens the same file for reading.
            db.Close();
        }
        return Objects();
    }
    std::vector<std::unique_ptr<TMapObj>> Objects() {
        std::vector<std::unique_ptr<TMapObj>> objs;
        TMapDatabase db(layer);
        for (uint16_t n = 1; n <= db.Count(); ++n) {
            std::unique_ptr<TMapObj> o;
            // Entries that fail to load or are no longer live are left out silently, so callers
            // check the size before they index the result.
            if (db.LoadObject(n, o) && o->Entry.Live()) objs.push_back(std::move(o));
        }
        return objs;
    }
    // The import throws; returns what the layer holds afterwards.
    template <class E> std::vector<std::unique_ptr<TMapObj>> ImportThrows(const std::string& text) {
        {
            TMapDatabase db(layer);
            // The exception is caught inside the expectation, so the layer is still closed
            // normally and the objects stored before the error can be read back.
            EXPECT_THROW(ImportMifText(text, {}, db, world, view, canvas), E) << text;
            db.Close();
        }
        return Objects();
    }

    test::TempDir dir;
    test::ScriptedDialogs ui;
    // Built from dir, so dir has to be declared before it: members are initialised in the order of
    // their declaration.
    std::string layer = dir.File("import.lym");
    Tworld world;
    TViewTransform view;
    RecordingCanvas canvas;
};

const std::string Header = "Version 300\nColumns 1\n  name Char(10)\nData\n\n";

// ---------------------------------------------------------------------------------------------
// Against the peer: natural.mif was written by ogr2ogr and natural.expected holds what
// ogrinfo read back from it (tests/fixtures/README.md).

struct Expected {
    // One record of the expected list. The colours are kept as RRGGBB text and turned into numbers
    // by Hex only where a test needs them.
    std::string kind;
    std::vector<std::pair<double, double>> pts;
    int penWidth = 0;
    std::string penColor, brushColor, text, textColor;
};

// A record is a head line followed by n lines of "x y". The head holds the kind, n, a word, the
// pen width, the pen colour, a word and the brush colour. A text adds a word, its string and its
// colour. Fields are split at blanks, so a string with a blank in it would not read correctly.
std::vector<Expected> ReadExpected(const std::string& path) {
    std::ifstream in(path);
    std::vector<Expected> all;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        Expected e;
        int n = 0;
        std::string word, w;
        s >> e.kind >> n >> word >> w >> e.penColor >> word >> e.brushColor;
        // A dash stands for no width. It would make stoi throw, so penWidth keeps its 0.
        if (w != "-") e.penWidth = std::stoi(w);
        if (s >> word) s >> e.text >> e.textColor;
        // i < n is tested before getline. The other way round, the loop would swallow the head
        // line of the next record.
        for (int i = 0; i < n && std::getline(in, line); ++i) {
            std::istringstream p(line);
            double x, y;
            p >> x >> y;
            e.pts.push_back({x, y});
        }
        all.push_back(e);
    }
    return all;
}

// "FF0000" is read as 0xFF0000, and MifColor turns it into 0x0000FF, the byte order in which the
// map stores colours.
TColorRef32 Hex(const std::string& rrggbb) {
    return MifColor(std::stol(rrggbb, nullptr, 16));
}

TEST_F(MifImport, StoresEveryFeatureThePeerReads) {
    // As the user coordinates dialog sets 0..400000 x 0..200000 with Y growing upwards.
    world.OffsetX = 0;
    world.ScaleX = 400000.0 / WorldMax;
    // The scale is negative because user Y grows upwards while world Y grows downwards: user
    // 200000 lies at world 0, and user 0 at WorldMax.
    world.ScaleY = -200000.0 / WorldMax;
    world.OffsetY = 200000;
    const std::string fixtures = test::SourceDir() + "/tests/fixtures/mif/";
    const auto expected = ReadExpected(fixtures + "natural.expected");
    ASSERT_EQ(expected.size(), 18u);
    ImportResult result;
    {
        TMapDatabase db(layer);
        result = ImportMif(fixtures + "natural.mif", db, world, view, canvas);
    }
    // Names come from the MID file; the objects of one feature share its name. The peer's
    // list holds the first polygon of each region, the first object of each group.
    const auto all = Objects();
    std::vector<const TMapObj*> firsts;
    std::vector<int> groupSizes;
    // Neighbouring objects with the same name are taken as one feature. This works only while no
    // two features in a row share a name in the fixture.
    for (size_t i = 0; i < all.size(); ++i) {
        if (i == 0 || all[i]->Name != all[i - 1]->Name) {
            firsts.push_back(all[i].get());
            groupSizes.push_back(0);
        }
        ++groupSizes.back();
    }
    ASSERT_EQ(firsts.size(), expected.size());
    EXPECT_EQ(result.Stored, 21) << "three regions of two polygons each";
    // Eighteen groups, three of them with two objects: 18 + 3 = 21, the number stored.
    EXPECT_EQ(groupSizes, (std::vector<int>{2, 1, 1, 1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(firsts[0]->Name, "Chile");
    EXPECT_EQ(firsts[1]->Name, "Chile point");
    for (size_t i = 0; i < firsts.size(); ++i) {
        const Expected& e = expected[i];
        const TMapObj& o = *firsts[i];
        std::vector<TLongPoint> want;
        for (auto [x, y] : e.pts) {
            // The peer lists user coordinates. They go through the same world as the import did,
            // so both sides are scaled and rounded alike.
            auto [wx, wy] = world.WorldFromUser(x, y);
            want.push_back({wx, wy});
        }
        SCOPED_TRACE("feature " + std::to_string(i + 1) + " " + e.kind);
        if (e.kind == "region" || e.kind == "line") {
            ASSERT_EQ(o.Kind(), e.kind == "region" ? okRegion : okLine);
            EXPECT_EQ(o.NodeCount, static_cast<int>(e.pts.size()));
            EXPECT_EQ(NodesOf(o), want);
            // Regions are read through TMapLine here as well, which relies on TMapRegion being
            // derived from it.
            const auto& pen = static_cast<const TMapLine&>(o).Pen;
            EXPECT_EQ(pen.Width, e.penWidth);
            EXPECT_EQ(pen.Style, psSolid);
            EXPECT_EQ(pen.Color, Hex(e.penColor));
            if (e.kind == "region") {
                const auto& fill = static_cast<const TMapRegion&>(o).Fill;
                EXPECT_EQ(fill.Style, bsSolid);
                EXPECT_EQ(fill.Color, Hex(e.brushColor));
            }
        } else if (e.kind == "point") {
            ASSERT_EQ(o.Kind(), okSymbol);
            EXPECT_EQ(o.Entry.Anchor, want[0]);
            EXPECT_EQ(static_cast<const TMapSymbol&>(o).Shape, shXCross); // MapInfo symbol 35
            EXPECT_EQ(static_cast<const TMapSymbol&>(o).Size, 6);
        } else {
            ASSERT_EQ(o.Kind(), okLabel);
            EXPECT_EQ(o.Name, e.text);
            EXPECT_EQ(o.Entry.Anchor, want[0]);
            // The anchor of a label is its top left corner.
            EXPECT_EQ((TLongPoint{o.Entry.Bounds.Left, o.Entry.Bounds.Top}), want[0]);
            const auto& label = static_cast<const TMapLabel&>(o);
            EXPECT_EQ(label.FontColor, Hex(e.textColor));
            EXPECT_EQ(label.FontName, "Arial");
            EXPECT_EQ(label.FontSize, 8) << "size 0 gives 8";
        }
    }
}

// ---------------------------------------------------------------------------------------------

TEST_F(MifImport, AKillAtAnyWriteLeavesTheLayerWithoutTheImportOrWithAllOfIt) {
    ASSERT_EQ(Import(Header + "Point 10 20\nPoint 30 40\n").size(), 2u);
    const std::string before = test::ReadFileBytes(layer);
    const std::string mif = test::SourceDir() + "/tests/fixtures/mif/natural.mif";
    // Each run first puts back the bytes of the layer with two points, so every kill starts from
    // the same state.
    const auto importOnto = [&](const std::string& start) {
        test::WriteFileBytes(layer, start);
        TMapDatabase db(layer);
        ImportMif(mif, db, world, view, canvas);
        db.Close();
    };
    importOnto(before);
    // The count after an undisturbed run: the two points and everything the file adds. It is the
    // only other count allowed after a kill.
    const size_t whole = Objects().size();
    ASSERT_GT(whole, 20u);
    const int kills = test::ForEachKill([&] { importOnto(before); },
                                        [&](int k) {
                                            // The layer must open again after each kill. A count
                                            // between 2 and whole would mean that part of the
                                            // import had become visible.
                                            const size_t count = Objects().size();
                                            EXPECT_TRUE(count == 2 || count == whole) << "k = " << k << ": " << count;
                                        });
    // Guards the test itself: with only a few writes to interrupt, the check above would prove
    // little.
    EXPECT_GT(kills, 18);
    EXPECT_EQ(Objects().size(), whole);
}

TEST_F(MifImport, PolylineWithAPenClause) {
    const auto objs = Import(Header + "Pline 3\n1 2\n3 4\n5 6\n    Pen (2,2,255)\n");
    ASSERT_EQ(objs.size(), 1u);
    ASSERT_EQ(objs[0]->Kind(), okLine);
    EXPECT_EQ(NodesOf(*objs[0]), (std::vector<TLongPoint>{{1, 2}, {3, 4}, {5, 6}}));
    const auto& pen = static_cast<const TMapLine&>(*objs[0]).Pen;
    EXPECT_EQ(pen.Width, 2);
    EXPECT_EQ(pen.Style, psSolid);
    // MIF colours are 0xRRGGBB, so 255 is blue. The map keeps blue in the high byte.
    EXPECT_EQ(pen.Color, 0x00FF0000) << "blue";
}

TEST_F(MifImport, EveryPolygonOfARegionIsAPolygonWithTheRegionsStyle) {
    ImportResult r;
    const auto objs =
        Import(Header + "Region 3\n  4\n0 0\n100 0\n100 100\n0 0\n  4\n10 10\n20 10\n20 20\n10 10\n"
                        "  3\n500 500\n600 500\n600 600\n"
                        "    Pen (3,2,0)\n    Brush (2,65280)\n    Center 5 5\nName (Isles)\n",
               &r);
    ASSERT_EQ(objs.size(), 3u);
    EXPECT_EQ(NodesOf(*objs[0]), (std::vector<TLongPoint>{{0, 0}, {100, 0}, {100, 100}, {0, 0}}));
    EXPECT_EQ(NodesOf(*objs[1]), (std::vector<TLongPoint>{{10, 10}, {20, 10}, {20, 20}, {10, 10}}));
    // The third ring does not return to its first point. It is stored with its three nodes as
    // given, and no closing node is added.
    EXPECT_EQ(NodesOf(*objs[2]), (std::vector<TLongPoint>{{500, 500}, {600, 500}, {600, 600}}));
    for (const auto& o : objs) {
        ASSERT_EQ(o->Kind(), okRegion);
        EXPECT_EQ(o->Name, "Isles");
        EXPECT_EQ(static_cast<const TMapRegion&>(*o).Pen, (TLineStyle{3, psSolid, 0}));
    }
    auto fill = [&](size_t i) { return static_cast<const TMapRegion&>(*objs[i]).Fill; };
    EXPECT_EQ(fill(0).Style, bsSolid);
    // 65280 is 0x00FF00. Swapping red and blue leaves green as it is.
    EXPECT_EQ(fill(0).Color, 0x0000FF00);
    EXPECT_EQ(fill(1).Style, bsClear) << "the ring inside the first is its hole: an outline only";
    EXPECT_EQ(fill(2).Style, bsSolid);
    EXPECT_EQ(r.Holes, 1);
    EXPECT_EQ(r.Stored, 3);
}

TEST_F(MifImport, KeywordsInAnyCaseAndEverySectionOfAMultiplePolyline) {
    const auto objs = Import("VERSION 300\nCHARSET \"WindowsLatin1\"\nCOLUMNS 1\n  Data Char(10)\nDATA\n"
                             "PLINE MULTIPLE 2\n  2\n1 1\n2 2\n  3\n3 3\n4 4\n5 5\n    PEN (2,2,255)\n"
                             "pline\n  2\n7 7\n8 8\nPOINT 9 9\n    SYMBOL (35,0,12)\nNAME (Tower)\n");
    ASSERT_EQ(objs.size(), 4u);
    EXPECT_EQ(NodesOf(*objs[0]), (std::vector<TLongPoint>{{1, 1}, {2, 2}}));
    EXPECT_EQ(NodesOf(*objs[1]), (std::vector<TLongPoint>{{3, 3}, {4, 4}, {5, 5}}));
    // The one pen clause follows both sections, and the section read last carries it.
    EXPECT_EQ(static_cast<const TMapLine&>(*objs[1]).Pen, (TLineStyle{2, psSolid, 0x00FF0000}));
    EXPECT_EQ(NodesOf(*objs[2]), (std::vector<TLongPoint>{{7, 7}, {8, 8}})) << "the count on the next line";
    EXPECT_EQ(objs[3]->Kind(), okSymbol);
    EXPECT_EQ(objs[3]->Name, "Tower");
}

// Each text goes in by three ways: as a name in the MID file, as the string of a label and as a
// font name. All three have to come out converted alike.
TEST_F(MifImport, TextsBecomeWindows1252AsTheCharsetSays) {
    struct Case {
        const char* charset; // "" for no Charset line
        std::string text;
        std::string want;
    } cases[] = {
        {"Neutral", "C\xC3\xB4te d'Ivoire", "C\xF4te d'Ivoire"},
        {"Neutral", "caf\xE9", "caf\xE9"},       // no valid UTF-8: a 1252 byte already
        {"Neutral", "\xE2\x82\xAC 5", "\x80 5"}, // the euro sign
        {"Neutral", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1", "??????"}, // Greek
        {"UTF-8", "\xC3\x85land", "\xC5land"},
        {"", "\xC3\xB4", "\xF4"},
        {"WindowsLatin1", "C\xC3\xB4te", "C\xC3\xB4te"}, // taken as it is
        {"WindowsCyrillic", "\xCC\xEE\xF1\xEA\xE2\xE0", "??????"},
    };
    for (const auto& c : cases) {
        // The case with the empty charset writes no Charset line at all, and its text is still
        // read as UTF-8.
        const std::string charset = *c.charset ? std::string("Charset \"") + c.charset + "\"\n" : "";
        // The second row belongs to the Text feature. Its "x" must not show up, since a label is
        // named by its own string.
        const std::string mid = "\"" + c.text + "\"\n\"x\"\n";
        TMapDatabase db(layer);
        ImportMifText("Version 300\n" + charset + "Columns 1\n  Name Char(40)\nData\nPoint 1 1\nText \"" +
                          c.text + "\"\n1 1\nFont (\"" + c.text + "\",0,10,0)\n",
                      mid, db, world, view, canvas);
        db.Close();
        const auto objs = Objects();
        ASSERT_EQ(objs.size(), 2u) << c.charset;
        EXPECT_EQ(objs[0]->Name, c.want) << c.charset << ": the MID file's name column";
        EXPECT_EQ(objs[1]->Name, c.want) << c.charset << ": the label's text";
        // Font names are compared up to 31 characters. No case here is that long.
        EXPECT_EQ(static_cast<const TMapLabel&>(*objs[1]).FontName, c.want.substr(0, 31)) << c.charset;
        // Without this the next case would add to the same layer and find four objects instead of
        // two.
        files::Delete(layer);
    }
}

TEST_F(MifImport, MidNamesFollowTheFeaturesRowByRow) {
    // Every feature has a row, also one without a geometry and one the map cannot show.
    const std::string mif = "Version 300\nbegin_metadata\nend_metadata\nDelimiter \";\"\nColumns 2\n  id Integer\n  name Char(20)\nData\n"
                            "Point 1 1\nnone\nArc 0 0 5 5\n 0 90\nPoint 2 2\nName (Own)\nPoint 3 3\n"
                            "Multipoint 2\n4 4\n5 5\n";
    // Six rows for six features. The first shows that a delimiter inside quotes does not end the
    // field and that a doubled quote stands for one.
    const std::string mid =
        "1;\"first; with \"\"quotes\"\"\"\n2;\"empty\"\n3;\"arc\"\n4;\"fourth\"\n5;\"\"\n6;\"pair\"\n";
    ImportResult r;
    {
        TMapDatabase db(layer);
        r = ImportMifText(mif, mid, db, world, view, canvas);
    }
    const auto objs = Objects();
    // The six features give 1 + 0 + 0 + 1 + 1 + 2 objects: "none" and the arc store nothing, the
    // multipoint stores two.
    ASSERT_EQ(objs.size(), 5u);
    EXPECT_EQ(objs[0]->Name, "first; with \"quotes\"");
    EXPECT_EQ(objs[1]->Name, "Own") << "a Name clause wins over the row";
    EXPECT_EQ(objs[2]->Name, "") << "an empty field";
    // The name is right only if the two features that were left out used up their rows too.
    // Otherwise the last names would come from earlier rows.
    EXPECT_EQ(objs[3]->Name, "pair");
    EXPECT_EQ(objs[4]->Name, "pair") << "every point of a multipoint";
    EXPECT_EQ(objs[4]->Entry.Anchor, (TLongPoint{5, 5}));
    EXPECT_EQ(r.Empty, 1);
    EXPECT_EQ(r.Unsupported, 1);
    // The number skipped is the sum of the two counts below it, 1 + 1.
    EXPECT_EQ(ImportSummary(r, "a.mif"),
              "Imported 5 objects from a.mif.\nSkipped 2:\n"
              "  1 feature of a kind the map cannot show\n  1 feature without points");
}

TEST_F(MifImport, StylesApplyToThePendingObjectAndTheOnesAfter) {
    // An object stays pending until the next object clause stores it. The second Pline has already
    // stored the first line, so the later Pen no longer reaches that one but does change the
    // second.
    const auto objs = Import(Header + "Pen (3,2,0)\n" // before the first object
                                      "Pline 2\n0 0\n1 1\n"
                                      "Pline 2\n5 5\n6 6\n"
                                      "Pen (4,3,16711680)\n" // after the second: it and later ones
                                      "Pline 2\n7 7\n8 8\n");
    ASSERT_EQ(objs.size(), 3u);
    auto pen = [&](size_t i) { return static_cast<const TMapLine&>(*objs[i]).Pen; };
    EXPECT_EQ(pen(0), (TLineStyle{3, psSolid, 0}));
    // Pattern 3 is a dashed pen, and 16711680 is 0xFF0000, red, stored as 0x000000FF.
    EXPECT_EQ(pen(1), (TLineStyle{4, psDash, 0x000000FF}));
    EXPECT_EQ(pen(2), (TLineStyle{4, psDash, 0x000000FF}));
}

TEST_F(MifImport, PenAndBrushPatternsMapToStyles) {
    // For the fill, 9 gives pattern 601, 18 gives 610 and 19 is back at 601: a cycle of ten.
    struct Case {
        int pattern;
        uint8_t penStyle;
        uint8_t brushStyle;
        uint16_t fillPattern;
    } cases[] = {
        {0, psClear, bsClear, 0},
        {1, psClear, bsClear, 0},
        {2, psSolid, bsSolid, 0},
        {3, psDash, bsHorizontal, 0},
        {5, psDashDot, bsFDiagonal, 0},
        {8, psInsideFrame, bsDiagCross, 0},
        {9, psDot /*unchanged*/, bsCross /*unchanged*/, 601},
        {18, psDot, bsCross, 610},
        {19, psDot, bsCross, 601},
    };
    // The first region's Pen 4 and Brush 7 set dot and cross. From 9 on the rows expect just these
    // two, which shows that the styles were left alone and not set to a default.
    for (const auto& c : cases) {
        const std::string p = std::to_string(c.pattern);
        // The first region sets the border pen that larger patterns leave as it is.
        const auto objs =
            Import(Header + "Region 1\n  2\n0 0\n5 5\nPen (1,4,0)\nBrush (7,0)\nRegion 1\n  2\n0 0\n5 5\n" +
                   "Pen (1," + p + ",0)\nBrush (" + p + ",255,0)\n");
        ASSERT_GE(objs.size(), 2u);
        // The last object is the second region, the one drawn with the pattern under test.
        const auto& region = static_cast<const TMapRegion&>(*objs.back());
        EXPECT_EQ(region.Pen.Style, c.penStyle) << c.pattern;
        EXPECT_EQ(region.Fill.Style, c.brushStyle) << c.pattern;
        EXPECT_EQ(region.Fill.Pattern, c.fillPattern) << c.pattern;
        files::Delete(layer);
    }
}

TEST_F(MifImport, SymbolFontRectNameAndLevelClauses) {
    // A value other than 0, so that the check at the end can tell a restored level from a cleared
    // one.
    CurrentLevel = 2;
    const auto objs = Import(Header + "Level (5)\n"
                                      "Point 100 200\n    Symbol (34,65280,12)\nName (Well of Souls)\n"
                                      "Point 1 2\n    Symbol (5,0,7)\n"
                                      "Text \"Castle\"\n    300 400 310 410\n    Font (\"Times\",1,0,0)\n"
                                      "Rect 10 20 30 60\n    Pen (4,3,255)\n    Brush (2,255)\n");
    ASSERT_EQ(objs.size(), 4u);
    const auto& sym = static_cast<const TMapSymbol&>(*objs[0]);
    EXPECT_EQ(sym.Entry.Anchor, (TLongPoint{100, 200}));
    EXPECT_EQ(sym.Shape, shCross) << "34 - 32 = 2";
    EXPECT_EQ(sym.Color, 0x0000FF00);
    // The symbol size 12 is halved. The bounds then reach 6 to each side of the anchor: 100 - 6 =
    // 94 and 100 + 6 = 106.
    EXPECT_EQ(sym.Size, 6);
    EXPECT_EQ(sym.Name, "Well of Souls");
    EXPECT_EQ(sym.Entry.Level, 5);
    EXPECT_EQ(sym.Entry.Bounds, (TLongRect{94, 194, 106, 206})) << "the symbol's own size, in pixels";
    EXPECT_EQ(static_cast<const TMapSymbol&>(*objs[1]).Shape, shSquare) << "5 mod 4";

    const auto& label = static_cast<const TMapLabel&>(*objs[2]);
    EXPECT_EQ(label.Name, "Castle");
    EXPECT_EQ(label.FontName, "Times");
    EXPECT_EQ(label.FontStyle, fsBold);
    EXPECT_EQ(label.FontSize, 8);
    EXPECT_EQ(label.FontColor, 0);
    // The second corner in the file, 310 410, is not used. The box is measured from the text: six
    // characters wide and one line high.
    EXPECT_EQ(label.Entry.Bounds, (TLongRect{300, 400, 300 + 6 * canvas.CharWidth, 400 + canvas.LineHeight}));

    ASSERT_EQ(objs[3]->Kind(), okRect);
    EXPECT_EQ(objs[3]->Entry.Bounds, (TLongRect{10, 20, 30, 60}));
    // The anchor of a rectangle is its centre: (10 + 30) / 2 = 20 and (20 + 60) / 2 = 40.
    EXPECT_EQ(objs[3]->Entry.Anchor, (TLongPoint{20, 40}));
    EXPECT_EQ(static_cast<const TMapRect&>(*objs[3]).Fill.Color, 0x00FF0000);
    EXPECT_EQ(static_cast<const TMapRect&>(*objs[3]).Pen, (TLineStyle{4, psDash, 0x00FF0000}))
        << "a rectangle's pen clause sets the border it is drawn with";
    EXPECT_EQ(CurrentLevel, 2) << "the level is back as it was";
}

TEST_F(MifImport, FontSizesAndStyleBits) {
    // Style bits are 1 for bold, 2 for italic and 4 for underline, so 6 is italic with underline,
    // and 256 sets none of them. Sizes 0 and 49 fall back to 8, while 48 is still taken as it is.
    struct Case {
        const char* clause;
        uint8_t style;
        int16_t size;
        TColorRef32 color;
    } cases[] = {
        {"Font (\"Arial\",1,0,0)", fsBold, 8, 0},
        {"Font (\"Arial\",6,12,255)", fsItalic | fsUnderline, 12, 0x00FF0000},
        {"Font (\"Arial\",256,49,0)", 0, 8, 0},
        {"Font (\"Arial\",7,48,0)", fsBold | fsItalic | fsUnderline, 48, 0},
        {"Font (\"Arial\",0,10,0,16777215)", 0, 10, 0}, // a background colour spoils the number
    };
    for (const auto& c : cases) {
        const auto objs = Import(Header + "Text \"A\"\n1 1\n" + c.clause + "\n");
        ASSERT_EQ(objs.size(), 1u) << c.clause;
        const auto& l = static_cast<const TMapLabel&>(*objs[0]);
        EXPECT_EQ(l.FontStyle, c.style) << c.clause;
        EXPECT_EQ(l.FontSize, c.size) << c.clause;
        EXPECT_EQ(l.FontColor, c.color) << c.clause;
        files::Delete(layer);
    }
}

TEST_F(MifImport, HeaderZoomAndAMissingDataLine) {
    ImportResult r;
    // The two zoom values stand on the line after the keyword. They are stored although the header
    // never ends and the Pline is therefore not read.
    auto objs = Import("Version 300\nZoom\n 1000 500000 \nPline 2\n0 0\n1 1\n", &r);
    EXPECT_TRUE(objs.empty()) << "no Data line: nothing imported";
    TMapDatabase db(layer);
    EXPECT_EQ(db.MinZoom(), 1000);
    EXPECT_EQ(db.MaxZoom(), 500000);
}

TEST_F(MifImport, TextFindsItsStringOnTheNextLineOrStopsSilently) {
    // The string is looked for on the line of the keyword first and then on the next one. The
    // position follows after that.
    auto objs = Import(Header + "Pline 2\n0 0\n1 1\nText\n    \"Next line\"\n 5 6\n");
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(objs[1]->Name, "Next line");
    EXPECT_EQ(objs[1]->Entry.Anchor, (TLongPoint{5, 6}));
    files::Delete(layer);

    ImportResult r;
    objs = Import(Header + "Pline 2\n0 0\n1 1\nText\n  no quote\n 5 6\nPline 2\n3 3\n4 4\n", &r);
    ASSERT_EQ(objs.size(), 1u) << "the line before stays, nothing after";
    // The result is where the caller learns of the stop: no exception is thrown and no dialog text
    // appears.
    EXPECT_TRUE(r.StoppedAtText);
    EXPECT_TRUE(ui.Texts().empty());
}

TEST_F(MifImport, KeywordsAreSubstringsTestedInOrder) {
    // A label whose text holds "Pen" is taken for a pen clause; "Brush" inside a line too.
    const auto objs =
        Import(Header + "Text \"Pen and ink\"\n1 1\nPline 1\n   Brush (2,255) and Symbol (1,0,8)\n");
    // The Text line is used up as a pen clause, so no label is made. The Pline then takes the next
    // line as its one point, and since its words are no numbers the point is 0,0.
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0]->Kind(), okLine);
    EXPECT_EQ(NodesOf(*objs[0]), (std::vector<TLongPoint>{{0, 0}}))
        << "a point line is read as a point, not a clause";
    EXPECT_EQ(static_cast<const TMapLine&>(*objs[0]).Pen.Width, 0)
        << "from the pen clause of the label's line";
}

TEST_F(MifImport, NameNeedsAPendingObject) {
    // The first Name clause meets no pending object. It stores nothing and raises no error.
    const auto objs =
        Import(Header + "Name (nobody)\nPoint 1 1\nName (first (of two\nPoint 2 2\nName (second)\n");
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(objs[0]->Name, "first (of two") << "up to the next ) or the end of the line";
    EXPECT_EQ(objs[1]->Name, "second");
}

TEST_F(MifImport, LongLinesAreCutAt79Characters) {
    const std::string pad(79, ' ');
    const auto objs = Import(Header + "Pline 2\n1 1\n2 2\n" + pad + "Pen (5,2,255)\n" + std::string(75, ' ') +
                             "Pen (6,2,255)\n");
    ASSERT_EQ(objs.size(), 1u);
    // The first pen lies past the buffer; the second keeps its keyword but loses its list.
    EXPECT_EQ(static_cast<const TMapLine&>(*objs[0]).Pen, (TLineStyle{0, psClear, 0}));
}

TEST_F(MifImport, CountsAndMissingLines) {
    // More points announced than the file holds: the end of the file ends the list.
    auto objs = Import(Header + "Pline 30000\n1 1\n2 2\n3 3");
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0]->NodeCount, 3);
    files::Delete(layer);
    // A line without points is left out and counted.
    ImportResult r;
    objs = Import(Header + "Pline 0\nPline 1\n5 5\n", &r);
    // The line with no point is only counted as empty. The one with a single point is stored.
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(r.Empty, 1);
    files::Delete(layer);
    // Malformed numbers count as 0.
    objs = Import(Header + "Pen (x,2,0)\nPoint 1 2\nPline 2\nabc 5\n7 1e400\n");
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(NodesOf(*objs[1]), (std::vector<TLongPoint>{{0, 5}, {7, 0}}));
}

TEST_F(MifImport, NumbersOutOfRangeStopWithRangeCheckError) {
    // A clause that only changes style or level fails while the point is pending, so just the line
    // is stored: 1. Region and Pline store the pending point before they read their count: 2. The
    // colour 16777216 is one above 0xFFFFFF, and level -128 is refused although a signed byte
    // could hold it.
    struct Case {
        const char* clause;
        size_t stored; // an object clause first stores the pending point
    } bad[] = {
        {"Pen (70000,2,0)\n", 1}, {"Pen (1,-1,0)\n", 1},     {"Pen (1,2,16777216)\n", 1},
        {"Brush (-3,0)\n", 1},    {"Brush (2,-1)\n", 1},     {"Symbol (35,0,40000)\n", 1},
        {"Level (128)\n", 1},     {"Level (-128)\n", 1},     {"Font (\"A\",1,99999,0)\n", 1},
        {"Region 1\n  -4\n", 2},  {"Pline 3000000000\n", 2}, {"Pline Multiple -1\n", 2},
    };
    for (const auto& [clause, stored] : bad) {
        // Values unlike the defaults, set anew for each case, show that the importer puts style
        // and level back when it leaves by an exception.
        CurrentStyle.Line.Width = 9;
        CurrentLevel = -4;
        const auto objs = ImportThrows<ERangeError>(Header + "Pline 2\n1 1\n2 2\nPoint 7 7\n" + clause +
                                                    "Pline 2\n3 3\n4 4\n");
        ASSERT_EQ(objs.size(), stored) << clause << ": stored so far stays, the pending object does not";
        EXPECT_EQ(objs[0]->Kind(), okLine) << clause;
        EXPECT_EQ(CurrentStyle.Line.Width, 9) << clause;
        EXPECT_EQ(CurrentLevel, -4) << clause;
        files::Delete(layer);
    }
}

TEST_F(MifImport, AnErrorNamesTheFileAndTheLineItWasMetOn) {
    const struct {
        std::string data; // after the five lines of the header
        int line;
    } cases[] = {
        {"Pline 2\r\n1 1\r\n2 2\nPen (70000,2,0)\nPoint 1 1\n", 9},
        {"Point 1 1\nRegion 1\n  -4\n", 8},
        {"Pen (1,2,16777216)", 6}, // the last line, without its end
    };
    const std::string mif = dir.File("bad.mif");
    for (const auto& c : cases) {
        test::WriteFileBytes(mif, Header + c.data);
        TMapDatabase db(layer);
        try {
            ImportMif(mif, db, world, view, canvas);
            ADD_FAILURE() << c.data;
        } catch (const ERangeError& e) {
            // what() keeps the plain message. The place is added only in the text that
            // ErrorMessage builds.
            EXPECT_STREQ(e.what(), "Range check error");
            EXPECT_EQ(ErrorMessage(e), "Range check error\n" + mif + ", line " + std::to_string(c.line))
                << c.data;
        }
        // The layer is closed before its file is deleted, so that the next case starts with a new
        // one.
        db.Close();
        files::Delete(layer);
    }
    // A text has no file name: the line alone.
    TMapDatabase db(layer);
    try {
        ImportMifText(Header + cases[0].data, {}, db, world, view, canvas);
        ADD_FAILURE();
    } catch (const ERangeError& e) {
        EXPECT_EQ(ErrorMessage(e), "Range check error\nline 9");
    }
}

TEST_F(MifImport, GeometriesOverAnObjectsPointsAreSplitIntoJoinedPieces) {
    std::string text = Header + "Pline 20000\n";
    for (int i = 0; i < 20000; ++i)
        text += std::to_string(i) + " 1\n";
    ImportResult r;
    const auto objs = Import(text, &r);
    ASSERT_EQ(objs.size(), 3u);
    EXPECT_EQ(objs[0]->NodeCount, 8191);
    EXPECT_EQ(objs[1]->NodeCount, 8191);
    // Each full piece has 8191 nodes but moves on by only 8190, as its last node is used again.
    // The third piece has 20000 - 16380 = 3620 nodes.
    EXPECT_EQ(objs[2]->NodeCount, 20000 - 2 * 8190);
    EXPECT_EQ(objs[1]->GetNode(1), objs[0]->GetNode(8191)) << "each piece starts where the one before ends";
    EXPECT_EQ(objs[2]->GetNode(objs[2]->NodeCount), (TLongPoint{19999, 1}));
    // Counts the geometries that were split, not the pieces.
    EXPECT_EQ(r.Split, 1);
}

TEST_F(MifImport, StyleAndLevelAreRestoredWhateverHappens) {
    CurrentStyle.Text.FontName = "Keep";
    CurrentStyle.Fill.Color = 0x123456;
    CurrentLevel = 7;
    // The text changes font, brush and level and ends normally, so this covers the way out without
    // an error.
    Import(Header + "Font (\"Other\",1,10,0)\nBrush (2,255)\nLevel (-3)\nText \"x\"\n1 1\n");
    EXPECT_EQ(CurrentStyle.Text.FontName, "Keep");
    EXPECT_EQ(CurrentStyle.Fill.Color, 0x123456);
    EXPECT_EQ(CurrentLevel, 7);
    TMapDatabase db(layer);
    // The file cannot be opened, so the import fails before any clause is read. The level must be
    // unchanged on this way out too.
    EXPECT_THROW(ImportMif(dir.File("missing.mif"), db, world, view, canvas), EInOutError);
    EXPECT_EQ(CurrentLevel, 7);
}

TEST_F(MifImport, ColoursSwapRedAndBlue) {
    EXPECT_EQ(MifColor(0xFF0000), 0x0000FF);
    // The outer bytes 12 and 56 change places, and the middle one, 34, stays.
    EXPECT_EQ(MifColor(0x123456), 0x563412);
    EXPECT_EQ(MifColor(0), 0);
    // Values outside 0 to 0xFFFFFF are refused, not cut down to 24 bits. The colour errors of the
    // Pen and Brush clauses follow the same limits.
    EXPECT_THROW(MifColor(0x1000000), ERangeError);
    EXPECT_THROW(MifColor(-1), ERangeError);
}

} // namespace
} // namespace tsy
