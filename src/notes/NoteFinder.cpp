/*
 * Answers word searches over many note layers from a copy kept in memory, with case folded.
 * SetLayers chooses the layers, Refresh reads those that are new or whose files changed, and Find
 * answers from what was read last, so a new layer yields nothing before Refresh. Each layer keeps
 * its folded texts in one long string, with vectors running parallel by note index. Find folds the
 * query the same way, has each layer collect and rank its matching notes, and builds display lines
 * only for the hits it returns.
 */
#include "notes/NoteFinder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>

#include "notes/NoteStore.h"
#include "platform/Cp1252.h"

namespace tsy {

namespace {

// Built on first use, so folding a long text costs one table lookup per byte.
const std::array<unsigned char, 256>& LowerTable() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[b] = LowerCp1252(static_cast<unsigned char>(b));
        return t;
    }();
    return table;
}

// Replaces byte for byte and never changes the length. HitOf relies on this when it uses an offset
// found in the folded text on the original one.
std::string Folded(std::string_view s) {
    const auto& lower = LowerTable();
    std::string out(s.size(), '\0');
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<char>(lower[static_cast<unsigned char>(s[i])]);
    return out;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where needle first occurs in [from, to) of hay, or npos.
size_t FindBytes(std::string_view hay, std::string_view needle, size_t from, size_t to) {
    // An empty needle is never found, and a range shorter than the needle, or one that starts at
    // the end, stops here before memmem is called.
    if (needle.empty() || to < from + needle.size()) return std::string::npos;
    const void* p = ::memmem(hay.data() + from, to - from, needle.data(), needle.size());
    // The offset counts from the start of hay, not from the start of the range.
    return p ? static_cast<size_t>(static_cast<const char*>(p) - hay.data()) : std::string::npos;
}

// The line of text holding [at, at + length), cut at words to a readable length around it;
// an ellipsis marks where it was cut.
void CutLine(const std::string& text, size_t at, size_t length, TNoteHit& hit) {
    size_t lineBegin = at, lineEnd = at + length;
    while (lineBegin > 0 && text[lineBegin - 1] != '\n' && text[lineBegin - 1] != '\r')
        --lineBegin;
    while (lineEnd < text.size() && text[lineEnd] != '\n' && text[lineEnd] != '\r')
        ++lineEnd;
    size_t begin = lineBegin, end = lineEnd;
    if (at - lineBegin > TNoteIndex::LineLead) {
        // Starts LineLead bytes before the match, then moves on past the next space so as not to
        // open with half a word. If LineLead were 10 and the match at 50, begin would be 40, and a
        // space at 43 would make it 44. Without a space before the match the word is cut.
        begin = at - TNoteIndex::LineLead;
        const size_t space = text.find(' ', begin);
        if (space != std::string::npos && space < at) begin = space + 1;
    }
    // The match always fits in whole, even if it reaches beyond LineMax. The end then moves back
    // to a space only if that space lies behind the match.
    const size_t room = begin + std::max(TNoteIndex::LineMax, at + length - begin);
    if (end > room) {
        end = room;
        const size_t space = text.rfind(' ', end);
        if (space != std::string::npos && space > at + length) end = space;
    }
    // The ellipsis character in code page 1252, a single byte.
    const std::string ellipsis = "\x85";
    hit.Line = (begin > lineBegin ? ellipsis : "") + text.substr(begin, end - begin) +
               (end < lineEnd ? ellipsis : "");
    // The match's place within hit.Line, shifted by the leading ellipsis if there is one: a match
    // at 50 in a line cut at 44 is at 6 + 1 = 7.
    hit.LineMatch = at - begin + (begin > lineBegin ? ellipsis.size() : 0);
}

} // namespace

// Splits at runs of blanks, tabs and line breaks, so " red  fox" gives "red" and "fox" and a blank
// query gives no words. Repeated words stay repeated.
std::vector<std::string> QueryWords(std::string_view query) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < query.size()) {
        while (i < query.size() && IsSpace(query[i]))
            ++i;
        const size_t start = i;
        while (i < query.size() && !IsSpace(query[i]))
            ++i;
        if (i > start) words.emplace_back(query.substr(start, i - start));
    }
    return words;
}

