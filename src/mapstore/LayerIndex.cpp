/*
 * Finds which entries of a map layer may matter to a rectangle or nearest-node query without
 * visiting the whole layer. LayerIndexFor hands out a shared index from a process-wide map keyed
 * by device and inode, or reads the entries and constructs a new one. Build then sorts the live
 * entries into two grids, one of world-extent boxes and one of pixel-extent points. Queries turn a
 * rectangle into cell ranges and collect what those cells list in a TEntrySet, which absorbs
 * duplicates and yields numbers in order. The results are candidates, so a caller still has to
 * test each one.
 */
#include "mapstore/LayerIndex.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <ctime>
#include <map>
#include <mutex>

#include "mapstore/MapDatabase.h"
#include "mapstore/MapDatabaseRaw.h"
#include "platform/Errors.h"

namespace tsy {

uint16_t TEntrySet::AtOrAfter(unsigned n) const {
    for (unsigned w = n / 64; w < words_.size(); ++w) {
        uint64_t bits = words_[w];
        // Only the first word is masked: for n = 70 this clears bits 0 to 5 of word 1, so 64 to 69
        // are skipped.
        if (w == n / 64) bits &= ~uint64_t{0} << (n % 64);
        if (bits) return static_cast<uint16_t>(w * 64 + static_cast<unsigned>(std::countr_zero(bits)));
    }
    return 0;
}

uint16_t TEntrySet::AtOrBefore(unsigned n) const {
    // Clamped to the last bit, since words_ would otherwise be read past its end.
    if (n >= words_.size() * 64) n = words_.size() * 64 - 1;
    for (unsigned w = n / 64 + 1; w-- > 0;) {
        uint64_t bits = words_[w];
        // With n % 64 at 63 the shift would be by 64, which is undefined; the whole word counts
        // then, so no mask is needed.
        if (w == n / 64 && n % 64 != 63) bits &= (uint64_t{1} << (n % 64 + 1)) - 1;
        if (bits) return static_cast<uint16_t>(w * 64 + 63 - static_cast<unsigned>(std::countl_zero(bits)));
    }
    return 0;
}

namespace {

// A world-extent entry across more cells than this is listed once rather than in each.
constexpr int64_t kWideCells = 64;

struct Box {
    int64_t l, t, r, b;
};

// Where a pixel-extent entry sits and how far MayMeet lets it reach (before scaling).
TLongPoint PixelPoint(const uint8_t* p) {
    return raw::Kind(p) == okLabel ? TLongPoint{raw::Bounds(p).Left, raw::Bounds(p).Top} : raw::Anchor(p);
}

// Each case measures the same length that ScaleEntryExtentWith passes to toWorld. A symbol is
// doubled there before scaling, so an anchor at 100 with a right edge at 108 gives 16.
int64_t PixelReach(const uint8_t* p) {
    const TLongRect b = raw::Bounds(p);
    const TLongPoint a = raw::Anchor(p);
    switch (raw::Kind(p)) {
    case okLabel:
        return std::max(std::llabs(int64_t{b.Right} - b.Left), std::llabs(int64_t{b.Bottom} - b.Top));
    case okSymbol:
        return std::llabs((int64_t{b.Right} - a.X) * 2);
    default:
        return std::max(std::llabs(int64_t{b.Right} - a.X), std::llabs(int64_t{b.Bottom} - a.Y));
    }
}

Box WorldBox(const uint8_t* p) {
    const TLongRect b = raw::Bounds(p);
    return {std::min(b.Left, b.Right), std::min(b.Top, b.Bottom), std::max(b.Left, b.Right),
            std::max(b.Top, b.Bottom)};
}

// Values outside the span land in the first or last cell. With origin 0, span 100 and 4 cells, 50
// gives cell 2 and 100 gives 4, cut to 3. The result never falls as v grows, so overlapping ranges
// share at least one cell.
int CellOf(int64_t v, int64_t origin, int64_t span, int cells) {
    if (v <= origin) return 0;
    return static_cast<int>(std::min<int64_t>((v - origin) * cells / span, cells - 1));
}

} // namespace

int TLayerIndex::Grid::CellX(int64_t x) const { return CellOf(x, X0, SpanX, Cells); }
int TLayerIndex::Grid::CellY(int64_t y) const { return CellOf(y, Y0, SpanY, Cells); }

void TLayerIndex::Grid::Add(int64_t l, int64_t t, int64_t r, int64_t b, TEntrySet& out) const {
    const int x0 = CellX(std::min(l, r)), x1 = CellX(std::max(l, r));
    const int y0 = CellY(std::min(t, b)), y1 = CellY(std::max(t, b));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const size_t c = static_cast<size_t>(y) * Cells + x;
            for (uint32_t i = Start[c]; i < Start[c + 1]; ++i) out.Add(Items[i]);
        }
}

