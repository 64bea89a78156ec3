// Every read and write of adding, deleting and reading links fails once in turn, or the program
// is killed before it: each failure is reported and closes the link file, and every chain still
// reads as it was (the one being changed either as it was or with the change made).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "links/LinkDatabase.h"
#include "mapstore/MapDatabase.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "support/FaultInjection.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "world/World.h"

namespace tsy {
namespace {

using test::FaultRun;
using test::Transfer;
using Chains = std::map<std::string, std::vector<std::string>>;

// Builds a link file with two filled chains, then keeps its raw bytes and the chains as read. A
// test puts the bytes back before a run and compares the chains after it, so one run's damage
// cannot leak into the next.
class LinkFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* layer : {"a.lym", "b.lym"}) TMapDatabase(dir.File(layer)).Close();
        world.AddLayer(dir.File("a.lym"), std::make_unique<TMapLayer>());
        world.AddLayer(dir.File("b.lym"), std::make_unique<TMapLayer>());
        // The chains are filled in turn, with a link of gate added between two links of castle, so
        // following a chain is not the same as reading the links in the order they were added.
        Add(lnkNote, "notes.lyn", 3, heads["castle"]);
        Add(lnkWorld, "dungeon.wld", 0, heads["castle"]);
        Add(lnkImage, "plan.gif", 0, heads["gate"]);
        Add(lnkNote, "notes.lyn", 7, heads["castle"]);
        TMapLayerSet both{};
        LayerSetInclude(both, 0);
        LayerSetInclude(both, 1);
        TLinkDatabase db(lnk);
        db.AddLink(lnkView, ViewTarget({1, 2, 300, 200, {}}), 0, both, heads["gate"], world);
        // db lives until the end of SetUp, so its stream is let go here, before Read opens the
        // same file again and its bytes are taken.
        db.Stream.reset();
        original = Read(heads);
        bytes = test::ReadFileBytes(lnk);
    }
    // Zero switches the injected failure off. The counters belong to FileStream and not to the
    // fixture, so a test that stopped half way would otherwise pass its failure on to the next
    // one.
    void TearDown() override {
        FileStream::FailNthRead(0);
        FileStream::FailNthWrite(0);
    }
    // The head goes in by reference: it starts at 0 for an empty chain, and the next call for the
    // same object continues from what AddLink left there.
    void Add(TLinkKind kind, const std::string& name, uint16_t value, int32_t& head) {
        TLinkDatabase db(lnk);
        db.AddLink(kind, NameTarget(name), value, {}, head, world);
    }
    // Each chain's links as kind, target name (or view) and value; the view's layers too.
    Chains Read(const std::map<std::string, int32_t>& from) {
        Chains out;
        TLinkDatabase db(lnk);
        for (const auto& [object, head] : from) {
            std::vector<std::unique_ptr<TLinkObj>> list;
            db.ReadLinks(head, list, world);
            for (const auto& l : list) {
                std::string s = std::to_string(l->LinkKind) + " ";
                s += l->LinkKind == lnkView ? "view " + std::to_string(l->ViewLayers[0]) : TargetName(l->Target);
                // An object gets a key here with its first link, so an empty chain has no key at
                // all. That is why well is missing from original and turns up only once a link is
                // added to it.
                out[object].push_back(s + " " + std::to_string(l->Value));
            }
        }
        return out;
    }
    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    Tworld world;
    std::string lnk = dir.File("castle.LNK");
    std::map<std::string, int32_t> heads{{"castle", 0}, {"gate", 0}, {"well", 0}};
    Chains original;
    std::string bytes;
};

// One change to one object's chain. The operation gets the head by reference because the change
// may give the chain a new start; after lists the whole chain, not just the new link.
struct LinkCase {
    const char* name;
    const char* object;
    std::function<void(TLinkDatabase&, int32_t&, const Tworld&)> op;
    std::vector<std::string> after; // the object's chain when the change is made
};

// The set holds layer 1 alone, which Read shows as the value 2 in "4 view 2 0".
TMapLayerSet SecondLayer() {
    TMapLayerSet second{};
    LayerSetInclude(second, 1);
    return second;
}

// The cases cover a chain with links, an empty one, a view and a deletion. DeleteLink counts from
// 0, so index 1 in castle takes out dungeon.wld and leaves the two notes.
const LinkCase kLinkCases[] = {
    {"add to a chain", "castle",
     [](TLinkDatabase& db, int32_t& head, const Tworld& w) {
         db.AddLink(lnkImage, NameTarget("map.bmp"), 0, {}, head, w);
     },
     {"1 notes.lyn 3", "2 dungeon.wld 0", "1 notes.lyn 7", "3 map.bmp 0"}},
    {"start a chain", "well",
     [](TLinkDatabase& db, int32_t& head, const Tworld& w) {
         db.AddLink(lnkNote, NameTarget("notes.lyn"), 9, {}, head, w);
     },
     {"1 notes.lyn 9"}},
    {"add a view", "well",
     [](TLinkDatabase& db, int32_t& head, const Tworld& w) {
         db.AddLink(lnkView, ViewTarget({}), 0, SecondLayer(), head, w);
     },
     {"4 view 2 0"}},
    {"delete", "castle", [](TLinkDatabase& db, int32_t& head, const Tworld&) { db.DeleteLink(head, 1); },
     {"1 notes.lyn 3", "1 notes.lyn 7"}},
};

