/*
 * Checks the map objects from outside: the bytes of their records, the calls they make on a
 * canvas, the styles they trade with the shared drawing state, and the way nodes move between
 * absolute and anchor-relative form. Record and ReadBack pass an object through a real file, while
 * the drawing tests read the call list of a recording canvas. The drawing state, program folder
 * and platform services are shared by the whole process, so the fixture sets them before a test
 * and resets them after it. Expected pixels come from subtracting the view origin from a world
 * point and multiplying by ScaleNum / ScaleDen.
 */
#include "mapstore/MapObj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/RecordingCanvas.h"
#include "platform/System.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

using Call = RecordingCanvas::Call;
using Bytes = std::vector<uint8_t>;

// The defaults give one pixel per world unit with the origin at (0, 0). View(1, 10, 100, 0) shows
// ten world units per pixel from x = 100 on, so world x 120 lands on pixel 2.
TViewTransform View(int num = 1, int den = 1, int ox = 0, int oy = 0) {
    TViewTransform v;
    v.ScaleNum = num;
    v.ScaleDen = den;
    v.OriginX = ox;
    v.OriginY = oy;
    return v;
}

// Builds a string as the records hold it, one length byte and then the characters: "A" becomes {1,
// 'A'} and "" becomes {0}. The length is cut to one byte, so s must stay below 256 characters.
Bytes Str(const std::string& s) {
    Bytes b(s.size() + 1);
    b[0] = static_cast<uint8_t>(s.size());
    std::copy(s.begin(), s.end(), b.begin() + 1);
    return b;
}

// Joins the pieces in the order given, which lets a test spell out an expected record field by
// field.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Counts icon loads and answers with a blank icon for files whose name contains "ok".
class FakeIcons : public Services {
public:
    // A request is noted before the name is looked at, so loads that end in nullptr count as well.
    std::vector<std::pair<std::string, int>> Loads;
    std::unique_ptr<Bitmap> ExtractIcon(const std::string& path, int index) override {
        Loads.emplace_back(path, index);
        // "Building" is let through beside "ok" because markers with LibIndex 1 ask for
        // Building.ilb. Tests that need a missing icon use another library, such as LibIndex 3.
        if (path.find("ok") == std::string::npos && path.find("Building") == std::string::npos) return nullptr;
        return std::make_unique<Bitmap>(IconWidth, IconHeight);
    }
};

class MapObjTest : public ::testing::Test {
protected:
    // Clears what an earlier test left in CurrentStyle, CurrentLevel and the loaded icon, then
    // points the program folder at the temporary directory, so that icon paths resolve inside it.
    void SetUp() override {
        ResetDrawingState();
        files::SetProgramDir(dir.Path());
        SetPlatform(&icons);
    }
    // The platform pointer refers to the member icons, which dies with the fixture, so it has to
    // be taken back here before that happens.
    void TearDown() override {
        SetPlatform(nullptr);
        files::SetProgramDir("");
        ResetDrawingState();
    }

    // The data record obj writes at DataPos 3 (after three filler bytes).
    Bytes Record(TMapObj& obj) {
        const std::string path = dir.File("rec.dat");
        test::WriteFileBytes(path, "xyz");
        // A non-zero position makes the writer seek to its place. Had it started at 0 instead, the
        // "xyz" check below would find the filler overwritten.
        obj.Entry.DataPos = 3;
        {
            // The inner block closes the stream before the file is read again, so the bytes
            // compared are the ones that reached the file.
            FileStream out(path, FileStream::Mode::ReadWrite);
            obj.WriteData(out);
        }
        const std::string all = test::ReadFileBytes(path);
        EXPECT_EQ(all.substr(0, 3), "xyz");
        return Bytes(all.begin() + 3, all.end());
    }

    // A fresh object of obj's kind read back from the bytes.
    std::unique_ptr<TMapObj> ReadBack(const TMapObj& obj, const Bytes& bytes) {
        const std::string path = dir.File("back.dat");
        // Two filler bytes here against three in Record: the reader has to go by DataPos and
        // cannot lean on the position the writer used.
        test::WriteFileBytes(path, "ab" + std::string(bytes.begin(), bytes.end()));
        auto back = CreateByKind(obj.Entry.Kind);
        // The entry is copied because the record does not hold the anchor, and the relative points
        // of a line mean nothing without it. DataPos is then replaced, as the bytes sit elsewhere
        // in this file.
        back->Entry = obj.Entry;
        back->Entry.DataPos = 2;
        FileStream in(path, FileStream::Mode::Read);
        back->ReadData(in);
        return back;
    }

    // The temporary directory doubles as the program folder during a test.
    test::TempDir dir;
    FakeIcons icons;
    // Calls pile up over the whole test, so a test that draws twice clears Calls in between or
    // looks at the last one.
    RecordingCanvas canvas;
    Font nameFont{"Arial", 8, 0, 0x123456};
};

// Sets the points of a line to pts (absolute) with NodeCount.
void SetPoints(TMapLine& line, std::initializer_list<TLongPoint> pts) {
    // Nodes count from 1 and slot 0 stays unused, hence the increment before the store. After the
    // loop i equals the number of points. Clearing Normalized marks them as world coordinates, so
    // a later Normalize works out an anchor from them.
    int i = 0;
    for (const TLongPoint& p : pts) line.Points[++i] = p;
    line.NodeCount = static_cast<int16_t>(i);
    line.Normalized = false;
}

// ---------------------------------------------------------------------------------------------
// Construction

TEST_F(MapObjTest, ConstructionValuesPerClass) {
    // Lines and regions start without nodes and not normalized, since their points are added
    // later. The other kinds have a fixed node count: 4 for the box kinds, 1 for the rest.
    struct Case {
        uint8_t kind;
        int nodes;
        int16_t nameDX, nameDY;
        TLongRect bounds;
        bool normalized;
    } cases[] = {
        {okSymbol, 1, 2, 0, {0, 0, WorldMax, WorldMax}, true},
        {okRect, 4, 2, -6, {-1, 0, -1, WorldMax}, true},
        {okLabel, 1, 0, 0, {0, 0, WorldMax, WorldMax}, true},
        {okLine, 0, 2, 0, {0, 0, WorldMax, WorldMax}, false},
        {okRegion, 0, 2, 0, {0, 0, WorldMax, WorldMax}, false},
        {okMarker, 1, 2, 0, {0, 0, WorldMax, WorldMax}, true},
        {okMarkerScaled, 4, 2, 0, {0, 0, WorldMax, WorldMax}, true},
    };
    for (const Case& c : cases) {
        auto obj = CreateByKind(c.kind);
        ASSERT_TRUE(obj) << int(c.kind);
        EXPECT_EQ(obj->Entry.Kind, c.kind);
        EXPECT_EQ(obj->NodeCount, c.nodes) << int(c.kind);
        EXPECT_EQ(obj->Entry.NameDX, c.nameDX) << int(c.kind);
        EXPECT_EQ(obj->Entry.NameDY, c.nameDY) << int(c.kind);
        EXPECT_EQ(obj->Entry.Bounds, c.bounds) << int(c.kind);
        EXPECT_EQ(obj->Normalized, c.normalized) << int(c.kind);
        EXPECT_FALSE(obj->Modified);
        EXPECT_TRUE(obj->Name.empty());
        EXPECT_EQ(obj->Entry.DataPos, 0);
    }
    // The scaled marker must also be a TMapMarker and the region a TMapLine, because other tests
    // cast to those base classes to reach the shared fields.
    EXPECT_NE(dynamic_cast<TMapMarker*>(CreateByKind(okMarkerScaled).get()), nullptr);
    EXPECT_NE(dynamic_cast<TMapLine*>(CreateByKind(okRegion).get()), nullptr);
    // Kinds without a class give a null pointer and no exception, so a caller has to test the
    // result before using it.
    for (int kind : {4, 8, 255}) EXPECT_EQ(CreateByKind(static_cast<uint8_t>(kind)), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Data records

TEST_F(MapObjTest, StoredEntryGivesBackThePixelExtentAtEveryZoomAndAfterAMove) {
    struct Case {
        uint8_t kind;
        TLongPoint anchor;
        TLongRect stored;
    } cases[] = {
        {okSymbol, {6950, 6970}, {6945, 6965, 6955, 6975}},
        {okLabel, {0, 0}, {33007, 6011, 33077, 6027}},
        {okMarker, {39800, 37500}, {39784, 37484, 39816, 37516}},
        {okMarkerScaled, {8000, 35000}, {5778, 32778, 10222, 37222}}, // world units already
        {okRect, {0, 0}, {19003, 5007, 25011, 9013}},
    };
    // The scales lie far apart so that rounding would show. At 800 pixels per world unit, a
    // symbol's 5 pixels are about 0.006 units and round to 0, so the pixel extent cannot be worked
    // out again from the scaled box alone.
    const TViewTransform views[] = {{400, 55555, 0, 0, 0}, {383, 250000000, 0, 0, 0}, {800, 1, 0, 0, 0}};
    for (const Case& c : cases)
        for (const TViewTransform& v : views) {
            auto o = CreateByKind(c.kind);
            o->Entry.Anchor = c.anchor;
            o->Entry.Bounds = c.stored;
            const TObjEntry original = o->Entry;
            // For symbols, labels and plain markers this replaces the pixel extent in Entry.Bounds
            // by world units. StoredEntry has to hand back the box from before, while the two box
            // kinds hold world units from the start.
            o->ScaleExtent(v);
            EXPECT_EQ(o->StoredEntry(), original) << int(c.kind) << " at " << v.ScaleDen;
            // A move shifts anchor and world extent alike; the stored box follows.
            o->Entry.Anchor.X += 1000;
            o->Entry.Bounds.Left += 1000;
            o->Entry.Bounds.Right += 1000;
            TObjEntry moved = original;
            moved.Anchor.X += 1000;
            moved.Bounds.Left += 1000;
            moved.Bounds.Right += 1000;
            EXPECT_EQ(o->StoredEntry(), moved) << int(c.kind) << " at " << v.ScaleDen;
        }
}

TEST_F(MapObjTest, SymbolRecordWritesSpareAsZero) {
    TMapSymbol s;
    s.Name = "A";
    s.Shape = shFlag;
    s.Size = 7;
    s.Spare = 9;
    s.Color = 0x00112233;
    const Bytes rec = Record(s);
    // After the name come shape, size and spare as 16-bit values and then the colour, each with
    // its low byte first: 0x00112233 is written as 33 22 11 00. Spare was set to 9 and still goes
    // out as 0, which is why it reads back as 0.
    EXPECT_EQ(rec, Cat({Str("A"), {4, 0, 7, 0, 0, 0, 0x33, 0x22, 0x11, 0}}));
    auto keep = ReadBack(s, rec);
    auto* b = dynamic_cast<TMapSymbol*>(keep.get());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Name, "A");
    EXPECT_EQ(b->Shape, shFlag);
    EXPECT_EQ(b->Size, 7);
    EXPECT_EQ(b->Spare, 0);
    EXPECT_EQ(b->Color, 0x00112233);
}

TEST_F(MapObjTest, RectangleRecordWritesPenColourLast) {
    TMapRect r;
    r.Name = "Hall";
    r.Pen = {3, psDot, 0x0A0B0C0D};
    r.Fill = {bsFDiagonal, 605, 0x01020304};
    const Bytes rec = Record(r);
    // The order is pen width (two bytes), pen style, fill style, pattern, fill colour, pen colour.
    // Pattern 605 is 0x025D, so it appears as 5D 02. Moving the pen colour up beside the other pen
    // fields would change the file format.
    EXPECT_EQ(rec, Cat({Str("Hall"), {3, 0, 2, 4, 0x5D, 0x02, 4, 3, 2, 1, 0x0D, 0x0C, 0x0B, 0x0A}}));
    auto keep = ReadBack(r, rec);
    auto* b = dynamic_cast<TMapRect*>(keep.get());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Name, "Hall");
    EXPECT_EQ(b->Pen, r.Pen);
    EXPECT_EQ(b->Fill, r.Fill);
}