// Layers already held are moved over with their texts and stamps, so changing the choice doesn't
// reread them. Those not listed are dropped, and the new order becomes the search order.
void TNoteIndex::SetLayers(const std::vector<std::string>& files) {
    std::vector<Layer> kept;
    for (const std::string& f : files) {
        auto old = std::find_if(layers_.begin(), layers_.end(), [&](const Layer& l) { return l.File == f; });
        if (old != layers_.end()) {
            kept.push_back(std::move(*old));
        } else {
            kept.emplace_back();
            kept.back().File = f;
        }
    }
    layers_ = std::move(kept);
}

// A file whose size can't be read gets an empty stamp. Two of these are equal, so a file that
// stays missing doesn't cause a new read each time.
TNoteIndex::Stamp TNoteIndex::StampOf(const std::string& file) {
    std::error_code ec;
    Stamp s;
    s.Size = std::filesystem::file_size(file, ec);
    if (ec) return {};
    s.Time = std::filesystem::last_write_time(file, ec);
    return s;
}

void TNoteIndex::Refresh() {
    for (Layer& l : layers_) {
        const Stamp block = StampOf(l.File), contents = StampOf(NoteContentsFile(l.File));
        // Read is false only for a layer not loaded yet, which makes sure of a first attempt even
        // if its files are missing.
        if (l.Read && block == l.Block && contents == l.Contents) continue;
        // These stamps were taken before reading, so a file written to during Load differs from
        // them at the next Refresh and is read again.
        l.Block = block;
        l.Contents = contents;
        Load(l);
    }
}

void TNoteIndex::Load(Layer& l) {
    // Empties all but file name and stamps and sets Read at once. A layer that fails to load is
    // therefore not tried again until one of its files changes.
    l = Layer{l.File, l.Block, l.Contents, true, {}, {}, {}, {}, {}, {}, {}};
    try {
        std::string topic, text;
        for (const NoteTopic& t : ReadTopics(l.File)) {
            // Comes before the pushes, so that an exception from it leaves the parallel vectors at
            // equal length.
            ReadNote(l.File, t.Number, topic, text);
            l.Numbers.push_back(t.Number);
            l.FoldedTopics.push_back(Folded(topic));
            l.Topics.push_back(topic);
            l.Starts.push_back(l.Folded.size());
            l.Folded += Folded(text);
            // The zero byte keeps a match from running from one note into the next. Texts "ab" and
            // "cde" are stored as "ab\0cde\0" with Starts 0, 3 and, from the closing push, 7.
            l.Folded += '\0';
            l.Texts.push_back(std::move(text));
        }
    } catch (const std::exception& e) {
        // A damaged layer answers with the notes read before the damage, and says so.
        l.Problem = e.what();
    }
    // Added after a failure too: the end of note i is taken from Starts[i + 1], so Starts must
    // have one entry more than there are notes.
    l.Starts.push_back(l.Folded.size());
}

std::vector<std::pair<std::string, std::string>> TNoteIndex::Problems() const {
    std::vector<std::pair<std::string, std::string>> problems;
    for (const Layer& l : layers_)
        if (!l.Problem.empty()) problems.emplace_back(l.File, l.Problem);
    return problems;
}

size_t TNoteIndex::NoteCount() const {
    size_t n = 0;
    for (const Layer& l : layers_)
        n += l.Numbers.size();
    return n;
}

