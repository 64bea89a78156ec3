// Every read and write of packing a layer fails once in turn: each failure is reported, closes
// both files, leaves the layer byte for byte as it was and removes the temporary copy. A kill
// at any write leaves the layer as it was or packed.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "lineops/Pack.h"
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

// Builds one layer of mixed live and dead objects and keeps two references to it: its exact bytes
// before packing, and the numbers and names it must have afterwards. Every injected fault is
// judged against one of the two.
class PackFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        {
            // Lines of many points and symbols, every third one deleted; more than one index block.
            TMapDatabase db(layer);
            // Odd numbers become lines of 3 to 91 points and even ones symbols, so records differ
            // in kind and size. Thirty of the ninety are deleted, which leaves sixty for the
            // packed layer.
            for (int i = 1; i <= 90; ++i) {
                std::unique_ptr<TMapObj> obj;
                if (i % 2) {
                    auto l = std::make_unique<TMapLine>();
                    l->NodeCount = static_cast<int16_t>(2 + i);
                    for (int k = 1; k <= l->NodeCount; ++k) l->Points[k] = {i * 1000 + k, k * 3};
                    l->Normalized = false;
                    obj = std::move(l);
                } else {
                    auto s = std::make_unique<TMapSymbol>();
                    s->Entry.Anchor = {i, i};
                    s->Entry.Bounds = {i - 2, i - 2, i + 2, i + 2};
                    obj = std::move(s);
                }
                obj->Name = "O" + std::to_string(i);
                // The deletion below uses i as the entry number, so numbering has to run from 1
                // without gaps.
                ASSERT_EQ(db.AddObject(*obj), i);
                // Survivors get consecutive numbers in their old order: O1 and O2 keep 1 and 2, O3
                // is dropped, and O4 becomes 3.
                if (i % 3 == 0)
                    db.DeleteObject(static_cast<uint16_t>(i));
                else
                    packed[static_cast<int>(packed.size()) + 1] = obj->Name;
            }
            db.Close();
        }
        // Taken after the close, when the file is complete.
        before = test::ReadFileBytes(layer);
    }
    // The counters belong to FileStream, not to the fixture, so one left set would strike in the
    // next test.
    void TearDown() override {
        FileStream::FailNthRead(0);
        FileStream::FailNthWrite(0);
    }
    // Keeps the entry numbers as keys. An unpacked layer would give 1, 2, 4 and so on, which
    // differs from the packed numbering even though the names are the same.
    std::map<int, std::string> Live() {
        std::map<int, std::string> names;
        TMapDatabase db(layer, TMapDatabase::OpenMode::ReadOnly);
        for (int n = 1; n <= db.Count(); ++n) {
            std::unique_ptr<TMapObj> obj;
            EXPECT_TRUE(db.LoadObject(static_cast<uint16_t>(n), obj));
            if (obj && obj->Entry.Live()) names[n] = obj->Name;
        }
        return names;
    }
    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    std::string layer = dir.File("coast.lym");
    std::string before;
    std::map<int, std::string> packed; // the live objects once packed
};

TEST_F(PackFaults, AFailedPackLeavesTheLayerAsItWas) {
    for (Transfer kind : {Transfer::Read, Transfer::Write}) {
        SCOPED_TRACE(kind == Transfer::Read ? "read" : "write");
        const int failures = test::ForEachFailure(
            kind, dialogs,
            [&] {
                // A run that gets through leaves a packed layer, so each run starts by restoring
                // the original bytes.
                test::WriteFileBytes(layer, before);
                PackLayer(layer);
            },
            [&](const FaultRun& run) {
                EXPECT_EQ(files::Find(dir.Path(), "TSY*").size(), 0u) << "n = " << run.Nth;
                // A run that throws must have changed nothing; a run that returns must have packed
                // completely. There is no third result.
                if (run.Threw) {
                    EXPECT_EQ(test::ReadFileBytes(layer), before) << "n = " << run.Nth << ": " << run.Shown;
                } else {
                    EXPECT_EQ(Live(), packed) << "n = " << run.Nth;
                }
            });
        // Guards against a test that passes because no fault was ever injected.
        EXPECT_GT(failures, 2);
        EXPECT_EQ(Live(), packed);
        EXPECT_EQ(files::Find(dir.Path(), "TSY*").size(), 0u);
    }
}

TEST_F(PackFaults, AKillAtAnyWriteLeavesTheLayerAsItWasOrPacked) {
    const int kills = test::ForEachKill(
        [&] {
            // A killed run can't clean up after itself, so its temporary copy is removed here
            // before the next attempt.
            for (const std::string& temp : files::Find(dir.Path(), "TSY*")) files::Delete(temp);
            test::WriteFileBytes(layer, before);
            PackLayer(layer);
        },
        [&](int k) {
            // Any difference from the original bytes must mean that the finished copy is in place;
            // a partly written layer would fail to load or give other names.
            if (test::ReadFileBytes(layer) != before) {
                EXPECT_EQ(Live(), packed) << "k = " << k;
            }
        });
    EXPECT_GT(kills, 2);
    EXPECT_EQ(Live(), packed);
}

} // namespace
} // namespace tsy