// Reaching the edge cells is enough, even if the rectangle stops short of the extent. An empty
// grid keeps its single cell and is covered by any rectangle.
bool TLayerIndex::Grid::Covers(int64_t l, int64_t t, int64_t r, int64_t b) const {
    return CellX(std::min(l, r)) == 0 && CellX(std::max(l, r)) == Cells - 1 && CellY(std::min(t, b)) == 0 &&
           CellY(std::max(t, b)) == Cells - 1;
}

TLayerIndex::TLayerIndex(const FileStamp& stamp, const TMapFileHeader& header, std::vector<uint8_t> entries)
    : stamp_(stamp), count_(header.Count), blockPos_(header.BlockPos), entries_(std::move(entries)) {
    Build();
}

// The header's extent and zoom limits are not compared, because nothing in the index is built from
// them.
bool TLayerIndex::Describes(const FileStamp& stamp, const TMapFileHeader& header) const {
    return stamp == stamp_ && header.Count == count_ && header.BlockPos == blockPos_;
}

void TLayerIndex::Build() {
    struct Placed {
        uint16_t n;
        Box box;
    };
    std::vector<Placed> world, points;
    // The counter is wider than an entry number, as a 16-bit one would wrap at a count of 65535
    // and never end.
    for (int32_t n = 1; n <= count_; ++n) {
        const uint8_t* p = Entry(static_cast<uint16_t>(n));
        if (raw::DataPos(p) <= 0) continue; // a dead entry is never eligible
        const auto k = static_cast<uint16_t>(n);
        live_.push_back(k);
        // The world size of these entries changes with the view's scale, so only their point is
        // placed and the greatest reach is kept to widen queries.
        if (raw::PixelExtent(raw::Kind(p))) {
            const TLongPoint a = PixelPoint(p);
            points.push_back({k, {a.X, a.Y, a.X, a.Y}});
            pixelReach_ = std::max(pixelReach_, PixelReach(p));
            pointBox_ = {std::min(pointBox_.Left, a.X), std::min(pointBox_.Top, a.Y),
                         std::max(pointBox_.Right, a.X), std::max(pointBox_.Bottom, a.Y)};
        } else {
            world.push_back({k, WorldBox(p)});
        }
    }
    const auto fill = [](Grid& g, const std::vector<Placed>& items, std::vector<uint16_t>* wide) {
        if (items.empty()) {
            // Two zero offsets describe one cell without items, so Add needs no special case for
            // an empty grid.
            g.Start.assign(2, 0);
            return;
        }
        Box ext{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
        for (const Placed& e : items)
            ext = {std::min(ext.l, e.box.l), std::min(ext.t, e.box.t), std::max(ext.r, e.box.r),
                   std::max(ext.b, e.box.b)};
        // About four entries to a cell.
        g.Cells = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(items.size()) / 4)), 1, 256);
        // The added 1 keeps the far edge inside the last cell and the span above zero when all
        // entries share one coordinate.
        g.X0 = ext.l, g.Y0 = ext.t, g.SpanX = ext.r - ext.l + 1, g.SpanY = ext.b - ext.t + 1;
        const size_t cells = static_cast<size_t>(g.Cells) * g.Cells;
        g.Start.assign(cells + 1, 0);
        // Twice over the entries: first counting each cell's entries, then placing them.
        for (int pass = 0; pass < 2; ++pass) {
            // Used in the second pass only, as the next free slot of each cell.
            std::vector<uint32_t> at(g.Start.begin(), g.Start.end() - 1);
            for (const Placed& e : items) {
                const int x0 = g.CellX(e.box.l), x1 = g.CellX(e.box.r), y0 = g.CellY(e.box.t), y1 = g.CellY(e.box.b);
                if (wide && int64_t{x1 - x0 + 1} * (y1 - y0 + 1) > kWideCells) {
                    if (pass == 0) wide->push_back(e.n);
                    continue;
                }
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x) {
                        const size_t c = static_cast<size_t>(y) * g.Cells + x;
                        // Counting one place ahead lets the running sum below turn counts into
                        // offsets: 2, 0 and 3 entries give Start 0, 2, 2, 5.
                        if (pass == 0) ++g.Start[c + 1];
                        else g.Items[at[c]++] = e.n;
                    }
            }
            if (pass == 0) {
                for (size_t c = 0; c < cells; ++c) g.Start[c + 1] += g.Start[c];
                g.Items.resize(g.Start[cells]);
            }
        }
    };
    fill(world_, world, &wide_);
    fill(points_, points, nullptr);
}

