/*
 * Searches a note's text by trying the term at one position after another. Both public searches
 * share the same range scan: one runs it from the starting point and then again from the top, the
 * other repeats it behind each match.
 */
#include "notes/NoteSearch.h"

#include <algorithm>

#include "platform/Cp1252.h"

namespace tsy {

namespace {

bool SameChar(char a, char b, bool matchCase) {
    if (matchCase) return a == b;
    return LowerCp1252(static_cast<unsigned char>(a)) == LowerCp1252(static_cast<unsigned char>(b));
}

bool MatchesAt(std::string_view text, std::string_view term, size_t at, const TSearchOptions& o) {
    if (at + term.size() > text.size()) return false;
    for (size_t k = 0; k < term.size(); ++k)
        if (!SameChar(text[at + k], term[k], o.MatchCase)) return false;
    if (!o.WholeWord) return true;
    auto word = [&](size_t i) { return IsCp1252WordChar(static_cast<unsigned char>(text[i])); };
    const size_t end = at + term.size();
    // An edge is refused only when word characters stand on both sides of it. So "(a" matches in
    // "x(a", though a word character comes before it.
    return (at == 0 || !word(at - 1) || !word(at)) && (end == text.size() || !word(end) || !word(end - 1));
}

// The first match starting in [from, to).
std::optional<size_t> FindBetween(std::string_view text, std::string_view term, size_t from, size_t to,
                                  const TSearchOptions& o) {
    for (size_t at = from; at < to && at + term.size() <= text.size(); ++at)
        if (MatchesAt(text, term, at, o)) return at;
    return std::nullopt;
}

} // namespace

std::optional<TTextMatch> FindInText(std::string_view text, std::string_view term, size_t from,
                                     const TSearchOptions& options) {
    if (term.empty()) return std::nullopt;
    // A start past the end counts as the end, so the match then comes from the second pass.
    from = std::min(from, text.size());
    if (auto at = FindBetween(text, term, from, text.size(), options))
        return TTextMatch{*at, term.size(), false};
    // Only the start must lie before from: in "abab" with from 2, "ba" is found at 1 and runs past
    // it.
    if (auto at = FindBetween(text, term, 0, from, options)) return TTextMatch{*at, term.size(), true};
    return std::nullopt;
}

std::vector<size_t> FindAllInText(std::string_view text, std::string_view term,
                                  const TSearchOptions& options) {
    std::vector<size_t> starts;
    // An empty term would match without moving at forward, and the loop would not end.
    if (term.empty()) return starts;
    size_t at = 0;
    while (const auto found = FindBetween(text, term, at, text.size(), options)) {
        starts.push_back(*found);
        // Going on behind the match keeps matches apart: "aa" in "aaaa" gives 0 and 2, not 1.
        at = *found + term.size();
    }
    return starts;
}

} // namespace tsy
