#pragma once
// Searching and replacing in one note's text (Windows-1252 bytes), for the note window's
// Search, Search again and Replace.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace tsy {

struct TSearchOptions {
    bool MatchCase = false;
    bool WholeWord = false; // the match neither starts nor ends inside a word
};

struct TTextMatch {
    size_t Start = 0;
    size_t Length = 0;
    bool Wrapped = false; // found only after going on from the top
};

// The first match of term at or after from; when there is none before the end, the search
// goes on from the top up to from. Nothing for an empty term.
std::optional<TTextMatch> FindInText(std::string_view text, std::string_view term, size_t from,
                                     const TSearchOptions& options);

// The starts of every match, left to right, none overlapping the one before: what Replace All
// replaces.
std::vector<size_t> FindAllInText(std::string_view text, std::string_view term,
                                  const TSearchOptions& options);

} // namespace tsy