void TLayerIndex::AddMayMeet(const TLongRect& q, const raw::ExtentScaler& scale, TEntrySet& out) const {
    // The layer's greatest reach stands in for each entry's own, so small symbols some way off q
    // are added too.
    const int64_t d = scale.AtMost(pixelReach_) + 1;
    const int64_t l = std::min(q.Left, q.Right), r = std::max(q.Left, q.Right);
    const int64_t t = std::min(q.Top, q.Bottom), b = std::max(q.Top, q.Bottom);
    // A view of the whole layer takes every entry: listing them once beats visiting each cell.
    if (world_.Covers(l, t, r, b) && points_.Covers(l - d, t - d, r + d, b + d)) {
        AddLive(out);
        return;
    }
    world_.Add(q.Left, q.Top, q.Right, q.Bottom, out);
    for (uint16_t n : wide_) out.Add(n);
    points_.Add(l - d, t - d, r + d, b + d, out);
}

bool TLayerIndex::AddNearNodes(TLongPoint c, int32_t best, const TLongRect& q, TEntrySet& out) const {
    if (!points_.Items.empty()) {
        // Distance to the farther side on each axis; their sum bounds the Manhattan distance to
        // every point. It is checked before anything is added, so a false return leaves out
        // untouched.
        const auto far = [](int64_t v, int64_t lo, int64_t hi) { return std::max(std::llabs(v - lo), std::llabs(v - hi)); };
        if (far(c.X, pointBox_.Left, pointBox_.Right) + far(c.Y, pointBox_.Top, pointBox_.Bottom) > INT32_MAX)
            return false;
    }
    world_.Add(q.Left, q.Top, q.Right, q.Bottom, out);
    for (uint16_t n : wide_) out.Add(n);
    if (best > 0) {
        // Closer than best means at most best - 1 on each axis: best 10 searches 9 either way. The
        // corners of that square are farther than best, so distances still need checking.
        const int64_t d = int64_t{best} - 1;
        points_.Add(c.X - d, c.Y - d, c.X + d, c.Y + d, out);
    }
    return true;
}

void TLayerIndex::AddLive(TEntrySet& out) const {
    for (uint16_t n : live_) out.Add(n);
}

namespace {

// A file's index is trusted only once its last change is this old: a change made within the
// clock's granularity of the last one could leave the stamp as it was.
constexpr int64_t kSettledNs = 3'000'000'000;
constexpr size_t kKeptFiles = 32;

// Shared ownership lets a scan go on using an index after it has been dropped from the map.
struct Kept {
    std::shared_ptr<const TLayerIndex> index;
    uint64_t lastUse = 0;
};

// Guards both kept and uses.
std::mutex keptMutex;
std::map<std::pair<uint64_t, uint64_t>, Kept> kept;
uint64_t uses = 0;

int64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// The header's entries, or an empty vector when some cannot be read.
std::vector<uint8_t> ReadEntries(FileStream& s, const TMapFileHeader& h) {
    std::vector<uint8_t> out(static_cast<size_t>(h.Count) * TObjEntry::Size);
    for (int32_t first = 0, b = 0; first < h.Count; first += EntriesPerBlock, ++b) {
        const size_t want = static_cast<size_t>(std::min(EntriesPerBlock, h.Count - first)) * TObjEntry::Size;
        // No block is stored at such a position, so the whole read is given up rather than leaving
        // a gap of zeros.
        if (h.BlockPos[b] <= 0) return {};
        s.Seek(h.BlockPos[b]);
        if (s.ReadSomeDirect(out.data() + static_cast<size_t>(first) * TObjEntry::Size, want) != want) return {};
    }
    return out;
}

} // namespace

std::shared_ptr<const TLayerIndex> LayerIndexFor(FileStream& stream, const TMapFileHeader& header) {
    FileStamp stamp;
    try {
        stamp = stream.Stamp();
    } catch (const EStreamError&) {
        return nullptr;
    }
    const std::pair<uint64_t, uint64_t> key{stamp.Device, stamp.Inode};
    // Held while the entries are read, so simultaneous opens of one file wait and then find the
    // finished index.
    std::lock_guard lock(keptMutex);
    auto it = kept.find(key);
    if (it != kept.end() && it->second.index->Describes(stamp, header)) {
        it->second.lastUse = ++uses;
        return it->second.index;
    }
    if (it != kept.end()) kept.erase(it);
    // A modification time ahead of the clock gives a negative age and is refused as well.
    if (NowNs() - stamp.ModifiedNs < kSettledNs || header.Count <= 0) return nullptr;
    std::vector<uint8_t> entries = ReadEntries(stream, header);
    if (entries.empty()) return nullptr;
    if (kept.size() >= kKeptFiles)
        kept.erase(std::min_element(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        }));
    auto index = std::make_shared<const TLayerIndex>(stamp, header, std::move(entries));
    kept[key] = {index, ++uses};
    return index;
}

} // namespace tsy
