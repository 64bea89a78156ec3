#pragma once
// Map objects: symbols, rectangles, labels, lines, regions and icon markers. An object lives
// for one operation of its caller; every paint or edit reads it from the layer file again.
#include <cstdint>
#include <memory>
#include <string>

#include "mapstore/Types.h"
#include "platform/Canvas.h"
#include "platform/FileStream.h"

namespace tsy {

constexpr int MaxNodes = 8191;
constexpr size_t MaxNameLength = 80;

// A line's points: raw room (never zero-filled) for as many as it holds, grown as points are
// written; at most MaxNodes + 1 (point 0 unused) are ever needed. A write past the room grows
// it, which moves the points: a reference to one lasts until the next write past the room.
class PointBuffer {
public:
    PointBuffer() = default;
    PointBuffer(PointBuffer&& o) noexcept : p_(o.p_), room_(o.room_) { o.p_ = nullptr, o.room_ = 0; }
    PointBuffer& operator=(PointBuffer&& o) noexcept;
    PointBuffer(const PointBuffer&) = delete;
    PointBuffer& operator=(const PointBuffer&) = delete;
    ~PointBuffer() { Release(); }

    TLongPoint& operator[](int i) {
        if (i >= room_) Reserve(i + 1);
        return p_[i];
    }
    // A point beyond the room reads as (0, 0).
    const TLongPoint& operator[](int i) const { return i < room_ ? p_[i] : kNone; }
    // Room for points 0..n - 1, the points kept.
    void Reserve(int n);
    int Room() const { return room_; }
    TLongPoint* get() { return p_; }
    const TLongPoint* get() const { return p_; }

private:
    void Release() noexcept;
    static constexpr TLongPoint kNone{};
    TLongPoint* p_ = nullptr;
    int room_ = 0;
};

class TMapObj {
public:
    TMapObj();
    virtual ~TMapObj() = default;
    // A scan builds and frees an object per entry it delivers: the last freed block of each
    // class is kept for the next object of that class.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size) noexcept;

    std::string Name; // label text for labels, the object's name otherwise (Windows-1252)
    TObjEntry Entry;
    bool Normalized = true;
    bool Modified = false;
    int16_t NodeCount = 0;

    // Virtual operations in their fixed slot order.
    virtual void Normalize() {}
    virtual void Draw(Canvas& canvas, const TViewTransform& view, bool showHotSpots, bool showNames,
                      const Font& nameFont) = 0;
    virtual void TakeCurrentStyle(const TViewTransform& view);
    virtual void MakeStyleCurrent() = 0;
    // Converts a pixel-unit extent into world units for view (symbols, labels, markers) and
    // keeps the pixel extent for StoredEntry.
    virtual void ScaleExtent(const TViewTransform& view);
    virtual void SetNode(int i, TLongPoint p);
    virtual void DeleteNode(int i);
    virtual void InsertNode(int i, TLongPoint p);
    virtual TLongPoint GetNode(int i) const;
    // Writes the data record at Entry.DataPos; throws EStreamError on failure.
    virtual void WriteData(FileStream& stream);
    // Reads the data record at Entry.DataPos; throws EStreamError on a damaged record.
    virtual void ReadData(FileStream& stream);
    virtual void AddPoint(TLongPoint p, Canvas& canvas, const TViewTransform& view) = 0;
    // points[1..count] (index 0 unused) get the nodes on screen; the array holds MaxNodes + 1.
    virtual void GetScreenNodes(const TViewTransform& view, ScreenPoint* points, int& count);

    TObjKind Kind() const { return static_cast<TObjKind>(Entry.Kind); }
    bool HasLinks() const { return Entry.LinkPos > 0; }

    // The entry as its layer file holds it: after ScaleExtent, the pixel extent kept then,
    // moved with the anchor (a label's with its top-left corner). A screen rectangle rebuilt
    // from the world extent is off by a pixel now and then, so this is what rewrites store.
    TObjEntry StoredEntry() const;
    // A label's new size in pixels (after its text changed), for StoredEntry.
    void SetPixelSize(int width, int height);

protected:
    // Screen point of a world point for view.
    static ScreenPoint ToScreen(TLongPoint p, const TViewTransform& view);
    // Draws the name at (x, y) when names are shown and there is one.
    void DrawNameAt(Canvas& canvas, bool showNames, const Font& nameFont, int x, int y) const;
    // Red hot-spot outline pen of the given width and mode, solid; callers set the mode back.
    static void SetHotSpotPen(Canvas& canvas, int width, PenMode mode);
    // The 1-pixel red frame of a hot spot in the given inverting mode; the mode returns to copy.
    static void DrawHotSpotFrame(Canvas& canvas, PenMode mode, int left, int top, int right, int bottom);
    void WriteName(ByteWriter& w) const;
    void ReadName(FileStream& stream);

private:
    // The pixel-unit extent ScaleExtent found, for the kind it was found for.
    struct KeptPixelExtent {
        bool Kept = false;
        uint8_t Kind = 0;
        TLongPoint Anchor;
        TLongRect Bounds;
    } pixelExtent_;
};

class TMapSymbol : public TMapObj {
public:
    TMapSymbol();
    uint16_t Shape = shCircle;
    int16_t Size = 5;
    TColorRef32 Color = clRed;
    uint16_t Spare = 0;

    void Draw(Canvas&, const TViewTransform&, bool, bool, const Font&) override;
    void TakeCurrentStyle(const TViewTransform& view) override;
    void MakeStyleCurrent() override;
    void WriteData(FileStream& stream) override;
    void ReadData(FileStream& stream) override;
    void AddPoint(TLongPoint p, Canvas& canvas, const TViewTransform& view) override;
};

class TMapRect : public TMapObj {
public:
    TMapRect();
    TLineStyle Pen;
    TFillStyle Fill;