// Appends the layer's notes that hold every word, each in topic or text. The words must be folded
// already and not empty, since the longest is taken without a check; Find sees to both.
void TNoteIndex::FindIn(uint32_t layer, const std::vector<std::string>& words, const std::string& whole,
                        std::vector<Found>& found) const {
    const Layer& l = layers_[layer];
    const std::string_view all(l.Folded);
    // The longest word is the rarest: scanning for it leaves the fewest notes to check.
    const std::string& scan =
        *std::max_element(words.begin(), words.end(),
                          [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    auto consider = [&](size_t i) {
        // One less than the next start leaves out the zero byte.
        const size_t begin = l.Starts[i], end = l.Starts[i + 1] - 1;
        size_t inTopic = 0;
        for (const std::string& w : words) {
            const bool topic = l.FoldedTopics[i].find(w) != std::string::npos;
            if (!topic && FindBytes(all, w, begin, end) == std::string::npos) return;
            inTopic += topic;
        }
        // For the query "red fox": topic "red fox" ranks 0, "fox and red" 1, "red hen" with fox in
        // its text 2, and a note with both words only in its text 3.
        const int rank = l.FoldedTopics[i] == whole ? 0 : inTopic == words.size() ? 1 : inTopic ? 2 : 3;
        found.push_back({layer, static_cast<uint32_t>(i), rank});
    };
    const size_t first = found.size();
    // Notes whose topic holds the scanned word, then those whose text does, each once.
    std::vector<bool> seen(l.Numbers.size(), false);
    for (size_t i = 0; i < l.Numbers.size(); ++i)
        if (l.FoldedTopics[i].find(scan) != std::string::npos) {
            seen[i] = true;
            consider(i);
        }
    for (size_t at = FindBytes(all, scan, 0, all.size()); at != std::string::npos;) {
        // The last start not behind the match belongs to its note. With Starts 0, 3, 7 a match at
        // 4 gives upper_bound index 2, so note 1.
        const size_t i =
            static_cast<size_t>(std::upper_bound(l.Starts.begin(), l.Starts.end(), at) - l.Starts.begin()) -
            1;
        if (!seen[i]) consider(i);
        at = FindBytes(all, scan, l.Starts[i + 1], all.size()); // on to the next note
    }
    // Topic matches were added before text matches, so note order is restored here, only for the
    // entries this layer added.
    std::sort(found.begin() + static_cast<std::ptrdiff_t>(first), found.end(),
              [](const Found& a, const Found& b) { return a.Index < b.Index; });
}

TNoteHit TNoteIndex::HitOf(const Found& f, const std::string& firstWord) const {
    const Layer& l = layers_[f.Layer];
    TNoteHit hit;
    hit.Layer = l.File;
    hit.Note = l.Numbers[f.Index];
    hit.Topic = l.Topics[f.Index];
    hit.Rank = f.Rank;
    const size_t begin = l.Starts[f.Index];
    // Only the query's first word is marked. If it stands just in the topic, the hit shows the
    // first line of the text instead.
    const size_t at = FindBytes(l.Folded, firstWord, begin, l.Starts[f.Index + 1] - 1);
    if (at != std::string::npos) {
        hit.Start = at - begin;
        hit.Length = firstWord.size();
        CutLine(l.Texts[f.Index], hit.Start, hit.Length, hit);
    } else {
        CutLine(l.Texts[f.Index], 0, 0, hit);
    }
    return hit;
}

// count receives the number of all matching notes, which may exceed the limit on those returned; a
// blank query gives 0 and no hits.
std::vector<TNoteHit> TNoteIndex::Find(std::string_view query, size_t limit, size_t* count) const {
    if (count) *count = 0;
    std::vector<std::string> words = QueryWords(Folded(query));
    if (words.empty()) return {};
    // The folded words joined by single blanks, so "Red   Fox" still equals the topic "red fox"
    // for rank 0.
    std::string whole;
    for (const std::string& w : words)
        whole += (whole.empty() ? "" : " ") + w;
    std::vector<Found> found;
    for (uint32_t l = 0; l < layers_.size(); ++l)
        FindIn(l, words, whole, found);
    // Layers are searched in order and notes in number order, so a stable sort by rank
    // keeps that order within a rank.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.Rank < b.Rank; });
    if (count) *count = found.size();
    std::vector<TNoteHit> hits;
    hits.reserve(std::min(limit, found.size()));
    for (size_t i = 0; i < found.size() && i < limit; ++i)
        hits.push_back(HitOf(found[i], words.front()));
    return hits;
}

} // namespace tsy
