/*
 * Checks the layer file both as bytes and through the database. Small writers build the expected
 * header, index entries and records by hand, and the same writers later make damaged files for the
 * constructor, LoadObject and the scans to meet. Most other tests change a layer inside an inner
 * scope, let it close and open it again, so that the results come from the file and not from
 * memory. Injected stream failures are shared by the whole program, which is why they are switched
 * off again by hand.
 */
#include "mapstore/MapDatabase.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/System.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// Little-endian byte strings written out by hand, independent of the store's writers.
std::string I32(int32_t v) {
    std::string s(4, '\0');
    // The value is shifted as unsigned, so negative numbers give their two's complement bytes: -2
    // becomes FE FF FF FF.
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}
std::string I16(int16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string U8(uint8_t v) { return std::string(1, static_cast<char>(v)); }

// One byte, 22 characters of text and a closing byte make 24, so the header starts at offset 24
// with the object count.
const std::string kMagic = "\x17Tessany Map Layer v1.0\x1A";

// Five numbers, the table of block positions padded with zeros to MaxBlocks, and two zoom limits.
// The header takes 4124 bytes, which puts the lower zoom limit at offset 4140 and the upper one at
// 4144.
std::string HeaderBytes(int32_t count, TLongRect extent, const std::vector<int32_t>& blocks, int32_t minZoom = 0,
                        int32_t maxZoom = WorldMax) {
    std::string s = I32(count) + I32(extent.Left) + I32(extent.Top) + I32(extent.Right) + I32(extent.Bottom);
    for (int b = 0; b < MaxBlocks; ++b) s += I32(b < static_cast<int>(blocks.size()) ? blocks[b] : 0);
    return s + I32(minZoom) + I32(maxZoom);
}

// Fields are written one after another without padding, 43 bytes in all, so 64 entries fill a
// block of 2752 bytes. The order here is the order in the file; changing it means changing the
// format.
std::string EntryBytes(const TObjEntry& e) {
    return U8(e.Kind) + U8(static_cast<uint8_t>(e.Level)) + I32(e.Anchor.X) + I32(e.Anchor.Y) + I32(e.Bounds.Left) +
           I32(e.Bounds.Top) + I32(e.Bounds.Right) + I32(e.Bounds.Bottom) + I32(e.LinkPos) + U8(e.GMOnly) +
           I32(e.DataPos) + I16(e.NameDX) + I16(e.NameDY) + I32(e.Reserved);
}

// The bounds reach 5 units to each side of the anchor, which is where the extents expected below
// come from: an anchor at 100 gives 95 to 105.
std::unique_ptr<TMapSymbol> Symbol(const std::string& name, int32_t x, int32_t y) {
    auto s = std::make_unique<TMapSymbol>();
    s->Name = name;
    s->Entry.Anchor = {x, y};
    s->Entry.Bounds = {x - 5, y - 5, x + 5, y + 5};
    s->Color = 0x00123456;
    return s;
}

// Points is filled from index 1, as nodes are numbered from 1. The coordinates are absolute, so
// Normalized is cleared. No entry bounds are set here.
std::unique_ptr<TMapLine> Line(const std::vector<TLongPoint>& pts, bool region = false) {
    std::unique_ptr<TMapLine> l = region ? std::make_unique<TMapRegion>() : std::make_unique<TMapLine>();
    for (size_t i = 0; i < pts.size(); ++i) l->Points[i + 1] = pts[i];
    l->NodeCount = static_cast<int16_t>(pts.size());
    l->Normalized = false;
    return l;
}

TEST(TMapDatabase, NewFileIsMagicAndEmptyHeader) {
    test::TempDir dir;
    const std::string path = dir.File("new.lym");
    { TMapDatabase db(path); }
    // The empty extent is inside out, with the lower edges at WorldMax and the upper ones at 0, so
    // the first object's bounds replace it when the two are joined.
    const std::string expected = kMagic + HeaderBytes(0, {WorldMax, WorldMax, 0, 0}, {});
    // 24 bytes of magic and 4124 of header.
    ASSERT_EQ(expected.size(), 4148u);
    EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST(TMapDatabase, FirstObjectAllocatesBlockZeroThenItsRecord) {
    test::TempDir dir;
    const std::string path = dir.File("one.lym");
    auto sym = Symbol("A", 100, 200);
    // Level, LinkPos and GMOnly get values other than zero, so that a field written in the wrong
    // place shows in the bytes. The level of -3 is stored as the byte FD.
    sym->Entry.Level = -3;
    sym->Entry.LinkPos = 77;
    sym->Entry.GMOnly = 1;
    {
        TMapDatabase db(path);
        EXPECT_EQ(db.AddObject(*sym), 1);
        // The block is put at the end of the empty layer, at 4148, and takes 2752 bytes, so the
        // record after it starts at 6900.
        EXPECT_EQ(sym->Entry.DataPos, 6900);
    }
    // The entry is copied after the add, because AddObject fills in DataPos.
    TObjEntry e = sym->Entry;
    // One entry is used and the other 63 places in the block are zero.
    std::string block = EntryBytes(e) + std::string(IndexBlockSize - TObjEntry::Size, '\0');
    // The name is a length byte and its characters; three 16-bit values and the colour follow, 10
    // bytes together.
    const std::string record = U8(1) + "A" + I16(0) + I16(5) + I16(0) + I32(0x00123456);
    const std::string expected =
        kMagic + HeaderBytes(1, {95, 195, 105, 205}, {4148}) + block + record;
    EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST(TMapDatabase, SixtyFifthObjectOpensBlockOneAfterTheSixtyFourthRecord) {
    test::TempDir dir;
    TMapDatabase db(dir.File("many.lym"));
    int32_t lastDataPos = 0;
    for (int i = 1; i <= 65; ++i) {
        auto s = Symbol("S" + std::to_string(i), 1000 + i, 2000);
        ASSERT_EQ(db.AddObject(*s), i);
        if (i == 64) lastDataPos = s->Entry.DataPos;
        if (i == 65) {
            // The new block is written before the object's own record, which therefore starts 2752
            // bytes after the block.
            EXPECT_EQ(s->Entry.DataPos, db.FileHeader().BlockPos[1] + 2752);
        }
    }
    // A length byte, three characters and the 10 fixed bytes make 14.
    const int32_t symbolRecord = 1 + 3 + 10; // "S64"
    EXPECT_EQ(db.FileHeader().BlockPos[0], 4148);
    EXPECT_EQ(db.FileHeader().BlockPos[1], lastDataPos + symbolRecord);
    EXPECT_EQ(db.FileHeader().BlockPos[2], 0);
    TObjEntry e;
    // Entry 65 is the first in block one and entry 64 the last in block zero, so the pair checks
    // both sides of the boundary.
    ASSERT_TRUE(db.ReadEntry(65, e));
    EXPECT_EQ(e.Anchor.X, 1065);
    ASSERT_TRUE(db.ReadEntry(64, e));
    EXPECT_EQ(e.Anchor.X, 1064);
}

// A closed layer with N1 to N5 as entries 1 to 5. N3, for instance, is anchored at (300, 300).
class FiveObjects : public ::testing::Test {
protected:
    void SetUp() override {
        TMapDatabase db(path);
        for (int i = 1; i <= 5; ++i) {
            auto s = Symbol("N" + std::to_string(i), 100 * i, 100 * i);
            db.AddObject(*s);
        }
    }
    // path is initialised from dir, so the order of these two members matters.
    test::TempDir dir;
    std::string path = dir.File("five.lym");
};

TEST_F(FiveObjects, ALayerAnotherProgramIsEditingIsSaidToBeInUse) {
    TMapDatabase other(path); // as another instance holds it open for editing
    try {
        TMapDatabase db(path);
        // Reached only if the second open for editing succeeded. The exception is caught by hand
        // because its text is checked too.
        ADD_FAILURE() << "opened";
    } catch (const EFileInUse& e) {
        EXPECT_EQ(std::string(e.what()), path + " is in use by another program");
    }
    EXPECT_EQ(TMapDatabase(path, TMapDatabase::OpenMode::ReadOnly).Count(), 5) << "reading is let in";
}

TEST_F(FiveObjects, DeleteMarksDeadAndKeepsCount) {
    TObjEntry before, e;
    {
        TMapDatabase db(path);
        ASSERT_TRUE(db.ReadEntry(3, before));
        db.DeleteObject(3);
        // Dead is marked by a negative DataPos, so a delete that merely turned the sign round
        // would make the entry live again here.
        db.DeleteObject(3); // a second delete must not bring it back
        EXPECT_EQ(db.Count(), 5);
    }
    TMapDatabase db(path);
    ASSERT_TRUE(db.ReadEntry(3, e));
    // The records of N1 and N2 take 13 bytes each after 6900, so N3 is at 6926 and its dead entry
    // holds -6926.
    EXPECT_EQ(e.DataPos, -before.DataPos);
    // Valid numbers run from 1 to Count. Reading outside them returns false, while deleting
    // outside them throws.
    EXPECT_FALSE(db.ReadEntry(6, e));
    EXPECT_FALSE(db.ReadEntry(0, e));
    EXPECT_THROW(db.DeleteObject(6), ERangeError);
    std::unique_ptr<TMapObj> dead;
    ASSERT_TRUE(db.LoadObject(3, dead)); // dead entries still load their old record
    EXPECT_EQ(dead->Name, "N3");
    EXPECT_EQ(dead->Entry.DataPos, -before.DataPos);
}

TEST_F(FiveObjects, BringToFrontGivesNewNumberSameRecord) {
    TObjEntry old;
    uint16_t n = 2;
    {
        TMapDatabase db(path);
        // Taken before the move: the object keeps its bounds, so the extent must not change.
        const TLongRect extent = db.Extent();
        std::unique_ptr<TMapObj> obj;
        ASSERT_TRUE(db.LoadObject(2, obj));
        old = obj->Entry;
        // The size is read through a second stream of its own while db has the file open for
        // editing.
        const int64_t size = FileStream(path, FileStream::Mode::Read).Size();
        db.BringToFront(n, *obj);
        // n comes back as the new number. Entry 6 fits into the block already there, so the file
        // does not grow.
        EXPECT_EQ(n, 6);
        EXPECT_EQ(db.Extent(), extent);
        EXPECT_EQ(FileStream(path, FileStream::Mode::Read).Size(), size); // no data written
    }
    TMapDatabase db(path);
    EXPECT_EQ(db.Count(), 6);
    TObjEntry e;
    ASSERT_TRUE(db.ReadEntry(6, e));
    // The new entry equals the old one in every field, DataPos included. Both entries name the
    // same record, and only the sign in entry 2 tells that it is dead.
    EXPECT_EQ(e, old);
    ASSERT_TRUE(db.ReadEntry(2, e));
    EXPECT_EQ(e.DataPos, -old.DataPos);
    std::unique_ptr<TMapObj> front;
    ASSERT_TRUE(db.LoadObject(6, front));
    EXPECT_EQ(front->Name, "N2");
}

TEST_F(FiveObjects, UpdateRewritesInPlaceOnlyWhenTheEntryStays) {
    TMapDatabase db(path);
    std::unique_ptr<TMapObj> obj;
    ASSERT_TRUE(db.LoadObject(4, obj));
    const int32_t oldPos = obj->Entry.DataPos;
    // The entry as it is: the record alone is written over itself.
    obj->Name = obj->Name.substr(0, obj->Name.size() - 1) + "X";
    db.UpdateObject(4, *obj, false);
    EXPECT_EQ(obj->Entry.DataPos, oldPos);
    // A new place changes the entry too: the record goes to the end, then the entry names it.
    int64_t size = FileStream(path, FileStream::Mode::Read).Size();
    obj->Entry.Anchor = {5000, 6000};
    obj->Entry.Bounds = {4995, 5995, 5005, 6005};
    db.UpdateObject(4, *obj, false);
    EXPECT_EQ(obj->Entry.DataPos, size);
    // The extent grows with the new bounds, from 505, the right edge of N5, to 5005.
    EXPECT_EQ(db.Extent().Right, 5005);
    obj->Name = "a longer name";
    size = FileStream(path, FileStream::Mode::Read).Size();
    // Passing true asks for a new place, which the longer name needs as well.
    db.UpdateObject(4, *obj, true);
    EXPECT_EQ(obj->Entry.DataPos, size);
    std::unique_ptr<TMapObj> back;
    ASSERT_TRUE(db.LoadObject(4, back));
    EXPECT_EQ(back->Name, "a longer name");
    EXPECT_EQ(back->Entry.Anchor, (TLongPoint{5000, 6000}));
    EXPECT_THROW(db.UpdateObject(9, *obj, true), ERangeError);
}

TEST_F(FiveObjects, FailedWritesNeverLoseOrCorruptObjects) {
    {
        TMapDatabase db(path);
        // The record of a new object cannot be written: the index does not grow.
        auto s = Symbol("late", 1, 1);
        // Counts from the next write, so the first one AddObject makes is the one that fails.
        FileStream::FailNthWrite(1);
        EXPECT_THROW(db.AddObject(*s), EStreamError);
        EXPECT_EQ(db.Count(), 5);
        // Bringing to front fails when the old entry is to die: the object is still there.
        std::unique_ptr<TMapObj> obj;
        ASSERT_TRUE(db.LoadObject(2, obj));
        uint16_t n = 2;
        // The first write adds the new entry and the second marks the old one dead. In this order
        // a failure leaves the object in the index instead of taking it out.
        FileStream::FailNthWrite(2);
        EXPECT_THROW(db.BringToFront(n, *obj), EStreamError);
        FileStream::FailNthWrite(0);
        // An object that has no record yet is appended, never written over the header.
        TMapSymbol fresh;
        fresh.Name = "fresh";
        const int64_t size = FileStream(path, FileStream::Mode::Read).Size();
        // fresh replaces N1 under the same number, although false asks for the old place.
        db.UpdateObject(1, fresh, false);
        EXPECT_EQ(fresh.Entry.DataPos, size);
    }
    TMapDatabase db(path);
    std::unique_ptr<TMapObj> obj;
    int liveN2 = 0;
    for (uint16_t n = 1; n <= db.Count(); ++n) {
        ASSERT_TRUE(db.LoadObject(n, obj));
        if (obj->Entry.Live() && obj->Name == "N2") ++liveN2;
        EXPECT_NE(obj->Name, "late");
    }
    // At least one, not exactly one: the point here is that the object is not lost.
    EXPECT_GE(liveN2, 1);
    ASSERT_TRUE(db.LoadObject(1, obj));
    EXPECT_EQ(obj->Name, "fresh");
    // The start of the file is still intact, so no record was written over it.
    EXPECT_EQ(ReadFileBytes(path).substr(0, 24), kMagic);
}

TEST(TMapDatabase, CopyAllToSkipsDeadEntriesAndKeepsWhatTravels) {
    test::TempDir dir;
    {
        TMapDatabase src(dir.File("src.lym"));
        auto a = Symbol("keep", 10, 10);
        a->Entry.LinkPos = 99;
        a->Entry.GMOnly = 1;
        a->Entry.Level = 4;
        a->Entry.NameDX = -7;
        auto b = Symbol("gone", 20, 20);
        auto line = Line({{0, 0}, {100, 0}, {100, 50}});
        line->Name = "road";
        auto region = Line({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true);
        src.AddObject(*a);
        src.AddObject(*b);
        src.AddObject(*line);
        src.AddObject(*region);
        src.DeleteObject(2);
        src.DeleteObject(4);
        TMapDatabase dest(dir.File("dest.lym"));
        // The result is the number of objects that could not be read; deleted ones are passed over
        // and not counted.
        EXPECT_EQ(src.CopyAllTo(dest), 0);
        EXPECT_EQ(dest.Count(), 2);
    }
    TMapDatabase dest(dir.File("dest.lym"));
    std::unique_ptr<TMapObj> obj;
    ASSERT_TRUE(dest.LoadObject(1, obj));
    EXPECT_EQ(obj->Name, "keep");
    EXPECT_EQ(obj->Entry.LinkPos, 99);
    EXPECT_EQ(obj->Entry.GMOnly, 1);
    EXPECT_EQ(obj->Entry.Level, 4);
    EXPECT_EQ(obj->Entry.NameDX, -7);
    // road was number 3 in the source. The copy closes the gap that number 2 left, so numbers do
    // not carry over.
    ASSERT_TRUE(dest.LoadObject(2, obj));
    auto* line = dynamic_cast<TMapLine*>(obj.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Name, "road");
    ASSERT_EQ(line->NodeCount, 3);
    EXPECT_EQ(line->GetNode(3), (TLongPoint{100, 50}));
}

TEST(TMapDatabase, FullIndexRefusesMoreObjects) {
    test::TempDir dir;
    const std::string path = dir.File("full.lym");
    { TMapDatabase db(path); }
    std::string bytes = ReadFileBytes(path);
    // Raises the count at offset 24 to the limit without making the entries, which is enough for
    // the check on adding.
    bytes.replace(24, 4, I32(MaxEntries));
    WriteFileBytes(path, bytes);

    TMapDatabase db(path);
    auto s = Symbol("x", 1, 1);
    // Zero means refused, as numbers start at 1. BringToFront reports it through n in the same
    // way.
    EXPECT_EQ(db.AddObject(*s), 0);
    uint16_t n = 1;
    db.BringToFront(n, *s);
    EXPECT_EQ(n, 0);
    db.Close();
    // The refused calls leave no block, record or header change behind, even after closing.
    EXPECT_EQ(ReadFileBytes(path), bytes);
}

TEST(TMapDatabase, HeaderIsWrittenBackOnlyWhenChanged) {
    test::TempDir dir;
    const std::string path = dir.File("h.lym");
    { TMapDatabase db(path); }
    // Another change to the header bytes on disk survives an open that changes nothing.
    std::string bytes = ReadFileBytes(path);
    // Offset 4140 is 24 of magic, 20 for count and extent and 4096 for the block table, so this is
    // the lower zoom limit.
    bytes.replace(4140, 4, I32(12));
    WriteFileBytes(path, bytes);
    {
        TMapDatabase db(path);
        EXPECT_EQ(db.MinZoom(), 12);
        TObjEntry e;
        EXPECT_FALSE(db.ReadEntry(1, e));
    }
    EXPECT_EQ(ReadFileBytes(path), bytes);
    // A change is written even when the destructor runs during an unwinding error.
    try {
        TMapDatabase db(path);
        db.SetMaxZoom(5000);
        // Leaves the scope with the change to the zoom limit not yet written, so the destructor
        // has to write it while the stack unwinds.
        throw EStreamError::Read();
    } catch (const EStreamError&) {
    }
    TMapDatabase db(path);
    EXPECT_EQ(db.MaxZoom(), 5000);
    // The value put in from outside must survive when the header is written back whole.
    EXPECT_EQ(db.MinZoom(), 12);
}

TEST(TMapDatabase, ReadOnlyNeverCreatesAndNeverWrites) {
    test::TempDir dir;
    const std::string missing = dir.File("missing.lym");
    {
        // Opening a missing file read-only does not fail. It gives an empty layer on which
        // counting and scanning work and adding throws.
        TMapDatabase db(missing, TMapDatabase::OpenMode::ReadOnly);
        EXPECT_FALSE(db.HasFile());
        EXPECT_EQ(db.Count(), 0);
        db.BeginScan({0, 0, WorldMax, WorldMax}, {}, 0, false, false, nullptr);
        uint16_t n;
        std::unique_ptr<TMapObj> obj;
        EXPECT_FALSE(db.NextPaintObject({}, n, obj));
        auto s = Symbol("x", 1, 1);
        EXPECT_THROW(db.AddObject(*s), EStreamError);
    }
    EXPECT_FALSE(files::Exists(missing));

    const std::string path = dir.File("ro.lym");
    {
        TMapDatabase db(path);
        auto s = Symbol("x", 1, 1);
        db.AddObject(*s);
    }
    const std::string bytes = ReadFileBytes(path);
    {
        TMapDatabase writer(path); // read-only opens share the file with a writer
        TMapDatabase db(path, TMapDatabase::OpenMode::ReadOnly);
        std::unique_ptr<TMapObj> obj;
        ASSERT_TRUE(db.LoadObject(1, obj));
        // Setting a limit raises no error here, but the value must not reach the file; deleting
        // would have to write at once and does throw.
        db.SetMinZoom(3);
        EXPECT_THROW(db.DeleteObject(1), EStreamError);
    }
    // Compared after both databases have closed, when anything held back would have been written.
    EXPECT_EQ(ReadFileBytes(path), bytes);
}

TEST(TMapDatabase, ConstructByClassRefusesKindsWithoutClass) {
    EXPECT_EQ(ConstructByClass(okRegion)->Kind(), okRegion);
    EXPECT_EQ(ConstructByClass<TMapLabel>()->Kind(), okLabel);
    // These two numbers lie in the range of a stored kind byte but have no class, so a file can
    // ask for them.
    EXPECT_THROW(ConstructByClass(4), EFilerError);
    EXPECT_THROW(ConstructByClass(8), EFilerError);
}

TEST(TMapDatabase, CreateFailuresShowTheirMessage) {
    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    // The first write fails while the new file is being made. The constructor shows its message
    // and then throws EAbort.
    FileStream::FailNthWrite(1);
    EXPECT_THROW(TMapDatabase(dir.File("c.lym")), EAbort);
    FileStream::FailNthWrite(0);
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Cannot create this map file"});
    EXPECT_EQ(dialogs.Messages[0].Kind, MsgKind::Warning);
    EXPECT_EQ(dialogs.Messages[0].Buttons, unsigned{mbOK});

    { TMapDatabase db(dir.File("ok.lym")); }
    FileStream::FailNthRead(2); // the header read
    EXPECT_THROW(TMapDatabase(dir.File("ok.lym")), EAbort);
    FileStream::FailNthRead(0);
    EXPECT_EQ(dialogs.Texts().back(), "Cannot read this Tessany map file");

    // A path that cannot be opened at all keeps its own error instead of becoming a message and
    // EAbort.
    EXPECT_THROW(TMapDatabase(dir.File("no/such/dir.lym")), EFOpenError);
}

// Damaged files: each gives the store's message or a clear error, and every scan and load
// over it stays inside the file.
struct BadCase {
    const char* name;
    std::function<std::string()> bytes;
    const char* openMessage; // shown by the constructor, or null when the file opens
    // What loading object 1 must do once the file has opened: return false, or throw a stream or a
    // filer error. It is not looked at for files that fail to open.
    enum { None, Stream, Filer } loadError;
};

// The block is filled up to its full size, so the record starts at 4148 + 2752 = 6900, where
// LiveEntry points.
std::string OneEntryFile(const TObjEntry& e, const std::string& record) {
    return kMagic + HeaderBytes(1, {0, 0, 100, 100}, {4148}) + EntryBytes(e) +
           std::string(IndexBlockSize - TObjEntry::Size, '\0') + record;
}

// The bounds cover the area scanned further down, so the scans do not pass over the damaged entry
// as lying outside.
TObjEntry LiveEntry(uint8_t kind) {
    TObjEntry e;
    e.Kind = kind;
    e.Bounds = {0, 0, 100, 100};
    e.DataPos = 6900;
    return e;
}

// What comes before the node count in a line's record, with an empty name. A case adds its own
// count and as many bytes of points as it wants.
const std::string kLineRecordStart = U8(0) + I32(0) + I16(1) + U8(0);

TEST(TMapDatabase, DamagedFilesGiveClearErrors) {
    const std::string good = kMagic + HeaderBytes(0, {WorldMax, WorldMax, 0, 0}, {});
    // Damage in the magic, the header or the count is found on opening, while a bad block or
    // record shows when the object is loaded. INT32_MIN is tried as DataPos because its positive
    // counterpart does not fit in 32 bits, so it cannot simply be negated like the position of a
    // dead entry.
    const std::vector<BadCase> cases = {
        {"empty", [] { return std::string(); }, "Cannot read this Tessany map file", BadCase::None},
        {"truncated header", [&] { return good.substr(0, 1000); }, "Cannot read this Tessany map file", BadCase::None},
        {"magic only", [&] { return good.substr(0, 24); }, "Cannot read this Tessany map file", BadCase::None},
        {"first byte", [&] { return "\x18" + good.substr(1); }, "This file is NOT a Tessany map file", BadCase::None},
        {"magic text", [&] { std::string s = good; s[5] = 'x'; return s; }, "This file is NOT a Tessany map file", BadCase::None},
        {"count 65535", [&] { std::string s = good; return s.replace(24, 4, I32(65535)); }, "Cannot read this Tessany map file", BadCase::None},
        {"count negative", [&] { std::string s = good; return s.replace(24, 4, I32(-1)); }, "Cannot read this Tessany map file", BadCase::None},
        {"block past end", [] { return kMagic + HeaderBytes(1, {}, {1000000}); }, nullptr, BadCase::Stream},
        {"block negative", [] { return kMagic + HeaderBytes(1, {}, {-4148}); }, nullptr, BadCase::None},
        {"block cut short", [] { return OneEntryFile(LiveEntry(0), "").substr(0, 4148 + 20); }, nullptr, BadCase::Stream},
        {"data past end", [] { TObjEntry e = LiveEntry(0); e.DataPos = 9000000; return OneEntryFile(e, ""); }, nullptr, BadCase::Stream},
        {"data negative max", [] { TObjEntry e = LiveEntry(0); e.DataPos = INT32_MIN; return OneEntryFile(e, ""); }, nullptr, BadCase::Stream},
        {"node count 8192", [] { return OneEntryFile(LiveEntry(okLine), kLineRecordStart + I16(8192) + std::string(9000, '\0')); }, nullptr, BadCase::Stream},
        {"node count negative", [] { return OneEntryFile(LiveEntry(okRegion), kLineRecordStart + I16(-1)); }, nullptr, BadCase::Stream},
        {"points cut short", [] { return OneEntryFile(LiveEntry(okLine), kLineRecordStart + I16(3) + std::string(20, '\0')); }, nullptr, BadCase::Stream},
        {"kind 4", [] { return OneEntryFile(LiveEntry(4), U8(0)); }, nullptr, BadCase::Filer},
        {"kind 8", [] { return OneEntryFile(LiveEntry(8), U8(0)); }, nullptr, BadCase::Filer},
        {"kind 255", [] { return OneEntryFile(LiveEntry(255), U8(0)); }, nullptr, BadCase::Filer},
        {"name past end", [] { return OneEntryFile(LiveEntry(0), U8(80) + "abc"); }, nullptr, BadCase::Stream},
        {"label font name past end", [] { return OneEntryFile(LiveEntry(okLabel), U8(0) + I32(0) + U8(31) + "ab"); }, nullptr, BadCase::Stream},
        {"marker icon file past end", [] { return OneEntryFile(LiveEntry(okMarker), U8(0) + U8(0) + U8(255) + U8(79)); }, nullptr, BadCase::Stream},
    };
    test::TempDir dir;
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("bad.lym");
        WriteFileBytes(path, c.bytes());
        // Made anew for each case, so that the messages compared belong to this file alone.
        test::ScriptedDialogs dialogs;
        if (c.openMessage) {
            EXPECT_THROW(TMapDatabase(path, TMapDatabase::OpenMode::ReadOnly), EAbort);
            EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{c.openMessage});
            continue;
        }
        // Read-only, like the failed opens above, so a damaged file is not written to on closing.
        TMapDatabase db(path, TMapDatabase::OpenMode::ReadOnly);
        EXPECT_TRUE(dialogs.Texts().empty());
        std::unique_ptr<TMapObj> obj;
        switch (c.loadError) {
        case BadCase::None: EXPECT_FALSE(db.LoadObject(1, obj)); break;
        case BadCase::Stream: EXPECT_THROW(db.LoadObject(1, obj), EStreamError); break;
        case BadCase::Filer: EXPECT_THROW(db.LoadObject(1, obj), EFilerError); break;
        }
        // The scans either finish or fail with an error of the program's own.
        const TViewTransform view;
        // BeginScan runs inside the try as well, since it may already read the damaged index.
        // Errors derived from EError are accepted; another exception would get out and fail the
        // test.
        auto scan = [&](auto&& run) {
            try {
                db.BeginScan({0, 0, 100, 100}, view, 0, false, false, nullptr);
                run();
            } catch (const EError&) {
            }
        };
        uint16_t n = 0;
        int32_t best = 1000;
        // Runs until nothing is left to paint, so a damaged entry must not keep the loop going for
        // ever.
        scan([&] { while (db.NextPaintObject(view, n, obj)) {} });
        scan([&] { db.HitTest(view, best, n); });
        TObjEntry e;
        TLongPoint node;
        uint16_t index;
        scan([&] { db.NearestNode(view, true, best, n, e, node, index); });
    }
}

} // namespace
} // namespace tsy
