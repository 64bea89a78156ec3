// Every read and write of the map layer edits fails once in turn: each failure is reported,
// closes the file, and the layer still reads with every object it had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mapstore/MapDatabase.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "support/FaultInjection.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

using test::FaultRun;
using test::Transfer;

// Multiples of three become lines and the rest symbols, so the layer mixes records of different
// lengths. Object 6 is a line of 2 + 6 % 40 = 8 nodes whose first node is (601, 7); object 2 is a
// symbol at (20, 40).
std::unique_ptr<TMapObj> MakeObject(int i) {
    if (i % 3 == 0) {
        auto l = std::make_unique<TMapLine>();
        l->NodeCount = static_cast<int16_t>(2 + i % 40);
        for (int k = 1; k <= l->NodeCount; ++k) l->Points[k] = {i * 100 + k, k * 7};
        // The points were stored directly as world coordinates, and the flag says so.
        l->Normalized = false;
        l->Name = "N" + std::to_string(i);
        return l;
    }
    auto s = std::make_unique<TMapSymbol>();
    s->Name = "N" + std::to_string(i);
    s->Entry.Anchor = {i * 10, i * 20};
    s->Entry.Bounds = {i * 10 - 5, i * 20 - 5, i * 10 + 5, i * 20 + 5};
    return s;
}

// Makes a layer of 64 live objects and keeps both its bytes and the names Live reads from it.
// Tests restore the bytes before a run and compare the names afterwards.
class MapLayerFaults : public ::testing::Test {
  protected:
    // 64 objects fill the first index block, so the next entry needs a block of its own.
    void SetUp() override {
        TMapDatabase db(path);
        for (int i = 1; i <= 64; ++i) ASSERT_EQ(db.AddObject(*MakeObject(i)), i);
        // The layer is closed before its bytes are taken, so that changes still held in memory,
        // such as the header, are in them.
        db.Close();
        before = test::ReadFileBytes(path);
        original = Live();
    }
    // The failure counters are shared by the streams of the whole program and have to be cleared
    // even if a test ended early.
    void TearDown() override {
        FileStream::FailNthRead(0);
        FileStream::FailNthWrite(0);
    }
    // The live objects' names by entry number, the moved line's with its first node;
    // every entry must load.
    std::map<int, std::string> Live() {
        std::map<int, std::string> names;
        // Opened read-only, so that looking at the result of a run cannot alter or mend it.
        TMapDatabase db(path, TMapDatabase::OpenMode::ReadOnly);
        for (int n = 1; n <= db.Count(); ++n) {
            std::unique_ptr<TMapObj> obj;
            EXPECT_TRUE(db.LoadObject(static_cast<uint16_t>(n), obj)) << n;
            // Dead entries load like live ones, so they are left out here, after the load itself
            // has been checked.
            if (!obj || !obj->Entry.Live()) continue;
            names[n] = obj->Name;
            // The node is added to the name because that edit changes both. A half-made edit could
            // give the new name with the old node, "M6 601,7", which matches neither the state
            // before nor the one after.
            if (obj->Name == "M6")
                names[n] += " " + std::to_string(obj->GetNode(1).X) + "," + std::to_string(obj->GetNode(1).Y);
        }
        return names;
    }
    // Members are initialised in this order, and path is built from dir, so dir has to come first.
    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    std::string path = dir.File("m.lym");
    std::string before;
    std::map<int, std::string> original;
};

// Pairs an edit of the file with the same edit made on the map of names, which gives the expected
// result without asking the database.
struct EditCase {
    const char* name;
    std::function<void(TMapDatabase&)> edit;
    // The live objects after the edit went through.
    std::function<void(std::map<int, std::string>&)> done;
};