    void Draw(Canvas&, const TViewTransform&, bool, bool, const Font&) override;
    void TakeCurrentStyle(const TViewTransform& view) override;
    void MakeStyleCurrent() override;
    void SetNode(int i, TLongPoint p) override;
    void WriteData(FileStream& stream) override;
    void ReadData(FileStream& stream) override;
    void AddPoint(TLongPoint p, Canvas& canvas, const TViewTransform& view) override;
    void GetScreenNodes(const TViewTransform& view, ScreenPoint* points, int& count) override;
};

class TMapLabel : public TMapObj {
public:
    TMapLabel();
    std::string FontName = "MS Sans Serif"; // at most 31 characters
    int16_t FontSize = 10;
    uint8_t FontStyle = fsBold;
    TColorRef32 FontColor = clRed;
    int16_t Reserved = 0;

    void Draw(Canvas&, const TViewTransform&, bool, bool, const Font&) override;
    void TakeCurrentStyle(const TViewTransform& view) override;
    void MakeStyleCurrent() override;
    void WriteData(FileStream& stream) override;
    void ReadData(FileStream& stream) override;
    void AddPoint(TLongPoint p, Canvas& canvas, const TViewTransform& view) override;
};

class TMapMarker : public TMapObj {
public:
    TMapMarker();
    uint8_t LibIndex = 0;
    uint8_t IconIndex = 0;
    std::string IconFile;

    void Draw(Canvas&, const TViewTransform&, bool, bool, const Font&) override;
    void TakeCurrentStyle(const TViewTransform& view) override;
    void MakeStyleCurrent() override;
    void WriteData(FileStream& stream) override;
    void ReadData(FileStream& stream) override;
    void AddPoint(TLongPoint p, Canvas& canvas, const TViewTransform& view) override;
};

class TMapMarkerScaled : public TMapMarker {
public:
    TMapMarkerScaled();

    void Draw(Canvas&, const TViewTransform&, bool, bool, const Font&) override;
    void TakeCurrentStyle(const TViewTransform& view) override;
    void MakeStyleCurrent() override;
    void SetNode(int i, TLongPoint p) override;
    void AddPoint(TLongPoint p, Canvas& canvas, const TViewTransform& view) override;
    void GetScreenNodes(const TViewTransform& view, ScreenPoint* points, int& count) override;
};

class TMapLine : public TMapObj {
public:
    TMapLine();
    // Points[1..NodeCount] are in use (index 0 unused); relative to Anchor when Normalized.
    PointBuffer Points;
    TLineStyle Pen;

    // Anchor := mean of the distinct points (a closing repeat of point 1 ignored), Bounds := their
    // box, points made relative. One distinct point is its own anchor; an empty line keeps its
    // anchor. A normalized line is refitted from its absolute points.
    void Normalize() override;
    void Draw(Canvas&, const TViewTransform&, bool, bool, const Font&) override;
    void TakeCurrentStyle(const TViewTransform& view) override;
    void MakeStyleCurrent() override;
    // Set/GetNode take i in 1..MaxNodes, DeleteNode 1..NodeCount, InsertNode 1..NodeCount + 1
    // on a line that is not full; otherwise ERangeError and the line is unchanged.
    void SetNode(int i, TLongPoint p) override;
    void DeleteNode(int i) override;
    void InsertNode(int i, TLongPoint p) override;
    TLongPoint GetNode(int i) const override;
    void WriteData(FileStream& stream) override;
    void ReadData(FileStream& stream) override;
    void AddPoint(TLongPoint p, Canvas& canvas, const TViewTransform& view) override;
    void GetScreenNodes(const TViewTransform& view, ScreenPoint* points, int& count) override;

protected:
    void DrawPath(Canvas& canvas, const TViewTransform& view, bool showHotSpots, bool showNames,
                  const tsy::Font& nameFont, bool closed, const TFillStyle* fill);
    void WriteLinePart(ByteWriter& w);
    void ReadLinePart(FileStream& stream);
};

class TMapRegion : public TMapLine {
public:
    TMapRegion();
    TFillStyle Fill;

    void Draw(Canvas&, const TViewTransform&, bool, bool, const tsy::Font&) override;
    void TakeCurrentStyle(const TViewTransform& view) override;
    void MakeStyleCurrent() override;
    void WriteData(FileStream& stream) override;
    void ReadData(FileStream& stream) override;
    void GetScreenNodes(const TViewTransform& view, ScreenPoint* points, int& count) override;
};

// A new object of the class of a kind code; nullptr for a code without a class.
std::unique_ptr<TMapObj> CreateByKind(uint8_t kind);

// Sets the font, a transparent background (left so), and draws text with its top-left at (x, y).
void DrawName(const Font& nameFont, Canvas& canvas, int x, int y, const std::string& text);

// Makes the marker's icon the current one (CurrentStyle.Marker and MarkerIcon), loading it
// from the program's directory unless it already is.
void LoadMarkerIcon(const TMapMarker& marker);
// The file name of icon library lib (0..4) or the marker's own file, in the program's directory.
std::string MarkerIconPath(uint8_t libIndex, const std::string& iconFile);
extern const char* const IconLibraryNames[5];

// Recomputes the pixel extent of a label or symbol after its text or style changed.
void RefitExtent(TMapObj& obj, Canvas& canvas, const TViewTransform& view);

} // namespace tsy