TEST_F(LinkFaults, AddingAndDeletingKeepEveryChainReadable) {
    for (const LinkCase& c : kLinkCases) {
        for (Transfer kind : {Transfer::Read, Transfer::Write}) {
            SCOPED_TRACE(std::string(c.name) + (kind == Transfer::Read ? ", read" : ", write"));
            Chains after = original;
            // Only the changed object's chain differs between the two maps, so comparing whole
            // maps also shows damage to a neighbouring chain.
            after[c.object] = c.after;
            std::map<std::string, int32_t> now;
            const int failures = test::ForEachFailure(
                kind, dialogs,
                [&] {
                    // File and heads go back together before the change. A head left over from an
                    // earlier run could point at a link the restored file does not have.
                    test::WriteFileBytes(lnk, bytes);
                    now = heads;
                    TLinkDatabase db(lnk);
                    c.op(db, now[c.object], world);
                },
                [&](const FaultRun& run) {
                    const Chains live = Read(now);
                    EXPECT_TRUE(live == original || live == after) << "n = " << run.Nth << ": " << run.Shown;
                    // A run that did not throw claims success, so the old state no longer passes
                    // and the change must be there.
                    if (!run.Threw) {
                        EXPECT_EQ(live, after) << "n = " << run.Nth;
                    }
                });
            // With no failure injected, the checks above would not have run and the test would
            // pass without proving anything.
            EXPECT_GT(failures, 0);
            // now still holds the heads of the last run, which is expected to have gone through
            // whole.
            EXPECT_EQ(Read(now), after);
        }
    }
}

TEST_F(LinkFaults, AKillAtAnyWriteLeavesEveryChainAsBeforeOrAsAfter) {
    for (const LinkCase& c : kLinkCases) {
        SCOPED_TRACE(c.name);
        Chains after = original;
        after[c.object] = c.after;
        std::map<std::string, int32_t> now;
        const int kills = test::ForEachKill(
            [&] {
                test::WriteFileBytes(lnk, bytes);
                now = heads;
                TLinkDatabase db(lnk);
                c.op(db, now[c.object], world);
            },
            [&](int k) {
                // The chains are read through the heads as the killed run left them in memory,
                // together with whatever had reached the file.
                const Chains live = Read(now);
                EXPECT_TRUE(live == original || live == after) << "k = " << k;
            });
        EXPECT_GT(kills, 0);
        EXPECT_EQ(Read(now), after);
    }
}

TEST_F(LinkFaults, AKillWhileTheLinkFileIsMadeLeavesOneThatOpens) {
    const std::string fresh = dir.File("new.LNK");
    int32_t head = 0;
    const int kills = test::ForEachKill(
        [&] {
            // The file must be absent at the start of a run, or the steps that make it would not
            // be repeated.
            std::remove(fresh.c_str());
            head = 0;
            TLinkDatabase db(fresh);
            db.AddLink(lnkNote, NameTarget("notes.lyn"), 1, {}, head, world);
        },
        [&](int k) {
            // A kill early enough leaves no file, which is an allowed outcome; there is nothing to
            // open then.
            if (!files::Exists(fresh)) return;
            TLinkDatabase db(fresh); // no message: the file opens as a link file
            std::vector<std::unique_ptr<TLinkObj>> list;
            db.ReadLinks(head, list, world);
            // The link counts as added once AddLink has returned, so a killed run must leave
            // nothing to be reached from head.
            EXPECT_TRUE(list.empty()) << "k = " << k;
        });
    EXPECT_GT(kills, 0);
    EXPECT_TRUE(dialogs.Messages.empty());
}

TEST_F(LinkFaults, ReadingChangesNothingAndNeverGivesAPartOfAChain) {
    Chains read;
    const int failures = test::ForEachFailure(
        Transfer::Read, dialogs,
        [&] {
            read.clear();
            read = Read(heads);
        },
        [&](const FaultRun& run) {
            // A failed read must not lead to a write on closing either, so the file is compared
            // byte for byte.
            EXPECT_EQ(test::ReadFileBytes(lnk), bytes) << "n = " << run.Nth;
            if (!run.Threw) {
                // If a failure was swallowed, the result must still be complete; a shortened chain
                // given without an error would be caught here.
                EXPECT_EQ(read, original) << "n = " << run.Nth;
            }
        });
    EXPECT_GT(failures, 3);
    EXPECT_EQ(Read(heads), original);
}

} // namespace
} // namespace tsy
