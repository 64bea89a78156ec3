// The scans over a layer's index: painting, hit testing and the nearest node. They read the
// 43-byte entries and build an object only where its geometry is needed.
#include <algorithm>
#include <array>
#include <limits>

#include "mapstore/MapDatabase.h"
#include "mapstore/MapDatabaseRaw.h"
#include "platform/Errors.h"

namespace tsy {

namespace {
// The measured size of this one string stands for the size of each object's name, so a pass can
// test name boxes without reading names from the records.
const char* const kNameSample = "YpWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";

int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// A difference or sum of world values that must fit 32 bits.
int32_t Checked(int64_t v) {
    // Callers subtract or add in 64 bits first: 2,000,000,000 minus -2,000,000,000 arrives as
    // 4,000,000,000 and throws instead of wrapping.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) throw ERangeError();
    return static_cast<int32_t>(v);
}

// Halving before adding keeps the sum within 32 bits. Each half drops its remainder, so edges 5
// and 3 give 2 + 1 = 3, not 4.
TLongPoint Centre(const TLongRect& r) { return {r.Right / 2 + r.Left / 2, r.Bottom / 2 + r.Top / 2}; }

bool IsLineKind(uint8_t kind) { return kind == okLine || kind == okRegion; }

// Index blocks at most this far apart make a quarter or more of the bytes between them: a
// forward pass reads them, and the records in between, a buffer's worth at a time rather
// than a block and then each record by itself.
constexpr int64_t kDenseBlockSpacing = 4 * int64_t{IndexBlockSize};

// RectsMeet without a branch per edge: in a scan over entries spread at random, the edge
// tests are a coin toss and mispredicted branches cost more than the tests.
inline bool Meet(const TLongRect& a, const TLongRect& b) {
    // The single & evaluates all four tests without branching. Edges count as part of a rectangle:
    // one ending at 10 meets one starting at 10.
    return (b.Right >= a.Left) & (a.Right >= b.Left) & (b.Bottom >= a.Top) & (a.Bottom >= b.Top);
}

// Entry n's bytes in the cached block of a pass, or null when they are not there.
inline const uint8_t* InCachedBlock(const std::array<uint8_t, IndexBlockSize>& block, int blockNo, size_t len,
                                    uint16_t n) {
    // Entry numbers start at 1. For n = 0 this wraps to a huge value, which the next line rejects
    // before using it.
    const unsigned i = n - 1u;
    if (n == 0 || static_cast<int>(i / EntriesPerBlock) != blockNo) return nullptr;
    const size_t off = (i % EntriesPerBlock) * TObjEntry::Size;
    // A block may be cached only in part, so the whole entry must lie within len: the third entry
    // of a block covers bytes 86 to 128 and needs a len of at least 129.
    return off + TObjEntry::Size <= len ? block.data() + off : nullptr;
}

} // namespace

bool TMapDatabase::Eligible(const uint8_t* p) const {
    // Levels and PlayerView come from BeginScan, so it must have run before any of the scans. An
    // entry without a data position is skipped on every level.
    return raw::DataPos(p) > 0 && Levels.Has(raw::Level(p)) && !(PlayerView && raw::GMOnly(p) != 0);
}

// Stores the query and filters that the scans below work from, and reads no entries itself.
void TMapDatabase::BeginScan(const TLongRect& queryRect, const TViewTransform& view, int8_t otherLevel,
                             bool playerView, bool showNames, Canvas* canvas) {
    // Tested before any member changes, so a rejected view leaves the previous scan settings
    // intact.
    if (view.ScaleNum <= 0 || view.ScaleDen <= 0) throw ERangeError();
    Cursor = 1;
    PassStarted = false;
    QueryRect = queryRect;
    ScanView = view;
    PlayerView = playerView;
    ShowNames = showNames;
    Levels = {};
    Levels.Include(view.Level);
    Levels.Include(otherLevel);
    NameW = NameH = 0;
    if (showNames) {
        // Without a canvas the name size stays 0 by 0, and QueryScreen is still set.
        // NextPaintObject uses QueryScreen only while ShowNames is on, so it is not refreshed
        // otherwise.
        if (canvas) {
            NameW = Clamp16(canvas->TextWidth(kNameSample));
            NameH = Clamp16(canvas->TextHeight(kNameSample));
        }
        const ScreenPoint lt = WorldPointToScreen({queryRect.Left, queryRect.Top}, view);
        const ScreenPoint rb = WorldPointToScreen({queryRect.Right, queryRect.Bottom}, view);
        QueryScreen = {lt.x, lt.y, rb.x, rb.y};
    }
}

raw::ExtentScaler& TMapDatabase::ScalerFor(const TViewTransform& view) {
    // The scaler is kept between calls and replaced only when the view differs. A reference
    // returned earlier is dangling once another view is asked for.
    if (!Scaler || !(Scaler->View() == view)) Scaler = std::make_unique<raw::ExtentScaler>(view);
    return *Scaler;
}

// Fills Candidates through add, which returns false to turn the index down. Index then ends up
// null, and that is what makes ScanEntry step through every entry instead of the candidates. The
// set is kept and cleared, not rebuilt, for each pass.
template <class Add> bool TMapDatabase::UseIndex(Add&& add) {
    Index = Stream ? LayerIndexFor(*Stream, Header) : nullptr;
    if (!Index) return false;
    if (!Candidates) Candidates = std::make_unique<TEntrySet>();
    Candidates->Clear();
    if (!add(*Index, *Candidates)) Index.reset();
    return Index != nullptr;
}

// With an index, k is moved to the nearest candidate in the scan's direction, so callers must use
// the updated k. Without one, k stays put and the caller's own step of one visits each entry. The
// result may point into CachedBlock, so decode what is needed before reading a record.
const uint8_t* TMapDatabase::ScanEntry(uint16_t& k, bool forwards) {
    if (Index) {
        k = forwards ? Candidates->AtOrAfter(k) : Candidates->AtOrBefore(k);
        if (k == 0 || k > Header.Count) return nullptr;
        // The records a pass reads push the entries out of the cache; fetch those ahead.
        constexpr int kAhead = 8;
        // Computed as int so that going backwards from entry 3 gives -5, which the range test
        // drops, rather than a wrapped entry number. The guess is by entry number; that entry need
        // not be a candidate.
        const int ahead = forwards ? k + kAhead : k - kAhead;
        if (ahead >= 1 && ahead <= Header.Count) __builtin_prefetch(Index->Entry(static_cast<uint16_t>(ahead)));
        return Index->Entry(k);
    }
    // Most entries of a scan come from the cached block; EntryBytes reads the others.
    const bool exists = k != 0 && k <= Header.Count && Stream;
    if (const uint8_t* q = exists ? InCachedBlock(CachedBlock, CachedBlockNo, CachedLen, k) : nullptr) return q;
    if (exists && forwards) {
        // Reached only when entry k is not in the cached block. For the last block, next is 0 and
        // fails the test below, as does a following block stored earlier in the file.
        const int b = (k - 1) / EntriesPerBlock;
        const int64_t at = Header.BlockPos[b], next = b + 1 < MaxBlocks ? Header.BlockPos[b + 1] : 0;
        if (at > 0 && next > at && next - at <= kDenseBlockSpacing) {
            ReadAhead = raw::kFullReadAhead;
            Stream->SetReadAhead(ReadAhead);
        }
    }
    return EntryBytes(k);
}

// Delivers one object per call in ascending entry order and leaves Cursor just past it. The
// candidates are chosen on the first call of a pass, so every call of that pass must be given the
// same view as BeginScan.
bool TMapDatabase::NextPaintObject(const TViewTransform& view, uint16_t& n, std::unique_ptr<TMapObj>& obj) {
    n = 0;
    raw::ExtentScaler& scale = ScalerFor(view);
    if (!PassStarted) {
        PassStarted = true;
        UseIndex([&](const TLayerIndex& index, TEntrySet& out) {
            if (ShowNames) index.AddLive(out); // any entry's name may be in view
            else index.AddMayMeet(QueryRect, scale, out);
            return true;
        });
    }
    // MayMeet is the cheap first test and Meet on the scaled bounds decides. With names shown
    // MayMeet is bypassed, since a name can reach into the query while its object lies outside.
    while (const uint8_t* p = ScanEntry(Cursor, true)) {
        // Entries are tested on their bytes; only one that is taken is decoded.
        if (Eligible(p) && (ShowNames || raw::MayMeet(p, scale, QueryRect))) {
            const uint8_t kind = raw::Kind(p);
            const TLongRect bounds = raw::ScaledBounds(p, scale);
            bool taken = Meet(QueryRect, bounds);
            if (!taken && ShowNames) {
                TObjEntry e = raw::Decode(p);
                e.Bounds = bounds;
                taken = ScreenRectsMeet(QueryScreen, NameRect(e, NameW, NameH, ScanView));
            }
            // An entry of a kind without a class has nothing to draw.
            if (auto o = taken ? CreateByKind(kind) : nullptr) {
                o->Entry = raw::Decode(p);
                // The object carries the scaled bounds that were tested, not those stored in the
                // entry.
                o->Entry.Bounds = bounds;
                ReadObjectData(*o);
                obj = std::move(o);
                n = Cursor;
                break;
            }
        }
        ++Cursor;
    }
    if (n > 0) {
        ++Cursor;
        return true;
    }
    // The end of a pass rewinds, so the next call starts the same scan again from entry 1.
    Cursor = 1;
    PassStarted = false;
    return false;
}

// The line or region of entry e, or null when its record cannot be read: the scan then
// goes on with the next entry.
static std::unique_ptr<TMapLine> LoadLine(TMapDatabase& db, uint16_t n, const TObjEntry& e) {
    std::unique_ptr<TMapObj> obj;
    try {
        if (!db.LoadObject(n, obj)) return nullptr;
    } catch (const EError&) {
        return nullptr;
    }
    auto* line = dynamic_cast<TMapLine*>(obj.get());
    // Callers index Points from 1 to NodeCount, so a count outside the array's range is treated
    // like an unreadable record.
    if (!line || line->NodeCount < 0 || line->NodeCount > MaxNodes) return nullptr;
    obj.release();
    std::unique_ptr<TMapLine> result(line);
    // The caller's entry replaces the loaded one; from HitTest it holds the scaled bounds.
    result->Entry = e;
    return result;
}

// Walks from the last entry to the first, the reverse of painting, so objects painted later are
// met first. Returns true only for a symbol, label or marker; other hits lower bestDist and set n
// but return false. The caller must set both beforehand, with bestDist as the search limit. It
// shares Cursor, Index and Candidates with NextPaintObject, so it must not run in the middle of a
// paint pass.
bool TMapDatabase::HitTest(const TViewTransform& view, int32_t& bestDist, uint16_t& n) {
    const TLongPoint c = Centre(QueryRect);
    bool found = false;
    raw::ExtentScaler& scale = ScalerFor(view);
    UseIndex([&](const TLayerIndex& index, TEntrySet& out) {
        index.AddMayMeet(QueryRect, scale, out);
        return true;
    });
    Cursor = static_cast<uint16_t>(Header.Count);
    while (Cursor != 0 && !found) {
        const uint8_t* p = ScanEntry(Cursor, false);
        if (!p) break;
        if (Eligible(p) && raw::MayMeet(p, scale, QueryRect)) {
            const TLongRect bounds = raw::ScaledBounds(p, scale);
            if (Meet(QueryRect, bounds)) {
                TObjEntry e = raw::Decode(p);
                e.Bounds = bounds;
                switch (e.Kind) {
                case okRect:
                case okMarkerScaled: {
                    const TLongPoint m = Centre(e.Bounds);
                    const int32_t d = ManhattanDist(m.X, c.X, m.Y, c.Y);
                    // The strict comparison keeps the first entry met on a tie, which is the one
                    // with the higher number.
                    if (d < bestDist) bestDist = d, n = Cursor;
                    break;
                }
                case okLine:
                    if (auto line = LoadLine(*this, Cursor, e)) {
                        // Line points are relative to the anchor, so the centre is shifted once
                        // instead of every point: centre 1000 with anchor 900 becomes 100, and a
                        // point at 80 is 20 away. Only points are measured, not the segments
                        // between them.
                        const int32_t rx = Checked(int64_t{c.X} - e.Anchor.X), ry = Checked(int64_t{c.Y} - e.Anchor.Y);
                        for (int i = 1; i <= line->NodeCount; ++i) {
                            const TLongPoint& pt = line->Points[i];
                            const int32_t d = ManhattanDist(pt.X, rx, pt.Y, ry);
                            if (d < bestDist) bestDist = d, n = Cursor;
                        }
                    }
                    break;
                case 4: // unassigned; treated as a region, though no class can load it
                case okRegion: {
                    const int32_t d = ManhattanDist(e.Anchor.X, c.X, e.Anchor.Y, c.Y);
                    // The distance to the anchor is known without reading the record, so a region
                    // is loaded only if it could win. It must also contain the query centre.
                    if (d < bestDist) {
                        auto region = e.Kind == okRegion ? LoadLine(*this, Cursor, e) : nullptr;
                        if (region && PointInPolygon(c, region->Points.get(), region->NodeCount, e.Anchor))
                            bestDist = d, n = Cursor;
                    }
                    break;
                }
                case okSymbol:
                case okLabel:
                case okMarker:
                    // Ends the scan at once, replacing any n set by a rectangle, line or region
                    // met earlier, however near; bestDist is left as it was.
                    n = Cursor;
                    found = true;
                    break;
                default:
                    break;
                }
            }
        }
        if (!found) --Cursor;
    }
    return found;
}

// Looks for the node closest to the query centre. The outputs are written only when a node beats
// bestDist, so bestDist must come in as the limit and an unchanged value means nothing was found.
void TMapDatabase::NearestNode(const TViewTransform& view, bool includePoints, int32_t& bestDist, uint16_t& n,
                               TObjEntry& entry, TLongPoint& node, uint16_t& nodeIndex) {
    if (view.ScaleNum <= 0 || view.ScaleDen <= 0) throw ERangeError();
    const TLongPoint c = Centre(QueryRect);
    // AddNearNodes may decline, in which case the loop below reads every entry.
    UseIndex([&](const TLayerIndex& index, TEntrySet& out) { return index.AddNearNodes(c, bestDist, QueryRect, out); });
    Cursor = static_cast<uint16_t>(Header.Count);
    while (Cursor != 0) {
        const uint8_t* p = ScanEntry(Cursor, false);
        if (!p) break;
        const uint8_t kind = raw::Kind(p);
        const bool pointKind = kind == okSymbol || kind == okMarker;
        // Symbols and markers store their bounds in pixels, which cannot be compared with the
        // world query, so only bestDist limits them.
        if (Eligible(p) && kind != okLabel && (includePoints || !pointKind) &&
            (pointKind || Meet(QueryRect, raw::Bounds(p)))) {
            if (pointKind) {
                const TLongPoint a = raw::Anchor(p);
                const int32_t d = ManhattanDist(a.X, c.X, a.Y, c.Y);
                if (d < bestDist) {
                    TObjEntry e = raw::Decode(p);
                    n = Cursor;
                    bestDist = d;
                    // The pixel distance from anchor to right edge becomes the half side of a
                    // world square: if 5 pixels come to 40 world units, the box reaches 40 each
                    // way from the anchor.
                    const int64_t h = PixelsToWorld(int64_t{e.Bounds.Right} - e.Anchor.X, view);
                    e.Bounds = {Checked(int64_t{e.Anchor.X} - h), Checked(int64_t{e.Anchor.Y} - h),
                                Checked(int64_t{e.Anchor.X} + h), Checked(int64_t{e.Anchor.Y} + h)};
                    entry = e;
                    node = e.Anchor;
                    nodeIndex = 1;
                }
            } else {
                const TObjEntry e = raw::Decode(p);
                if (e.Kind == okRect || e.Kind == okMarkerScaled) {
                    const TLongRect& b = e.Bounds;
                    // This order fixes the reported nodeIndex: 1 left-top, 2 left-bottom, 3
                    // right-bottom, 4 right-top.
                    const TLongPoint corners[4] = {{b.Left, b.Top}, {b.Left, b.Bottom}, {b.Right, b.Bottom}, {b.Right, b.Top}};
                    for (uint16_t i = 0; i < 4; ++i) {
                        const int32_t d = ManhattanDist(corners[i].X, c.X, corners[i].Y, c.Y);
                        if (d < bestDist) {
                            n = Cursor;
                            bestDist = d;
                            entry = e;
                            node = corners[i];
                            nodeIndex = i + 1;
                        }
                    }
                } else if (IsLineKind(e.Kind)) {
                    if (auto line = LoadLine(*this, Cursor, e)) {
                        const int32_t rx = Checked(int64_t{c.X} - e.Anchor.X), ry = Checked(int64_t{c.Y} - e.Anchor.Y);
                        for (int i = 1; i <= line->NodeCount; ++i) {
                            const TLongPoint& pt = line->Points[i];
                            const int32_t d = ManhattanDist(pt.X, rx, pt.Y, ry);
                            // On a tie the lower index stays, so a closing point that repeats
                            // point 1 is reported as node 1.
                            if (d < bestDist) {
                                n = Cursor;
                                // Adds the anchor back, as the caller gets the node in absolute
                                // world coordinates.
                                node = {Checked(int64_t{pt.X} + e.Anchor.X), Checked(int64_t{pt.Y} + e.Anchor.Y)};
                                bestDist = d;
                                nodeIndex = static_cast<uint16_t>(i);
                                entry = e;
                            }
                        }
                    }
                }
            }
        }
        --Cursor;
    }
}

} // namespace tsy