// Entry numbers follow from the 64 objects of the fixture: whatever takes a new entry gets number
// 65, in a block that has to be made first.
const EditCase kEditCases[] = {
    {"add a line",
     [](TMapDatabase& db) {
         auto l = MakeObject(300);
         l->Name = "added";
         db.AddObject(*l);
     },
     [](auto& m) { m[65] = "added"; }},
    {"rewrite at the end",
     [](TMapDatabase& db) {
         std::unique_ptr<TMapObj> obj;
         db.LoadObject(3, obj);
         obj->Name = "moved";
         // With true the record goes to the end of the file even where it would fit in its old
         // place.
         db.UpdateObject(3, *obj, true);
     },
     [](auto& m) { m[3] = "moved"; }},
    {"rewrite in place",
     [](TMapDatabase& db) {
         std::unique_ptr<TMapObj> obj;
         db.LoadObject(4, obj);
         obj->Name = "X4"; // the same size: the record is written over itself
         db.UpdateObject(4, *obj, false);
     },
     [](auto& m) { m[4] = "X4"; }},
    {"move a node in place",
     [](TMapDatabase& db) {
         std::unique_ptr<TMapObj> obj;
         db.LoadObject(6, obj);
         obj->Name = "M6"; // the same size, so the record may be written over itself
         obj->SetNode(1, {-5000, -7000}); // the entry's anchor and bounds change with the record
         db.UpdateObject(6, *obj, false);
     },
     [](auto& m) { m[6] = "M6 -5000,-7000"; }},
    {"delete",
     [](TMapDatabase& db) { db.DeleteObject(5); },
     [](auto& m) { m.erase(5); }},
    {"bring to front",
     [](TMapDatabase& db) {
         std::unique_ptr<TMapObj> obj;
         db.LoadObject(2, obj);
         // BringToFront takes the number by reference and puts the new one in it, so it needs a
         // variable of its own.
         uint16_t n = 2;
         db.BringToFront(n, *obj);
     },
     [](auto& m) {
         // Entry 2 dies and entry 65 takes over the object, name unchanged.
         m.erase(2);
         m[65] = "N2";
     }},
    {"zoom range",
     [](TMapDatabase& db) {
         // Neither limit shows in the names, so this case leaves the map alone; the kill test
         // reads the limits separately.
         db.SetMinZoom(100);
         db.SetMaxZoom(2000);
     },
     [](auto&) {}},
};

TEST_F(MapLayerFaults, EveryEditSurvivesEachFailingTransfer) {
    for (const EditCase& c : kEditCases) {
        for (Transfer kind : {Transfer::Read, Transfer::Write}) {
            SCOPED_TRACE(std::string(c.name) + (kind == Transfer::Read ? ", read" : ", write"));
            auto after = original;
            // The expected map is worked out once for each case and kind of transfer, from the
            // untouched original.
            c.done(after);
            const int failures = test::ForEachFailure(
                kind, dialogs,
                [&] {
                    // Restoring the file makes the transfers the same in each run, so that the nth
                    // one means the same step each time.
                    test::WriteFileBytes(path, before);
                    TMapDatabase db(path);
                    c.edit(db);
                    // Closing is part of the run, so the transfers it makes are among those that
                    // fail.
                    db.Close();
                },
                [&](const FaultRun& run) {
                    const auto live = Live();
                    // Either the edit went through whole, or the layer is as it was: a move to
                    // the front never leaves the object twice.
                    EXPECT_TRUE(live == original || live == after)
                        << "n = " << run.Nth << ": " << run.Shown;
                    if (!run.Threw) {
                        // An edit that returned without an error must be there in full; the old
                        // state is no longer good enough.
                        EXPECT_EQ(live, after) << "n = " << run.Nth;
                    }
                });
            // Guards against a loop that injected nothing and so checked nothing.
            EXPECT_GT(failures, 0);
            EXPECT_EQ(Live(), after);
        }
    }
}

TEST_F(MapLayerFaults, AKillAtAnyWriteLeavesEveryObjectAsBeforeOrAsAfter) {
    for (const EditCase& c : kEditCases) {
        SCOPED_TRACE(c.name);
        auto after = original;
        c.done(after);
        // A move to the front is two changes in two places: between them the object is
        // there twice, never lost.
        auto twice = original;
        // For the other cases twice stays equal to original and allows nothing more.
        if (std::string(c.name) == "bring to front") twice[65] = "N2";
        const int kills = test::ForEachKill(
            [&] {
                test::WriteFileBytes(path, before);
                TMapDatabase db(path);
                c.edit(db);
                db.Close();
            },
            [&](int k) {
                const auto live = Live();
                EXPECT_TRUE(live == original || live == after || live == twice) << "k = " << k;
                // The zoom limits must change together: 0 with WorldMax or 100 with 2000. A
                // mixture such as 100 with WorldMax would mean that half of the header change had
                // reached the file.
                if (std::string(c.name) != "zoom range") return;
                TMapDatabase db(path, TMapDatabase::OpenMode::ReadOnly);
                EXPECT_TRUE((db.MinZoom() == 0 && db.MaxZoom() == WorldMax) || (db.MinZoom() == 100 && db.MaxZoom() == 2000));
            });
        EXPECT_GT(kills, 0);
        EXPECT_EQ(Live(), after);
    }
}

