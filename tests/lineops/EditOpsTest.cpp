/*
 * Exercises converting, breaking, extending and joining map objects, and packing the layer that
 * holds them, on real files in a temporary directory. Tests that touch a file store objects with
 * Add, run the operation on the layer's path, then read the records back with Load or a fresh
 * TMapDatabase, so what was written is checked as well as what is in memory. Databases used for
 * preparation are closed or out of scope before the operation opens the same path. Current style
 * and level are shared globals, so the fixture resets them around each test, and scripted dialogs
 * supply answers and record the texts shown.
 */
#include "lineops/EditOps.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <sys/stat.h>

#include <functional>

#include "LineTestUtil.h"
#include "lineops/Pack.h"
#include "mapstore/MapDatabase.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

using test::MakeLine;
using test::NodesOf;

// X grows by 10 per point, so no two points coincide, while Y wraps at 70: point 6 is (60, 60),
// point 7 is (70, 0) and point 10 is (100, 30). Numbered(3) followed by Numbered(7, 4) equals
// Numbered(10), which lets the break tests name each piece by its length and first number.
std::vector<TLongPoint> Numbered(int n, int from = 1) {
    std::vector<TLongPoint> v;
    for (int i = from; i < from + n; ++i)
        v.push_back({i * 10, i * 10 % 70});
    return v;
}

// Opens the file anew, so the result comes from the stored record and not from an object the test
// still holds. A failed load marks the test as failed but does not stop it here.
std::unique_ptr<TMapObj> Load(const std::string& file, uint16_t n) {
    TMapDatabase db(file);
    std::unique_ptr<TMapObj> obj;
    EXPECT_TRUE(db.LoadObject(n, obj));
    return obj;
}

class EditOps : public ::testing::Test {
  protected:
    // CurrentStyle and CurrentLevel outlive a test. Resetting before protects this test from
    // earlier ones, and resetting after protects those that follow.
    void SetUp() override { ResetDrawingState(); }
    void TearDown() override { ResetDrawingState(); }
    test::TempDir dir;
    test::ScriptedDialogs ui;
    // Initialised from dir, so it must stay declared after it: members are constructed in
    // declaration order.
    std::string layer = dir.File("layer.lym");
    TViewTransform view;

    // Opens and closes the layer for each object, because the operations under test open the same
    // file by its path. The returned entry number starts at 1 in a new layer.
    uint16_t Add(TMapObj& obj) {
        TMapDatabase db(layer);
        const uint16_t n = db.AddObject(obj);
        db.Close();
        return n;
    }
};

