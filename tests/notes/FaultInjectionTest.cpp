// Every read and write of the note store's operations fails once in turn, or the program is
// killed before it: each failure is reported and closes both files, every note reads as before
// or as after the operation, and no block is left in two chains.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "notes/NoteStore.h"
#include "platform/Errors.h"
#include "support/FaultInjection.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

using test::FaultRun;
using test::Transfer;

// The 23-letter cycle does not divide a block's 124 or 126 bytes of text, so neighbouring pieces
// start at different letters: the second at 124 % 23 = 9, the third at 250 % 23 = 20. Pieces
// swapped or read twice therefore give another string.
std::string Text(size_t n, char seed) {
    std::string s(n, ' ');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i % 23);
    return s;
}

using Notes = std::map<int, std::pair<std::string, std::string>>; // live notes: topic, text

// The numbers of the notes that are neither as before nor as after; "" when there are none.
std::string Torn(const Notes& live, const Notes& before, const Notes& after) {
    if (live == before || live == after) return "";
    std::string torn;
    // Numbers 0 to 7 reach past the five notes of SetUp and the one that the append case adds as
    // 5.
    for (int i = 0; i < 8; ++i) {
        // A number absent from a map stands as topic "-" without text, so a note that vanished or
        // came back is compared like one whose text changed.
        auto in = [i](const Notes& m) { return m.count(i) ? m.at(i) : std::pair<std::string, std::string>{"-", ""}; };
        if (in(live) != in(before) && in(live) != in(after)) torn += " " + std::to_string(i);
    }
    // Each of these numbers fits one side, yet the maps as a whole fit neither: live {0: old, 1:
    // new} after an operation that changes both, or a live number above 7.
    return torn.empty() ? " a mix of before and after" : torn;
}

// Keeps the bytes of both files after SetUp together with the model they stand for, so a test can
// put back the same start before each run.
class NoteFaults : public ::testing::Test {
  protected:
    // With 124 bytes in a first block and 126 in each further one, the notes take blocks 1, 2-7,
    // 8-10, 11-12 and 13-28. Deleting note 2 leaves 8, 9 and 10 free, so the operations below can
    // draw on a free list.
    void SetUp() override {
        // Notes of one and of several blocks, and a deleted one whose blocks are free.
        const size_t lengths[] = {100, 700, 300, 126, 2000};
        for (int i = 0; i < 5; ++i) {
            const std::string topic = "Topic " + std::to_string(i);
            const std::string text = Text(lengths[i], static_cast<char>('a' + i));
            ASSERT_EQ(AppendNote(lyn, topic, text), i);
            original[i] = {topic, text};
        }
        ASSERT_EQ(DeleteNote(lyn, 2), 0);
        original.erase(2);
        lynBytes = test::ReadFileBytes(lyn);
        cntBytes = test::ReadFileBytes(cnt);
    }
    // The settings are static and would outlive the fixture; 0 switches the injected failure off
    // for the next test.
    void TearDown() override {
        FileStream::FailNthRead(0);
        FileStream::FailNthWrite(0);
    }
    // The live notes; also checks that no block belongs to two chains (or a chain and the
    // free list) and that every chain ends properly.
    Notes Live() {
        Notes out;
        const NoteLayout layout = InspectNotes(lyn);
        for (size_t i = 0; i < layout.Notes.size(); ++i) {
            std::string topic, text;
            const int status = ReadNote(lyn, static_cast<int32_t>(i), topic, text);
            // Status 1 would mean a missing or empty note. No case stores an empty text, so a
            // listed number has to be readable or deleted (2).
            EXPECT_NE(status, 1) << i;
            if (status == 0) out[static_cast<int>(i)] = {topic, text};
        }
        std::set<uint16_t> owned;
        for (const auto& note : layout.Notes) {
            EXPECT_EQ(note.ChainEnd, "") << note.Topic;
            // The insert reports false when a block is already owned, which catches both a block
            // shared by two notes and a chain that meets itself.
            for (uint16_t b : note.Chain) EXPECT_TRUE(owned.insert(b).second) << "block " << b << " of " << note.Topic;
        }
        EXPECT_EQ(layout.FreeEnd, "");
        for (uint16_t b : layout.FreeList) EXPECT_TRUE(owned.insert(b).second) << "free block " << b;
        return out;
    }
    // Has to stay above lyn and cnt: members are initialised in declaration order and both paths
    // come from it.
    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    std::string lyn = dir.File("n.lyn");
    std::string cnt = dir.File("n.CNT");
    std::string lynBytes, cntBytes;
    Notes original;
};

// Pairs an operation on the files with the same change to the model; the two have to name the same
// number, topic and text.
struct NoteCase {
    const char* name;
    std::function<void(const std::string& lyn)> op;
    std::function<void(Notes&)> done; // the live notes after the operation went through
};