TEST_F(MapLayerFaults, AKillWhileALayerIsMadeLeavesNoneOrOneThatOpens) {
    const std::string fresh = dir.File("new.lym");
    const int kills = test::ForEachKill(
        [&] {
            // Starts from no file at all, so that the writes that make the layer are among those
            // where the program is killed.
            std::remove(fresh.c_str());
            TMapDatabase db(fresh);
            db.AddObject(*MakeObject(1));
            db.Close();
        },
        [&](int k) {
            // No file is one of the two allowed results; a file that exists has to open.
            if (!files::Exists(fresh)) return;
            TMapDatabase db(fresh, TMapDatabase::OpenMode::ReadOnly); // no message: it opens
            // The count is 0 if the kill came before the index took in the object, and 1 after
            // that.
            EXPECT_LE(db.Count(), 1) << "k = " << k;
        });
    // Making the layer and adding an object take several writes, so a single kill would mean that
    // part of the work was not reached.
    EXPECT_GT(kills, 1);
    EXPECT_TRUE(dialogs.Messages.empty());
    // The last run is expected to finish, which leaves the one object in the file.
    EXPECT_EQ(TMapDatabase(fresh, TMapDatabase::OpenMode::ReadOnly).Count(), 1);
}

TEST_F(MapLayerFaults, ReadingNeverChangesTheFileNorGivesAWrongObject) {
    // Edit mode is tried as well, since there the file could be written to; reading must not make
    // it do so.
    for (auto mode : {TMapDatabase::OpenMode::ReadOnly, TMapDatabase::OpenMode::Edit}) {
        std::map<int, std::string> read;
        const int failures = test::ForEachFailure(
            Transfer::Read, dialogs,
            [&] {
                read.clear();
                TMapDatabase db(path, mode);
                for (int n = 1; n <= db.Count(); ++n) {
                    std::unique_ptr<TMapObj> obj;
                    // An entry that fails to load is simply absent from read, and the comparison
                    // with original below shows the gap if no error was thrown.
                    if (db.LoadObject(static_cast<uint16_t>(n), obj) && obj->Entry.Live()) read[n] = obj->Name;
                }
            },
            [&](const FaultRun& run) {
                EXPECT_EQ(test::ReadFileBytes(path), before) << "n = " << run.Nth;
                if (!run.Threw) {
                    EXPECT_EQ(read, original) << "n = " << run.Nth;
                }
            });
        EXPECT_GT(failures, 1);
    }
    EXPECT_EQ(Live(), original);
}

TEST_F(MapLayerFaults, CopyingIntoANewLayer) {
    const std::string copy = dir.File("copy.lym");
    for (Transfer kind : {Transfer::Read, Transfer::Write}) {
        int unreadable = 0;
        test::ForEachFailure(
            kind, dialogs,
            [&] {
                // CopyAllTo sets the real number when it returns. The value -1 marks a run that
                // ended before that and is not used in the sum below.
                unreadable = -1;
                std::remove(copy.c_str());
                TMapDatabase src(path, TMapDatabase::OpenMode::ReadOnly);
                TMapDatabase dest(copy);
                unreadable = src.CopyAllTo(dest);
                dest.Close();
            },
            [&](const FaultRun& run) {
                // The source has to stay as it was whichever of the two files the failure hit.
                EXPECT_EQ(test::ReadFileBytes(path), before) << "n = " << run.Nth;
                // What was copied still reads, in order; an object that failed to read is
                // left out and counted.
                if (test::ReadFileBytes(copy).size() > 0) {
                    std::vector<std::string> names, expected;
                    TMapDatabase db(copy, TMapDatabase::OpenMode::ReadOnly);
                    for (int n = 1; n <= db.Count(); ++n) {
                        std::unique_ptr<TMapObj> obj;
                        EXPECT_TRUE(db.LoadObject(static_cast<uint16_t>(n), obj));
                        names.push_back(obj->Name);
                    }
                    // Takes the original names in entry order and keeps those found in the copy.
                    // The lists match only if the copy has the same order, no repeats and no
                    // strange names: a copy of N3, N1 gives the expected list N1, N3 and fails.
                    for (const auto& [n, name] : original)
                        if (std::find(names.begin(), names.end(), name) != names.end()) expected.push_back(name);
                    EXPECT_EQ(names, expected) << "n = " << run.Nth;
                    if (!run.Threw) {
                        // Copied and unreadable objects must add up to the source: 63 copied and 1
                        // counted as unreadable make 64.
                        EXPECT_EQ(names.size() + static_cast<size_t>(unreadable), original.size()) << "n = " << run.Nth;
                    }
                }
            });
    }
}

} // namespace
} // namespace tsy