// Converting to the object's own kind is refused, as is any listed conversion from a symbol or
// label, since these have no outline to turn into points.
TEST_F(EditOps, ConvertOffersTheKindsOfTheMenus) {
    struct Case {
        TObjKind from, to;
        bool ok;
    } cases[] = {
        {okRect, okLine, true},         {okRegion, okLine, true},    {okMarker, okLine, true},
        {okMarkerScaled, okLine, true}, {okLine, okLine, false},     {okSymbol, okLine, false},
        {okLabel, okLine, false},       {okRect, okRegion, true},    {okLine, okRegion, true},
        {okMarker, okRegion, true},     {okRegion, okRegion, false}, {okLabel, okRegion, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanConvert(c.from, c.to), c.ok) << int(c.from) << "->" << int(c.to);
}

TEST_F(EditOps, RectangleBecomesAClosedFivePointOutlineWithItsPen) {
    TMapRect rect;
    RecordingCanvas canvas;
    // The two points are opposite corners. The outline expected below starts at the first, changes
    // Y before X, and repeats the first corner to close itself.
    rect.AddPoint({100, 200}, canvas, view);
    rect.AddPoint({300, 400}, canvas, view);
    rect.Pen = {3, psDash, 0x123456};
    rect.Name = "Keep";
    rect.Entry.LinkPos = 77;
    // Fill, border and level are given values the rectangle does not have, so the checks can tell
    // what is taken from the current settings and what from the source object. The border pen must
    // lose against the rectangle's own pen.
    CurrentStyle.Fill = {bsCross, 0, 0x00ABCDEF};
    CurrentStyle.Border = {9, psDot, 0x0};
    CurrentLevel = 5;
    const std::vector<TLongPoint> outline{{100, 200}, {100, 400}, {300, 400}, {300, 200}, {100, 200}};

    auto line = ConvertedObject(rect, okLine, view);
    ASSERT_EQ(line->Kind(), okLine);
    EXPECT_EQ(NodesOf(*line), outline);
    EXPECT_EQ(static_cast<TMapLine&>(*line).Pen, rect.Pen);
    // The level is the current one, not the one the rectangle was drawn on.
    EXPECT_EQ(line->Entry.Level, 5);
    EXPECT_EQ(line->Entry.LinkPos, 77) << "links travel with the entry";
    EXPECT_EQ(line->Name, "Keep");

    auto region = ConvertedObject(rect, okRegion, view);
    ASSERT_EQ(region->Kind(), okRegion);
    EXPECT_EQ(NodesOf(*region), outline);
    EXPECT_EQ(static_cast<TMapRegion&>(*region).Pen, rect.Pen);
    EXPECT_EQ(static_cast<TMapRegion&>(*region).Fill, CurrentStyle.Fill) << "the current fill";
    // A five-point line does not fit in the place of the rectangle's record, so storing it would
    // append to the file.
    EXPECT_TRUE(ConvertAppends(rect, okLine));
}

// A marker has a position but no pen of its own to hand on, so the anchor becomes the only node
// and the pen comes from the current line style.
TEST_F(EditOps, MarkerBecomesOnePointWithTheCurrentPen) {
    TMapMarker marker;
    marker.Entry.Anchor = {5000, 6000};
    CurrentStyle.Line = {4, psDashDot, 0x00FF00};
    auto line = ConvertedObject(marker, okLine, view);
    EXPECT_EQ(NodesOf(*line), (std::vector<TLongPoint>{{5000, 6000}}));
    EXPECT_EQ(static_cast<TMapLine&>(*line).Pen, CurrentStyle.Line);
    EXPECT_TRUE(ConvertAppends(marker, okLine)) << "a line record is larger than a marker's";
}

TEST_F(EditOps, LineAndRegionSwapKindsKeepingPenAndPointsAndAreWrittenBack) {
    auto line = MakeLine(Numbered(6));
    line->Pen = {2, psDot, 0x0000FF};
    line->Name = "Wall";
    const uint16_t n = Add(*line);
    // The converted object goes back under the same entry number, so loading n again must give the
    // new kind. The source object passed in keeps its kind and serves as the reference for the pen
    // below.
    auto region = ConvertInLayer(layer, n, *line, okRegion, view);
    ASSERT_TRUE(region);
    auto back = Load(layer, n);
    ASSERT_EQ(back->Kind(), okRegion);
    EXPECT_EQ(NodesOf(*back), Numbered(6));
    EXPECT_EQ(static_cast<TMapRegion&>(*back).Pen, line->Pen);
    EXPECT_EQ(back->Name, "Wall");

    EXPECT_FALSE(ConvertAppends(*back, okLine)) << "a line record is smaller than the region's";
    auto again = ConvertInLayer(layer, n, *back, okLine, view);
    auto line2 = Load(layer, n);
    EXPECT_EQ(line2->Kind(), okLine);
    EXPECT_EQ(NodesOf(*line2), Numbered(6));
}

// The clicked node starts the new piece: breaking ten nodes at 4 leaves 1 to 3 in the old line and
// 4 to 10 in the new one. The segment between nodes 3 and 4 disappears, because neither piece
// repeats the other's end.
TEST_F(EditOps, BreakSplitsALineWithoutASharedPoint) {
    auto line = MakeLine(Numbered(10));
    line->Pen = {2, psDash, 0x00FF00};
    line->Entry.Level = 3;
    line->Entry.GMOnly = 1;
    line->Name = "River";
    // BreakAtNode takes the owning pointer by reference, so it can put another object in it, as it
    // must when the selection is a region.
    std::unique_ptr<TMapObj> sel = std::move(line);
    const uint16_t n = Add(*sel);
    const uint16_t added = BreakAtNode(sel, 4, layer, n, view);
    // The old line keeps entry n and the new piece takes the next free number.
    EXPECT_EQ(added, n + 1);
    EXPECT_EQ(NodesOf(*sel), Numbered(3));
    auto piece = Load(layer, added);
    ASSERT_EQ(piece->Kind(), okLine);
    EXPECT_EQ(NodesOf(*piece), Numbered(7, 4));
    EXPECT_EQ(static_cast<TMapLine&>(*piece).Pen, static_cast<TMapLine&>(*sel).Pen);
    EXPECT_EQ(piece->Entry.Level, 3);
    EXPECT_EQ(piece->Entry.GMOnly, 1);
    EXPECT_EQ(piece->Name, "") << "no name, no links";
    EXPECT_EQ(piece->Entry.LinkPos, 0);
}

// Both pieces need at least two nodes. Of ten nodes, breaking at 3 gives 2 and 8, and breaking at
// 9 gives 8 and 2; at 2 or 10 one piece would be a single point. Three nodes can't be divided this
// way at all.
TEST_F(EditOps, BreakIsOfferedBetweenTheSecondAndTheLastNode) {
    struct Case {
        int k, count;
        bool ok;
    } cases[] = {{1, 10, false}, {2, 10, false},  {3, 10, true},
                 {9, 10, true},  {10, 10, false}, {3, 3, false}};
    for (const auto& c : cases)
        EXPECT_EQ(CanBreakAt(c.k, c.count), c.ok) << c.k << " of " << c.count;
}

TEST_F(EditOps, BreakingARegionConvertsItToALineFirst) {
    std::unique_ptr<TMapObj> sel = MakeLine<TMapRegion>(Numbered(8));
    const uint16_t n = Add(*sel);
    // Node 5 of 8 gives two pieces of four nodes. The selection is a line afterwards, both in
    // memory and under entry n in the file.
    const uint16_t added = BreakAtNode(sel, 5, layer, n, view);
    ASSERT_NE(added, 0);
    EXPECT_EQ(sel->Kind(), okLine);
    EXPECT_EQ(NodesOf(*sel), Numbered(4));
    EXPECT_EQ(Load(layer, n)->Kind(), okLine) << "the conversion is written at once";
    EXPECT_EQ(NodesOf(*Load(layer, added)), Numbered(4, 5));
}

// An extension adds points after the last node, so a line picked near its start is turned round
// first. With ten nodes the tie at 5 counts as the first half: the old first point (10, 10)
// becomes node 10. From 6 on the order stays.
TEST_F(EditOps, ExtendReversesWhenTheNodeIsInTheFirstHalf) {
    struct Case {
        int k;
        bool atEnd;
        TLongPoint last;
    } cases[] = {{2, false, {10, 10}}, {5, false, {10, 10}}, {6, true, {100, 30}}, {10, true, {100, 30}}};
    for (const auto& c : cases) {
        auto line = MakeLine(Numbered(10));
        // Nodes are numbered from 1, so slot 0 stays unused and ten points need eleven slots.
        ScreenPoint outline[11];
        for (int i = 1; i <= 10; ++i)
            outline[i] = {static_cast<int16_t>(i), static_cast<int16_t>(-i)};
        ScreenPoint anchor;
        EXPECT_EQ(PrepareExtend(*line, c.k, outline, 10, anchor), c.atEnd) << c.k;
        EXPECT_EQ(line->GetNode(10), c.last) << "the extension continues from the last point; k = " << c.k;
        EXPECT_EQ(anchor, (c.atEnd ? ScreenPoint{10, -10} : ScreenPoint{1, -1})) << c.k;
        // The screen outline has to be reversed together with the nodes, or drawing would go on
        // from the wrong end.
        EXPECT_EQ(outline[10], (c.atEnd ? ScreenPoint{10, -10} : ScreenPoint{1, -1})) << c.k;
    }
}

// A is arranged so that its marked end comes last, and B so that its marked end comes first. When
// the two meeting points are equal, one is dropped: 3 + 3 - 1 = 5. In the last case node 1 of 2 is
// exactly half and B is taken backwards, the opposite of how a tie is settled when extending.
TEST_F(EditOps, JoinAppendsAtTheNearEndsAndStoresASharedPointOnce) {
    struct Case {
        const char* what;
        int nodeA, nodeB;
        std::vector<TLongPoint> b;
        std::vector<TLongPoint> out;
    } cases[] = {
        {"touching ends give N + M - 1 points",
         3,
         1,
         {{30, 30}, {40, 40}, {50, 50}},
         {{10, 10}, {20, 20}, {30, 30}, {40, 40}, {50, 50}}},
        {"B marked near its end goes backwards",
         3,
         3,
         {{50, 50}, {40, 40}, {35, 35}},
         {{10, 10}, {20, 20}, {30, 30}, {35, 35}, {40, 40}, {50, 50}}},
        {"A marked near its start is reversed first",
         1,
         1,
         {{5, 5}, {3, 3}, {1, 1}},
         {{30, 30}, {20, 20}, {10, 10}, {5, 5}, {3, 3}, {1, 1}}},
        {"a tie in B counts as its second half",
         3,
         1,
         {{35, 35}, {45, 45}},
         {{10, 10}, {20, 20}, {30, 30}, {45, 45}, {35, 35}}},
    };
    for (const auto& c : cases) {
        // A is rebuilt for every case, because JoinPoints changes it in place.
        auto a = MakeLine({{10, 10}, {20, 20}, {30, 30}});
        auto b = MakeLine(c.b);
        ASSERT_TRUE(JoinPoints(*a, c.nodeA, 3, *b, c.nodeB)) << c.what;
        EXPECT_EQ(NodesOf(*a), c.out) << c.what;
    }
}

// The ends do not touch, so no point is saved and the total is 5000 + 3192 = 8192, one over the
// limit. The refusal must come before A is changed.
TEST_F(EditOps, JoinRefusesMoreThan8191Points) {
    auto a = MakeLine(Numbered(5000));
    auto b = MakeLine(Numbered(3192, 6000));
    EXPECT_FALSE(JoinPoints(*a, 5000, 5000, *b, 1));
    EXPECT_EQ(a->NodeCount, 5000);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Combined object would be too big, try filtering."});
}

TEST_F(EditOps, StoreJoinWritesTheJoinedLineBeforeKillingTheOther) {
    auto a = MakeLine({{10, 10}, {20, 20}});
    auto b = MakeLine({{20, 20}, {30, 30}, {40, 40}});
    const uint16_t na = Add(*a), nb = Add(*b);
    ASSERT_TRUE(JoinPoints(*a, 2, 2, *b, 1));
    // The joined line takes over A's entry and B's entry is marked dead. That entry can still be
    // read, which is how the check below sees it.
    StoreJoin(layer, na, *a, layer, nb);
    TMapDatabase db(layer);
    TObjEntry e;
    ASSERT_TRUE(db.ReadEntry(nb, e));
    EXPECT_FALSE(e.Live());
    std::unique_ptr<TMapObj> joined;
    ASSERT_TRUE(db.LoadObject(na, joined));
    EXPECT_EQ(NodesOf(*joined), (std::vector<TLongPoint>{{10, 10}, {20, 20}, {30, 30}, {40, 40}}));
}

// Packing without dead entries must change neither numbers nor order. After 2 and 4 are deleted,
// the survivors 1, 3 and 5 move up to 1, 2 and 3.
TEST_F(EditOps, PackDropsDeadEntriesAndKeepsTheOrder) {
    for (int i = 1; i <= 5; ++i) {
        auto l = MakeLine(Numbered(3, i));
        l->Name = "L" + std::to_string(i);
        Add(*l);
    }
    PackLayer(layer);
    {
        TMapDatabase db(layer);
        EXPECT_EQ(db.Count(), 5) << "nothing dead: the same objects in the same order";
        for (uint16_t n = 1; n <= 5; ++n) {
            std::unique_ptr<TMapObj> o;
            ASSERT_TRUE(db.LoadObject(n, o));
            EXPECT_EQ(o->Name, "L" + std::to_string(n));
        }
        db.DeleteObject(2);
        db.DeleteObject(4);
    }
    PackLayer(layer);
    TMapDatabase db(layer);
    ASSERT_EQ(db.Count(), 3);
    const char* names[] = {"L1", "L3", "L5"};
    for (uint16_t n = 1; n <= 3; ++n) {
        std::unique_ptr<TMapObj> o;
        ASSERT_TRUE(db.LoadObject(n, o));
        EXPECT_EQ(o->Name, names[n - 1]);
        // New entry n held number 2n - 1 before: entry 3 must have the points of the fifth line,
        // so names and point records moved together.
        EXPECT_EQ(NodesOf(*o), Numbered(3, n * 2 - 1));
    }
    db.Close();
    EXPECT_EQ(files::Find(dir.Path(), "TSY*").size(), 0u) << "no temporary file is left";
}

// Replacing the path that was passed in would turn the link into a plain file and leave the real
// layer unpacked. The link therefore has to be resolved before the packed copy takes the layer's
// place.
TEST_F(EditOps, PackThroughALinkPacksItsTargetAndKeepsTheLink) {
    for (int i = 1; i <= 3; ++i) Add(*MakeLine(Numbered(3, i)));
    {
        TMapDatabase db(layer);
        db.DeleteObject(2);
    }
    ::chmod(layer.c_str(), 0640);
    const std::string link = dir.File("link.lym");
    std::filesystem::create_symlink(layer, link);
    PackLayer(link);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TMapDatabase(layer).Count(), 2);
    struct stat st {};
    ::stat(layer.c_str(), &st);
    // Masking with 0777 removes the file type bits. The packed layer is a new file, so it has the
    // old mode only if that is carried over.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the packed layer keeps the permissions of the old one";
}

