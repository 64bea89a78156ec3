#pragma once
// Find in Notes: which notes of a set of note layers hold every word of a query, case
// ignored. The notes are kept in memory, each layer read again when its files change.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tsy {

struct TNoteHit {
    std::string Layer; // the block file, as given to the index
    uint16_t Note = 0;
    std::string Topic;
    // How well the topic answers: 0 it is the query, 1 it holds every word, 2 some, 3 none.
    int Rank = 3;
    // The first match of the query's first word in the stored text (Length 0: only the
    // topic holds it).
    size_t Start = 0;
    size_t Length = 0;
    // The line of text around that match (or the text's first line), and where the match
    // stands in it.
    std::string Line;
    size_t LineMatch = 0;
};

// How many hits Find in Notes lists.
constexpr size_t NoteHitsListed = 500;

// The words of a query: split at white space, empty words dropped.
std::vector<std::string> QueryWords(std::string_view query);

class TNoteIndex {
  public:
    // The layers to search, in order; a layer already read is kept.
    void SetLayers(const std::vector<std::string>& files);
    // Reads again every layer whose files have changed (or are new) since they were read.
    // A layer that cannot be read counts as empty.
    void Refresh();
    // The notes holding every word of query (Windows-1252), in the topic or the text: best
    // topics first, then by layer and note number. At most limit hits; found (when given)
    // counts them all.
    std::vector<TNoteHit> Find(std::string_view query, size_t limit = SIZE_MAX,
                               size_t* found = nullptr) const;
    // Stored notes in the index.
    size_t NoteCount() const;
    // The layers that could not be read to their end, with the error that stopped them.
    std::vector<std::pair<std::string, std::string>> Problems() const;

    // How a line of text around a match is cut: at most this many bytes before the match,
    // and about this many in all.
    static constexpr size_t LineLead = 40;
    static constexpr size_t LineMax = 120;

  private:
    struct Stamp {
        std::uintmax_t Size = 0;
        std::filesystem::file_time_type Time{};
        bool operator==(const Stamp&) const = default;
    };
    struct Layer {
        std::string File;
        Stamp Block, Contents;
        bool Read = false;
        std::vector<uint16_t> Numbers;
        std::vector<std::string> Topics, FoldedTopics, Texts;
        // Every text folded to lower case, each followed by a zero byte; Starts[i] is where
        // note i's begins, with one more entry for the end.
        std::string Folded;
        std::vector<size_t> Starts;
        std::string Problem; // why reading stopped early ("" read to the end)
    };
    static Stamp StampOf(const std::string& file);
    static void Load(Layer& layer);
    // A note found, before it is written out as a hit.
    struct Found {
        uint32_t Layer;
        uint32_t Index; // in the layer's lists
        int Rank;
    };
    void FindIn(uint32_t layer, const std::vector<std::string>& words, const std::string& whole,
                std::vector<Found>& found) const;
    TNoteHit HitOf(const Found& f, const std::string& firstWord) const;

    std::vector<Layer> layers_;
};

} // namespace tsy