// The append expects number 5 because the deleted note 2 keeps its number. Its 900 bytes need
// eight blocks, the three free ones and five new ones, while the 200 bytes of "rewrite shorter"
// need two and leave one block free.
const NoteCase kNoteCases[] = {
    {"append", [](const std::string& lyn) { AppendNote(lyn, "New", Text(900, 'n')); },
     [](Notes& m) { m[5] = {"New", Text(900, 'n')}; }},
    {"rewrite longer", [](const std::string& lyn) { RewriteNote(lyn, 1, "Longer", Text(1500, 'l')); },
     [](Notes& m) { m[1] = {"Longer", Text(1500, 'l')}; }},
    {"rewrite shorter", [](const std::string& lyn) { RewriteNote(lyn, 4, "Shorter", Text(200, 's')); },
     [](Notes& m) { m[4] = {"Shorter", Text(200, 's')}; }},
    {"store a deleted note again", [](const std::string& lyn) { RewriteNote(lyn, 2, "Again", Text(400, 'g')); },
     [](Notes& m) { m[2] = {"Again", Text(400, 'g')}; }},
    {"delete", [](const std::string& lyn) { DeleteNote(lyn, 3); }, [](Notes& m) { m.erase(3); }},
};

TEST_F(NoteFaults, AFailingTransferLeavesEveryNoteAsBeforeOrAsAfter) {
    for (const NoteCase& c : kNoteCases) {
        for (Transfer kind : {Transfer::Read, Transfer::Write}) {
            SCOPED_TRACE(std::string(c.name) + (kind == Transfer::Read ? ", read" : ", write"));
            Notes after = original;
            c.done(after);
            const int failures = test::ForEachFailure(
                kind, dialogs,
                [&] {
                    // Both files go back to the start before each run, otherwise a run would work
                    // on what the previous failure left behind.
                    test::WriteFileBytes(lyn, lynBytes);
                    test::WriteFileBytes(cnt, cntBytes);
                    c.op(lyn);
                },
                [&](const FaultRun& run) {
                    const Notes live = Live();
                    // An operation that returned without an error has to be complete; the state
                    // before it is accepted after a reported failure but not here.
                    if (!run.Threw) {
                        EXPECT_EQ(live, after) << "n = " << run.Nth;
                        return;
                    }
                    EXPECT_EQ(Torn(live, original, after), "") << "n = " << run.Nth << ": " << run.Shown;
                });
            // Without at least one injected failure the checks above would have shown nothing
            // about failing transfers.
            EXPECT_GT(failures, 0);
            EXPECT_EQ(Live(), after);
        }
    }
}

TEST_F(NoteFaults, AKillAtAnyWriteLeavesEveryNoteAsBeforeOrAsAfter) {
    for (const NoteCase& c : kNoteCases) {
        SCOPED_TRACE(c.name);
        Notes after = original;
        c.done(after);
        const int kills = test::ForEachKill(
            [&] {
                test::WriteFileBytes(lyn, lynBytes);
                test::WriteFileBytes(cnt, cntBytes);
                c.op(lyn);
            },
            [&](int k) {
                // A killed run reports nothing, so both outcomes are accepted at whichever write
                // it stopped.
                EXPECT_EQ(Torn(Live(), original, after), "") << "k = " << k;
            });
        // More than one kill point means that the order of the writes is tested, not just the
        // first of them.
        EXPECT_GT(kills, 1);
        EXPECT_EQ(Live(), after);
    }
}

TEST_F(NoteFaults, ReadingChangesNeitherFileAndNeverGivesAPartOfANote) {
    Notes read;
    test::ForEachFailure(
        Transfer::Read, dialogs,
        [&] {
            // The lambda runs once per failure; notes collected by an earlier run would hide one
            // that this run missed.
            read.clear();
            for (int i = 0; i < 5; ++i) {
                std::string topic, text;
                // Passes over the deleted note 2, for which ReadTopic gives 3.
                if (ReadTopic(lyn, i, topic) != 0) continue;
                if (ReadNote(lyn, i, topic, text) == 0) read[i] = {topic, text};
            }
        },
        [&](const FaultRun& run) {
            EXPECT_EQ(test::ReadFileBytes(lyn), lynBytes) << "n = " << run.Nth;
            EXPECT_EQ(test::ReadFileBytes(cnt), cntBytes) << "n = " << run.Nth;
            // A run that threw has collected just the notes before the failure, so the full
            // comparison is left to runs that returned.
            if (!run.Threw) {
                EXPECT_EQ(read, original) << "n = " << run.Nth;
            }
        });
    EXPECT_EQ(Live(), original);
}

} // namespace
} // namespace tsy
