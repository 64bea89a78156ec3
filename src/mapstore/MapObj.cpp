/*
 * Draws, edits and stores the objects of a map layer, with one class for each kind and shared
 * behaviour in TMapObj. An object is built by CreateByKind, filled by ReadData from the record at
 * Entry.DataPos, drawn through ToScreen, and put back by WriteData; DataPos must be set before
 * either transfer. Symbols, labels and markers keep an extent in pixels that ScaleExtent converts
 * for a view and StoredEntry restores, while the other kinds keep world units. Lines and regions
 * switch between absolute points for editing and offsets from the anchor for the file, with
 * Normalized telling which holds. CurrentStyle is shared by all objects: new ones copy from it,
 * and marker drawing also uses it as an icon cache.
 */
#include "mapstore/MapObj.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "mapstore/Geometry.h"
#include "platform/Errors.h"
#include "platform/System.h"

namespace tsy {

// WriteLinePart and ReadLinePart move whole arrays of points as raw bytes, so padding or wider
// fields here would change the layout of the file.
static_assert(sizeof(TLongPoint) == 8, "points are read and written as X, Y pairs");

namespace {
// One freed point buffer is kept for the next line: a scan builds and frees a line for every
// entry it delivers, and an allocation each time is much of a small line's cost.
struct SparePointBuffer {
    // Owned while not null; room counts points, not bytes, and means nothing while p is null.
    TLongPoint* p = nullptr;
    int room = 0;
    ~SparePointBuffer() { ::operator delete(p); }
};
// One per thread, so taking and returning the spare needs no lock. A buffer released on another
// thread goes to that thread's spare.
thread_local SparePointBuffer sparePoints;
} // namespace

namespace {
// Freed object blocks kept for reuse, found again by their exact size. A filled slot owns its
// block; size[i] has meaning only while block[i] is set.
struct SpareObjects {
    static constexpr int kSlots = 8; // more than there are classes
    void* block[kSlots] = {};
    size_t size[kSlots] = {};
    ~SpareObjects() {
        for (void* p : block) ::operator delete(p);
    }
};
thread_local SpareObjects spareObjects;
} // namespace

// Serves an object from a kept block of exactly the same size, whichever class it held before, and
// goes to the heap when none fits. The block is raw memory, so a constructor must set every field
// it relies on.
void* TMapObj::operator new(size_t size) {
    SpareObjects& s = spareObjects;
    for (int i = 0; i < SpareObjects::kSlots; ++i)
        if (s.block[i] && s.size[i] == size) {
            void* p = s.block[i];
            // The slot is emptied before the block is handed out, or the next object of this size
            // would be given the same memory.
            s.block[i] = nullptr;
            return p;
        }
    return ::operator new(size);
}

// Keeps the block in the first empty slot and frees it when all eight are taken. The size must be
// the one the block was allocated with, since operator new matches on it alone.
void TMapObj::operator delete(void* p, size_t size) noexcept {
    if (!p) return;
    SpareObjects& s = spareObjects;
    for (int i = 0; i < SpareObjects::kSlots; ++i)
        if (!s.block[i]) {
            s.block[i] = p;
            s.size[i] = size;
            return;
        }
    ::operator delete(p);
}

PointBuffer& PointBuffer::operator=(PointBuffer&& o) noexcept {
    // Without this test a self-assignment would release the buffer and then lose it.
    if (this != &o) {
        Release();
        p_ = o.p_, room_ = o.room_;
        // The source gives up ownership, so releasing it later does not touch the buffer that has
        // moved here.
        o.p_ = nullptr, o.room_ = 0;
    }
    return *this;
}

// Makes room for n points in all and keeps those already there. Nodes are numbered from 1, so
// callers pass NodeCount + 1 to cover the unused slot 0. Growing moves the points, so a pointer
// taken earlier must be fetched again. With room for 8 and n = 9 the new room is 16, if MaxNodes
// allows it.
void PointBuffer::Reserve(int n) {
    if (n <= room_) return;
    // Doubling keeps a line that grows a point at a time from moving its points each time.
    const int room = std::max({n, std::min(2 * room_, MaxNodes + 1), 8});
    TLongPoint* p = nullptr;
    SparePointBuffer& s = sparePoints;
    // The spare serves when it wastes little: at most twice the room or 64 points.
    if (s.p && s.room >= room && s.room <= std::max(2 * room, 64)) {
        p = s.p;
        // The spare may be larger than asked for, and its true room is recorded: a wanted room of
        // 16 accepts a spare of 16 to 64 points, and one of 100 accepts 100 to 200.
        n = s.room;
        s.p = nullptr;
    } else {
        // TLongPoint is an implicit-lifetime aggregate, so raw storage holds an array of them.
        p = static_cast<TLongPoint*>(::operator new(sizeof(TLongPoint) * static_cast<size_t>(room)));
        n = room;
    }
    // The copy comes before Release, which may free the old buffer or hand it on as the spare. All
    // room_ slots are copied because the buffer does not know how many are in use.
    if (room_ > 0) std::memcpy(p, p_, sizeof(TLongPoint) * static_cast<size_t>(room_));
    Release();
    p_ = p;
    room_ = n;
}

// The first buffer released fills the empty spare slot; while that is taken, further ones are
// freed, whatever their size.
void PointBuffer::Release() noexcept {
    if (!p_) return;
    SparePointBuffer& s = sparePoints;
    if (!s.p) {
        s.p = p_, s.room = room_;
    } else {
        ::operator delete(p_);
    }
    p_ = nullptr;
    room_ = 0;
}

namespace {

constexpr int W = IconWidth;
constexpr int H = IconHeight;

// Clamps instead of wrapping, so a coordinate too far out stays on its own side of the map.
int32_t Saturate(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Screen points of a line are converted into raw storage that lives for one draw.
struct ScreenBufferDeleter {
    void operator()(ScreenPoint* p) const noexcept { ::operator delete(p); }
};
using ScreenBuffer = std::unique_ptr<ScreenPoint[], ScreenBufferDeleter>;
// Allocates without constructing or clearing, so an element must be written before it is read.
ScreenBuffer NewScreenBuffer(int count) {
    return ScreenBuffer(static_cast<ScreenPoint*>(::operator new(sizeof(ScreenPoint) * static_cast<size_t>(count))));
}

// A rectangle around p grown by (dx, dy).
TLongRect Around(TLongPoint p, int64_t dx, int64_t dy) {
    // The sums are made in 64 bits and then clamped. Around (100, 50) with dx = dy = 16 this gives
    // left 84, top 34, right 116, bottom 66.
    return {Saturate(p.X - dx), Saturate(p.Y - dy), Saturate(p.X + dx), Saturate(p.Y + dy)};
}

// Half the icon size in world units at the view's zoom.
int64_t ScaledHalf(int half, const TViewTransform& view) {
    // ScaleDen world units cover ScaleNum pixels, so half 16 at ScaleDen 3 and ScaleNum 2 becomes
    // 24. Both scale terms must be positive, as they are cast to unsigned.
    return MulDivRound(static_cast<uint32_t>(half), static_cast<uint32_t>(view.ScaleDen),
                       static_cast<uint32_t>(view.ScaleNum));
}

// The sums of Normalize are kept as a 6-byte real does: a 40-bit significand, each result
// rounded to nearest with ties to even.
constexpr int kSignificand = 40;

// The position of the highest set bit, counted from 1: 0 gives 0 and 5 gives 3.
int BitLength(unsigned __int128 v) {
    int n = 0;
    while (v) {
        v >>= 1;
        ++n;
    }
    return n;
}

// v (an integer) rounded to 40 significant bits.
int64_t RoundToReal(int64_t v) {
    const bool neg = v < 0;
    // Negating in unsigned arithmetic also works for the lowest int64_t, whose magnitude has no
    // signed form.
    uint64_t a = neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    const int shift = BitLength(a) - kSignificand;
    if (shift > 0) {
        // Values up to 40 bits pass unchanged. With 41 bits the unit is 2: 2^40 + 1 is a tie on an
        // even m and falls to 2^40, while 2^40 + 3 is a tie on an odd m and rises to 2^40 + 4.
        const uint64_t unit = uint64_t{1} << shift, half = unit >> 1, frac = a & (unit - 1);
        uint64_t m = a >> shift;
        if (frac > half || (frac == half && (m & 1))) ++m;
        a = m << shift;
    }
    return neg ? -static_cast<int64_t>(a) : static_cast<int64_t>(a);
}

// Round(s / d) with the quotient first rounded to 40 significant bits; d > 0.
int64_t RoundRealQuotient(int64_t s, int64_t d) {
    // Zero has no leading bit to scale by, so the search below would not end.
    if (s == 0) return 0;
    const bool neg = s < 0;
    const unsigned __int128 a = neg ? 0 - static_cast<uint64_t>(s) : static_cast<uint64_t>(s);
    const unsigned __int128 dd = static_cast<unsigned __int128>(d);
    // Scale so that the quotient has exactly 40 integer bits: m = a x 2^e / d.
    int e = kSignificand - 1 - (BitLength(a) - BitLength(dd));
    unsigned __int128 num, den, m;
    // The bit lengths fix the quotient only within a factor of two, so the first e may be one off.
    // For 4 / 3 it starts at 38, which gives m just 39 bits, and the next round with e = 39 gives
    // the 40 wanted.
    for (;;) {
        num = e >= 0 ? a << e : a;
        den = e >= 0 ? dd : dd << -e;
        m = num / den;
        if (m >> kSignificand) --e;
        else if (!(m >> (kSignificand - 1))) ++e;
        else break;
    }
    const unsigned __int128 r = num - m * den;
    // A carry may take m to 2^40; that is still the right value, as m is used below as a plain
    // number.
    if (2 * r > den || (2 * r == den && (m & 1))) ++m;
    // The value is m x 2^-e; to the nearest integer, ties to even.
    uint64_t result;
    // With e at or below zero the quotient has no fraction bits left, so it is only shifted back
    // into place.
    if (e <= 0) {
        result = static_cast<uint64_t>(m << -e);
    } else {
        // The second rounding, to a whole number: 5 / 2 leaves ip = 2 with a fraction of exactly
        // half and stays 2, while 7 / 2 gives 4. The sign is put back afterwards, so -5 / 2 gives
        // -2.
        const unsigned __int128 unit = static_cast<unsigned __int128>(1) << e, half = unit >> 1, frac = m & (unit - 1);
        uint64_t ip = static_cast<uint64_t>(m >> e);
        if (frac > half || (frac == half && (ip & 1))) ++ip;
        result = ip;
    }
    return neg ? -static_cast<int64_t>(result) : static_cast<int64_t>(result);
}

// Fills with a built-in pattern or a brush style and colour; returns whether a pattern was set.
bool SetFill(Canvas& canvas, const TFillStyle& fill) {
    // Pattern number 0 means a plain brush. The result is meant for a PatternGuard, which must
    // take the pattern off only when one was set here.
    if (fill.Pattern != 0) {
        if (auto bmp = PatternBitmap(fill.Pattern)) {
            canvas.Brush.Pattern = std::move(bmp);
            return true;
        }
        // An unknown pattern number (a damaged record) falls back to the brush fields.
    }
    canvas.Brush.Pattern = nullptr;
    canvas.Brush.Color = fill.Color;
    canvas.Brush.Style = fill.Style;
    return false;
}

// Takes a pattern brush off the surface again, also when drawing throws.
class PatternGuard {
public:
    // Built after SetFill has run, with its result as active, and scoped to the drawing of the
    // filled shape alone. For a plain brush it does nothing.
    PatternGuard(Canvas& canvas, bool active) : canvas_(canvas), active_(active) {}
    ~PatternGuard() {
        if (active_) canvas_.Brush.Pattern = nullptr;
    }
    PatternGuard(const PatternGuard&) = delete;
    PatternGuard& operator=(const PatternGuard&) = delete;

private:
    Canvas& canvas_;
    bool active_;
};

// Drops any pattern as well, so the style asked for is not combined with one left on the brush.
void SetBrushStyle(Canvas& canvas, int style) {
    canvas.Brush.Pattern = nullptr;
    canvas.Brush.Style = style;
}

// Pen.Mode is left alone. Code that draws in Xor or NotXor therefore has to set Copy again before
// the next object is drawn.
void SetPenFrom(Canvas& canvas, const TLineStyle& pen) {
    canvas.Pen.Width = pen.Width;
    canvas.Pen.Color = pen.Color;
    canvas.Pen.Style = pen.Style;
}

// What a marker shows when its icon cannot be loaded: a thin black frame of half the icon's
// size, centred in the icon's box.
void DrawMissingIcon(Canvas& canvas, int left, int top, int right, int bottom) {
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psSolid;
    SetBrushStyle(canvas, bsClear);
    // A quarter is taken off each side, leaving half the size: a box from 0 to 32 gets a frame
    // from 8 to 24.
    const int qx = (right - left) / 4, qy = (bottom - top) / 4;
    canvas.Rectangle(left + qx, top + qy, right - qx, bottom - qy);
}

// A data record is parsed in place in the stream's read buffer, one read for all its fixed
// fields. The most a part can take: a name (or other string) is a length byte and up to 255.
constexpr size_t kStrMost = 1 + 255;
// A line's fixed fields are colour 4, width 2, style 1 and point count 2; a region adds pattern 2,
// colour 4 and style 1 after its points. These must follow the writers below.
constexpr size_t kLineHead = 4 + 2 + 1 + 2, kRegionTail = 2 + 4 + 1;

// most is an upper limit, and near the end of the file the reader gets just the bytes there are.
// The reader points into the stream's own buffer, so it must be finished with before the stream is
// used again.
ByteReader PeekRecord(FileStream& stream, int64_t pos, size_t most) {
    stream.Seek(pos);
    const uint8_t* data = nullptr;
    const size_t got = stream.Peek(data, most);
    return ByteReader(data, got);
}

// Leaves the stream just past what r parsed, as field-by-field reads would have.
void EndRecord(FileStream& stream, int64_t pos, const ByteReader& r) {
    // pos must be the position given to PeekRecord, as r counts from there. ReadLinePart depends
    // on this to find its points, and TMapRegion to find its tail.
    stream.Seek(pos + static_cast<int64_t>(r.Pos()));
}

// Colour, width, style is the order ReadLinePart expects; a rectangle's record stores the same
// three in another order.
void WriteLineStyleFirst(ByteWriter& w, const TLineStyle& pen) {
    w.I32(pen.Color);
    w.I16(pen.Width);
    w.U8(pen.Style);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TMapObj

TMapObj::TMapObj() = default;

// The origin is subtracted in 64 bits: X = 2000000000 with an origin of -2000000000 clamps to the
// largest int32_t, where a 32-bit difference would wrap to the other side of the screen.
ScreenPoint TMapObj::ToScreen(TLongPoint p, const TViewTransform& view) {
    return WorldToScreen(Saturate(int64_t{p.X} - view.OriginX), Saturate(int64_t{p.Y} - view.OriginY), view);
}

void TMapObj::DrawNameAt(Canvas& canvas, bool showNames, const Font& nameFont, int x, int y) const {
    if (showNames && !Name.empty()) DrawName(nameFont, canvas, x, y, Name);
}

// Leaves the pen in mode, so the caller returns it to Copy when done. In Xor and NotXor, drawing
// the same shape a second time removes it again.
void TMapObj::SetHotSpotPen(Canvas& canvas, int width, PenMode mode) {
    canvas.Pen.Color = clRed;
    canvas.Pen.Width = width;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = mode;
}

void TMapObj::DrawHotSpotFrame(Canvas& canvas, PenMode mode, int left, int top, int right, int bottom) {
    SetHotSpotPen(canvas, 1, mode);
    SetBrushStyle(canvas, bsClear);
    canvas.Rectangle(left, top, right, bottom);
    canvas.Pen.Mode = PenMode::Copy;
}

// The level is the one setting common to all kinds. Overrides call this first and then copy their
// own part of CurrentStyle.
void TMapObj::TakeCurrentStyle(const TViewTransform&) { Entry.Level = CurrentLevel; }

namespace {
// The index scans choose the same three kinds in raw::PixelExtent; if the lists differ, the scans
// and the objects treat an extent in different units.
bool HasPixelExtent(uint8_t kind) { return kind == okSymbol || kind == okLabel || kind == okMarker; }
// Entries from damaged files may hold any values; sums wrap as the store's own do.
int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
} // namespace

void TMapObj::ScaleExtent(const TViewTransform& view) {
    // The pixel extent is saved before ScaleEntryExtent overwrites it. A second call would save
    // the world extent in its place, so each stored extent is scaled once.
    if (HasPixelExtent(Entry.Kind)) pixelExtent_ = {true, Entry.Kind, Entry.Anchor, Entry.Bounds};
    ScaleEntryExtent(view, Entry);
}

// Returns a copy of Entry fit for the file, with the pixel extent put back at the object's present
// place. Entry itself keeps its world extent. An object that was never scaled, or whose kind has
// changed since, is returned as it stands.
TObjEntry TMapObj::StoredEntry() const {
    TObjEntry e = Entry;
    const KeptPixelExtent& k = pixelExtent_;
    if (!k.Kept || k.Kind != e.Kind) return e;
    TLongRect& b = e.Bounds;
    if (e.Kind == okLabel) {
        // A label hangs from its top left corner, so only its width and height are carried over:
        // kept bounds from 100 to 140 become 500 to 540 once Left is 500.
        b.Right = Wrap32(int64_t{b.Left} + k.Bounds.Right - k.Bounds.Left);
        b.Bottom = Wrap32(int64_t{b.Top} + k.Bounds.Bottom - k.Bounds.Top);
    } else {
        // Symbols and markers sit around their anchor, so the kept box moves by as much as the
        // anchor did: 90 to 110 around 100 becomes 120 to 140 when the anchor is at 130.
        const int64_t dx = int64_t{e.Anchor.X} - k.Anchor.X, dy = int64_t{e.Anchor.Y} - k.Anchor.Y;
        b = {Wrap32(k.Bounds.Left + dx), Wrap32(k.Bounds.Top + dy), Wrap32(k.Bounds.Right + dx),
             Wrap32(k.Bounds.Bottom + dy)};
    }
    return e;
}

// Changes the kept pixel size of a label, which StoredEntry then hands on; Entry.Bounds is not
// touched. Without an extent kept by ScaleExtent it has no effect.
void TMapObj::SetPixelSize(int width, int height) {
    KeptPixelExtent& k = pixelExtent_;
    if (!k.Kept || k.Kind != okLabel) return;
    k.Bounds.Right = Wrap32(int64_t{k.Bounds.Left} + width);
    k.Bounds.Bottom = Wrap32(int64_t{k.Bounds.Top} + height);
}

// Kinds without editable nodes ignore these calls. Boxes override SetNode alone, and lines
// override all three.
void TMapObj::SetNode(int, TLongPoint) {}
void TMapObj::DeleteNode(int) {}
void TMapObj::InsertNode(int, TLongPoint) {}

// Numbers a box's corners top left, bottom left, bottom right, top right, as SetBoxCorner does; 5
// repeats the first to close the outline. Any other number, or an object with a single node, gives
// the anchor.
TLongPoint TMapObj::GetNode(int i) const {
    if (NodeCount <= 1) return Entry.Anchor;
    const TLongRect& b = Entry.Bounds;
    switch (i) {
    case 1:
    case 5:
        return {b.Left, b.Top};
    case 2:
        return {b.Left, b.Bottom};
    case 3:
        return {b.Right, b.Bottom};
    case 4:
        return {b.Right, b.Top};
    default:
        return Entry.Anchor;
    }
}

void TMapObj::WriteName(ByteWriter& w) const { w.Str(Name, MaxNameLength); }

// Each kind's record begins with the name, so it can be read without the fields that follow.
void TMapObj::ReadName(FileStream& stream) {
    stream.Seek(Entry.DataPos);
    Name = stream.ReadStr(MaxNameLength);
}

// The record is built in memory and written in one piece, and the other kinds do likewise with
// their own fields.
void TMapObj::WriteData(FileStream& stream) {
    ByteWriter w;
    WriteName(w);
    stream.Seek(Entry.DataPos);
    stream.Write(w);
}

void TMapObj::ReadData(FileStream& stream) { ReadName(stream); }

// Fills points from index 1, leaving 0 unused, so the array needs NodeCount + 2 slots. An object
// without nodes yields its anchor, and a box with four nodes yields five points, the last
// repeating the first.
void TMapObj::GetScreenNodes(const TViewTransform& view, ScreenPoint* points, int& count) {
    for (int i = 1; i <= NodeCount; ++i) points[i] = ToScreen(GetNode(i), view);
    if (NodeCount < 2) {
        if (NodeCount < 1) points[1] = ToScreen(GetNode(1), view);
        count = 1;
    } else {
        count = NodeCount + 1;
        points[count] = points[1];
    }
}

// ---------------------------------------------------------------------------------------------
// TMapSymbol

TMapSymbol::TMapSymbol() {
    Entry.Kind = okSymbol;
    NodeCount = 1;
}

void TMapSymbol::Draw(Canvas& canvas, const TViewTransform& view, bool showHotSpots, bool showNames,
                      const Font& nameFont) {
    canvas.Pen.Color = Color;
    // A range test on the shape numbers: shapes from shCross to shFlag are stroked with a pen two
    // wide, all others are drawn without an outline. A new shape's number decides which it gets.
    if (Shape >= shCross && Shape <= shFlag) {
        canvas.Pen.Style = psSolid;
        canvas.Pen.Width = 2;
    } else {
        canvas.Pen.Style = psClear;
        canvas.Pen.Width = 1;
    }
    canvas.Brush.Color = Color;
    SetBrushStyle(canvas, bsSolid);

    const ScreenPoint p = ToScreen(Entry.Anchor, view);
    const int x = p.x, y = p.y, s = Size;
    switch (Shape) {
    case shCircle:
        canvas.Ellipse(x - s, y - s, x + s, y + s);
        break;
    case shSquare:
        canvas.Rectangle(x - s, y - s, x + s, y + s);
        break;
    case shCross:
        canvas.MoveTo(x, y - s);
        canvas.LineTo(x, y + s);
        canvas.MoveTo(x - s, y);
        canvas.LineTo(x + s, y);
        break;
    case shXCross:
        canvas.MoveTo(x - s, y - s);
        canvas.LineTo(x + s, y + s);
        canvas.MoveTo(x - s, y + s);
        canvas.LineTo(x + s, y - s);
        break;
    case shFlag: {
        // The cloth hangs at the top of the pole: with s = 4 its corners are (x, y - 4), (x + 4, y
        // - 6) and (x, y - 8).
        const ScreenPoint tri[3] = {{static_cast<int16_t>(x), static_cast<int16_t>(y - s)},
                                    {static_cast<int16_t>(x + s), static_cast<int16_t>(y - s - s / 2)},
                                    {static_cast<int16_t>(x), static_cast<int16_t>(y - 2 * s)}};
        canvas.Polygon(tri, 3);
        canvas.Brush.Color = clBlack;
        canvas.MoveTo(x, y - 2 * s);
        canvas.LineTo(x, y);
        break;
    }
    // An unknown shape leaves no mark itself, but its name and hot spot frame are still drawn.
    default:
        break;
    }

    DrawNameAt(canvas, showNames, nameFont, x + Entry.NameDX, y + Entry.NameDY);

    if (showHotSpots && HasLinks()) {
        DrawHotSpotFrame(canvas, PenMode::NotXor, x - s - 1, y - s - 1, x + s + 1, y + s + 1);
    }
}

void TMapSymbol::TakeCurrentStyle(const TViewTransform& view) {
    TMapObj::TakeCurrentStyle(view);
    const TSymbolStyle& st = CurrentStyle.Symbol;
    Shape = st.Shape;
    Size = st.Size;
    Spare = st.Spare;
    Color = st.Color;
    // Places the name just right of the symbol and above its centre: Size 5 gives an offset of 7
    // and -10 pixels.
    Entry.NameDX = static_cast<int16_t>(Size + 2);
    Entry.NameDY = static_cast<int16_t>(-2 * Size);
}

void TMapSymbol::MakeStyleCurrent() { CurrentStyle.Symbol = {Shape, Size, Color, Spare}; }

void TMapSymbol::WriteData(FileStream& stream) {
    ByteWriter w;
    WriteName(w);
    w.U16(Shape);
    w.I16(Size);
    // The two bytes stay in the record so that the colour keeps its place; ReadData skips them.
    w.U16(0); // Spare
    w.I32(Color);
    stream.Seek(Entry.DataPos);
    stream.Write(w);
}

void TMapSymbol::ReadData(FileStream& stream) {
    ByteReader r = PeekRecord(stream, Entry.DataPos, kStrMost + 10);
    Name = r.Str(MaxNameLength);
    Shape = r.U16();
    Size = r.I16();
    r.U16(); // Spare, never used
    Spare = 0;
    Color = r.I32();
    EndRecord(stream, Entry.DataPos, r);
}

// The box is in pixels and sized from CurrentStyle.Symbol, not from this symbol's own Size, so
// that style must match the symbol when this is called.
void TMapSymbol::AddPoint(TLongPoint p, Canvas&, const TViewTransform&) {
    Entry.Anchor = p;
    const int s = CurrentStyle.Symbol.Size;
    Entry.Bounds = Around(p, s, s);
}

// ---------------------------------------------------------------------------------------------
// TMapRect

TMapRect::TMapRect() {
    Entry.Kind = okRect;
    NodeCount = 4;
    // Left and Right both at -1 tell AddPoint that no corner has been placed yet.
    Entry.Bounds.Left = Entry.Bounds.Right = -1;
    Entry.NameDY = -6;
}

void TMapRect::Draw(Canvas& canvas, const TViewTransform& view, bool showHotSpots, bool showNames,
                    const Font& nameFont) {
    const TLongRect& b = Entry.Bounds;
    const ScreenPoint p1 = ToScreen({b.Left, b.Top}, view);
    const ScreenPoint p2 = ToScreen({b.Right, b.Bottom}, view);
    SetPenFrom(canvas, Pen);
    {
        // The inner block ends the guard here, so the pattern is gone before the name and the
        // frame are drawn.
        PatternGuard guard(canvas, SetFill(canvas, Fill));
        canvas.Rectangle(p1.x, p1.y, p2.x, p2.y);
    }

    // NameDY counts upwards from the middle of the box, whereas other kinds add it downwards: the
    // default of -6 with the middle at 50 gives 56.
    DrawNameAt(canvas, showNames, nameFont, p1.x + Entry.NameDX, (p1.y + p2.y) / 2 - Entry.NameDY);

    if (showHotSpots && HasLinks()) {
        DrawHotSpotFrame(canvas, PenMode::Xor, p1.x - 1, p1.y - 1, p2.x + 1, p2.y + 1);
    }
}

// Rectangles share Border and Fill with regions, so making either kind's style current changes
// what the next of both will look like.
void TMapRect::TakeCurrentStyle(const TViewTransform& view) {
    TMapObj::TakeCurrentStyle(view);
    Pen = CurrentStyle.Border;
    Fill = CurrentStyle.Fill;
}

void TMapRect::MakeStyleCurrent() {
    CurrentStyle.Border = Pen;
    CurrentStyle.Fill = Fill;
}

// Moves a corner of the box and centres the anchor in it.
static void SetBoxCorner(TObjEntry& e, int i, TLongPoint p) {
    // Each corner moves two sides and the opposite corner stays. The sides are not sorted, so a
    // corner moved past its opposite leaves Left above Right. An i outside 1 to 4 moves nothing
    // but still centres the anchor.
    TLongRect& b = e.Bounds;
    switch (i) {
    case 1:
        b.Left = p.X, b.Top = p.Y;
        break;
    case 2:
        b.Left = p.X, b.Bottom = p.Y;
        break;
    case 3:
        b.Right = p.X, b.Bottom = p.Y;
        break;
    case 4:
        b.Right = p.X, b.Top = p.Y;
        break;
    default:
        break;
    }
    // Taking half the difference in 64 bits avoids overflow for wide boxes: sides 10 and 21 give
    // 15.
    e.Anchor = {Saturate((int64_t{b.Right} - b.Left) / 2 + b.Left), Saturate((int64_t{b.Bottom} - b.Top) / 2 + b.Top)};
}

void TMapRect::SetNode(int i, TLongPoint p) { SetBoxCorner(Entry, i, p); }

void TMapRect::WriteData(FileStream& stream) {
    ByteWriter w;
    WriteName(w);
    w.I16(Pen.Width);
    w.U8(Pen.Style);
    w.U8(Fill.Style);
    w.U16(Fill.Pattern);
    w.I32(Fill.Color);
    w.I32(Pen.Color);
    stream.Seek(Entry.DataPos);
    stream.Write(w);
}

void TMapRect::ReadData(FileStream& stream) {
    ByteReader r = PeekRecord(stream, Entry.DataPos, kStrMost + 14);
    Name = r.Str(MaxNameLength);
    Pen.Width = r.I16();
    Pen.Style = r.U8();
    Fill.Style = r.U8();
    Fill.Pattern = r.U16();
    Fill.Color = r.I32();
    Pen.Color = r.I32();
    EndRecord(stream, Entry.DataPos, r);
}

// The first point sets both corners, and each later one moves only the bottom right corner, so the
// box can follow the pointer.
void TMapRect::AddPoint(TLongPoint p, Canvas&, const TViewTransform&) {
    TLongRect& b = Entry.Bounds;
    if (b.Left == -1 && b.Right == -1) b.Left = p.X, b.Top = p.Y;
    b.Right = p.X;
    b.Bottom = p.Y;
}

void TMapRect::GetScreenNodes(const TViewTransform& view, ScreenPoint* points, int& count) {
    TMapObj::GetScreenNodes(view, points, count);
    count = 5;
    points[5] = points[1];
}

// ---------------------------------------------------------------------------------------------
// TMapLabel

TMapLabel::TMapLabel() {
    Entry.Kind = okLabel;
    NodeCount = 1;
    Entry.NameDX = 0;
}

// The text of a label is its Name, so it is drawn whatever the setting for names, and in the
// label's own font.
void TMapLabel::Draw(Canvas& canvas, const TViewTransform& view, bool showHotSpots, bool, const Font&) {
    canvas.Font = Font{FontName, FontSize, FontStyle, FontColor};
    const ScreenPoint p = ToScreen({Entry.Bounds.Left, Entry.Bounds.Top}, view);
    const bool wasTransparent = canvas.TransparentBackground;
    canvas.TransparentBackground = true;
    canvas.TextOut(p.x, p.y, Name);
    canvas.TransparentBackground = wasTransparent;

    if (showHotSpots && Entry.LinkPos != 0) {
        canvas.Pen.Color = clRed;
        canvas.Pen.Mode = PenMode::Xor;
        SetBrushStyle(canvas, bsClear);
        // Measured with the font set above, so the frame fits the text as drawn at this zoom and
        // not the stored extent.
        canvas.Rectangle(p.x - 1, p.y - 1, p.x + canvas.TextWidth(Name) + 1, p.y + canvas.TextHeight(Name) + 1);
        canvas.Pen.Mode = PenMode::Copy;
    }
}

void TMapLabel::TakeCurrentStyle(const TViewTransform& view) {
    TMapObj::TakeCurrentStyle(view);
    const TLabelStyle& st = CurrentStyle.Text;
    // Cut to the 31 characters that WriteData stores, so the label looks the same after it is read
    // back.
    FontName = st.FontName.substr(0, 31);
    FontSize = st.FontSize;
    FontStyle = st.FontStyle;
    FontColor = st.FontColor;
    Reserved = 0;
}

void TMapLabel::MakeStyleCurrent() { CurrentStyle.Text = {FontName, FontSize, FontStyle, FontColor}; }

void TMapLabel::WriteData(FileStream& stream) {
    ByteWriter w;
    WriteName(w);
    w.I32(FontColor);
    w.Str(FontName, 31);
    w.I16(FontSize);
    w.U8(FontStyle);
    w.U16(0);
    stream.Seek(Entry.DataPos);
    stream.Write(w);
}

void TMapLabel::ReadData(FileStream& stream) {
    // The font name is allowed for at the most its length byte can state, not at 31, so the fields
    // after it are still within the peeked bytes when a record holds a longer one.
    ByteReader r = PeekRecord(stream, Entry.DataPos, kStrMost + 4 + kStrMost + 5);
    Name = r.Str(MaxNameLength);
    FontColor = r.I32();
    FontName = r.Str(31);
    FontSize = r.I16();
    FontStyle = r.U8();
    r.U16();
    Reserved = 0;
    EndRecord(stream, Entry.DataPos, r);
}

// Entry.Bounds gets the text's pixel size added to p as if pixels were world units. The font has
// to be on the canvas before measuring, and it comes from CurrentStyle.Text, so that must be this
// label's style.
void TMapLabel::AddPoint(TLongPoint p, Canvas& canvas, const TViewTransform&) {
    const TLabelStyle& st = CurrentStyle.Text;
    canvas.Font.Name = st.FontName;
    canvas.Font.Size = st.FontSize;
    canvas.Font.Style = st.FontStyle;
    canvas.Font.Color = st.FontColor;
    TLongRect& b = Entry.Bounds;
    b.Left = p.X;
    b.Top = p.Y;
    b.Right = Saturate(int64_t{b.Left} + canvas.TextWidth(Name));
    b.Bottom = Saturate(int64_t{b.Top} + canvas.TextHeight(Name));
}

// ---------------------------------------------------------------------------------------------
// TMapMarker

TMapMarker::TMapMarker() {
    Entry.Kind = okMarker;
    NodeCount = 1;
}

void TMapMarker::Draw(Canvas& canvas, const TViewTransform& view, bool showHotSpots, bool showNames,
                      const Font& nameFont) {
    canvas.Pen.Mode = PenMode::Copy;
    // Must come before the icon is used below, as it puts this marker's icon in CurrentStyle.
    // Drawing thus changes the current marker style too.
    LoadMarkerIcon(*this);
    const ScreenPoint a = ToScreen(Entry.Anchor, view);
    // The icon is centred on the anchor. The name's offset counts from the icon's top left corner,
    // which is why a new marker gets W + 2.
    const int x = a.x - W / 2, y = a.y - H / 2;

    DrawNameAt(canvas, showNames, nameFont, x + Entry.NameDX, y + Entry.NameDY);

    if (CurrentStyle.MarkerIcon)
        canvas.DrawIcon(x, y, *CurrentStyle.MarkerIcon);
    else
        DrawMissingIcon(canvas, x, y, x + W, y + H);

    if (showHotSpots && HasLinks()) {
        DrawHotSpotFrame(canvas, PenMode::Xor, x - 1, y - 1, x + W + 1, y + H + 1);
    }
}

void TMapMarker::TakeCurrentStyle(const TViewTransform& view) {
    TMapObj::TakeCurrentStyle(view);
    const TMarkerStyle& st = CurrentStyle.Marker;
    IconIndex = st.IconIndex;
    LibIndex = st.LibIndex;
    if (LibIndex == CustomIconLib) IconFile = st.IconFile.substr(0, 79);
    Entry.NameDX = W + 2;
    Entry.NameDY = 0;
    // Built around the anchor, so the anchor must be set before the style is taken.
    Entry.Bounds = Around(Entry.Anchor, W / 2, H / 2);
}

// LoadMarkerIcon copies the marker's icon choice into CurrentStyle along with the icon, which
// leaves only the flag that tells the two marker kinds apart.
void TMapMarker::MakeStyleCurrent() {
    LoadMarkerIcon(*this);
    CurrentStyle.MarkerScaled = false;
}

void TMapMarker::WriteData(FileStream& stream) {
    ByteWriter w;
    WriteName(w);
    w.U8(IconIndex);
    w.U8(LibIndex);
    // The file name is in the record only for the custom library. ReadData makes the same test,
    // after reading LibIndex, and would otherwise misread the end of the record.
    if (LibIndex == CustomIconLib) w.Str(IconFile, 79);
    stream.Seek(Entry.DataPos);
    stream.Write(w);
}

void TMapMarker::ReadData(FileStream& stream) {
    ByteReader r = PeekRecord(stream, Entry.DataPos, kStrMost + 2 + kStrMost);
    Name = r.Str(MaxNameLength);
    IconIndex = r.U8();
    LibIndex = r.U8();
    if (LibIndex == CustomIconLib)
        IconFile = r.Str(79);
    else
        IconFile.clear();
    EndRecord(stream, Entry.DataPos, r);
}

void TMapMarker::AddPoint(TLongPoint p, Canvas&, const TViewTransform&) {
    Entry.Anchor = p;
    Entry.Bounds = Around(p, W / 2, H / 2);
}

// ---------------------------------------------------------------------------------------------
// TMapMarkerScaled

TMapMarkerScaled::TMapMarkerScaled() {
    Entry.Kind = okMarkerScaled;
    NodeCount = 4;
}

void TMapMarkerScaled::Draw(Canvas& canvas, const TViewTransform& view, bool showHotSpots, bool showNames,
                            const Font& nameFont) {
    canvas.Pen.Mode = PenMode::Copy;
    LoadMarkerIcon(*this);
    const TLongRect& b = Entry.Bounds;
    const ScreenPoint r1 = ToScreen({b.Left, b.Top}, view);
    const ScreenPoint r2 = ToScreen({b.Right, b.Bottom}, view);
    const ScreenRect c = canvas.ClipRect();

    // Nothing of the icon is drawn when it lies wholly outside the clip; the name and the frame
    // are drawn in either case.
    if (c.Right >= r1.x && r2.x >= c.Left && c.Bottom >= r1.y && r2.y >= c.Top) {
        // At four pixels or less across, the icon would be unreadable, and a black box stands in
        // for it.
        if (r2.x - r1.x > 4) {
            if (const Bitmap* icon = CurrentStyle.MarkerIcon.get()) {
                ScreenRect d{r1.x, r1.y, r2.x, r2.y};
                ScreenRect s{0, 0, W, H};
                // Called just for a side that the clip cuts, so from is not negative and span is
                // above zero. With r1.x = -50, r2.x = 150 and the clip starting at 0, it gives W x
                // 50 / 200: the first quarter of the icon is skipped.
                const auto part = [](int size, int from, int span) {
                    return static_cast<int>(MulDivRound(static_cast<uint32_t>(size), static_cast<uint32_t>(from),
                                                        static_cast<uint32_t>(span)));
                };
                // Each side outside the clip moves onto it, the icon's side in proportion.
                if (d.Left < c.Left) d.Left = c.Left, s.Left = part(W, c.Left - r1.x, r2.x - r1.x);
                if (d.Right > c.Right) d.Right = c.Right, s.Right = part(W, c.Right - r1.x, r2.x - r1.x);
                if (d.Top < c.Top) d.Top = c.Top, s.Top = part(H, c.Top - r1.y, r2.y - r1.y);
                if (d.Bottom > c.Bottom) d.Bottom = c.Bottom, s.Bottom = part(H, c.Bottom - r1.y, r2.y - r1.y);
                // The icon is blended over the map's own pixels at icon size, then stretched back.
                Bitmap work(2 * W, 2 * H);
                // Only the area s of work is filled from the map, and the same area goes back to
                // d, so the rest of the bitmap does not reach the canvas.
                canvas.CopyToBitmap(d, work, s);
                work.BlendIcon(0, 0, *icon);
                canvas.StretchDraw(d, work, s);
            } else {
                DrawMissingIcon(canvas, r1.x, r1.y, r2.x, r2.y);
            }
        } else {
            canvas.Brush.Color = clBlack;
            SetBrushStyle(canvas, bsSolid);
            canvas.Rectangle(r1.x, r1.y, r2.x, r2.y);
        }
    }

    DrawNameAt(canvas, showNames, nameFont, r2.x + Entry.NameDX, r1.y + Entry.NameDY);

    if (showHotSpots && HasLinks()) {
        DrawHotSpotFrame(canvas, PenMode::NotXor, r1.x - 1, r1.y - 1, r2.x + 1, r2.y + 1);
    }
}

void TMapMarkerScaled::TakeCurrentStyle(const TViewTransform& view) {
    TMapMarker::TakeCurrentStyle(view);
    // The base class measured the name's offset from the icon's left side; here it counts from the
    // right edge of the box.
    Entry.NameDX = 2;
    // The icon's size at the present zoom becomes a size in world units, replacing the pixel
    // extent from the base class, so the marker grows and shrinks with the map from then on.
    Entry.Bounds = Around(Entry.Anchor, ScaledHalf(W / 2, view), ScaledHalf(H / 2, view));
}

void TMapMarkerScaled::MakeStyleCurrent() {
    LoadMarkerIcon(*this);
    CurrentStyle.MarkerScaled = true;
}

void TMapMarkerScaled::SetNode(int i, TLongPoint p) { SetBoxCorner(Entry, i, p); }

void TMapMarkerScaled::AddPoint(TLongPoint p, Canvas&, const TViewTransform& view) {
    Entry.Anchor = p;
    Entry.Bounds = Around(p, ScaledHalf(W / 2, view), ScaledHalf(H / 2, view));
}

void TMapMarkerScaled::GetScreenNodes(const TViewTransform& view, ScreenPoint* points, int& count) {
    TMapObj::GetScreenNodes(view, points, count);
    count = 5;
    points[5] = points[1];
}

// ---------------------------------------------------------------------------------------------
// TMapLine

TMapLine::TMapLine() {
    // A new line starts with absolute points, and Normalize or ReadLinePart turns it to offsets.
    Entry.Kind = okLine;
    NodeCount = 0;
    Normalized = false;
}

// Fits the bounds and the anchor to the points, then stores the points as offsets from that
// anchor. All three must change together, since GetNode adds the anchor back whenever Normalized
// is set.
void TMapLine::Normalize() {
    Points.Reserve(NodeCount + 1);
    TLongPoint* pts = Points.get();
    const int n = NodeCount;
    if (Normalized) // refit from the absolute points rather than treat offsets as points
        for (int i = 1; i <= n; ++i)
            pts[i] = {Saturate(int64_t{pts[i].X} + Entry.Anchor.X), Saturate(int64_t{pts[i].Y} + Entry.Anchor.Y)};

    int last = n;
    if (n >= 2 && pts[n] == pts[1]) --last; // a closed ring: the repeated point does not count

    TLongPoint anchor = Entry.Anchor;
    // Reached only with no points at all; the bounds then shrink to the old anchor.
    if (last <= 0) {
        Entry.Bounds = {anchor.X, anchor.Y, anchor.X, anchor.Y};
    } else {
        TLongRect b{pts[1].X, pts[1].Y, pts[1].X, pts[1].Y};
        int64_t sx = 0, sy = 0;
        for (int i = 2; i <= last; ++i) {
            const TLongPoint& p = pts[i];
            b.Left = std::min(b.Left, p.X);
            b.Top = std::min(b.Top, p.Y);
            b.Right = std::max(b.Right, p.X);
            b.Bottom = std::max(b.Bottom, p.Y);
            // Rounded at every step, so the sum can depend on the order of the points and one
            // rounding after the loop might give another anchor. Differences from the first point
            // keep the numbers small.
            sx = RoundToReal(sx + (int64_t{p.X} - pts[1].X));
            sy = RoundToReal(sy + (int64_t{p.Y} - pts[1].Y));
        }
        Entry.Bounds = b;
        // One distinct point is its own anchor.
        anchor = pts[1];
        if (last > 1) {
            // The first point's difference is zero and is not counted. For the ring (0,0), (10,0),
            // (10,10), (0,10), (0,0) last is 4, sx is 20 and 20 / 3 rounds to 7; Y gives the same,
            // so the anchor is (7, 7) and the first offset (-7, -7).
            anchor.X = Saturate(pts[1].X + RoundRealQuotient(sx, last - 1));
            anchor.Y = Saturate(pts[1].Y + RoundRealQuotient(sy, last - 1));
        }
    }
    Entry.Anchor = anchor;
    // Runs to n, not last, so the repeated point of a closed ring is converted as well.
    for (int i = 1; i <= n; ++i)
        pts[i] = {Saturate(int64_t{pts[i].X} - anchor.X), Saturate(int64_t{pts[i].Y} - anchor.Y)};
    Normalized = true;
}

// Shared by lines and regions. fill must not be null when closed is true, and is not read
// otherwise.
void TMapLine::DrawPath(Canvas& canvas, const TViewTransform& view, bool showHotSpots, bool showNames,
                        const tsy::Font& nameFont, bool closed, const TFillStyle* fill) {
    const int n = NodeCount;
    if (n <= 0) return;
    // One offset serves both forms of the points: it takes off the view's origin and adds the
    // anchor when the points are relative to it. In the latter case it is also the anchor's own
    // place, used for the name at the end.
    const int64_t ox = (Normalized ? int64_t{Entry.Anchor.X} : 0) - view.OriginX;
    const int64_t oy = (Normalized ? int64_t{Entry.Anchor.Y} : 0) - view.OriginY;

    // Most lines have few points: those are converted on the stack.
    constexpr int kOnStack = 256;
    // Slot 0 is unused, so up to 255 points fit here and 256 go to the heap.
    alignas(ScreenPoint) unsigned char small[sizeof(ScreenPoint) * kOnStack];
    ScreenBuffer buf = n + 1 <= kOnStack ? nullptr : NewScreenBuffer(n + 1);
    ScreenPoint* s = buf ? buf.get() : reinterpret_cast<ScreenPoint*>(small);
    Points.Reserve(n + 1);
    const TLongPoint* pts = Points.get();
    int k = 0;
    for (int i = 1; i <= n; ++i) {
        const ScreenPoint q = WorldToScreen(Saturate(pts[i].X + ox), Saturate(pts[i].Y + oy), view);
        // Neighbouring points that fall on the same pixel are merged: (5,5), (5,5), (6,5) leave k
        // = 2. The first is always kept, so s[1] is valid even when the whole line is one pixel in
        // size.
        if (k == 0 || !(q == s[k])) s[++k] = q;
    }

    SetPenFrom(canvas, Pen);
    if (!closed) {
        canvas.Pen.Mode = PenMode::Copy;
        canvas.TransparentBackground = true;
        canvas.Polyline(s + 1, k);
    } else {
        PatternGuard guard(canvas, SetFill(canvas, *fill));
        canvas.Polygon(s + 1, k);
    }

    if (showHotSpots && HasLinks()) {
        // The same screen points are drawn again with a wider pen, so the highlight follows the
        // shape itself where other kinds get a frame.
        SetHotSpotPen(canvas, 3, PenMode::Xor);
        if (closed) {
            SetBrushStyle(canvas, bsClear);
            canvas.Polygon(s + 1, k);
        } else {
            canvas.Polyline(s + 1, k);
        }
        canvas.Pen.Mode = PenMode::Copy;
    }

    // While the points are absolute (node editing) the name stays at the first point.
    const ScreenPoint at = Normalized ? WorldToScreen(Saturate(ox), Saturate(oy), view) : s[1];
    DrawNameAt(canvas, showNames, nameFont, at.x + Entry.NameDX, at.y + Entry.NameDY);
}

void TMapLine::Draw(Canvas& canvas, const TViewTransform& view, bool showHotSpots, bool showNames,
                    const Font& nameFont) {
    DrawPath(canvas, view, showHotSpots, showNames, nameFont, false, nullptr);
}

void TMapLine::TakeCurrentStyle(const TViewTransform& view) {
    TMapObj::TakeCurrentStyle(view);
    Pen = CurrentStyle.Line;
}

void TMapLine::MakeStyleCurrent() { CurrentStyle.Line = Pen; }

// p is in world coordinates and is stored in whichever form the points have. NodeCount, the bounds
// and the anchor are left as they were; Normalize refits the last two.
void TMapLine::SetNode(int i, TLongPoint p) {
    if (i < 1 || i > MaxNodes) throw ERangeError();
    if (Normalized) p = {Saturate(int64_t{p.X} - Entry.Anchor.X), Saturate(int64_t{p.Y} - Entry.Anchor.Y)};
    Points[i] = p;
}

void TMapLine::DeleteNode(int i) {
    if (i < 1 || i > NodeCount) throw ERangeError();
    TLongPoint* pts = Points.get();
    // Moves the nodes after i down by one: deleting node 2 of 5 moves three, and deleting the last
    // moves none.
    std::memmove(pts + i, pts + i + 1, sizeof(TLongPoint) * static_cast<size_t>(NodeCount - i));
    --NodeCount;
}

// i may be NodeCount + 1, which appends. The checks and Reserve come before any change, so a
// failure leaves the line as it was.
void TMapLine::InsertNode(int i, TLongPoint p) {
    if (NodeCount >= MaxNodes || i < 1 || i > NodeCount + 1) throw ERangeError();
    Points.Reserve(NodeCount + 2);
    ++NodeCount;
    p = ClampToWorld(p);
    TLongPoint* pts = Points.get();
    // NodeCount has already been raised: inserting at 2 into four nodes moves 5 - 1 - 1 = 3 of
    // them up.
    std::memmove(pts + i + 1, pts + i, sizeof(TLongPoint) * static_cast<size_t>(NodeCount - 1 - (i - 1)));
    if (Normalized) p = {Saturate(int64_t{p.X} - Entry.Anchor.X), Saturate(int64_t{p.Y} - Entry.Anchor.Y)};
    Points[i] = p;
    Modified = true;
}

// Gives world coordinates in both forms, so callers need not look at Normalized. The range test is
// against MaxNodes, so i up to NodeCount is for the caller to keep.
TLongPoint TMapLine::GetNode(int i) const {
    if (i < 1 || i > MaxNodes) throw ERangeError();
    const TLongPoint p = Points[i];
    if (!Normalized) return p;
    return {Saturate(int64_t{p.X} + Entry.Anchor.X), Saturate(int64_t{p.Y} + Entry.Anchor.Y)};
}

// Writes the points as they are, so the caller must have normalized them. Reserve makes slot 1
// exist even when the line is empty.
void TMapLine::WriteLinePart(ByteWriter& w) {
    WriteLineStyleFirst(w, Pen);
    w.I16(NodeCount);
    Points.Reserve(NodeCount + 1);
    w.Raw(&Points[1], sizeof(TLongPoint) * static_cast<size_t>(NodeCount));
}

void TMapLine::ReadLinePart(FileStream& stream) {
    // The name and the fixed fields in one read, then the points in another.
    const int64_t pos = Entry.DataPos;
    ByteReader r = PeekRecord(stream, pos, kStrMost + kLineHead);
    Name = r.Str(MaxNameLength);
    Pen.Color = r.I32();
    Pen.Width = r.I16();
    Pen.Style = r.U8();
    const int16_t count = r.I16();
    // Checked before it is used as a size, as a negative count would turn into a huge one.
    if (count < 0 || count > MaxNodes) throw EStreamError::Read();
    NodeCount = 0; // stays empty when the points cannot be read
    // Puts the stream on the first point, since the peek may have taken in part of the points too.
    EndRecord(stream, pos, r);
    Points.Reserve(count + 1);
    stream.Read(&Points[1], sizeof(TLongPoint) * static_cast<size_t>(count));
    NodeCount = count;
    // The file holds offsets; Entry.Anchor, which comes from the index entry, is needed to place
    // them.
    Normalized = true;
}

void TMapLine::WriteData(FileStream& stream) {
    // This may change Entry.Anchor and Entry.Bounds, so the index entry has to be written after
    // the data, or it would not match the stored offsets.
    if (!Normalized) Normalize();
    ByteWriter w;
    w.bytes.reserve(1 + Name.size() + 9 + 8 * static_cast<size_t>(NodeCount) + 7);
    WriteName(w);
    WriteLinePart(w);
    stream.Seek(Entry.DataPos);
    stream.Write(w);
}

void TMapLine::ReadData(FileStream& stream) { ReadLinePart(stream); }

// Adds a point at the end. One equal to the last is dropped, even on a full line, so a repeated
// click adds nothing; the points are still made absolute in that case.
void TMapLine::AddPoint(TLongPoint p, Canvas&, const TViewTransform&) {
    p = ClampToWorld(p);
    const bool repeat = NodeCount > 0 && GetNode(NodeCount) == p;
    if (!repeat && NodeCount >= MaxNodes) throw ERangeError();
    if (Normalized) {
        // GetNode adds the anchor only while Normalized is set, so the flag is cleared after the
        // loop. Clearing it first would leave the offsets in place as if they were world points.
        for (int i = 1; i <= NodeCount; ++i) Points[i] = GetNode(i);
        Normalized = false;
    }
    if (repeat) return;
    ++NodeCount;
    Points[NodeCount] = p;
    Modified = true;
}

// Besides filling points, this turns the line's own points absolute and leaves them so for node
// editing; the next WriteData normalizes them again. Unlike a box, a line gets no closing point.
void TMapLine::GetScreenNodes(const TViewTransform& view, ScreenPoint* points, int& count) {
    Points.Reserve(NodeCount + 1);
    TLongPoint* pts = Points.get();
    const TLongPoint a = Entry.Anchor;
    for (int i = 1; i <= NodeCount; ++i) {
        if (Normalized) pts[i] = {Saturate(int64_t{pts[i].X} + a.X), Saturate(int64_t{pts[i].Y} + a.Y)};
        points[i] = ToScreen(pts[i], view);
    }
    Normalized = false;
    count = NodeCount;
}

// ---------------------------------------------------------------------------------------------
// TMapRegion

TMapRegion::TMapRegion() { Entry.Kind = okRegion; }

void TMapRegion::Draw(Canvas& canvas, const TViewTransform& view, bool showHotSpots, bool showNames,
                      const tsy::Font& nameFont) {
    DrawPath(canvas, view, showHotSpots, showNames, nameFont, true, &Fill);
}

void TMapRegion::TakeCurrentStyle(const TViewTransform& view) {
    TMapLine::TakeCurrentStyle(view);
    // The base class has just set the pen for lines; a region's outline uses the border style
    // instead.
    Pen = CurrentStyle.Border;
    Fill = CurrentStyle.Fill;
}

void TMapRegion::MakeStyleCurrent() {
    CurrentStyle.Border = Pen;
    CurrentStyle.Fill = Fill;
}

void TMapRegion::WriteData(FileStream& stream) {
    if (!Normalized) Normalize();
    ByteWriter w;
    w.bytes.reserve(1 + Name.size() + 9 + 8 * static_cast<size_t>(NodeCount) + 7);
    WriteName(w);
    WriteLinePart(w);
    // These seven bytes follow the points, so the first part of a region's record has the same
    // layout as a line's.
    w.U16(Fill.Pattern);
    w.I32(Fill.Color);
    w.U8(Fill.Style);
    stream.Seek(Entry.DataPos);
    stream.Write(w);
}

void TMapRegion::ReadData(FileStream& stream) {
    ReadLinePart(stream);
    // Where the tail starts depends on the lengths of the name and the points, so it is taken from
    // where ReadLinePart stopped.
    const int64_t pos = stream.Position();
    ByteReader r = PeekRecord(stream, pos, kRegionTail);
    Fill.Pattern = r.U16();
    Fill.Color = r.I32();
    Fill.Style = r.U8();
    EndRecord(stream, pos, r);
}

void TMapRegion::GetScreenNodes(const TViewTransform& view, ScreenPoint* points, int& count) {
    // The closing entry must fit the caller's array of MaxNodes; fail before anything changes.
    if (NodeCount >= MaxNodes) throw ERangeError();
    TMapLine::GetScreenNodes(view, points, count);
    // An empty region has no first point to repeat, and count stays 0.
    if (NodeCount == 0) return;
    count = NodeCount + 1;
    points[count] = points[1];
}

// ---------------------------------------------------------------------------------------------
// Factory and helpers

std::unique_ptr<TMapObj> CreateByKind(uint8_t kind) {
    // The numbers come from the file's index entries. An unknown one gives null, and the caller
    // decides how to refuse it.
    switch (kind) {
    case okSymbol:
        return std::make_unique<TMapSymbol>();
    case okRect:
        return std::make_unique<TMapRect>();
    case okLabel:
        return std::make_unique<TMapLabel>();
    case okLine:
        return std::make_unique<TMapLine>();
    case okRegion:
        return std::make_unique<TMapRegion>();
    case okMarker:
        return std::make_unique<TMapMarker>();
    case okMarkerScaled:
        return std::make_unique<TMapMarkerScaled>();
    default:
        return nullptr;
    }
}

// The font and the transparent background stay set on the canvas afterwards.
void DrawName(const Font& nameFont, Canvas& canvas, int x, int y, const std::string& text) {
    canvas.Font = nameFont;
    canvas.TransparentBackground = true;
    canvas.TextOut(x, y, text);
}

// A marker's stored LibIndex counts into this list, so reordering it would change the icons of
// existing layers.
const char* const IconLibraryNames[5] = {"Mapping", "Building", "Interior", "Monsters", "Other"};

namespace {
// The file in the program's folder, its name matched in any case when the exact one is absent.
std::string InProgramDir(const std::string& rel) {
    const std::string path = files::ProgramDir() + rel;
    if (files::Exists(path)) return path;
    const std::string found = files::FindIgnoreCase(files::FilePath(path), files::FileName(path));
    // When neither spelling exists the plain path is returned, so an empty result from
    // MarkerIconPath means a refused name or number, not an absent file.
    return found.empty() ? path : found;
}
} // namespace

std::string MarkerIconPath(uint8_t libIndex, const std::string& iconFile) {
    if (libIndex != CustomIconLib) {
        if (libIndex >= 5) return {};
        return InProgramDir(std::string(IconLibraryNames[libIndex]) + ".ilb");
    }
    // A name from a layer file stays inside the program's folder.
    std::string rel = iconFile;
    // Done before the tests below, so that they need to look for one separator only.
    for (char& ch : rel)
        if (ch == '\\') ch = '/';
    if (rel.empty() || rel[0] == '/' || rel.find(':') != std::string::npos) return {};
    for (size_t start = 0;;) {
        const size_t end = rel.find('/', start);
        // Compares whole parts between slashes: "a/../b" gives an empty path, while "a..b" passes.
        if (rel.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return {};
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return InProgramDir(rel);
}

// Keeps one icon, the last one asked for, with CurrentStyle.Marker as its key. Markers drawn in a
// row with the same icon load it once.
void LoadMarkerIcon(const TMapMarker& marker) {
    TMarkerStyle& cur = CurrentStyle.Marker;
    if (marker.IconIndex == cur.IconIndex && marker.LibIndex == cur.LibIndex &&
        (marker.LibIndex != CustomIconLib || marker.IconFile == cur.IconFile))
        return;
    // Dropped before the new one is sought, so a failure shows the missing icon frame and not the
    // previous marker's icon. The key is set even then, so a failed load is not repeated for each
    // marker that shares it.
    CurrentStyle.MarkerIcon.reset();
    cur.IconIndex = marker.IconIndex;
    cur.LibIndex = marker.LibIndex;
    if (marker.LibIndex == CustomIconLib) cur.IconFile = marker.IconFile;
    const std::string path = MarkerIconPath(marker.LibIndex, marker.IconFile);
    if (path.empty()) return;
    // A custom file is read at its first icon whatever IconIndex says.
    const int index = marker.LibIndex == CustomIconLib ? 0 : marker.IconIndex;
    CurrentStyle.MarkerIcon = Platform().ExtractIcon(path, index);
}

// Recomputes the pixel extent of a label or symbol by placing it again where it is. AddPoint
// measures by CurrentStyle, so the object's style must be current. Other kinds do not take their
// size from the text or symbol style and are left alone.
void RefitExtent(TMapObj& obj, Canvas& canvas, const TViewTransform& view) {
    switch (obj.Kind()) {
    case okLabel:
        obj.AddPoint({obj.Entry.Bounds.Left, obj.Entry.Bounds.Top}, canvas, view);
        break;
    case okSymbol:
        obj.AddPoint(obj.Entry.Anchor, canvas, view);
        break;
    default:
        break;
    }
}

} // namespace tsy
