/*
 * Sends notes through Markdown and back, as one string, one file and a folder of files, and checks
 * that topics and texts return byte for byte. It then imports Markdown written by hand and checks
 * what is changed on the way in and how that is counted. Notes are held in code page 1252 with CR
 * LF line breaks, while the Markdown is UTF-8, so each direction converts both. Texts too long for
 * one note come back as several, which AppendNotes can then store.
 */
#include "notes/NoteMarkdown.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "notes/NoteStore.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

std::vector<TPlainNote> Sample() {
    return ReadLayerNotes(test::SourceDir() + "/examples/saltmarch.lyn");
}

TEST(NoteMarkdown, TheSampleCampaignsNotesComeBackUnchangedThroughAFileAndAFolder) {
    TempDir dir;
    const std::vector<TPlainNote> notes = Sample();
    // Together with the search for "innkeeper" this makes sure that real notes were loaded; an
    // empty list would pass each comparison below.
    ASSERT_GE(notes.size(), 5u);
    bool innkeeper = false;
    for (const TPlainNote& n : notes)
        innkeeper = innkeeper || n.Text.find("innkeeper") != std::string::npos;
    EXPECT_TRUE(innkeeper);

    ExportMarkdownFile(notes, dir.File("notes.md"));
    EXPECT_EQ(ReadFileBytes(dir.File("notes.md")).substr(0, 2), "# ");
    TMarkdownImport fromFile;
    ImportMarkdownFile(dir.File("notes.md"), fromFile);
    // Zero replaced and zero split mean that the import had nothing to alter, so equality is not
    // due to two changes that cancel out.
    EXPECT_EQ(fromFile.Replaced, 0u);
    EXPECT_EQ(fromFile.Split, 0u);
    AppendNotes(dir.File("again.lyn"), fromFile.Notes);
    EXPECT_EQ(ReadLayerNotes(dir.File("again.lyn")), notes);

    // The folder is made before the export writes into it.
    std::filesystem::create_directory(dir.File("vault"));
    EXPECT_EQ(ExportMarkdownFolder(notes, dir.File("vault")), notes.size());
    TMarkdownImport fromFolder;
    ImportMarkdownFolder(dir.File("vault"), fromFolder);
    EXPECT_EQ(fromFolder.Notes, notes);
}

TEST(NoteMarkdown, TextsThatLookLikeMarkdownSurviveARoundTrip) {
    // A line starting with "# " would be read back as a new topic, so it has to be marked on
    // export; a line that already starts with a backslash and '#' has to stay distinct from it.
    // Blank lines at either end of a text belong to the note and may not be taken for the spacing
    // around headings.
    const std::vector<TPlainNote> notes = {
        {"Headings in the text", "# not a topic\r\n\\# already escaped\r\n## a subheading stays\r\n#hashtag"},
        {"Blank lines", "\r\n\r\nbetween\r\n\r\n"},
        {"Empty", ""},
        {"Caf\xE9 \x80 5\xB0", "accented \xE9, the euro \x80 and degrees \xB0"},
        {"Last", "no line break at the end"},
    };
    TMarkdownImport back;
    NotesFromMarkdown(NotesToMarkdown(notes), "Untitled", back);
    EXPECT_EQ(back.Notes, notes);
    EXPECT_NE(NotesToMarkdown(notes).find("Caf\xC3\xA9"), std::string::npos); // UTF-8 in the file
}