TEST_F(MapObjTest, LabelRecordWritesColourBeforeFontName) {
    TMapLabel l;
    l.Name = "Gate";
    l.FontColor = 0x00ABCDEF;
    l.FontName = "Arial";
    l.FontSize = 12;
    l.FontStyle = fsBold | fsItalic;
    l.Reserved = 77;
    const Bytes rec = Record(l);
    // The colour stands between the two strings, and the size (12, 0) and style byte (3) follow
    // the font name. The last two bytes are Reserved, written as 0 although the object holds 77.
    EXPECT_EQ(rec, Cat({Str("Gate"), {0xEF, 0xCD, 0xAB, 0}, Str("Arial"), {12, 0, 3, 0, 0}}));
    auto keep = ReadBack(l, rec);
    auto* b = dynamic_cast<TMapLabel*>(keep.get());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Name, "Gate");
    EXPECT_EQ(b->FontColor, 0x00ABCDEF);
    EXPECT_EQ(b->FontName, "Arial");
    EXPECT_EQ(b->FontSize, 12);
    EXPECT_EQ(b->FontStyle, fsBold | fsItalic);
}

TEST_F(MapObjTest, MarkerRecordsWriteIconIndexFirstAndTheFileOnlyForCustomIcons) {
    // Library 255 marks a custom icon, and only then does a file name follow the two index bytes.
    // Library 2 with icon 7 gives just {7, 2}, and the name "ignored.ico" is dropped.
    struct Case {
        uint8_t kind, lib, icon;
        std::string file;
        Bytes expect;
    } cases[] = {
        {okMarker, 2, 7, "ignored.ico", {7, 2}},
        {okMarkerScaled, 4, 9, "", {9, 4}},
        {okMarker, 255, 3, "ok.ico", Cat({{3, 255}, Str("ok.ico")})},
        {okMarkerScaled, 255, 0, "dir\\ok.ico", Cat({{0, 255}, Str("dir\\ok.ico")})},
    };
    for (const Case& c : cases) {
        auto obj = CreateByKind(c.kind);
        auto& m = dynamic_cast<TMapMarker&>(*obj);
        m.Name = "M";
        m.LibIndex = c.lib;
        m.IconIndex = c.icon;
        m.IconFile = c.file;
        const Bytes rec = Record(m);
        EXPECT_EQ(rec, Cat({Str("M"), c.expect}));
        auto keep = ReadBack(m, rec);
        auto& b = dynamic_cast<TMapMarker&>(*keep);
        EXPECT_EQ(b.Kind(), c.kind);
        EXPECT_EQ(b.LibIndex, c.lib);
        EXPECT_EQ(b.IconIndex, c.icon);
        // An object that had a file name beside a library icon comes back without it, so this
        // field does not survive a round trip unless LibIndex is 255.
        EXPECT_EQ(b.IconFile, c.lib == 255 ? c.file : "");
    }
}

TEST_F(MapObjTest, LineAndRegionRecordsWritePenColourFirstAndRelativePoints) {
    TMapRegion g;
    g.Name = "Lake";
    g.Pen = {2, psDash, 0x00010203};
    g.Fill = {bsCross, 610, 0x00405060};
    g.Entry.Anchor = {1000, 2000};
    g.Points[1] = {-1, 2};
    g.Points[2] = {0x01000000, -0x10};
    g.NodeCount = 2;
    g.Normalized = true;
    // This part is shared by lines and regions. The nine bytes before the points are colour (4),
    // width (2), style (1) and count (2), and each point then takes eight bytes as two signed
    // 32-bit offsets from the anchor.
    const Bytes linePart = {0x03, 0x02, 0x01, 0x00, 2, 0, 1, 2, 0,                 // colour, width, style, count
                            0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0,                    // (-1, 2)
                            0, 0, 0, 1, 0xF0, 0xFF, 0xFF, 0xFF};                   // (2^24, -16)
    const Bytes rec = Record(g);
    // A region is a line record with seven fill bytes behind the points. Their order is pattern,
    // colour, style, unlike the rectangle, which puts the style first. Pattern 610 is 0x0262,
    // written as 62 02.
    EXPECT_EQ(rec, Cat({Str("Lake"), linePart, {0x62, 0x02, 0x60, 0x50, 0x40, 0x00, bsCross}}));

    TMapLine l;
    l.Name = "Lake";
    l.Pen = g.Pen;
    l.Entry.Anchor = g.Entry.Anchor;
    l.Points[1] = g.Points[1];
    l.Points[2] = g.Points[2];
    l.NodeCount = 2;
    l.Normalized = true;
    const Bytes lineRec = Record(l);
    EXPECT_EQ(lineRec, Cat({Str("Lake"), linePart}));

    auto keep = ReadBack(g, rec);
    auto& b = dynamic_cast<TMapRegion&>(*keep);
    EXPECT_TRUE(b.Normalized);
    EXPECT_EQ(b.NodeCount, 2);
    EXPECT_EQ(b.Points[1], (TLongPoint{-1, 2}));
    EXPECT_EQ(b.Points[2], (TLongPoint{0x01000000, -0x10}));
    // GetNode adds the anchor to the stored offset: 1000 - 1 = 999 and 2000 + 2 = 2002. The anchor
    // came from the copied entry and not from the record.
    EXPECT_EQ(b.GetNode(1), (TLongPoint{999, 2002}));
    EXPECT_EQ(b.Pen, g.Pen);
    EXPECT_EQ(b.Fill, g.Fill);
}

