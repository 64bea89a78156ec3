#pragma once
// The drawing surface. All coordinates are screen pixels; points are 16-bit as on the
// original platform. Rectangles and ellipses follow the classic GDI rule: the box
// (Left, Top, Right, Bottom) covers pixels Left..Right-1 and Top..Bottom-1.
#include <cstdint>
#include <memory>
#include <string>

namespace tsy {

class Bitmap;

// 0x00BBGGRR; negative values name system colours.
using Color32 = int32_t;

struct ScreenPoint {
    int16_t x = 0;
    int16_t y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

struct ScreenRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const ScreenRect&) const = default;
};

enum class PenMode : uint8_t { Copy, Xor, NotXor };

// Pen styles 0..6: solid, dash, dot, dash-dot, dash-dot-dot, none, inside-frame.
struct Pen {
    Color32 Color = 0;
    int Width = 1;
    int Style = 0;
    PenMode Mode = PenMode::Copy;
    bool operator==(const Pen&) const = default;
};

// Brush styles 0..7: solid, clear, horizontal, vertical, forward diagonal, backward diagonal,
// cross, diagonal cross. A pattern bitmap, when set, replaces style and colour.
struct Brush {
    Color32 Color = 0x00FFFFFF;
    int Style = 0;
    std::shared_ptr<const Bitmap> Pattern;
    bool operator==(const Brush&) const = default;
};

enum : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Size is in points; Name is a Windows-1252 face name.
struct Font {
    std::string Name = "MS Sans Serif";
    int Size = 8;
    uint8_t Style = 0;
    Color32 Color = 0;
    bool operator==(const Font&) const = default;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // Current drawing state, read by every primitive.
    tsy::Pen Pen;
    tsy::Brush Brush;
    tsy::Font Font;
    bool TransparentBackground = false;
    // StretchDraw blends neighbouring pixels where it magnifies, instead of copying them.
    bool SmoothStretch = false;

    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    virtual void Polyline(const ScreenPoint* points, int count) = 0;
    virtual void Polygon(const ScreenPoint* points, int count) = 0;
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    // Fills with the brush, no outline.
    virtual void FillRect(const ScreenRect& r) = 0;
    // Text is Windows-1252; (x, y) is its top-left corner.
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    virtual int TextWidth(const std::string& text) = 0;
    virtual int TextHeight(const std::string& text) = 0;

    virtual ScreenRect ClipRect() const = 0;
    virtual void SetClipRect(const ScreenRect& r) = 0;

    // Draws an icon at its own size, its transparent parts leaving the surface visible.
    virtual void DrawIcon(int x, int y, const Bitmap& icon) = 0;
    // Stretch-copies src's area srcRect onto dest of this surface.
    virtual void StretchDraw(const ScreenRect& dest, const Bitmap& src, const ScreenRect& srcRect) = 0;
    // Stretch-copies this surface's area srcRect into dest's area destRect.
    virtual void CopyToBitmap(const ScreenRect& srcRect, Bitmap& dest, const ScreenRect& destRect) = 0;
};

} // namespace tsy