// The user is told what is wrong with the file, and EAbort then ends the operation. Neither the
// bytes nor the directory may show that packing was tried.
TEST_F(EditOps, PackOfADamagedLayerLeavesItAsItWas) {
    const std::string junk(6000, 'j');
    test::WriteFileBytes(layer, junk);
    EXPECT_THROW(PackLayer(layer), EAbort);
    EXPECT_EQ(test::ReadFileBytes(layer), junk);
    EXPECT_EQ(files::Find(dir.Path(), "TSY*").size(), 0u);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"This file is NOT a Tessany map file"});
}

// Each kind of damage is packed twice, with No and then with Yes. No must leave the damaged file
// byte for byte as it was; Yes drops just the unreadable object and keeps the others in order.
TEST_F(EditOps, PackLeavesOutUnreadableObjectsOnlyWhenTheUserAgrees) {
    struct Case {
        const char* what;
        uint16_t damaged;
        std::function<void(const std::string&, uint16_t)> damage;
    } cases[] = {
        {"a record past the end of the file", 2,
         [](const std::string& f, uint16_t n) {
             TMapDatabase db(f);
             TObjEntry e;
             // A fatal assertion returns from the enclosing function, so in here it leaves only
             // the lambda, which must return void for that.
             ASSERT_TRUE(db.ReadEntry(n, e));
             e.DataPos = 0x7FFFFF00;
             db.WriteEntry(n, e);
         }},
        {"a kind without a class", 3,
         [](const std::string& f, uint16_t n) {
             TMapDatabase db(f);
             TObjEntry e;
             ASSERT_TRUE(db.ReadEntry(n, e));
             e.Kind = 9;
             db.WriteEntry(n, e);
         }},
        {"the last record cut short", 4,
         [](const std::string& f, uint16_t) {
             // Cuts into the record stored last, which is why this case ignores the number it is
             // given and must name object 4 as the damaged one.
             const std::string bytes = test::ReadFileBytes(f);
             test::WriteFileBytes(f, bytes.substr(0, bytes.size() - 5));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new layer for each case makes the entry numbers start at 1 again.
        files::Delete(layer);
        for (int i = 1; i <= 4; ++i) {
            auto l = MakeLine(Numbered(3, i));
            l->Name = "L" + std::to_string(i);
            Add(*l);
        }
        c.damage(layer, c.damaged);
        const std::string before = test::ReadFileBytes(layer);

        // The dialogs keep the messages of earlier rounds, which would spoil the exact comparison
        // below.
        ui.Messages.clear();
        ui.Answers = {ModalResult::No};
        EXPECT_THROW(PackLayer(layer), EAbort);
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{"1 object of this layer could not be read. Pack the layer without it?"});
        EXPECT_EQ(test::ReadFileBytes(layer), before);
        EXPECT_EQ(files::Find(dir.Path(), "TSY*").size(), 0u);

        ui.Answers = {ModalResult::Yes};
        PackLayer(layer);
        std::vector<std::string> names;
        TMapDatabase db(layer, TMapDatabase::OpenMode::ReadOnly);
        for (uint16_t n = 1; n <= db.Count(); ++n) {
            std::unique_ptr<TMapObj> o;
            ASSERT_TRUE(db.LoadObject(n, o));
            names.push_back(o->Name);
        }
        std::vector<std::string> rest{"L1", "L2", "L3", "L4"};
        // Entry numbers start at 1 and vector positions at 0: damaged object 2 removes position 1
        // and leaves L1, L3 and L4.
        rest.erase(rest.begin() + (c.damaged - 1));
        EXPECT_EQ(names, rest);
        EXPECT_EQ(files::Find(dir.Path(), "TSY*").size(), 0u);
    }
}

// One object takes a singular noun, verb and pronoun; larger counts take the plural in all three.
TEST(PackTexts, CountObjectsInWords) {
    EXPECT_EQ(PackLeavesOutQuestion(3), "3 objects of this layer could not be read. Pack the layer without them?");
    EXPECT_EQ(NotCopiedText(1), "1 object of this layer could not be read and was not copied.");
    EXPECT_EQ(NotCopiedText(2), "2 objects of this layer could not be read and were not copied.");
}

TEST_F(EditOps, PackFailingHalfWayKeepsTheLayerAndRemovesTheCopy) {
    for (int i = 1; i <= 3; ++i) {
        auto l = MakeLine(Numbered(4, i));
        Add(*l);
    }
    const std::string before = test::ReadFileBytes(layer);
    // The third write fails, when the copy has been started but is not finished. The setting is
    // global to FileStream, so it is cleared right after the call; the non-fatal expectation in
    // between lets the test reach that line even if nothing was thrown.
    FileStream::FailNthWrite(3);
    EXPECT_ANY_THROW(PackLayer(layer));
    FileStream::FailNthWrite(0);
    EXPECT_EQ(test::ReadFileBytes(layer), before);
    EXPECT_EQ(files::Find(dir.Path(), "TSY*").size(), 0u);
}

} // namespace
} // namespace tsy