TEST(NoteMarkdown, ImportTakesWhatUsersWriteAndSaysWhatItChanged) {
    // Replaced counts characters, not bytes: alpha, the four-byte dragon and beta make 3, each one
    // '?'. Cutting a topic to NoteTopicMax is not counted there.
    struct Case {
        const char* Shows;
        std::string Markdown;
        std::vector<TPlainNote> Notes;
        size_t Replaced;
    } cases[] = {
        {"text before the first heading is a note of its own",
         "Intro line\n# A\nbody\n",
         {{"Untitled", "Intro line"}, {"A", "body"}},
         0},
        {"Windows line breaks and a byte order mark",
         "\xEF\xBB\xBF# A\r\n\r\none\r\ntwo\r\n",
         {{"A", "one\r\ntwo"}},
         0},
        {"spaces around a topic go, a long topic is cut",
         "#   " + std::string(50, 't') + "  \nx",
         {{std::string(NoteTopicMax, 't'), "x"}},
         0},
        {"characters the code page lacks become '?'",
         "# \xCE\xB1lpha\n\n\xF0\x9F\x90\x89 and \xCE\xB2\n",
         {{"?lpha", "? and ?"}},
         3},
        {"an empty heading takes the untitled name", "#\ntext", {{"Untitled", "text"}}, 0},
        {"nothing but blank lines gives no note", "\n\n  \n", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Shows);
        TMarkdownImport in;
        NotesFromMarkdown(c.Markdown, "Untitled", in);
        EXPECT_EQ(in.Notes, c.Notes);
        EXPECT_EQ(in.Replaced, c.Replaced);
    }
}

TEST(NoteMarkdown, ATextOverTheStoresLimitIsSplitAtLineBreaks) {
    std::string line(1000, 'w');
    std::string body;
    for (int i = 0; i < 70; ++i)
        body += (i ? "\n" : "") + line; // 70,069 bytes as notes keep them
    TMarkdownImport in;
    NotesFromMarkdown("# Long tale\n\n" + body + "\n", "Untitled", in);
    // Split counts the texts that were divided, not the parts: one text in three parts gives 1.
    EXPECT_EQ(in.Split, 1u);
    ASSERT_EQ(in.Notes.size(), 3u);
    EXPECT_EQ(in.Notes[0].Topic, "Long tale");
    EXPECT_EQ(in.Notes[1].Topic, "Long tale (2)");
    EXPECT_EQ(in.Notes[2].Topic, "Long tale (3)");
    std::string joined;
    for (const TPlainNote& n : in.Notes) {
        EXPECT_LE(n.Text.size(), NoteTextMax);
        // Joining the parts without a separator gives the whole text again, so the line break at a
        // split stays at the end of the earlier part.
        EXPECT_EQ(n.Text.substr(0, 4), "wwww"); // each part starts on a line of its own
        joined += n.Text;
    }
    // The import turns each LF into CR LF, so the stored text has 70 * 1000 + 69 * 2 = 70,138
    // bytes.
    std::string stored;
    for (int i = 0; i < 70; ++i)
        stored += (i ? "\r\n" : "") + line;
    EXPECT_EQ(joined, stored);

    TempDir dir;
    AppendNotes(dir.File("long.lyn"), in.Notes); // every part fits the store
    EXPECT_EQ(ReadLayerNotes(dir.File("long.lyn")), in.Notes);
}

TEST(NoteMarkdown, AFolderIsReadInNameOrderAndAFileWithoutHeadingIsNamedByIt) {
    TempDir dir;
    // Written in reverse, so that the order of the result comes from the names and not from when
    // the files were made.
    WriteFileBytes(dir.File("0002 Second.md"), "# Second\n\ntwo\n");
    WriteFileBytes(dir.File("0001 The first one.md"), "just text\n");
    WriteFileBytes(dir.File("readme.txt"), "# Not a note\n");
    TMarkdownImport in;
    ImportMarkdownFolder(dir.Path(), in);
    // The leading number and the extension are dropped from the name that serves as topic. The
    // .txt file is passed over although it has a heading.
    EXPECT_EQ(in.Notes, (std::vector<TPlainNote>{{"The first one", "just text"}, {"Second", "two"}}));
    // Exported names keep to plain characters.
    std::filesystem::create_directory(dir.File("out"));
    // The slash, the question mark and the accented letter each become '_', and the note's
    // position goes in front as four digits.
    ExportMarkdownFolder({{"Who/what? \xE9", "x"}}, dir.File("out"));
    EXPECT_TRUE(std::filesystem::exists(dir.File("out/0001 Who_what_ _.md")));
}

} // namespace
} // namespace tsy
