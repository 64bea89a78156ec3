#pragma once
// What the scans keep of a layer file between operations: a copy of its index entries and a
// grid over where they lie, so that a scan looks at the entries near its query instead of
// every entry of the layer. One per file, shared by every open of it in the process, and
// trusted only while the file's stamp is the one it was read at.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "mapstore/Geometry.h"
#include "platform/FileStream.h"

namespace tsy {

struct TMapFileHeader;

namespace raw {
class ExtentScaler;
}

// A set of entry numbers 1..65535, walked in either order.
class TEntrySet {
public:
    void Clear() { words_.fill(0); }
    void Add(uint16_t n) { words_[n / 64] |= uint64_t{1} << (n % 64); }
    // The least member at or after n, 0 when there is none.
    uint16_t AtOrAfter(unsigned n) const;
    // The greatest member at or before n, 0 when there is none.
    uint16_t AtOrBefore(unsigned n) const;

private:
    std::array<uint64_t, 1024> words_{};
};

class TLayerIndex {
public:
    // entries holds the header's Count entries, 43 bytes each, in entry order.
    TLayerIndex(const FileStamp& stamp, const TMapFileHeader& header, std::vector<uint8_t> entries);

    bool Describes(const FileStamp& stamp, const TMapFileHeader& header) const;
    const uint8_t* Entry(uint16_t n) const { return entries_.data() + (n - 1u) * size_t{TObjEntry::Size}; }

    // Adds every live entry that may meet q: one of a world extent whose bounds meet it, one of
    // a pixel extent whose point lies within the greatest such extent of the layer, scaled
    // as MayMeet scales it, of q.
    void AddMayMeet(const TLongRect& q, const raw::ExtentScaler& scale, TEntrySet& out) const;
    // Adds every live entry that a search for the node nearest c, closer than best, may take:
    // one of a world extent meeting q, a point kind whose anchor lies closer than best on
    // either axis. False (nothing added) when the distance to some point could overflow,
    // which the search reports: it must then see every entry.
    bool AddNearNodes(TLongPoint c, int32_t best, const TLongRect& q, TEntrySet& out) const;
    void AddLive(TEntrySet& out) const;

private:
    // Cells over the layer's extent, each listing the entries that reach into it in increasing
    // order; values beyond the extent fall in the edge cells.
    struct Grid {
        int64_t X0 = 0, Y0 = 0, SpanX = 1, SpanY = 1;
        int Cells = 1; // across and down
        std::vector<uint32_t> Start;
        std::vector<uint16_t> Items;
        int CellX(int64_t x) const;
        int CellY(int64_t y) const;
        void Add(int64_t l, int64_t t, int64_t r, int64_t b, TEntrySet& out) const;
        // True when the rectangle reaches into every cell.
        bool Covers(int64_t l, int64_t t, int64_t r, int64_t b) const;
    };
    void Build();

    FileStamp stamp_;
    int32_t count_ = 0;
    std::array<int32_t, 1024> blockPos_{};
    std::vector<uint8_t> entries_;
    Grid world_, points_;
    std::vector<uint16_t> wide_; // world-extent entries across too many cells, always added
    std::vector<uint16_t> live_;
    int64_t pixelReach_ = 0; // the greatest pixel extent MayMeet scales
    TLongRect pointBox_ = EmptyExtent(); // the points of the pixel-extent entries
};

// The index of the layer file open in stream, header as read at its opening: the kept one
// when it still describes the file, else read now. Null when the file changed too recently
// for its stamp to be trusted or its index cannot all be read: the scan then reads the file.
std::shared_ptr<const TLayerIndex> LayerIndexFor(FileStream& stream, const TMapFileHeader& header);

} // namespace tsy
