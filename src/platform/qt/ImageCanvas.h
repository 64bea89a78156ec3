#pragma once
// The drawing surface on Qt: QPainter onto a QImage, with the geometry of the classic
// platform: boxes cover Left..Right-1 x Top..Bottom-1, thin lines leave out their last pixel,
// polygons fill alternately, nothing is antialiased. XOR and NOT-XOR touch every pixel of a
// figure exactly once, so a figure drawn twice in either mode leaves the pixels as they were.
#include <QBrush>
#include <QImage>
#include <QPen>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"

class QPainter;

namespace tsy {

class ImageCanvas final : public Canvas {
  public:
    // A surface of its own, filled with `fill` (0xAARRGGBB).
    ImageCanvas(int width, int height, uint32_t fill = 0xFFFFFFFFu);
    // Takes over an image (converted to 32 bits if needed).
    explicit ImageCanvas(QImage image);
    // Draws into the pixels of `bitmap`, which must outlive the canvas.
    explicit ImageCanvas(Bitmap& bitmap);
    // Draws onto a page of a vector device (a PDF or SVG writer), which must outlive the
    // canvas, in units of one pixel; text stays text. The inverting pen modes draw as copy
    // there, and what the surface is read back as is a blank picture of the page's size.
    ImageCanvas(QPaintDevice& device, int width, int height);
    ~ImageCanvas() override;
    ImageCanvas(const ImageCanvas&) = delete;
    ImageCanvas& operator=(const ImageCanvas&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The surface, with every figure drawn so far. For a bitmap canvas, a view of the bitmap's
    // pixels. Drawing keeps one painter open between figures; this closes it.
    QImage& Image();
    // Pixel (x, y) as 0xAARRGGBB.
    uint32_t Pixel(int x, int y);

    // Fills the gaps of hatches and dashed lines when the background is opaque.
    Color32 BackgroundColor = 0x00FFFFFF;

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Polyline(const ScreenPoint* points, int count) override;
    void Polygon(const ScreenPoint* points, int count) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void FillRect(const ScreenRect& r) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) override;
    int TextHeight(const std::string& text) override;

    ScreenRect ClipRect() const override { return clip_; }
    void SetClipRect(const ScreenRect& r) override;

    void DrawIcon(int x, int y, const Bitmap& icon) override;
    void StretchDraw(const ScreenRect& dest, const Bitmap& src, const ScreenRect& srcRect) override;
    void CopyToBitmap(const ScreenRect& srcRect, Bitmap& dest, const ScreenRect& destRect) override;

  private:
    // Runs draw on a painter set up for the surface. In XOR and NOT-XOR mode the figure is
    // drawn first onto a clear layer, within `bounds`, then combined with the surface.
    void Paint(const QRect& bounds, bool usePenMode, const std::function<void(QPainter&)>& draw);
    void Stroke(QPainter& p, bool closed, const QPointF* points, int count);
    void StrokeBox(QPainter& p, int left, int top, int right, int bottom, bool ellipse);
    int Spread() const;
    const QFont& CurrentFont();
    QImage& Surface();
    // The painter that draws in copy mode, opened on first use and kept open.
    QPainter& Painter();

    QImage image_;
    Bitmap* bitmap_ = nullptr;
    QPaintDevice* device_ = nullptr; // a vector page, else the image is drawn on
    int width_ = 0, height_ = 0;
    ScreenRect clip_;
    int penX_ = 0, penY_ = 0;
    tsy::Font fontKey_;
    std::unique_ptr<QFont> font_;
    std::unique_ptr<QPainter> painter_; // after image_: ends before the image goes
    QImage layer_;                      // figures drawn in XOR and NOT-XOR mode
    std::unique_ptr<QPainter> layerPainter_;
    ScreenRect painterClip_;
    // The QPen of the last stroke and the pen it was made from; the same for brushes.
    std::optional<tsy::Pen> strokeKey_;
    QPen strokePen_;
    struct BrushKey {
        Color32 Color;
        int Style;
        bool Transparent;
        Color32 Background;
        bool operator==(const BrushKey&) const = default;
    };
    std::optional<BrushKey> brushKey_;
    QBrush brush_;
    QBrush MakeBrush(const tsy::Brush& b, bool transparent, Color32 background);
};

} // namespace tsy