TEST_F(MapObjTest, WritingAnAbsoluteLineNormalizesItFirst) {
    TMapLine l;
    SetPoints(l, {{10, 10}, {20, 30}});
    // Writing changes the object itself, since points are stored as offsets. The one offset from
    // the first point is (10, 20), so the anchor becomes (20, 30) and the points become (-10, -20)
    // and (0, 0).
    const Bytes rec = Record(l);
    EXPECT_TRUE(l.Normalized);
    EXPECT_EQ(l.Entry.Anchor, (TLongPoint{20, 30}));
    EXPECT_EQ(l.Entry.Bounds, (TLongRect{10, 10, 20, 30}));
    // One length byte for the empty name, nine bytes of pen and count, and two points of eight
    // bytes. The points therefore begin at byte 10, where F6 FF FF FF is -10 and EC FF FF FF is
    // -20.
    ASSERT_EQ(rec.size(), 1u + 9 + 16);
    EXPECT_EQ(Bytes(rec.begin() + 10, rec.end()),
              (Bytes{0xF6, 0xFF, 0xFF, 0xFF, 0xEC, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(MapObjTest, NamesAndFieldsAreCutToTheirLimits) {
    TMapLabel l;
    l.Name = std::string(100, 'n');
    l.FontName = std::string(40, 'f');
    const Bytes rec = Record(l);
    EXPECT_EQ(rec[0], 80);
    // The index steps over the length byte, the 80 characters kept of the name and the four colour
    // bytes, and so lands on the length byte of the font name.
    EXPECT_EQ(rec[1 + 80 + 4], 31);
    auto keep = ReadBack(l, rec);
    auto& b = dynamic_cast<TMapLabel&>(*keep);
    EXPECT_EQ(b.Name, std::string(80, 'n'));
    EXPECT_EQ(b.FontName, std::string(31, 'f'));

    // Longer fields written by someone else are read whole and kept at the limit.
    TMapSymbol s;
    // The name claims 90 characters. If the reader stopped after the 80 it keeps, the next fields
    // would be filled from the ten left-over 'x' bytes, and the colour check below would fail.
    auto sym = ReadBack(s, Cat({Str(std::string(90, 'x')), {1, 0, 2, 0, 0, 0, 1, 2, 3, 4}}));
    EXPECT_EQ(sym->Name, std::string(80, 'x'));
    EXPECT_EQ(dynamic_cast<TMapSymbol&>(*sym).Color, 0x04030201);
}

TEST_F(MapObjTest, DamagedRecordsFailWithAReadError) {
    // Seven bytes of pen, so that the count follows directly. The count {0x00, 0x20} is 8192, one
    // above the limit, and {0xFF, 0xFF} is -1 as a signed 16-bit value. Both have 64 bytes behind
    // them, while three points need 24 bytes and get 23.
    const Bytes pen = {0, 0, 0, 0, 1, 0, 0};
    struct Case {
        const char* what;
        uint8_t kind;
        Bytes bytes;
    } cases[] = {
        {"node count above 8191", okLine, Cat({Str(""), pen, {0x00, 0x20}, Bytes(64, 0)})},
        {"negative node count", okRegion, Cat({Str(""), pen, {0xFF, 0xFF}, Bytes(64, 0)})},
        {"points past the end", okLine, Cat({Str(""), pen, {3, 0}, Bytes(23, 0)})},
        {"name past the end", okSymbol, {10, 'a', 'b'}},
        {"font name past the end", okLabel, Cat({Str("L"), {0, 0, 0, 0}, {31, 'A'}})},
        {"icon file past the end", okMarker, Cat({Str("M"), {0, 255, 5, 'a'}})},
        {"fields past the end", okRect, Cat({Str("R"), {1, 0, 0}})},
        {"region fill past the end", okRegion, Cat({Str(""), pen, {1, 0}, Bytes(8, 0), {0x59}})},
        {"empty record", okMarkerScaled, {}},
    };
    for (const Case& c : cases) {
        auto obj = CreateByKind(c.kind);
        try {
            ReadBack(*obj, c.bytes);
            ADD_FAILURE() << c.what << " was read";
        } catch (const EStreamError& e) {
            // A count out of range and a record that ends too early raise the same error with the
            // same text, so callers need to handle one case.
            EXPECT_STREQ(e.what(), "Stream read error") << c.what;
        }
    }
    // A line whose points could not be read holds none.
    TMapLine l;
    // The line is read directly here because ReadBack loses its object when the read throws, and
    // the state left behind is what matters. DataPos is still 0, so the file has no filler.
    const std::string path = dir.File("bad.dat");
    const Bytes bad = Cat({Str(""), pen, {3, 0}, Bytes(23, 0)});
    test::WriteFileBytes(path, std::string(bad.begin(), bad.end()));
    FileStream in(path, FileStream::Mode::Read);
    EXPECT_THROW(l.ReadData(in), EStreamError);
    // The count in the file was 3. It must not stay in the object after the failure, or later code
    // would walk over points that were never completely read.
    EXPECT_EQ(l.NodeCount, 0);
}

TEST_F(MapObjTest, A8191PointLineRoundTrips) {
    TMapLine l;
    for (int i = 1; i <= MaxNodes; ++i) l.Points[i] = {i, 2 * i};
    l.NodeCount = MaxNodes;
    l.Normalized = true;
    const Bytes rec = Record(l);
    // This comes to 1 + 9 + 65528 = 65538 bytes, more than a 16-bit size can hold, so lengths and
    // offsets in the record code need a wider type.
    EXPECT_EQ(rec.size(), 1u + 9 + 8u * MaxNodes);
    auto keep = ReadBack(l, rec);
    auto& b = dynamic_cast<TMapLine&>(*keep);
    ASSERT_EQ(b.NodeCount, MaxNodes);
    EXPECT_EQ(b.Points[MaxNodes], (TLongPoint{MaxNodes, 2 * MaxNodes}));
}

// A line holds room for its points, not for the most a line can have; the room grows as
// nodes are set, inserted, added or read, and the points stay where they were.
TEST_F(MapObjTest, ALinesPointsTakeRoomInProportionToThem) {
    TMapLine small;
    SetPoints(small, {{10, 10}, {20, 10}, {20, 30}});
    auto back = ReadBack(small, Record(small));
    auto& read = dynamic_cast<TMapLine&>(*back);
    // Room counts slots including the unused slot 0, and a slot takes eight bytes. A full line
    // needs 8192 slots, which is 64 KiB.
    EXPECT_LE(read.Points.Room(), 64); // 512 bytes at most, not 64 KiB
    EXPECT_EQ(read.GetNode(3), (TLongPoint{20, 30}));
    // Writing through Points may enlarge the array, so the const access is used here to look far
    // past the end. Such a read gives a zero point.
    EXPECT_EQ(std::as_const(read).Points[MaxNodes], (TLongPoint{0, 0})) << "beyond the points";

    TMapLine grown;
    RecordingCanvas unused;
    for (int i = 1; i <= 100; ++i) grown.AddPoint({i, i}, unused, TViewTransform{});
    // The bound is twice the 101 slots needed for 100 points and slot 0, which leaves the array
    // free to grow by doubling.
    EXPECT_LE(grown.Points.Room(), 2 * 101);
    // Setting a node past the end makes room for it but leaves NodeCount at 100. The loop below
    // therefore starts from 100 nodes, and the old last point (100, 100) ends up as node 8191.
    grown.SetNode(300, {7, 7});
    EXPECT_GE(grown.Points.Room(), 301);
    while (grown.NodeCount < MaxNodes) grown.InsertNode(1, {0, static_cast<int32_t>(grown.NodeCount)});
    // Growth stops at exactly the largest size a line can need and does not run past it to the
    // next doubling.
    EXPECT_EQ(grown.Points.Room(), MaxNodes + 1);
    EXPECT_EQ(grown.GetNode(MaxNodes), (TLongPoint{100, 100}));
    // The last insert ran while NodeCount was 8190, and that number was stored as y before the
    // count went up.
    EXPECT_EQ(grown.GetNode(1), (TLongPoint{0, MaxNodes - 1}));
    EXPECT_THROW(grown.InsertNode(1, {0, 0}), ERangeError) << "the 8,191 limit stays";
}

// ---------------------------------------------------------------------------------------------
// Drawing

TEST_F(MapObjTest, FlagSymbolDrawsTriangleThenPole) {
    TMapSymbol s;
    s.Shape = shFlag;
    s.Size = 5;
    s.Color = 0x00336699;
    s.Entry.Anchor = {1100, 1050};
    s.Draw(canvas, View(1, 1, 1000, 1000), false, false, nameFont);
    ASSERT_EQ(canvas.Calls.size(), 3u);
    const Call& tri = canvas.Calls[0];
    EXPECT_EQ(tri.Op, "Polygon");
    // The anchor falls on pixel (100, 50). With Size 5 the pole runs up to 50 - 2 * 5 = 40, and
    // the cloth hangs on its upper half, from 45 to 40.
    EXPECT_EQ(tri.Args, (std::vector<int>{100, 45, 105, 43, 100, 40}));
    EXPECT_EQ(tri.Pen, (Pen{0x00336699, 2, psSolid, PenMode::Copy}));
    EXPECT_EQ(tri.Brush.Color, 0x00336699);
    EXPECT_EQ(tri.Brush.Style, bsSolid);
    EXPECT_EQ(canvas.Calls[1].Op, "MoveTo");
    EXPECT_EQ(canvas.Calls[1].Args, (std::vector<int>{100, 40}));
    EXPECT_EQ(canvas.Calls[2].Op, "LineTo");
    EXPECT_EQ(canvas.Calls[2].Args, (std::vector<int>{100, 50}));
    // The brush goes back to black once the cloth is filled, so the symbol colour does not stay
    // behind in it.
    EXPECT_EQ(canvas.Calls[2].Brush.Color, clBlack);
}

TEST_F(MapObjTest, SymbolShapes) {
    // World (500, 200) at ten units per pixel is pixel (50, 20), and Size 3 gives the box 47..53
    // by 17..23. Filled shapes use a clear pen so that no outline widens them. The unknown shape 9
    // draws nothing and raises no error.
    struct Case {
        uint16_t shape;
        std::vector<std::pair<std::string, std::vector<int>>> calls;
        int penStyle, penWidth;
    } cases[] = {
        {shCircle, {{"Ellipse", {47, 17, 53, 23}}}, psClear, 1},
        {shSquare, {{"Rectangle", {47, 17, 53, 23}}}, psClear, 1},
        {shCross, {{"MoveTo", {50, 17}}, {"LineTo", {50, 23}}, {"MoveTo", {47, 20}}, {"LineTo", {53, 20}}}, psSolid, 2},
        {shXCross, {{"MoveTo", {47, 17}}, {"LineTo", {53, 23}}, {"MoveTo", {47, 23}}, {"LineTo", {53, 17}}}, psSolid, 2},
        {9, {}, psClear, 1},
    };
    for (const Case& c : cases) {
        RecordingCanvas cv;
        TMapSymbol s;
        s.Shape = c.shape;
        s.Size = 3;
        s.Entry.Anchor = {500, 200};
        s.Draw(cv, View(1, 10), false, false, nameFont);
        ASSERT_EQ(cv.Calls.size(), c.calls.size()) << c.shape;
        for (size_t i = 0; i < c.calls.size(); ++i) {
            EXPECT_EQ(cv.Calls[i].Op, c.calls[i].first) << c.shape;
            EXPECT_EQ(cv.Calls[i].Args, c.calls[i].second) << c.shape;
            EXPECT_EQ(cv.Calls[i].Pen.Style, c.penStyle);
            EXPECT_EQ(cv.Calls[i].Pen.Width, c.penWidth);
        }
    }
}

TEST_F(MapObjTest, SymbolNameAndHotSpotOnlyWithLinks) {
    TMapSymbol s;
    s.Size = 5;
    s.Name = "Well";
    s.Entry.Anchor = {100, 50};
    s.Entry.NameDX = 7;
    s.Entry.NameDY = -10;
    // The first flag asks for hot spots and the second for names. A hot spot also needs a link
    // position, which is still missing here, so just the symbol is drawn.
    s.Draw(canvas, View(), true, false, nameFont); // no links, names hidden
    EXPECT_EQ(canvas.Calls.size(), 1u);

    canvas.Calls.clear();
    s.Entry.LinkPos = 12;
    s.Draw(canvas, View(), true, true, nameFont);
    ASSERT_EQ(canvas.Calls.size(), 3u);
    const Call& name = canvas.Calls[1];
    EXPECT_EQ(name.Op, "TextOut");
    // NameDX and NameDY are pixels added to the anchor's screen point: 100 + 7 and 50 - 10.
    EXPECT_EQ(name.Args, (std::vector<int>{107, 40}));
    EXPECT_EQ(name.Text, "Well");
    EXPECT_EQ(name.Font, nameFont);
    EXPECT_TRUE(name.TransparentBackground);
    const Call& hot = canvas.Calls[2];
    EXPECT_EQ(hot.Op, "Rectangle");
    // The frame lies one pixel outside the symbol: 100 - 5 - 1 = 94 and 100 + 5 + 1 = 106.
    EXPECT_EQ(hot.Args, (std::vector<int>{94, 44, 106, 56}));
    EXPECT_EQ(hot.Pen, (Pen{clRed, 1, psSolid, PenMode::NotXor}));
    EXPECT_EQ(hot.Brush.Style, bsClear);
    // The inverting mode has to be taken back after the frame, or whatever is drawn next would be
    // mixed with the pixels below it.
    EXPECT_EQ(canvas.Pen.Mode, PenMode::Copy);
    EXPECT_TRUE(canvas.TransparentBackground); // DrawName leaves it so
}

TEST_F(MapObjTest, LabelDrawsInItsOwnFontAndFramesItsTextOnePixelOutside) {
    TMapLabel l;
    l.Name = "Gate";
    l.FontName = "Times";
    l.FontSize = 14;
    l.FontStyle = fsItalic;
    l.FontColor = 0x00FF0000;
    l.Entry.Bounds = {20, 30, 48, 43};
    l.Entry.LinkPos = -1; // labels take any non-zero link position
    l.Draw(canvas, View(1, 1, 10, 10), true, true, nameFont);
    ASSERT_EQ(canvas.Calls.size(), 2u);
    const Call& text = canvas.Calls[0];
    EXPECT_EQ(text.Op, "TextOut");
    // A label is placed by the top left corner of its Bounds and not by its anchor: (20, 30) less
    // the origin (10, 10).
    EXPECT_EQ(text.Args, (std::vector<int>{10, 20}));
    EXPECT_EQ(text.Text, "Gate");
    EXPECT_EQ(text.Font, (Font{"Times", 14, fsItalic, 0x00FF0000}));
    EXPECT_TRUE(text.TransparentBackground);
    const Call& hot = canvas.Calls[1];
    EXPECT_EQ(hot.Op, "Rectangle");
    // The recording canvas measures 7 pixels per character and 13 per line. "Gate" is thus 28 by
    // 13, and one pixel around it gives 9..39 by 19..34.
    EXPECT_EQ(hot.Args, (std::vector<int>{9, 19, 10 + 4 * 7 + 1, 20 + 13 + 1}));
    EXPECT_EQ(hot.Pen.Mode, PenMode::Xor);
    EXPECT_EQ(hot.Pen.Color, clRed);
    EXPECT_EQ(hot.Brush.Style, bsClear);
    EXPECT_FALSE(canvas.TransparentBackground); // restored
    EXPECT_EQ(canvas.Pen.Mode, PenMode::Copy);

    canvas.Calls.clear();
    l.Entry.LinkPos = 0;
    l.Draw(canvas, View(1, 1, 10, 10), true, true, nameFont);
    EXPECT_EQ(canvas.Calls.size(), 1u);
}

TEST_F(MapObjTest, RectangleSpannedBackwardsDrawsBetweenItsPoints) {
    TMapRect r;
    r.Pen = {2, psDash, 0x00AA0000};
    r.Fill = {bsVertical, 0, 0x00005500};
    r.AddPoint({100, 100}, canvas, View());
    r.AddPoint({40, 60}, canvas, View());
    // The first point fills Left and Top and the second Right and Bottom. They are not sorted, so
    // code that works with a rectangle's Bounds must cope with Left above Right.
    EXPECT_EQ(r.Entry.Bounds, (TLongRect{100, 100, 40, 60}));
    r.Name = "Keep";
    r.Entry.LinkPos = 4;
    r.Draw(canvas, View(), true, true, nameFont);
    ASSERT_EQ(canvas.Calls.size(), 3u);
    const Call& box = canvas.Calls[0];
    EXPECT_EQ(box.Args, (std::vector<int>{100, 100, 40, 60}));
    EXPECT_EQ(box.Pen, (Pen{0x00AA0000, 2, psDash, PenMode::Copy}));
    EXPECT_EQ(box.Brush.Color, 0x00005500);
    EXPECT_EQ(box.Brush.Style, bsVertical);
    EXPECT_EQ(box.Brush.Pattern, nullptr);
    // The name sits NameDY below the vertical middle.
    EXPECT_EQ(canvas.Calls[1].Args, (std::vector<int>{102, 86}));
    // One is taken from Left and Top and added to Right and Bottom as they are stored, so in this
    // backwards box 40 becomes 41 and 60 becomes 61.
    EXPECT_EQ(canvas.Calls[2].Args, (std::vector<int>{99, 99, 41, 61}));
    EXPECT_EQ(canvas.Calls[2].Pen, (Pen{clRed, 1, psSolid, PenMode::Xor}));
}

TEST_F(MapObjTest, PatternFillIsTakenOffTheSurfaceAfterDrawing) {
    TMapRect r;
    r.Entry.Bounds = {0, 0, 10, 10};
    r.Fill = {bsSolid, 603, 0x00123456};
    r.Draw(canvas, View(), false, false, nameFont);
    ASSERT_EQ(canvas.Calls.size(), 1u);
    EXPECT_EQ(canvas.Calls[0].Brush.Pattern, PatternBitmap(603));
    // The pattern must be on the brush during the call and gone afterwards, otherwise later fills
    // on the same surface would still use it.
    EXPECT_EQ(canvas.Brush.Pattern, nullptr);

    TMapRegion g;
    SetPoints(g, {{0, 0}, {10, 0}, {10, 10}});
    g.Fill = {bsSolid, 601, 0};
    g.Draw(canvas, View(), false, false, nameFont);
    EXPECT_EQ(canvas.Calls.back().Op, "Polygon");
    EXPECT_EQ(canvas.Calls.back().Brush.Pattern, PatternBitmap(601));
    EXPECT_EQ(canvas.Brush.Pattern, nullptr);
}

TEST_F(MapObjTest, LineDropsRepeatedScreenPoints) {
    TMapLine l;
    l.Pen = {4, psDot, 0x00C0FFEE};
    // At ten units per pixel from x = 100 the points fall on x = 0, 0, 2, 2, 3, 0, and y = 4
    // rounds to 0. A point equal to the one before it is left out. The last one equals the first
    // but not its neighbour, so it stays.
    SetPoints(l, {{100, 0}, {101, 4}, {120, 0}, {124, 0}, {130, 0}, {100, 0}});
    l.Entry.LinkPos = 1;
    l.Draw(canvas, View(1, 10, 100, 0), true, false, nameFont);
    ASSERT_EQ(canvas.Calls.size(), 2u);
    const Call& line = canvas.Calls[0];
    EXPECT_EQ(line.Op, "Polyline");
    EXPECT_EQ(line.Args, (std::vector<int>{0, 0, 2, 0, 3, 0, 0, 0}));
    EXPECT_EQ(line.Pen, (Pen{0x00C0FFEE, 4, psDot, PenMode::Copy}));
    EXPECT_TRUE(line.TransparentBackground);
    const Call& hot = canvas.Calls[1];
    EXPECT_EQ(hot.Op, "Polyline");
    EXPECT_EQ(hot.Args, line.Args);
    EXPECT_EQ(hot.Pen, (Pen{clRed, 3, psSolid, PenMode::Xor}));
    EXPECT_EQ(canvas.Pen.Mode, PenMode::Copy);

    canvas.Calls.clear();
    TMapLine empty;
    // A line without points draws nothing, not even a name or a hot spot, although both flags are
    // set.
    empty.Draw(canvas, View(), true, true, nameFont);
    EXPECT_TRUE(canvas.Calls.empty());
}

TEST_F(MapObjTest, NormalizedRegionDrawsAroundItsAnchorWithTheNameThere) {
    TMapRegion g;
    g.Name = "Pond";
    g.Pen = {1, psSolid, 0x00000010};
    g.Fill = {bsHorizontal, 0, 0x00000020};
    g.Entry.Anchor = {50, 60};
    g.Entry.NameDX = 3;
    g.Entry.NameDY = 4;
    g.Entry.LinkPos = 9;
    g.Points[1] = {-10, -10};
    g.Points[2] = {10, -10};
    g.Points[3] = {0, 10};
    g.NodeCount = 3;
    g.Normalized = true;
    g.Draw(canvas, View(1, 1, 40, 40), true, true, nameFont);
    ASSERT_EQ(canvas.Calls.size(), 3u);
    EXPECT_EQ(canvas.Calls[0].Op, "Polygon");
    // The anchor falls on (50 - 40, 60 - 40) = (10, 20), and the offsets are added to it: (-10,
    // -10) gives (0, 10). Three points are passed, as Polygon closes the outline itself.
    EXPECT_EQ(canvas.Calls[0].Args, (std::vector<int>{0, 10, 20, 10, 10, 30}));
    EXPECT_EQ(canvas.Calls[0].Brush.Style, bsHorizontal);
    EXPECT_EQ(canvas.Calls[0].Brush.Color, 0x00000020);
    EXPECT_EQ(canvas.Calls[1].Op, "Polygon");
    EXPECT_EQ(canvas.Calls[1].Brush.Style, bsClear);
    EXPECT_EQ(canvas.Calls[1].Pen, (Pen{clRed, 3, psSolid, PenMode::Xor}));
    // For a region the hot spot comes before the name, the reverse of the order used for symbols
    // and markers. The name starts at the anchor's pixel plus (3, 4).
    EXPECT_EQ(canvas.Calls[2].Op, "TextOut");
    EXPECT_EQ(canvas.Calls[2].Args, (std::vector<int>{13, 24}));
}

TEST_F(MapObjTest, MarkerDrawsNameThenIconAroundItsAnchor) {
    TMapMarker m;
    m.LibIndex = 1;
    m.IconIndex = 4;
    m.Name = "Inn";
    m.Entry.Anchor = {200, 100};
    m.Entry.NameDX = 34;
    m.Entry.LinkPos = 3;
    m.Draw(canvas, View(), true, true, nameFont);
    ASSERT_EQ(canvas.Calls.size(), 3u);
    EXPECT_EQ(canvas.Calls[0].Op, "TextOut");
    // The icon is 32 pixels wide and centred, so it starts at 200 - 16 = 184 and 100 - 16 = 84.
    // The name offset counts from that corner and not from the anchor, and a NameDX of 34 puts the
    // text just right of the icon.
    EXPECT_EQ(canvas.Calls[0].Args, (std::vector<int>{184 + 34, 84}));
    EXPECT_EQ(canvas.Calls[1].Op, "DrawIcon");
    EXPECT_EQ(canvas.Calls[1].Args, (std::vector<int>{184, 84}));
    EXPECT_EQ(canvas.Calls[2].Args, (std::vector<int>{183, 83, 184 + 33, 84 + 33}));
    EXPECT_EQ(canvas.Calls[2].Pen, (Pen{clRed, 1, psSolid, PenMode::Xor}));
    ASSERT_EQ(icons.Loads.size(), 1u);
    // LibIndex picks the library file in the program folder, and IconIndex is passed on as the
    // position inside it.
    EXPECT_EQ(icons.Loads[0], std::make_pair(dir.Path() + "/Building.ilb", 4));
}

TEST_F(MapObjTest, MarkerWithoutItsIconDrawsAPlaceholderFrame) {
    TMapMarker m;
    m.LibIndex = 3; // Monsters.ilb: the fake finds nothing there
    m.Entry.Anchor = {200, 100};
    m.Draw(canvas, View(), false, false, nameFont);
    ASSERT_EQ(canvas.Calls.size(), 1u);
    EXPECT_EQ(canvas.Calls[0].Op, "Rectangle");
    // The frame is 16 pixels wide, half the size of an icon, and centred on the anchor, so the
    // marker can still be found on the map.
    EXPECT_EQ(canvas.Calls[0].Args, (std::vector<int>{192, 92, 208, 108}));
    EXPECT_EQ(canvas.Calls[0].Brush.Style, bsClear);
}

TEST_F(MapObjTest, ScaledMarkerNarrowerThanFivePixelsIsABlackBox) {
    TMapMarkerScaled m;
    m.LibIndex = 1;
    m.Entry.Bounds = {100, 100, 140, 180};
    m.Name = "Camp";
    m.Entry.NameDX = 2;
    m.Entry.NameDY = 1;
    m.Draw(canvas, View(1, 10), false, true, nameFont);
    ASSERT_EQ(canvas.Calls.size(), 2u);
    EXPECT_EQ(canvas.Calls[0].Op, "Rectangle");
    // The box is 40 world units wide, which makes 4 pixels at this scale and so falls below the
    // limit of 5.
    EXPECT_EQ(canvas.Calls[0].Args, (std::vector<int>{10, 10, 14, 18}));
    EXPECT_EQ(canvas.Calls[0].Brush.Color, clBlack);
    EXPECT_EQ(canvas.Calls[0].Brush.Style, bsSolid);
    // The name starts at the right edge plus NameDX, 14 + 2, and at the top edge plus NameDY, 10 +
    // 1.
    EXPECT_EQ(canvas.Calls[1].Args, (std::vector<int>{16, 11})); // right of the icon
}

TEST_F(MapObjTest, ScaledMarkerBlendsItsIconClippedToTheSurface) {
    TMapMarkerScaled m;
    m.LibIndex = 1;
    m.Entry.Bounds = {-20, 10, 44, 74};
    m.Entry.LinkPos = 2;
    canvas.Clip = {0, 0, 100, 50};
    m.Draw(canvas, View(), true, false, nameFont);
    ASSERT_EQ(canvas.Calls.size(), 3u);
    // Left: 20 of 64 pixels cut, 10 of 32 icon pixels; bottom: 40 of 64 kept, 20 icon pixels.
    EXPECT_EQ(canvas.Calls[0].Op, "CopyToBitmap");
    // The first four numbers are the visible part on the surface, the last four the matching part
    // of the icon. 64 screen pixels show 32 icon pixels, so distances are halved on the way back.
    // The surface is copied first because the blend needs what lies under the icon.
    EXPECT_EQ(canvas.Calls[0].Args, (std::vector<int>{0, 10, 44, 50, 10, 0, 32, 20}));
    EXPECT_EQ(canvas.Calls[1].Op, "StretchDraw");
    EXPECT_EQ(canvas.Calls[1].Args, (std::vector<int>{0, 10, 44, 50, 10, 0, 32, 20}));
    // The frame is taken from the whole box and not from the clipped part, so it may reach outside
    // the clip.
    EXPECT_EQ(canvas.Calls[2].Args, (std::vector<int>{-21, 9, 45, 75}));
    EXPECT_EQ(canvas.Calls[2].Pen.Mode, PenMode::NotXor);

    canvas.Calls.clear();
    m.Entry.Bounds = {200, 10, 264, 74}; // outside the clip: no icon, the frame still drawn
    m.Draw(canvas, View(), true, false, nameFont);
    ASSERT_EQ(canvas.Calls.size(), 1u);
    EXPECT_EQ(canvas.Calls[0].Op, "Rectangle");
}

TEST_F(MapObjTest, MarkersShareOneLoadedIcon) {
    TMapMarker a, b;
    a.LibIndex = b.LibIndex = 1;
    a.IconIndex = b.IconIndex = 2;
    a.Draw(canvas, View(), false, false, nameFont);
    b.Draw(canvas, View(), false, false, nameFont);
    // The loaded icon sits in CurrentStyle together with the library, index and file it came from.
    // The second marker asks for the same three, so it finds the icon there.
    EXPECT_EQ(icons.Loads.size(), 1u);
    EXPECT_EQ(CurrentStyle.Marker.IconIndex, 2);
    EXPECT_EQ(CurrentStyle.Marker.LibIndex, 1);
    ASSERT_TRUE(CurrentStyle.MarkerIcon);

    TMapMarkerScaled c;
    c.LibIndex = 255;
    c.IconIndex = 6;
    c.IconFile = "icons\\ok.ico";
    c.MakeStyleCurrent();
    EXPECT_TRUE(CurrentStyle.MarkerScaled);
    EXPECT_EQ(CurrentStyle.Marker, (TMarkerStyle{255, 6, "icons\\ok.ico"}));
    ASSERT_EQ(icons.Loads.size(), 2u);
    // A backslash in the stored name becomes a slash below the program folder. The icon index
    // asked for is 0, although the marker holds 6, since a custom file is not a library to pick
    // from.
    EXPECT_EQ(icons.Loads[1], std::make_pair(dir.Path() + "/icons/ok.ico", 0));
    c.IconFile = "other\\ok.ico"; // same numbers, another file: loads again
    LoadMarkerIcon(c);
    EXPECT_EQ(icons.Loads.size(), 3u);
    a.MakeStyleCurrent();
    EXPECT_FALSE(CurrentStyle.MarkerScaled);
    // There is room for one icon. Loading for c pushed out the icon that a had used, so going back
    // to a means another load.
    EXPECT_EQ(icons.Loads.size(), 4u);
}

TEST_F(MapObjTest, IconFilesOutsideTheProgramFolderAreNotOpened) {
    // The four non-empty names contain "ok", so the fake would return an icon if it were asked. A
    // null icon and an empty load list together show that these paths are turned down before the
    // platform is called.
    for (const char* name : {"..\\ok.ico", "/etc/ok.ico", "a/../../ok.ico", "C:\\ok.ico", ""}) {
        TMapMarker m;
        m.LibIndex = 255;
        m.IconIndex = 1;
        m.IconFile = name;
        LoadMarkerIcon(m);
        EXPECT_EQ(CurrentStyle.MarkerIcon, nullptr) << name;
        // The request is stored in the style even when no icon comes of it, so a null MarkerIcon
        // can stand beside a filled Marker.
        EXPECT_EQ(CurrentStyle.Marker.IconFile, name);
    }
    EXPECT_TRUE(icons.Loads.empty());
    // A library number without a file name gives an empty path.
    EXPECT_EQ(MarkerIconPath(7, ""), "");
    // A library beside the program is found whatever the case of its name.
    test::WriteFileBytes(dir.File("mapping.ILB"), "x");
    EXPECT_EQ(MarkerIconPath(0, ""), dir.File("mapping.ILB"));
    test::WriteFileBytes(dir.File("Mapping.ilb"), "x");
    // When both spellings exist, the exact one wins over the match that ignores case.
    EXPECT_EQ(MarkerIconPath(0, ""), dir.File("Mapping.ilb"));
    // A known library that is not in the folder still gives its usual path, so a path in hand does
    // not mean that the file exists.
    EXPECT_EQ(MarkerIconPath(4, ""), dir.Path() + "/Other.ilb");
}

// ---------------------------------------------------------------------------------------------
// Styles

TEST_F(MapObjTest, TakingAndGivingBackTheCurrentStyle) {
    CurrentLevel = -4;
    CurrentStyle.Symbol = {shXCross, 6, 0x00000102, 0};
    CurrentStyle.Line = {3, psDash, 0x00030000};
    CurrentStyle.Border = {2, psDot, 0x00000040};
    CurrentStyle.Fill = {bsCross, 607, 0x00000050};
    CurrentStyle.Text = {"Courier", 9, fsUnderline, 0x00000060};

    TMapSymbol s;
    s.TakeCurrentStyle(View());
    EXPECT_EQ(s.Entry.Level, -4);
    EXPECT_EQ(s.Shape, shXCross);
    EXPECT_EQ(s.Size, 6);
    // The name offset follows the size taken over: 6 + 2 = 8 to the right and 2 * 6 = 12 up. It is
    // set again here because the constructor's values do not fit this size.
    EXPECT_EQ(s.Entry.NameDX, 8);
    EXPECT_EQ(s.Entry.NameDY, -12);
    TMapLine l;
    l.TakeCurrentStyle(View());
    EXPECT_EQ(l.Pen, CurrentStyle.Line);
    TMapRegion g;
    g.TakeCurrentStyle(View());
    // Regions and rectangles take their outline from Border, whereas a line takes its pen from
    // Line. Mixing these up would let a change to one kind show up in the other.
    EXPECT_EQ(g.Pen, CurrentStyle.Border);
    EXPECT_EQ(g.Fill, CurrentStyle.Fill);
    EXPECT_EQ(g.Entry.Level, -4);
    TMapRect r;
    r.TakeCurrentStyle(View());
    EXPECT_EQ(r.Pen, CurrentStyle.Border);
    EXPECT_EQ(r.Fill, CurrentStyle.Fill);
    TMapLabel t;
    t.Reserved = 5;
    t.TakeCurrentStyle(View());
    EXPECT_EQ(t.FontName, "Courier");
    EXPECT_EQ(t.FontStyle, fsUnderline);
    EXPECT_EQ(t.Reserved, 0);

    // Wiping the state first means that the values compared below can only have come from the
    // objects. The region gives back Border and Fill, the line gives back Line.
    ResetDrawingState();
    s.MakeStyleCurrent();
    l.MakeStyleCurrent();
    g.MakeStyleCurrent();
    t.MakeStyleCurrent();
    EXPECT_EQ(CurrentStyle.Symbol, (TSymbolStyle{shXCross, 6, 0x00000102, 0}));
    EXPECT_EQ(CurrentStyle.Line, (TLineStyle{3, psDash, 0x00030000}));
    EXPECT_EQ(CurrentStyle.Border, (TLineStyle{2, psDot, 0x00000040}));
    EXPECT_EQ(CurrentStyle.Fill, (TFillStyle{bsCross, 607, 0x00000050}));
    EXPECT_EQ(CurrentStyle.Text, (TLabelStyle{"Courier", 9, fsUnderline, 0x00000060}));
}

TEST_F(MapObjTest, MarkersTakeTheCurrentIconAndAPixelOrWorldExtent) {
    CurrentStyle.Marker = {255, 3, "ok.ico"};
    TMapMarker m;
    m.Entry.Anchor = {1000, 2000};
    m.TakeCurrentStyle(View(1, 10));
    EXPECT_EQ(m.LibIndex, 255);
    EXPECT_EQ(m.IconIndex, 3);
    EXPECT_EQ(m.IconFile, "ok.ico");
    EXPECT_EQ(m.Entry.NameDX, IconWidth + 2);
    // The extent is 16 on either side of the world anchor and ignores the scale, since a plain
    // marker holds pixels until ScaleExtent is called.
    EXPECT_EQ(m.Entry.Bounds, (TLongRect{984, 1984, 1016, 2016}));

    TMapMarkerScaled s;
    s.Entry.Anchor = {1000, 2000};
    s.TakeCurrentStyle(View(1, 10));
    EXPECT_EQ(s.Entry.NameDX, 2);
    // The scaled marker converts at once: 16 pixels at ten units each make 160. Adding a point at
    // two pixels per unit later gives 16 / 2 = 8 around the new anchor.
    EXPECT_EQ(s.Entry.Bounds, (TLongRect{840, 1840, 1160, 2160}));
    s.AddPoint({5000, 5000}, canvas, View(2, 1));
    EXPECT_EQ(s.Entry.Bounds, (TLongRect{4992, 4992, 5008, 5008}));
}

TEST_F(MapObjTest, ScaleExtentTurnsPixelExtentsIntoWorldUnits) {
    const TViewTransform v = View(1, 10);
    TMapSymbol s;
    s.AddPoint({1000, 1000}, canvas, v); // Size 5: +-5 pixels
    s.ScaleExtent(v);
    EXPECT_EQ(s.Entry.Bounds, (TLongRect{950, 950, 1050, 1050}));

    TMapLabel l;
    l.Name = "abc";
    l.AddPoint({300, 400}, canvas, v);
    EXPECT_EQ(l.Entry.Bounds, (TLongRect{300, 400, 321, 413}));
    l.ScaleExtent(v);
    // The top left corner stays and the size is scaled: 21 pixels become 210 units and 13 become
    // 130. Symbols and markers are scaled around their anchor instead.
    EXPECT_EQ(l.Entry.Bounds, (TLongRect{300, 400, 510, 530}));

    TMapMarker m;
    m.AddPoint({1000, 1000}, canvas, v);
    m.ScaleExtent(View(3, 1));
    EXPECT_EQ(m.Entry.Bounds, (TLongRect{995, 995, 1005, 1005})); // 16 / 3 rounds to 5

    TMapRect r;
    r.Entry.Bounds = {1, 2, 3, 4};
    r.ScaleExtent(v);
    EXPECT_EQ(r.Entry.Bounds, (TLongRect{1, 2, 3, 4}));
}

TEST_F(MapObjTest, RefitExtentRemeasuresLabelsAndSymbols) {
    CurrentStyle.Text.FontName = "Helv";
    TMapLabel l;
    l.Name = "Ford";
    l.Entry.Bounds = {10, 20, 11, 21};
    l.Entry.Anchor = {7, 7};
    // The text is measured in the font of the current style and not in the label's own: 4 * 7 = 28
    // wide and 13 high, from the old top left corner. The anchor is left alone.
    RefitExtent(l, canvas, View());
    EXPECT_EQ(l.Entry.Bounds, (TLongRect{10, 20, 38, 33}));
    EXPECT_EQ(l.Entry.Anchor, (TLongPoint{7, 7}));
    EXPECT_EQ(canvas.Font.Name, "Helv");

    CurrentStyle.Symbol.Size = 8;
    TMapSymbol s;
    s.Entry.Anchor = {100, 100};
    RefitExtent(s, canvas, View());
    // The size also comes from the current style, 8 here, and not from the symbol, whose own size
    // would give 5.
    EXPECT_EQ(s.Entry.Bounds, (TLongRect{92, 92, 108, 108}));

    TMapRect r;
    r.Entry.Bounds = {1, 2, 3, 4};
    RefitExtent(r, canvas, View());
    EXPECT_EQ(r.Entry.Bounds, (TLongRect{1, 2, 3, 4}));
}

// ---------------------------------------------------------------------------------------------
// Nodes

TEST_F(MapObjTest, NormalizeAClosedRing) {
    TMapRegion g;
    // The last point repeats the first and is left out of the mean. If it were counted, the sum
    // would be divided by 4 and the anchor would land elsewhere than on (17, 17).
    SetPoints(g, {{10, 10}, {20, 10}, {20, 21}, {10, 21}, {10, 10}});
    g.Normalize();
    EXPECT_TRUE(g.Normalized);
    // Offsets of points 2..4 sum to (20, 22); divided by 3 and rounded: (7, 7).
    EXPECT_EQ(g.Entry.Anchor, (TLongPoint{17, 17}));
    EXPECT_EQ(g.Entry.Bounds, (TLongRect{10, 10, 20, 21}));
    EXPECT_EQ(g.NodeCount, 5);
    EXPECT_EQ(g.Points[1], (TLongPoint{-7, -7}));
    EXPECT_EQ(g.Points[3], (TLongPoint{3, 4}));
    EXPECT_EQ(g.Points[5], (TLongPoint{-7, -7}));
    EXPECT_EQ(g.GetNode(4), (TLongPoint{10, 21}));
}

TEST_F(MapObjTest, NormalizeRoundsTheMeanHalfToEven) {
    // The mean is taken over the offsets from the first point, whose own zero offset is not
    // counted, so three points divide by 2. The rounded mean is then added to the first point: 10
    // - 6 = 4 in the third case.
    struct Case {
        std::vector<TLongPoint> pts;
        TLongPoint anchor;
    } cases[] = {
        {{{0, 0}, {1, 1}, {2, 2}}, {2, 2}},     // 3 / 2 = 1.5 -> 2
        {{{0, 0}, {0, 0}, {1, 3}}, {0, 2}},     // 0.5 -> 0, 1.5 -> 2
        {{{10, 10}, {5, 9}, {4, 0}}, {4, 4}},   // -5.5 -> -6, -5.5 -> -6
        {{{0, 0}, {7, 7}}, {7, 7}},
    };
    for (const Case& c : cases) {
        TMapLine l;
        for (size_t i = 0; i < c.pts.size(); ++i) l.Points[i + 1] = c.pts[i];
        l.NodeCount = static_cast<int16_t>(c.pts.size());
        l.Normalize();
        EXPECT_EQ(l.Entry.Anchor, c.anchor) << c.pts[2 % c.pts.size()].X;
    }
}

TEST_F(MapObjTest, NormalizeKeepsItsMeanAtFortyBits) {
    // 4097 offsets averaging 2^27 + 2049/4097: the fraction lies within half a unit of the
    // 40-bit significand from 0.5, so the quotient becomes a tie and goes to the even side.
    TMapLine l;
    l.Points[1] = {0, 0};
    // The 2049 points from 2 to 2050 get the extra unit. 2^27 needs 28 of the 40 bits, which
    // leaves steps of 1/4096, and 2049/4097 is nearest to 0.5. Plain double arithmetic would keep
    // the fraction just above one half and give 134217729.
    for (int i = 2; i <= 4098; ++i) l.Points[i] = {134217728 + (i <= 2050 ? 1 : 0), 0};
    l.NodeCount = 4098;
    l.Normalize();
    EXPECT_EQ(l.Entry.Anchor.X, 134217728);
    EXPECT_EQ(l.Entry.Bounds, (TLongRect{0, 0, 134217729, 0}));
}

TEST_F(MapObjTest, NormalizeWithFewerThanTwoDistinctPoints) {
    // With one point there is no offset to average and the divisor would be 0, so the point itself
    // becomes the anchor. The same holds for a ring whose second point merely closes it.
    TMapLine one;
    SetPoints(one, {{500, 600}});
    one.Normalize();
    EXPECT_EQ(one.Entry.Anchor, (TLongPoint{500, 600}));
    EXPECT_EQ(one.Entry.Bounds, (TLongRect{500, 600, 500, 600}));
    EXPECT_EQ(one.Points[1], (TLongPoint{0, 0}));

    TMapRegion ring;
    SetPoints(ring, {{8, 9}, {8, 9}});
    ring.Normalize();
    EXPECT_EQ(ring.Entry.Anchor, (TLongPoint{8, 9}));
    EXPECT_EQ(ring.Points[2], (TLongPoint{0, 0}));

    TMapLine empty;
    empty.Entry.Anchor = {3, 4};
    empty.Normalize();
    EXPECT_TRUE(empty.Normalized);
    // Without points the anchor is kept and the bounds shrink to it, so nothing stale is left in
    // the box.
    EXPECT_EQ(empty.Entry.Bounds, (TLongRect{3, 4, 3, 4}));
}

TEST_F(MapObjTest, NormalizingTwiceKeepsTheGeometry) {
    TMapLine l;
    SetPoints(l, {{100, 100}, {200, 100}, {200, 300}});
    l.Normalize();
    // SetNode takes world coordinates even while the points are offsets, and stores the difference
    // to the anchor. The second Normalize has to start from world positions, as otherwise the old
    // anchor would be lost from the result.
    l.SetNode(3, {400, 500}); // edited while normalized
    l.Normalize();
    EXPECT_EQ(l.GetNode(1), (TLongPoint{100, 100}));
    EXPECT_EQ(l.GetNode(3), (TLongPoint{400, 500}));
    EXPECT_EQ(l.Entry.Bounds, (TLongRect{100, 100, 400, 500}));
}

TEST_F(MapObjTest, GetScreenNodesLeavesALineAbsolute) {
    TMapLine l;
    SetPoints(l, {{100, 200}, {300, 250}, {120, 400}});
    l.Normalize();
    const TLongPoint before[] = {l.GetNode(1), l.GetNode(2), l.GetNode(3)};
    ScreenPoint pts[MaxNodes + 1];
    int count = 0;
    // This call has a side effect: a normalized line is turned back to world coordinates, so
    // Points can be read directly afterwards. The output starts at index 1 like the nodes do: (300
    // - 100) / 2 = 100 and (250 - 200) / 2 = 25.
    l.GetScreenNodes(View(1, 2, 100, 200), pts, count);
    EXPECT_FALSE(l.Normalized);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(pts[1], (ScreenPoint{0, 0}));
    EXPECT_EQ(pts[2], (ScreenPoint{100, 25}));
    EXPECT_EQ(pts[3], (ScreenPoint{10, 100}));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(l.GetNode(i), before[i - 1]);
        EXPECT_EQ(l.Points[i], before[i - 1]);
    }

    TMapRegion g;
    SetPoints(g, {{0, 0}, {10, 0}, {10, 10}});
    g.GetScreenNodes(View(), pts, count);
    // A region adds its first point again at the end, so the caller's array needs one slot more
    // than the region has nodes.
    EXPECT_EQ(count, 4);
    EXPECT_EQ(pts[4], pts[1]);
}

TEST_F(MapObjTest, BoxNodesAreTheCornersAndTheAnchorStaysCentred) {
    TMapRect r;
    r.Entry.Bounds = {10, 20, 30, 40};
    // The corners run top left, bottom left, bottom right, top right, and node 5 is node 1 again.
    EXPECT_EQ(r.GetNode(1), (TLongPoint{10, 20}));
    EXPECT_EQ(r.GetNode(2), (TLongPoint{10, 40}));
    EXPECT_EQ(r.GetNode(3), (TLongPoint{30, 40}));
    EXPECT_EQ(r.GetNode(4), (TLongPoint{30, 20}));
    EXPECT_EQ(r.GetNode(5), (TLongPoint{10, 20}));
    // Node 2 owns Left and Bottom, so moving it leaves Top and Right as they are. The anchor
    // follows to the middle: (20 + 51) / 2 = 35 after dropping the half.
    r.SetNode(2, {0, 51});
    EXPECT_EQ(r.Entry.Bounds, (TLongRect{0, 20, 30, 51}));
    EXPECT_EQ(r.Entry.Anchor, (TLongPoint{15, 35}));
    r.SetNode(4, {-9, 0}); // -9 - 0 = -9, halved towards zero
    EXPECT_EQ(r.Entry.Anchor, (TLongPoint{-4, 25}));

    ScreenPoint pts[MaxNodes + 1];
    int count = 0;
    r.Entry.Bounds = {10, 20, 30, 40};
    r.GetScreenNodes(View(), pts, count);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(pts[3], (ScreenPoint{30, 40}));
    EXPECT_EQ(pts[5], (ScreenPoint{10, 20}));

    TMapMarkerScaled m;
    m.Entry.Bounds = {10, 20, 30, 40};
    m.SetNode(3, {50, 60});
    EXPECT_EQ(m.Entry.Anchor, (TLongPoint{30, 40}));
    m.GetScreenNodes(View(), pts, count);
    EXPECT_EQ(count, 5);

    TMapSymbol s;
    s.Entry.Anchor = {5, 6};
    s.SetNode(1, {9, 9}); // symbols have no movable nodes
    EXPECT_EQ(s.GetNode(1), (TLongPoint{5, 6}));
    s.GetScreenNodes(View(), pts, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(pts[1], (ScreenPoint{5, 6}));
}

TEST_F(MapObjTest, AddPointGrowsALineWithClampedPointsAndSkipsRepeats) {
    TMapLine l;
    // Points are limited to 0..WorldMax before they are compared with the last one. The first is
    // stored as (0, WorldMax), and the second therefore counts as a repeat.
    l.AddPoint({-5, 250000001}, canvas, View());
    l.AddPoint({0, WorldMax}, canvas, View()); // equals the clamped last point
    l.AddPoint({10, 20}, canvas, View());
    l.AddPoint({10, 20}, canvas, View());
    EXPECT_EQ(l.NodeCount, 2);
    EXPECT_EQ(l.Points[1], (TLongPoint{0, WorldMax}));
    EXPECT_TRUE(l.Modified);

    // Adding to a normalized line makes its points absolute first.
    l.Normalize();
    // Cleared so that the check below shows the flag being set by AddPoint itself.
    l.Modified = false;
    l.AddPoint({30, 40}, canvas, View());
    EXPECT_FALSE(l.Normalized);
    EXPECT_EQ(l.Points[1], (TLongPoint{0, WorldMax}));
    EXPECT_EQ(l.Points[3], (TLongPoint{30, 40}));
    EXPECT_TRUE(l.Modified);
}

TEST_F(MapObjTest, InsertAndDeleteNodes) {
    TMapLine l;
    SetPoints(l, {{1, 1}, {2, 2}, {3, 3}});
    l.Normalize(); // anchor (3, 3)
    // The position given is in world coordinates and is limited like an added point, so -7 becomes
    // 0. Later nodes move up by one, and the line keeps its shape although its points were
    // offsets.
    l.InsertNode(2, {-7, 9});
    EXPECT_EQ(l.NodeCount, 4);
    EXPECT_TRUE(l.Modified);
    EXPECT_EQ(l.GetNode(1), (TLongPoint{1, 1}));
    EXPECT_EQ(l.GetNode(2), (TLongPoint{0, 9}));
    EXPECT_EQ(l.GetNode(3), (TLongPoint{2, 2}));
    EXPECT_EQ(l.GetNode(4), (TLongPoint{3, 3}));
    l.InsertNode(5, {4, 4}); // appending through InsertNode
    EXPECT_EQ(l.GetNode(5), (TLongPoint{4, 4}));

    l.Modified = false;
    l.DeleteNode(1);
    EXPECT_EQ(l.NodeCount, 4);
    EXPECT_EQ(l.GetNode(1), (TLongPoint{0, 9}));
    EXPECT_EQ(l.GetNode(4), (TLongPoint{4, 4}));
    // Unlike InsertNode, DeleteNode does not mark the object as changed, so a caller that needs
    // the mark has to set it.
    EXPECT_FALSE(l.Modified);
    EXPECT_THROW(l.DeleteNode(5), ERangeError);
    // With four nodes, position 5 was allowed above as an append, but 7 would leave a gap.
    EXPECT_THROW(l.InsertNode(7, {0, 0}), ERangeError);
    EXPECT_EQ(l.NodeCount, 4);
}

TEST_F(MapObjTest, LinesHoldAtMost8191PointsAndStayUnchangedBeyond) {
    TMapRegion g;
    for (int i = 1; i <= MaxNodes; ++i) g.AddPoint({i, i}, canvas, View());
    ASSERT_EQ(g.NodeCount, MaxNodes);
    g.Normalize();
    const TLongPoint anchor = g.Entry.Anchor;
    // The limit is tested before the points are made absolute, so a refused call leaves the count,
    // the anchor and the Normalized flag as they were.
    EXPECT_THROW(g.AddPoint({0, 5}, canvas, View()), ERangeError);
    EXPECT_THROW(g.InsertNode(1, {0, 5}), ERangeError);
    EXPECT_EQ(g.NodeCount, MaxNodes);
    EXPECT_TRUE(g.Normalized);
    EXPECT_EQ(g.Entry.Anchor, anchor);
    EXPECT_EQ(g.GetNode(1), (TLongPoint{1, 1}));
    EXPECT_EQ(g.GetNode(MaxNodes), (TLongPoint{MaxNodes, MaxNodes}));
    // The test for a repeated point comes before the test for a full line, so this call returns
    // quietly.
    g.AddPoint({MaxNodes, MaxNodes}, canvas, View()); // a repeat is no new point
    EXPECT_EQ(g.NodeCount, MaxNodes);

    // The closing entry of a full region does not fit the caller's array.
    ScreenPoint pts[MaxNodes + 1];
    int count = 0;
    g.Normalize();
    // The array ends at index 8191, and the closing point would need 8192. The error comes before
    // the region is made absolute. A line has no closing point, so a full one just fits.
    EXPECT_THROW(g.GetScreenNodes(View(), pts, count), ERangeError);
    EXPECT_TRUE(g.Normalized);
    TMapLine l;
    for (int i = 1; i <= MaxNodes; ++i) l.AddPoint({i, 0}, canvas, View());
    l.GetScreenNodes(View(), pts, count);
    EXPECT_EQ(count, MaxNodes);
}

TEST_F(MapObjTest, LabelAddPointMeasuresInTheCurrentFont) {
    CurrentStyle.Text = {"Script", 20, 0, 0x00000005};
    TMapLabel l;
    l.Name = "North";
    l.Entry.Anchor = {1, 1};
    l.AddPoint({100, 200}, canvas, View());
    // The text is 5 * 7 = 35 wide and 13 high. The point given becomes the top left corner of
    // Bounds, while the anchor is not touched. The canvas is left with the current text font
    // selected.
    EXPECT_EQ(l.Entry.Bounds, (TLongRect{100, 200, 135, 213}));
    EXPECT_EQ(l.Entry.Anchor, (TLongPoint{1, 1}));
    EXPECT_EQ(canvas.Font, (Font{"Script", 20, 0, 0x00000005}));
}

} // namespace
} // namespace tsy
