/*
 * Checks how links in double brackets are read out of a note's text and how the layer and topic
 * they name are found among the files. Parsing works on the text alone and gives positions, a
 * layer name and a topic; a second step turns the layer name into a path beside the current layer,
 * and a third looks up the topic's number there. Links that name nothing usable are left out of
 * the result and raise no error.
 */
#include "notes/NoteLinks.h"

#include <gtest/gtest.h>

#include "notes/NoteStore.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

TEST(NoteLinks, ParsesLinksOutOfPlainText) {
    using L = TNoteLinkRef;
    // A link is given as start, length, layer and topic. The length covers the brackets and the
    // spaces that are trimmed from the names: "[[ Coast.LYN # Gull ]]" is 22 bytes although its
    // names have 9 and 4. Bytes are counted in the code page, so the accented letter is one.
    const struct {
        const char* Shows;
        std::string Text;
        std::vector<L> Links;
    } cases[] = {
        {"a topic of the same layer", "Ask [[Innkeeper]] first.", {L{4, 13, "", "Innkeeper"}}},
        {"a topic of another layer", "[[coast.lyn#Gull Inn]]", {L{0, 22, "coast.lyn", "Gull Inn"}}},
        {"the layer's extension in any case, spaces trimmed",
         "[[ Coast.LYN # Gull ]]",
         {L{0, 22, "Coast.LYN", "Gull"}}},
        {"a '#' without a layer before it is part of the topic", "[[Room #3]]", {L{0, 11, "", "Room #3"}}},
        {"two links on a line", "[[A]] and [[B]]", {L{0, 5, "", "A"}, L{10, 5, "", "B"}}},
        {"an extra bracket before: the link starts at the last pair", "[[[A]]", {L{1, 5, "", "A"}}},
        {"empty brackets name nothing", "[[]] [[  ]] [[coast.lyn#]]", {}},
        {"a link does not run over a line break", "[[Inn\r\nkeeper]]", {}},
        {"unclosed brackets", "[[Innkeeper] and [Innkeeper]]", {}},
        {"single brackets are no link", "[Innkeeper]", {}},
        {"a topic longer than a topic can be", "[[" + std::string(NoteTopicMax + 1, 't') + "]]", {}},
        {"a topic as long as a topic can be",
         "[[" + std::string(NoteTopicMax, 't') + "]]",
         {L{0, NoteTopicMax + 4, "", std::string(NoteTopicMax, 't')}}},
        {"accented topics", "[[Caf\xE9 du Port]]", {L{0, 16, "", "Caf\xE9 du Port"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shows);
        EXPECT_EQ(FindNoteLinks(c.Text), c.Links);
    }
    const std::string text = "see [[A]].";
    // The link covers bytes 4 to 8, start 4 and length 5; the byte before it and the one after its
    // last bracket do not belong to it.
    EXPECT_FALSE(NoteLinkAt(text, 3));
    EXPECT_EQ(NoteLinkAt(text, 4)->Topic, "A");
    EXPECT_EQ(NoteLinkAt(text, 8)->Topic, "A");
    EXPECT_FALSE(NoteLinkAt(text, 9));
}

TEST(NoteLinks, FindsTheNamedLayerAndTopic) {
    test::TempDir dir;
    const std::string town = dir.File("town.lyn");
    AppendNote(town, "Market", "x");
    AppendNote(town, "gone", "x");
    AppendNote(town, "Innkeeper", "x");
    DeleteNote(town, 1);
    // The whole topic has to match, in any case. A deleted note, the mere beginning of a topic and
    // a missing file all give -1.
    EXPECT_EQ(FindNoteByTopic(town, "INNKEEPER"), 2);
    EXPECT_EQ(FindNoteByTopic(town, "gone"), -1);
    EXPECT_EQ(FindNoteByTopic(town, "Inn"), -1);
    EXPECT_EQ(FindNoteByTopic(dir.File("none.lyn"), "Market"), -1);

    AppendNote(dir.File("Coast.lyn"), "Gull", "x");
    EXPECT_EQ(LinkedLayerFile(town, "Coast.lyn"), dir.File("Coast.lyn"));
    // The answer carries the spelling on disk, not that of the link; a name with no file yet is
    // kept as written, and an absolute path is not moved beside the layer.
    EXPECT_EQ(LinkedLayerFile(town, "coast.LYN"), dir.File("Coast.lyn")); // found in another case
    EXPECT_EQ(LinkedLayerFile(town, "new.lyn"), dir.File("new.lyn"));
    EXPECT_EQ(LinkedLayerFile(town, "/elsewhere/x.lyn"), "/elsewhere/x.lyn");
}

} // namespace
} // namespace tsy
