/*
 * Runs the note store on real files and compares them byte for byte with blocks and records built
 * by hand, so that a change of the file format shows even when the store still reads its own
 * output. A layer is a block file and a contents file: record n of the contents names the first
 * block of note n, and each block links to the next. Freed blocks form a list that starts in block
 * 0 and is used up before the file grows. Later tests write damaged layers, make transfers fail
 * and run random operations against a model, and check that notes keep their own blocks.
 */
#include "notes/NoteStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/System.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// The 23-letter cycle does not fit evenly into 124 or 126 bytes, so a block in the wrong place of
// a chain changes the text read back.
std::string Text(size_t n, char seed = 'a') {
    std::string s(n, ' ');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i % 23);
    return s;
}

// Low byte first whatever the machine: 0x8001 becomes 01 80.
std::string U16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// A 128-byte block as the store writes it: zeros after the text.
std::string FirstBlock(const std::string& text, size_t length, uint16_t next) {
    // Two bytes of length, 124 of text and two of link make 128. The length is passed apart from
    // the text, so that damaged blocks can claim more than they hold.
    std::string b = U16(static_cast<uint16_t>(length)) + text.substr(0, std::min<size_t>(text.size(), 124));
    b.resize(126, '\0');
    return b + U16(next);
}
std::string FurtherBlock(const std::string& piece, uint16_t next) {
    // A further block has no length field and so has room for 126 bytes of text.
    std::string b = piece;
    b.resize(126, '\0');
    return b + U16(next);
}
// The blocks of a whole text written into the given block numbers, keyed by block number.
std::map<uint16_t, std::string> Chain(const std::string& text, const std::vector<uint16_t>& at) {
    // The map sorts by block number, so going through it gives the blocks in file order even when
    // the chain itself jumps back and forth.
    std::map<uint16_t, std::string> out;
    for (size_t i = 0; i < at.size(); ++i) {
        // A link of 0 ends a chain; block 0 is the header and can never be a note's block. The
        // pieces start at 0, 124, 250, 376 and so on, and the min keeps substr within the text
        // when a chain has more blocks than the text needs.
        const uint16_t next = i + 1 < at.size() ? at[i + 1] : 0;
        if (i == 0) out[at[i]] = FirstBlock(text, text.size(), next);
        else out[at[i]] = FurtherBlock(text.substr(std::min(text.size(), 124 + (i - 1) * 126), 126), next);
    }
    return out;
}
std::string Header(uint16_t freeHead) {
    // Only the first two bytes are used, for the first free block; 0 means that none is free.
    std::string h = U16(freeHead);
    h.resize(128, '\0');
    return h;
}
std::string Record(uint16_t first, const std::string& topic) {
    // Two bytes for the first block, one for the topic's length and 40 for the topic make 43. A
    // deleted note is Record(0, "").
    std::string r = U16(first) + static_cast<char>(topic.size()) + topic;
    r.resize(43, '\0');
    return r;
}
std::string Block(const std::string& file, uint16_t n) { return ReadFileBytes(file).substr(n * 128u, 128); }
uint16_t NextOf(const std::string& file, uint16_t n) {
    const std::string b = Block(file, n);
    // Going through uint8_t keeps a byte of 0x80 or more from being extended as a negative number
    // and filling the high byte.
    return static_cast<uint16_t>(static_cast<uint8_t>(b[126]) | static_cast<uint8_t>(b[127]) << 8);
}

// Gives the paths of a layer that does not exist yet; the first append makes both files.
class NoteStoreTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string lyn = dir.File("Castle.lyn");
    std::string cnt = dir.File("Castle.CNT");

    // Looks at the named blocks alone, for tests in which the rest of the file does not matter.
    void ExpectBlocks(const std::map<uint16_t, std::string>& expected) {
        const std::string all = ReadFileBytes(lyn);
        for (const auto& [n, bytes] : expected) EXPECT_EQ(all.substr(n * 128u, 128), bytes) << "block " << n;
    }
    void ExpectRead(int number, const std::string& topic, const std::string& text) {
        std::string t, x;
        // Not for notes with an empty text: ReadNote answers those with 1.
        ASSERT_EQ(ReadNote(lyn, number, t, x), 0) << "note " << number;
        EXPECT_EQ(t, topic);
        EXPECT_EQ(x, text);
    }
};

