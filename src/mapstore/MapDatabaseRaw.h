#pragma once
// Fields of a 43-byte index entry read straight from its bytes, so the scans can reject most
// entries without decoding them. Private to the store.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "mapstore/Geometry.h"
#include "mapstore/Types.h"
#include "platform/Errors.h"

namespace tsy::raw {

// How far the layer's stream reads ahead: little for a record on its own, a buffer's worth
// for a pass through the file.
constexpr size_t kSmallReadAhead = 1024, kFullReadAhead = 64 * 1024;

template <class T> inline T Field(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v); // the targets are little-endian
    return v;
}

inline uint8_t Kind(const uint8_t* e) { return e[0]; }
inline int8_t Level(const uint8_t* e) { return static_cast<int8_t>(e[1]); }
inline TLongPoint Anchor(const uint8_t* e) { return {Field<int32_t>(e + 2), Field<int32_t>(e + 6)}; }
inline TLongRect Bounds(const uint8_t* e) {
    return {Field<int32_t>(e + 10), Field<int32_t>(e + 14), Field<int32_t>(e + 18), Field<int32_t>(e + 22)};
}
inline uint8_t GMOnly(const uint8_t* e) { return e[30]; }
inline int32_t DataPos(const uint8_t* e) { return Field<int32_t>(e + 31); }

inline TObjEntry Decode(const uint8_t* p) {
    TObjEntry e;
    e.Kind = p[0];
    e.Level = static_cast<int8_t>(p[1]);
    e.Anchor = Anchor(p);
    e.Bounds = Bounds(p);
    e.LinkPos = Field<int32_t>(p + 26);
    e.GMOnly = p[30];
    e.DataPos = DataPos(p);
    e.NameDX = Field<int16_t>(p + 35);
    e.NameDY = Field<int16_t>(p + 37);
    e.Reserved = Field<int32_t>(p + 39);
    return e;
}

// Kinds whose stored extent is in pixel units and must be scaled for a view.
inline bool PixelExtent(uint8_t kind) { return kind == okSymbol || kind == okLabel || kind == okMarker; }

// The entry's extent in world units, a pixel extent scaled by toWorld as ScaleEntryExtentWith
// does, without decoding the rest of the entry.
// Flattened: the scans call it for every entry, and the scaling must not cost a call.
template <class ToWorld> [[gnu::flatten]] inline TLongRect ScaledBounds(const uint8_t* p, ToWorld& toWorld) {
    if (!PixelExtent(Kind(p))) return Bounds(p);
    TObjEntry e;
    e.Kind = Kind(p);
    e.Anchor = Anchor(p);
    e.Bounds = Bounds(p);
    ScaleEntryExtentWith(toWorld, e);
    return e.Bounds;
}

// False when entry p's extent, scaled by any ExtentScaler-like toWorld, cannot meet q: a
// pixel extent is bounded from above by a multiply, so most entries far from a small query
// are passed over without scaling them exactly. True means: test exactly.
template <class ToWorld> inline bool MayMeet(const uint8_t* p, const ToWorld& toWorld, const TLongRect& q) {
    const uint8_t kind = Kind(p);
    if (!PixelExtent(kind)) return true;
    const TLongRect b = Bounds(p);
    int64_t cx, cy, dx, dy;
    if (kind == okLabel) {
        cx = b.Left, cy = b.Top;
        dx = toWorld.AtMost(int64_t{b.Right} - b.Left), dy = toWorld.AtMost(int64_t{b.Bottom} - b.Top);
    } else {
        const TLongPoint a = Anchor(p);
        cx = a.X, cy = a.Y;
        if (kind == okSymbol) {
            dx = dy = toWorld.AtMost((int64_t{b.Right} - a.X) * 2) / 2 + 1;
        } else {
            dx = toWorld.AtMost(int64_t{b.Right} - a.X), dy = toWorld.AtMost(int64_t{b.Bottom} - a.Y);
        }
    }
    return (cx + dx >= q.Left) & (cx - dx <= q.Right) & (cy + dy >= q.Top) & (cy - dy <= q.Bottom);
}

// PixelsToWorld for one view, remembering recent results: the extents of a layer's symbols
// and markers come in few sizes, and a pass would otherwise divide twice per entry.
class ExtentScaler {
public:
    explicit ExtentScaler(const TViewTransform& view) : view_(view) {
        if (view.ScaleNum <= 0 || view.ScaleDen <= 0) throw ERangeError();
        perPixel_ = (static_cast<uint64_t>(view.ScaleDen) + static_cast<uint64_t>(view.ScaleNum) - 1) /
                    static_cast<uint64_t>(view.ScaleNum);
    }
    // At least |(*this)(v)|, by a multiply: for passing over entries far from a query before
    // their extent is scaled exactly.
    int64_t AtMost(int64_t v) const {
        const uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        constexpr uint64_t kCap = uint64_t{1} << 33; // beyond every saturated result
        return mag >= kCap ? static_cast<int64_t>(kCap) : static_cast<int64_t>(std::min(mag * perPixel_ + 1, kCap));
    }
    const TViewTransform& View() const { return view_; }
    int64_t operator()(int64_t v) {
        Slot& s = slots_[static_cast<uint64_t>(v) % kSlots];
        if (!s.used || s.v != v) s = {v, PixelsToWorld(v, view_), true};
        return s.world;
    }

private:
    struct Slot {
        int64_t v = 0, world = 0;
        bool used = false;
    };
    static constexpr size_t kSlots = 64;
    TViewTransform view_;
    uint64_t perPixel_ = 1; // world units per pixel, rounded up
    Slot slots_[kSlots];
};

} // namespace tsy::raw
