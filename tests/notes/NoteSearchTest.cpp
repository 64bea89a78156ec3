/*
 * Checks the search within one text: from a cursor onwards, around to the top when nothing
 * follows, and for all matches at once. Texts are in code page 1252 and the terms of the first
 * test are typed in UTF-8, so they go through Utf8ToCp1252 before the search, and positions and
 * lengths count code page bytes. Case folding and word bounds have to know the accented letters of
 * that page. The tests need no files, since the functions take their text as a string.
 */
#include "notes/NoteSearch.h"

#include <gtest/gtest.h>

#include "notes/NoteStore.h"
#include "platform/Cp1252.h"

namespace tsy {
namespace {

// Marks the rows that expect no match; 0 cannot serve, being a valid start.
constexpr size_t kNone = std::string::npos;

struct SearchCase {
    const char* Shows;
    std::string Text;
    std::string Term; // UTF-8, as the user types it
    size_t From;
    TSearchOptions Options;
    size_t Start; // kNone: no match
    bool Wrapped;
};

// Holds nothing but 'x', so a single 'y' added at either end is the one possible match.
std::string Long(size_t n) {
    return std::string(n, 'x');
}

TEST(NoteSearch, FindsFromTheCursorAndWraps) {
    // The first flag is match case, the second whole word.
    const TSearchOptions anyCase{}, matchCase{true, false}, wholeWord{false, true};
    const std::string innkeeper = "The Innkeeper and the innkeeper's wife";
    // In the innkeeper text the matches start at 4 and 22. From 5 the search reaches 22; from 23
    // none follows, so it starts over and gives 4 with Wrapped set. A match exactly at the cursor
    // counts as ahead of it and does not wrap. Word bounds apply to terms made of word characters:
    // ", " is found in "a, b" although letters stand on both sides.
    const SearchCase cases[] = {
        {"case is ignored by default", innkeeper, "INNKEEPER", 0, anyCase, 4, false},
        {"the search goes on from the cursor", innkeeper, "innkeeper", 5, anyCase, 22, false},
        {"match case skips other cases", innkeeper, "innkeeper", 0, matchCase, 22, false},
        {"a match at the cursor is found", innkeeper, "innkeeper", 22, anyCase, 22, false},
        {"past the last match it wraps to the top", innkeeper, "innkeeper", 23, anyCase, 4, true},
        {"with match case it wraps to the one that fits", innkeeper, "Innkeeper", 5, matchCase, 4, true},
        {"whole word refuses a part of a word", "innkeepers innkeeper", "innkeeper", 0, wholeWord, 11, false},
        {"whole word: punctuation ends a word", innkeeper, "innkeeper", 5, wholeWord, 22, false},
        {"whole word at the very end", "ask the innkeeper", "innkeeper", 0, wholeWord, 8, false},
        {"a term that is no word is free of word bounds", "a, b", ", ", 0, wholeWord, 1, false},
        {"nothing found", innkeeper, "barkeep", 0, anyCase, kNone, false},
        {"an empty term finds nothing", innkeeper, "", 0, anyCase, kNone, false},
        {"a term longer than the text", "inn", "innkeeper", 0, anyCase, kNone, false},
        {"a cursor beyond the end wraps", innkeeper, "the", 1000, anyCase, 0, true},
        {"accented letters fold their case", "Caf\xC9 au lait", "café", 0, anyCase, 0, false},
        {"accented letters with match case", "Caf\xC9 caf\xE9", "café", 0, matchCase, 5, false},
        {"an accented letter is part of a word", "caf\xE9s caf\xE9", "café", 0, wholeWord, 6, false},
        {"the code page's own letters fold: OE, S and Z with caron",
         "\x8C"
         "uvre \x8A\x8E",
         "œuvre šž", 0, anyCase, 0, false},
        {"a euro sign from UTF-8", "cost 5 \x80", "€", 0, anyCase, 7, false},
        {"line breaks are text like any other", "one\r\ntwo", "e\r\nt", 0, anyCase, 2, false},
        {"a text at the store's limit, match at its last byte", Long(NoteTextMax - 1) + "y", "y", 0, anyCase,
         NoteTextMax - 1, false},
        {"a text at the store's limit, wrap to its first byte", "y" + Long(NoteTextMax - 1), "y", 1, anyCase,
         0, true},
        {"a topic-long term", Long(40), Long(NoteTopicMax), 0, wholeWord, 0, false},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.Shows);
        const auto found = FindInText(c.Text, Utf8ToCp1252(c.Term), c.From, c.Options);
        // The row is finished here; the checks below read a result that does not exist.
        if (c.Start == kNone) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->Start, c.Start);
        // The length is that of the converted term: "café" has five bytes in UTF-8 but four in the
        // text.
        EXPECT_EQ(found->Length, Utf8ToCp1252(c.Term).size());
        EXPECT_EQ(found->Wrapped, c.Wrapped);
    }
}

TEST(NoteSearch, FindAllGivesWhatReplaceAllReplaces) {
    // After a match the search goes on behind its end, so "aaaa" gives 0 and 2 for "aa" but not 1.
    // With whole words, the start at 4 is refused because "innkeeper" runs on, and 14 is the last
    // word.
    struct Case {
        const char* Shows;
        std::string Text, Term;
        TSearchOptions Options;
        std::vector<size_t> Starts;
    } cases[] = {
        {"every match, any case", "Inn inn INN", "inn", {}, {0, 4, 8}},
        {"matches never overlap", "aaaa", "aa", {}, {0, 2}},
        {"whole words only", "inn innkeeper inn", "inn", {false, true}, {0, 14}},
        {"none", "abc", "x", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Shows);
        EXPECT_EQ(FindAllInText(c.Text, c.Term, c.Options), c.Starts);
    }
}

} // namespace
} // namespace tsy