TEST_F(NoteStoreTest, FirstNoteOfNewLayerCreatesBothFiles) {
    EXPECT_EQ(AppendNote(lyn, "The Gate", "Two guards."), 0);
    // Block 0 is the header, so the first text goes to block 1, while note numbers start at 0.
    EXPECT_EQ(ReadFileBytes(lyn), Header(0) + FirstBlock("Two guards.", 11, 0));
    EXPECT_EQ(ReadFileBytes(cnt), Record(1, "The Gate"));
    ExpectRead(0, "The Gate", "Two guards.");
}

TEST_F(NoteStoreTest, AFileThatIsNotANoteLayerIsNeverWrittenInto) {
    const std::string diary = dir.File("diary.txt");
    const struct {
        const char* what;
        std::string bytes;
        bool withContents;
    } cases[] = {
        {"a text file of a few blocks", std::string(700, 'd'), false},
        {"a file shorter than the header", std::string(60, 'd'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(diary, c.bytes);
        // Takes away a contents file left by an earlier row, so that each row starts with exactly
        // the files it describes.
        std::remove(dir.File("diary.CNT").c_str());
        if (c.withContents) WriteFileBytes(dir.File("diary.CNT"), Record(1, "A"));
        try {
            AppendNote(diary, "Topic", "text");
            // Without this an append that goes through would pass unnoticed, since the checks sit
            // in the catch.
            ADD_FAILURE() << "written";
        } catch (const EError& e) {
            EXPECT_EQ(std::string(e.what()), std::string(NotANoteLayer) + "\n" + diary);
        }
        // An append reports a foreign file by throwing, while rewriting and deleting answer with
        // status 1; none of them changes a byte.
        EXPECT_EQ(RewriteNote(diary, 0, "Topic", "text"), 1);
        EXPECT_EQ(DeleteNote(diary, 0), 1);
        EXPECT_EQ(ReadFileBytes(diary), c.bytes);
        EXPECT_EQ(files::Exists(dir.File("diary.CNT")), c.withContents) << "no contents file is made beside it";
    }
    // An empty file becomes a note layer.
    WriteFileBytes(diary, "");
    std::remove(dir.File("diary.CNT").c_str());
    EXPECT_EQ(AppendNote(diary, "Topic", "text"), 0);
}

TEST_F(NoteStoreTest, ARewriteCanFirstCheckTheNoteIsStillAsRead) {
    AppendNote(lyn, "Gate", "as read");
    // Another program's save in between: nothing is written over it.
    EXPECT_EQ(RewriteNote(lyn, 0, "Gate", "other program"), 0);
    const std::string lynBefore = ReadFileBytes(lyn), cntBefore = ReadFileBytes(cnt);
    // 3 means that the note is no longer as the caller read it. The stored topic and text are
    // compared before anything is written.
    EXPECT_EQ(RewriteNoteIfUnchanged(lyn, 0, "Gate", "as read", "Gate", "mine"), 3);
    EXPECT_EQ(ReadFileBytes(lyn), lynBefore);
    EXPECT_EQ(ReadFileBytes(cnt), cntBefore);
    // As read: stored. A deleted note is no longer as read.
    EXPECT_EQ(RewriteNoteIfUnchanged(lyn, 0, "Gate", "other program", "Gate", "mine"), 0);
    ExpectRead(0, "Gate", "mine");
    // Stores an empty text, and the next call has to accept it as unchanged, although ReadNote
    // gives 1 for such a note.
    EXPECT_EQ(RewriteNoteIfUnchanged(lyn, 0, "Gate", "mine", "Gate", ""), 0) << "an empty text is as read too";
    EXPECT_EQ(RewriteNoteIfUnchanged(lyn, 0, "Gate", "", "Gate", "again"), 0);
    ASSERT_EQ(DeleteNote(lyn, 0), 0);
    EXPECT_EQ(RewriteNoteIfUnchanged(lyn, 0, "Gate", "again", "Gate", "mine"), 3);
    EXPECT_EQ(RewriteNoteIfUnchanged(lyn, 5, "Gate", "again", "Gate", "mine"), 1) << "no such number";
}

TEST_F(NoteStoreTest, ALayerAnotherProgramIsWritingIsSaidToBeInUse) {
    AppendNote(lyn, "Gate", "text");
    // Holding either file is enough to stop each of the three operations, and the message names
    // the file that is held, even if the other one could be opened.
    for (const std::string& held : {lyn, cnt}) {
        SCOPED_TRACE(held);
        // Closed at the end of each round, so the next round can hold the other file and the last
        // read finds both free.
        FileStream other(held, FileStream::Mode::ReadWrite); // as another instance holds it
        for (const auto& write : std::vector<std::function<void()>>{
                 [&] { AppendNote(lyn, "B", "b"); }, [&] { RewriteNote(lyn, 0, "B", "b"); },
                 [&] { DeleteNote(lyn, 0); }}) {
            try {
                write();
                ADD_FAILURE() << "written";
            } catch (const EFileInUse& e) {
                EXPECT_EQ(std::string(e.what()), held + " is in use by another program");
            }
        }
    }
    ExpectRead(0, "Gate", "text");
}

TEST_F(NoteStoreTest, TextSizesAndTheirBlocks) {
    // The sizes sit on both sides of each limit: one block holds 124 bytes, two hold 250 and three
    // hold 376, so 125, 251 and 377 each need one block more.
    struct Case {
        size_t length;
        std::vector<uint16_t> blocks;
    };
    // Each note follows the previous ones at the end of the file.
    const std::vector<Case> cases = {
        {1, {1}}, {124, {2}}, {125, {3, 4}}, {250, {5, 6}}, {251, {7, 8, 9}}, {376, {10, 11, 12}}, {377, {13, 14, 15, 16}},
    };
    std::string expected = Header(0);
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string text = Text(cases[i].length, static_cast<char>('a' + i));
        EXPECT_EQ(NoteBlocksFor(cases[i].length), cases[i].blocks.size());
        EXPECT_EQ(AppendNote(lyn, "n" + std::to_string(i), text), i);
        // Nothing is deleted here, so each chain is a run of neighbouring blocks and the expected
        // file is these runs one after another.
        for (const auto& [n, b] : Chain(text, cases[i].blocks)) expected += b;
    }
    EXPECT_EQ(ReadFileBytes(lyn), expected);
    for (size_t i = 0; i < cases.size(); ++i) ExpectRead(static_cast<int>(i), "n" + std::to_string(i), Text(cases[i].length, static_cast<char>('a' + i)));
}

TEST_F(NoteStoreTest, DeleteThenAppendReusesTheFreeListWithANewNumber) {
    const std::string a = Text(250, 'a'), b = Text(10, 'b'), c = Text(240, 'c');
    AppendNote(lyn, "A", a); // blocks 1, 2
    AppendNote(lyn, "B", b); // block 3
    EXPECT_EQ(DeleteNote(lyn, 0), 0);
    EXPECT_EQ(Block(lyn, 0), Header(1));
    EXPECT_EQ(NextOf(lyn, 2), 0); // the old free list was empty
    // The record of the deleted note is cleared but stays in place. Taking it out would give "B"
    // another number, so the next append gets 2 and not 0.
    EXPECT_EQ(ReadFileBytes(cnt), Record(0, "") + Record(3, "B"));

    EXPECT_EQ(AppendNote(lyn, "C", c), 2);
    // 240 bytes put 124 into block 1 and 116 into block 2. The last ten text bytes of block 2 were
    // in use by A and have to be zero again, which the comparison of the whole file shows.
    std::string expected = Header(0);
    for (const auto& [n, bytes] : Chain(c, {1, 2})) expected += bytes;
    expected += Chain(b, {3})[3];
    EXPECT_EQ(ReadFileBytes(lyn), expected);
    EXPECT_EQ(ReadFileBytes(cnt), Record(0, "") + Record(3, "B") + Record(1, "C"));
    ExpectRead(2, "C", c);
}

TEST_F(NoteStoreTest, DeletedChainGoesInFrontOfTheFreeList) {
    AppendNote(lyn, "A", Text(250)); // 1, 2
    AppendNote(lyn, "B", Text(10));  // 3
    // B goes first, so the free list is block 3 alone. Deleting A then links its last block to 3
    // and makes 1 the head: 1 -> 2 -> 3.
    ASSERT_EQ(DeleteNote(lyn, 1), 0);
    ASSERT_EQ(DeleteNote(lyn, 0), 0);
    EXPECT_EQ(Block(lyn, 0), Header(1));
    EXPECT_EQ(NextOf(lyn, 1), 2);
    EXPECT_EQ(NextOf(lyn, 2), 3);
    EXPECT_EQ(NextOf(lyn, 3), 0);
    // A longer note takes the whole free list and then the end of the file.
    const std::string d = Text(600, 'd');
    EXPECT_EQ(AppendNote(lyn, "D", d), 2);
    ExpectBlocks(Chain(d, {1, 2, 3, 4, 5}));
    EXPECT_EQ(Block(lyn, 0), Header(0));
}

// A rewrite never writes into the note's own chain: the new text goes to free or new blocks,
// the contents record is switched, and only then is the old chain freed.
TEST_F(NoteStoreTest, RewriteShorterGoesToNewBlocksAndFreesTheOldChain) {
    const std::string a = Text(300, 'a'), b = Text(5, 'b'), shorter = Text(100, 's');
    AppendNote(lyn, "A", a); // 1, 2, 3
    AppendNote(lyn, "B", b); // 4
    EXPECT_EQ(RewriteNote(lyn, 0, "A2", shorter), 0);
    // The freed blocks keep their old bytes. The last of them already linked to 0, and as no block
    // was free before, that link stays right.
    auto old = Chain(a, {1, 2, 3});
    EXPECT_EQ(ReadFileBytes(lyn), Header(1) + old[1] + old[2] + old[3] + Chain(b, {4})[4] + Chain(shorter, {5})[5]);
    EXPECT_EQ(ReadFileBytes(cnt), Record(5, "A2") + Record(4, "B"));
    ExpectRead(0, "A2", shorter);
}

TEST_F(NoteStoreTest, RewriteTakesFreeBlocksFirstAndKeepsTheRestFree) {
    AppendNote(lyn, "A", Text(300, 'a')); // 1, 2, 3
    AppendNote(lyn, "B", Text(260, 'b')); // 4, 5, 6
    ASSERT_EQ(DeleteNote(lyn, 1), 0);     // free: 4 -> 5 -> 6
    // The free list was 4 -> 5 -> 6. Taking 4 leaves 5 -> 6, and freeing the old chain 1 -> 2 -> 3
    // in front of it changes the link of block 3 from 0 to 5.
    ASSERT_EQ(RewriteNote(lyn, 0, "A", Text(10)), 0);
    // The text took 4; the old chain went in front of what was left free.
    EXPECT_EQ(Block(lyn, 0), Header(1));
    EXPECT_EQ(NextOf(lyn, 3), 5);
    EXPECT_EQ(NextOf(lyn, 4), 0);
    const NoteLayout l = InspectNotes(lyn);
    EXPECT_EQ(l.FreeList, (std::vector<uint16_t>{1, 2, 3, 5, 6}));
    EXPECT_EQ(l.Notes[0].Chain, (std::vector<uint16_t>{4}));
    ExpectRead(0, "A", Text(10));
}

TEST_F(NoteStoreTest, RewriteLongerGoesToTheEndAndFreesTheOldChain) {
    const std::string a = Text(200, 'a'), b = Text(5, 'b'), longer = Text(600, 'L');
    AppendNote(lyn, "A", a); // 1, 2
    AppendNote(lyn, "B", b); // 3
    EXPECT_EQ(RewriteNote(lyn, 0, "A", longer), 0);
    auto old = Chain(a, {1, 2});
    // Blocks 1 and 2 are not free until the new text is in place, so all five blocks come from the
    // end of the file although two of them would seem to fit earlier.
    auto chain = Chain(longer, {4, 5, 6, 7, 8});
    EXPECT_EQ(ReadFileBytes(lyn), Header(1) + old[1] + old[2] + Chain(b, {3})[3] + chain[4] + chain[5] + chain[6] +
                                      chain[7] + chain[8]);
    ExpectRead(0, "A", longer);
    ExpectRead(1, "B", b);
}

TEST_F(NoteStoreTest, RewritingADeletedNumberTakesBlocksFromTheFreeList) {
    const std::string a = Text(250, 'a'), b = Text(5, 'b'), again = Text(100, 'n');
    AppendNote(lyn, "A", a); // 1, 2
    AppendNote(lyn, "B", b); // 3
    ASSERT_EQ(DeleteNote(lyn, 0), 0); // free: 1 -> 2
    // A deleted number has no chain to free, so the rewrite simply takes block 1 and moves the
    // head on to 2. The note is live again under its old number.
    EXPECT_EQ(RewriteNote(lyn, 0, "Again", again), 0);
    EXPECT_EQ(ReadFileBytes(lyn), Header(2) + Chain(again, {1})[1] + Chain(a, {1, 2})[2] + Chain(b, {3})[3]);
    EXPECT_EQ(ReadFileBytes(cnt), Record(1, "Again") + Record(3, "B"));
    ExpectRead(0, "Again", again);
    // With the free list empty it goes to the end of the file.
    ASSERT_EQ(DeleteNote(lyn, 1), 0);
    ASSERT_EQ(DeleteNote(lyn, 0), 0);
    AppendNote(lyn, "X", Text(380)); // takes 1, 3, 2 and appends 4
    EXPECT_EQ(Block(lyn, 0), Header(0));
    EXPECT_EQ(RewriteNote(lyn, 1, "B again", b), 0);
    // Record 1 starts at byte 43. Blocks 0 to 5 make up the six counted below.
    EXPECT_EQ(ReadFileBytes(cnt).substr(43, 43), Record(5, "B again"));
    EXPECT_EQ(files::Size(lyn), 6 * 128);
}

TEST_F(NoteStoreTest, StatusCodes) {
    // Filled beforehand, so that a topic left untouched by a failing read would show against the
    // expected "".
    std::string topic = "x", text = "x";
    // No files at all.
    EXPECT_EQ(ReadNote(lyn, 0, topic, text), 1);
    EXPECT_EQ(ReadTopic(lyn, 0, topic), 1);
    EXPECT_EQ(RewriteNote(lyn, 0, "t", "x"), 1);
    EXPECT_EQ(DeleteNote(lyn, 0), 1);
    // Reading, rewriting and deleting do not create a layer; an append is what does.
    EXPECT_FALSE(files::Exists(lyn) || files::Exists(cnt));

    AppendNote(lyn, "Live", "text");
    AppendNote(lyn, "Gone", "text");
    AppendNote(lyn, "Empty", "");
    ASSERT_EQ(DeleteNote(lyn, 1), 0);
    EXPECT_EQ(DeleteNote(lyn, 1), 1); // already deleted

    // The two readers use different codes. ReadNote gives 1 for a number out of range or an empty
    // text and 2 for a deleted note; ReadTopic gives 2 for a number out of range, 3 for a deleted
    // note and 0 for the note with an empty text, whose topic is there.
    struct Case {
        int number;
        int readNote, readTopic;
        const char* topic;
    };
    const Case cases[] = {
        {0, 0, 0, "Live"}, {1, 2, 3, ""}, {2, 1, 0, "Empty"}, {3, 1, 2, ""}, {-1, 1, 2, ""}, {70000, 1, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(ReadNote(lyn, c.number, topic, text), c.readNote);
        EXPECT_EQ(ReadTopic(lyn, c.number, topic), c.readTopic);
        EXPECT_EQ(topic, c.topic);
        // Comes after the reads because it changes the note: number 1 is deleted when read and
        // live after this call. A rewrite cannot add a number, so 3 is refused although it would
        // be the next one.
        EXPECT_EQ(RewriteNote(lyn, c.number, "t", "x"), c.number >= 0 && c.number < 3 ? 0 : 1);
    }
    EXPECT_EQ(DeleteNote(lyn, 3), 1);
    EXPECT_EQ(DeleteNote(lyn, -1), 1);

    // Only the block file: no contents.
    files::Delete(cnt);
    EXPECT_EQ(ReadTopic(lyn, 0, topic), 1);
    EXPECT_EQ(ReadNote(lyn, 0, topic, text), 1);
    // An empty block file.
    WriteFileBytes(cnt, Record(1, "x"));
    WriteFileBytes(lyn, "");
    EXPECT_EQ(ReadNote(lyn, 0, topic, text), 1);
    EXPECT_EQ(RewriteNote(lyn, 0, "t", "x"), 1);
    EXPECT_EQ(DeleteNote(lyn, 0), 1);
    EXPECT_EQ(ReadFileBytes(lyn), "");
}

TEST_F(NoteStoreTest, TopicsAndTextsAtTheirLimits) {
    // Five bytes over the field of 40, so the topic is cut and not refused; a text over its limit
    // is refused with an error.
    const std::string longTopic = Text(45, 'T');
    const std::string full(NoteTextMax, '\xB0');
    EXPECT_EQ(AppendNote(lyn, longTopic, full), 0);
    ExpectRead(0, longTopic.substr(0, 40), full);
    EXPECT_EQ(ReadFileBytes(cnt), Record(1, longTopic.substr(0, 40)));
    EXPECT_EQ(files::Size(lyn), static_cast<int64_t>(128 * (1 + NoteBlocksFor(NoteTextMax))));

    // The two files joined are compared again after the errors, which shows that the length is
    // checked before anything is written to either.
    const std::string before = ReadFileBytes(lyn) + ReadFileBytes(cnt);
    EXPECT_THROW(AppendNote(lyn, "t", std::string(NoteTextMax + 1, 'x')), EError);
    EXPECT_THROW(RewriteNote(lyn, 0, "t", std::string(NoteTextMax + 1, 'x')), EError);
    EXPECT_EQ(ReadFileBytes(lyn) + ReadFileBytes(cnt), before);
    // An existing sibling is found in any case.
    files::Rename(cnt, dir.File("Castle.cnt"));
    std::string topic;
    EXPECT_EQ(ReadTopic(lyn, 0, topic), 0);
    EXPECT_EQ(AppendNote(lyn, "t", "x"), 1);
    EXPECT_FALSE(files::Exists(cnt));
}

// A layer with a note whose chain is written by hand.
class DamagedNoteTest : public NoteStoreTest {
protected:
    // Goes around the store, so that lengths and links can be ones it would not write itself. The
    // first entry of blocks becomes block 1, the next block 2.
    void Write(const std::string& header, const std::vector<std::string>& blocks, const std::string& contents) {
        std::string all = header;
        for (const auto& b : blocks) all += b;
        WriteFileBytes(lyn, all);
        WriteFileBytes(cnt, contents);
    }
    void ExpectUnchanged(const std::string& lynBefore, const std::string& cntBefore) {
        EXPECT_EQ(ReadFileBytes(lyn), lynBefore);
        EXPECT_EQ(ReadFileBytes(cnt), cntBefore);
    }
    template <class F>
    void ExpectError(F f, const std::string& text) {
        // Compares the whole message. An exception of a type outside EError is not caught here and
        // fails the test.
        try {
            f();
            ADD_FAILURE() << "no error";
        } catch (const EError& e) {
            EXPECT_EQ(std::string(e.what()), text);
        }
    }
};

TEST_F(DamagedNoteTest, LoopingChainsFailBeforeAnythingIsWritten) {
    // Note 0: 1 -> 2 -> 1 with a length that needs five blocks; note 1: block 3.
    Write(Header(0), {FirstBlock(Text(124), 600, 2), FurtherBlock("x", 1), FirstBlock("ok", 2, 0)},
          Record(1, "Loop") + Record(3, "Fine"));
    const std::string l0 = ReadFileBytes(lyn), c0 = ReadFileBytes(cnt);
    std::string topic, text;
    ExpectError([&] { ReadNote(lyn, 0, topic, text); }, NoteFileDamaged);
    ExpectError([&] { DeleteNote(lyn, 0); }, NoteFileDamaged);
    // The rewrite has to know the old chain in order to free it, so the loop stops it before the
    // new text is written.
    ExpectError([&] { RewriteNote(lyn, 0, "t", Text(600)); }, NoteFileDamaged);
    ExpectUnchanged(l0, c0);
    ExpectRead(1, "Fine", "ok");
    const NoteLayout layout = InspectNotes(lyn);
    EXPECT_EQ(layout.Notes[0].Chain, (std::vector<uint16_t>{1, 2}));
    // The inspection does not throw: it lists each block once and says in ChainEnd why it stopped.
    EXPECT_EQ(layout.Notes[0].ChainEnd, "loops back to block 1");

    // A free list that loops: 1 -> 2 -> 1.
    Write(Header(1), {FurtherBlock("", 2), FurtherBlock("", 1), FirstBlock("ok", 2, 0)}, Record(0, "") + Record(3, "Fine"));
    const std::string l1 = ReadFileBytes(lyn), c1 = ReadFileBytes(cnt);
    // 400 bytes need four blocks, while the looping list has two different ones; going on would
    // put two pieces of the text into the same block.
    ExpectError([&] { AppendNote(lyn, "t", Text(400)); }, NoteFileDamaged);
    ExpectError([&] { RewriteNote(lyn, 0, "t", Text(400)); }, NoteFileDamaged);
    ExpectUnchanged(l1, c1);
    // Deleting note 1 would make its block part of a free list that already holds it.
    Write(Header(3), {FirstBlock("ok", 2, 0), FurtherBlock("", 0), FurtherBlock("", 0)}, Record(1, "A") + Record(3, "B"));
    const std::string l2 = ReadFileBytes(lyn), c2 = ReadFileBytes(cnt);
    // Block 3 is both the head of the free list and the first block of note 1. Freed again, it
    // could be handed out twice.
    ExpectError([&] { DeleteNote(lyn, 1); }, NoteFileDamaged);
    ExpectUnchanged(l2, c2);
}

TEST_F(DamagedNoteTest, ChainsThatLeaveTheFile) {
    // Note 0 starts past the end; note 1 continues past the end; note 2 claims more than it has.
    Write(Header(0), {FirstBlock(Text(124), 300, 9), FirstBlock(Text(124, 'z'), 32767, 0)},
          Record(7, "Beyond") + Record(1, "Cut") + Record(2, "Short"));
    const std::string l0 = ReadFileBytes(lyn), c0 = ReadFileBytes(cnt);
    std::string topic, text;
    // A first block outside the file is an error, as there is not even a length to read. Note 1
    // below has its first block and gives the 124 bytes that are there, with status 0.
    ExpectError([&] { ReadNote(lyn, 0, topic, text); }, "Read beyond end of file");
    ExpectError([&] { DeleteNote(lyn, 0); }, "Read beyond end of file");
    // Deleting is stricter than reading: a chain that cannot be followed to its end cannot be put
    // on the free list, so nothing is changed.
    ExpectError([&] { DeleteNote(lyn, 1); }, "Read beyond end of file");
    ExpectUnchanged(l0, c0);
    const NoteLayout layout = InspectNotes(lyn);
    EXPECT_EQ(layout.Notes[0].ChainEnd, "leaves the file at block 7");
    EXPECT_EQ(layout.Notes[1].ChainEnd, "leaves the file at block 9");
    EXPECT_EQ(layout.Notes[2].ChainEnd, "");
    EXPECT_EQ(ReadNote(lyn, 1, topic, text), 0);
    EXPECT_EQ(text, Text(124));
    EXPECT_EQ(ReadNote(lyn, 2, topic, text), 0);
    EXPECT_EQ(text, Text(124, 'z'));

    // Rewriting a note whose first block lies past the end stores it at the end of the file.
    EXPECT_EQ(RewriteNote(lyn, 0, "Back", "here"), 0);
    EXPECT_EQ(ReadFileBytes(cnt).substr(0, 43), Record(3, "Back"));
    ExpectRead(0, "Back", "here");
}

TEST_F(DamagedNoteTest, ARewriteFreesOnlyTheBlocksOfItsOwnText) {
    // Note 0 (one block of text) runs on into note 1's block 2; note 2 leaves the file.
    Write(Header(0), {FirstBlock("zero", 4, 2), FirstBlock("one", 3, 0), FirstBlock(Text(124), 300, 9)},
          Record(1, "Zero") + Record(2, "One") + Record(3, "Out"));
    // The old text has four bytes and so owns one block. Block 1 is freed, but the link to block 2
    // is not followed, because that block holds the text of note 1.
    EXPECT_EQ(RewriteNote(lyn, 0, "Zero", "new zero"), 0);
    ExpectRead(0, "Zero", "new zero");
    ExpectRead(1, "One", "one");
    // The note that leaves the file can be stored again; its block inside the file is freed.
    EXPECT_EQ(RewriteNote(lyn, 2, "Out", "back in"), 0);
    ExpectRead(2, "Out", "back in");
    ExpectRead(1, "One", "one");
    const NoteLayout l = InspectNotes(lyn);
    EXPECT_EQ(l.FreeEnd, "");
    std::set<uint16_t> owned;
    for (const auto& note : l.Notes)
        for (uint16_t b : note.Chain) EXPECT_TRUE(owned.insert(b).second) << b;
    for (uint16_t b : l.FreeList) EXPECT_TRUE(owned.insert(b).second) << "free " << b;
    EXPECT_EQ(l.FreeList, (std::vector<uint16_t>{3})) << "the first rewrite took block 4, the second block 1";
}

TEST_F(DamagedNoteTest, OddFileSizesAndFreeHeadsPastTheEnd) {
    // A free head past the end, a contents file with a cut-off record and a block file with
    // a cut-off block: the partial records do not count.
    Write(Header(40), {FirstBlock("one", 3, 0), std::string(50, 'q')}, Record(1, "One") + std::string(20, 'r'));
    std::string topic, text;
    EXPECT_EQ(ReadTopic(lyn, 1, topic), 2);
    EXPECT_EQ(ReadNote(lyn, 1, topic, text), 1);
    // The free head of 40 lies outside the file, so the list counts as empty and is set to 0. The
    // new block goes to number 2, over the 50 stray bytes, and the new record over the 20 stray
    // bytes, which brings both files back to whole units.
    EXPECT_EQ(AppendNote(lyn, "Two", "two"), 1);
    EXPECT_EQ(files::Size(lyn), 3 * 128);
    EXPECT_EQ(Block(lyn, 0), Header(0));
    EXPECT_EQ(ReadFileBytes(cnt), Record(1, "One") + Record(2, "Two"));
    ExpectRead(1, "Two", "two");
    // A negative length.
    Write(Header(0), {FirstBlock("x", 0x8001, 0)}, Record(1, "Neg"));
    ExpectError([&] { ReadNote(lyn, 0, topic, text); }, NoteFileDamaged);
    // A topic length byte larger than the field.
    WriteFileBytes(cnt, U16(1) + std::string(1, '\xFF') + Text(40));
    // The length byte says 255, but the field ends after 40 bytes, so the topic stops there
    // instead of running into the next record.
    EXPECT_EQ(ReadTopic(lyn, 0, topic), 0);
    EXPECT_EQ(topic, Text(40));
}

TEST_F(NoteStoreTest, FileErrorsComeOutAsInputOutputErrors) {
    AppendNote(lyn, "A", Text(300));
    // Gives the message of an input or output error, or "no error" when the call went through, so
    // that both outcomes can be compared as text.
    auto text = [](auto f) {
        try {
            f();
        } catch (const EInOutError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    FileStream::FailNthWrite(1);
    EXPECT_EQ(text([&] { AppendNote(lyn, "B", "b"); }), "Disk full");
    // Switched off before the next step; the setting is static and would go on counting the writes
    // of later calls.
    FileStream::FailNthWrite(0);
    FileStream::FailNthRead(1);
    EXPECT_EQ(text([&] { DeleteNote(lyn, 0); }), "Read beyond end of file");
    FileStream::FailNthRead(0);
    EXPECT_EQ(text([&] { AppendNote(dir.File("no/such/folder.lyn"), "B", "b"); }), "I/O error 3");
    // Neither the failed append nor the failed delete has harmed the note that was there.
    ExpectRead(0, "A", Text(300));
}

// Random operations against a model; afterwards every block belongs to at most one chain.
TEST_F(NoteStoreTest, RandomOperationsKeepNotesAndBlocksApart) {
    // The fixed seed repeats the same operations on each run of a build, so a failing step can be
    // found again.
    std::mt19937 rng(7);
    std::map<int, std::pair<std::string, std::string>> model; // live notes
    int count = 0;
    for (int step = 0; step < 600; ++step) {
        // 0 appends, 1 deletes, 2 and 3 rewrite. While the layer has no notes each step appends,
        // which also keeps rng() % count below from dividing by zero.
        const int op = static_cast<int>(rng() % 4);
        const std::string text = Text(rng() % 1200, static_cast<char>('a' + rng() % 20));
        const std::string topic = "t" + std::to_string(step);
        if (op == 0 || count == 0) {
            ASSERT_EQ(AppendNote(lyn, topic, text), count);
            // The count never goes down, since deleted numbers are not given out again by an
            // append; the map holds just the live ones.
            model[count++] = {topic, text};
        } else {
            const int n = static_cast<int>(rng() % count);
            if (op == 1) {
                EXPECT_EQ(DeleteNote(lyn, n), model.count(n) ? 0 : 1);
                model.erase(n);
            } else {
                // Also picks deleted numbers, which then come back to life with blocks of their
                // own.
                ASSERT_EQ(RewriteNote(lyn, n, topic, text), 0);
                model[n] = {topic, text};
            }
        }
    }
    for (int n = 0; n < count; ++n) {
        std::string topic, text;
        const int status = ReadNote(lyn, n, topic, text);
        if (!model.count(n)) {
            EXPECT_EQ(status, 2);
        } else {
            // A length of 0 can be drawn, and an empty text reads as 1 even though the topic is
            // filled in.
            EXPECT_EQ(status, model[n].second.empty() ? 1 : 0);
            EXPECT_EQ(topic, model[n].first);
            EXPECT_EQ(text, model[n].second);
        }
    }
    const NoteLayout l = InspectNotes(lyn);
    std::set<uint16_t> owned;
    // Notes and free list share one set, so a block that is both in use and free is caught as well
    // as one in two notes.
    auto claim = [&](const std::vector<uint16_t>& chain) {
        for (uint16_t b : chain) EXPECT_TRUE(owned.insert(b).second) << "block " << b << " is in two chains";
    };
    for (const auto& note : l.Notes) {
        EXPECT_EQ(note.ChainEnd, "");
        claim(note.Chain);
    }
    EXPECT_EQ(l.FreeEnd, "");
    claim(l.FreeList);
    // Nothing is lost either: every block is a note's or free.
    EXPECT_EQ(owned.size(), l.BlockCount - 1);
}

} // namespace
} // namespace tsy
