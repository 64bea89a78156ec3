#pragma once
// A canvas that draws nothing and records every primitive with the state it was drawn in,
// so tests can check exact coordinates. Text is measured as CharWidth per character and
// LineHeight high.
#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace tsy {

class RecordingCanvas final : public Canvas {
public:
    struct Call {
        std::string Op;        // "MoveTo", "LineTo", "Polyline", "Polygon", "Ellipse", "Rectangle",
                               // "FillRect", "TextOut", "DrawIcon", "StretchDraw", "CopyToBitmap"
        std::vector<int> Args; // coordinates in the order given (points as x, y pairs)
        std::string Text;      // TextOut only
        tsy::Pen Pen;
        tsy::Brush Brush;
        tsy::Font Font;
        bool TransparentBackground = false;
    };

    int CharWidth = 7;
    int LineHeight = 13;
    ScreenRect Clip{0, 0, 32767, 32767};
    std::vector<Call> Calls;

    void MoveTo(int x, int y) override { Add("MoveTo", {x, y}); }
    void LineTo(int x, int y) override { Add("LineTo", {x, y}); }
    void Polyline(const ScreenPoint* p, int n) override { Add("Polyline", Flatten(p, n)); }
    void Polygon(const ScreenPoint* p, int n) override { Add("Polygon", Flatten(p, n)); }
    void Ellipse(int l, int t, int r, int b) override { Add("Ellipse", {l, t, r, b}); }
    void Rectangle(int l, int t, int r, int b) override { Add("Rectangle", {l, t, r, b}); }
    void FillRect(const ScreenRect& r) override { Add("FillRect", {r.Left, r.Top, r.Right, r.Bottom}); }
    void TextOut(int x, int y, const std::string& text) override { Add("TextOut", {x, y}, text); }
    int TextWidth(const std::string& text) override { return CharWidth * static_cast<int>(text.size()); }
    int TextHeight(const std::string&) override { return LineHeight; }
    ScreenRect ClipRect() const override { return Clip; }
    void SetClipRect(const ScreenRect& r) override { Clip = r; }
    void DrawIcon(int x, int y, const Bitmap&) override { Add("DrawIcon", {x, y}); }
    void StretchDraw(const ScreenRect& d, const Bitmap&, const ScreenRect& s) override {
        Add("StretchDraw", {d.Left, d.Top, d.Right, d.Bottom, s.Left, s.Top, s.Right, s.Bottom});
    }
    void CopyToBitmap(const ScreenRect& s, Bitmap&, const ScreenRect& d) override {
        Add("CopyToBitmap", {s.Left, s.Top, s.Right, s.Bottom, d.Left, d.Top, d.Right, d.Bottom});
    }

    // The calls of one kind, in order.
    std::vector<Call> Only(const std::string& op) const;

private:
    static std::vector<int> Flatten(const ScreenPoint* p, int n);
    void Add(const char* op, std::vector<int> args, std::string text = {});
};

} // namespace tsy
