/*
 * Builds small note layers in a temporary folder and checks which notes a query finds, in what
 * order, and what each hit shows. The index is given its layers with SetLayers, reads them in
 * Refresh and answers from Find, so a test that changes a file calls Refresh before it asks again.
 * Hits are compared as "layer:note", where the number is the note's position in its contents file,
 * deleted notes counted. A layer with damage is reported through Problems while its readable notes
 * stay searchable.
 */
#include "notes/NoteFinder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "notes/NoteStore.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

class NoteFinderTest : public ::testing::Test {
  protected:
    // Numbers follow the order of the appends. "gone" is deleted but keeps number 2, so "The Salt
    // Inn" is town:3, and the live notes are three in town and two in coast.
    void SetUp() override {
        AppendNote(town, "Market", "Stalls and the Innkeeper's cousin.\r\nFish on Fridays.");
        AppendNote(town, "Innkeeper", "Bram, who knows everyone.");
        AppendNote(town, "gone", "an innkeeper of old");
        DeleteNote(town, 2);
        AppendNote(town, "The Salt Inn", "Run by the innkeeper Bram and his wife.");
        AppendNote(coast, "Lighthouse", "The keeper drinks at the inn; the innkeeper waters his ale.");
        AppendNote(coast, "Innkeeper of the Gull", "Mara.");
        index.SetLayers({town, coast});
        index.Refresh();
    }
    // "layer:note" of each hit, in order.
    std::vector<std::string> Found(const std::string& query) {
        // The stem drops the temporary folder and the extension, which leaves "town" or "coast" to
        // compare.
        std::vector<std::string> out;
        for (const TNoteHit& h : index.Find(query))
            out.push_back(std::filesystem::path(h.Layer).stem().string() + ":" + std::to_string(h.Note));
        return out;
    }

    test::TempDir dir;
    std::string town = dir.File("town.lyn"), coast = dir.File("coast.lyn");
    TNoteIndex index;
};

TEST_F(NoteFinderTest, NotesWithEveryWordTopicsFirst) {
    // INNKEEPER shows the ranking: town:1 has it as its whole topic, coast:1 inside a longer
    // topic, and the other three in their texts, town before coast as given to SetLayers. The word
    // "old" stands in the deleted note alone, so a hit would mean that deleted text was indexed.
    const struct {
        const char* Shows;
        std::string Query;
        std::vector<std::string> Found;
    } cases[] = {
        {"a topic that is the query first, then topics holding it, then texts in layer order",
         "INNKEEPER",
         {"town:1", "coast:1", "town:0", "town:3", "coast:0"}},
        {"every word must be held, in topic or text", "innkeeper bram", {"town:1", "town:3"}},
        {"a topic holding some words ranks above texts alone", "salt bram", {"town:3"}},
        {"words anywhere in the note, any order", "fridays stalls", {"town:0"}},
        {"deleted notes are not found", "old", {}},
        {"spaces alone find nothing", "   ", {}},
        {"punctuation is part of a word", "MARA.", {"coast:1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shows);
        EXPECT_EQ(Found(c.Query), c.Found);
    }
}

TEST_F(NoteFinderTest, AHitCarriesTheLineAroundItsMatch) {
    const auto hits = index.Find("fish");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Topic, "Market");
    // The first line has 34 bytes and its line break two, so the second starts at 36. LineMatch
    // below counts within Line instead, hence 0.
    EXPECT_EQ(hits[0].Start, 36u); // in the stored text, line breaks included
    EXPECT_EQ(hits[0].Length, 4u);
    EXPECT_EQ(hits[0].Line, "Fish on Fridays.");
    EXPECT_EQ(hits[0].LineMatch, 0u);

    // A long line is cut at words around the match, with an ellipsis where it was cut; a
    // topic-only hit shows the text's start.
    const std::string shore = dir.File("shore.lyn");
    std::string words;
    // Thirty words of six bytes make 180 bytes on either side of "wreck", enough for a cut at both
    // ends.
    for (int i = 0; i < 30; ++i)
        words += "sand" + std::to_string(i % 10) + " ";
    AppendNote(shore, "Sands", words + "wreck " + words);
    index.SetLayers({shore});
    index.Refresh();
    auto wreck = index.Find("wreck");
    ASSERT_EQ(wreck.size(), 1u);
    // One ellipsis byte, then two whole words of six bytes: the cut falls at the start of a word.
    EXPECT_EQ(wreck[0].Line.substr(0, 1 + 12), "\x85sand4 sand5 ");
    EXPECT_EQ(wreck[0].Line.substr(wreck[0].LineMatch, 6), "wreck ");
    EXPECT_EQ(wreck[0].Line.back(), '\x85');
    // The last seven bytes are a space, "sand", a digit and the ellipsis; the five compared stop
    // before the digit.
    EXPECT_EQ(wreck[0].Line.substr(wreck[0].Line.size() - 7, 5), " sand"); // a whole word before it
    // LineMax does not count the ellipses, one byte for each end.
    EXPECT_LE(wreck[0].Line.size(), TNoteIndex::LineMax + 2);
    auto sands = index.Find("sands");
    ASSERT_EQ(sands.size(), 1u);
    // The text holds "sand0" and the like but never "sands", so the topic alone matches and there
    // is no stretch of text to mark.
    EXPECT_EQ(sands[0].Length, 0u);
    EXPECT_EQ(sands[0].Line.substr(0, 12), "sand0 sand1 ");
}

TEST_F(NoteFinderTest, ALayerIsReadAgainWhenItsFilesChange) {
    EXPECT_EQ(index.NoteCount(), 5u);
    AppendNote(coast, "Harbour", "Boats and a harbourmaster.");
    RewriteNote(town, 0, "Market", "Only fish now.");
    index.Refresh();
    // The append adds one note; the rewrite replaces a text and leaves the count alone.
    EXPECT_EQ(index.NoteCount(), 6u);
    EXPECT_EQ(Found("harbourmaster"), (std::vector<std::string>{"coast:2"}));
    EXPECT_EQ(Found("stalls"), std::vector<std::string>{});
    // A layer whose files are gone has no notes, and one that comes back is read.
    std::filesystem::remove(coast);
    std::filesystem::remove(NoteContentsFile(coast));
    index.Refresh();
    // The three live notes of town remain.
    EXPECT_EQ(index.NoteCount(), 3u);
}

TEST_F(NoteFinderTest, ADamagedLayerAnswersWithWhatItCouldReadAndSaysSo) {
    const std::string broken = dir.File("broken.lyn");
    AppendNote(broken, "Sound", "the innkeeper's boat");
    AppendNote(broken, "Loop", std::string(300, 'x')); // blocks 2, 3 and 4
    std::string bytes = test::ReadFileBytes(broken);
    // Byte 126 of a block is the low byte of its link. It was 3 for the next block of "Loop", and
    // the high byte is already 0, so one byte closes the loop.
    bytes[2 * NoteBlockSize + 126] = 2; // block 2 goes on to itself
    test::WriteFileBytes(broken, bytes);
    index.SetLayers({broken, coast});
    index.Refresh();
    // "Sound" lies in block 1, outside the loop, and is still found. It comes before coast:0
    // because broken is the first layer here, but after coast:1, whose topic matches.
    EXPECT_EQ(Found("innkeeper"), (std::vector<std::string>{"coast:1", "broken:0", "coast:0"}));
    ASSERT_EQ(index.Problems().size(), 1u);
    EXPECT_EQ(index.Problems()[0].first, broken);
    EXPECT_EQ(index.Problems()[0].second, NoteFileDamaged);
}

} // namespace
} // namespace tsy
