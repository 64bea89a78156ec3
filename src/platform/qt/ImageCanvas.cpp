#include "platform/qt/ImageCanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <vector>

#include "platform/qt/Colors.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/Text.h"

namespace tsy {

namespace {
constexpr int psNone = 5, psInsideFrame = 6;
constexpr int bsSolid = 0, bsClear = 1;

// The six hatches as 8 x 8 tiles, one byte per row, bit 7 = leftmost pixel; tiles repeat from
// the surface origin.
constexpr std::array<std::array<uint8_t, 8>, 6> kHatches = {{
    {0xFF, 0, 0, 0, 0, 0, 0, 0},                      // horizontal
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // forward diagonal (\)
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // backward diagonal (/)
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // diagonal cross
}};

// Dash patterns of the thin styled pens, in pixels (on, off, ...).
QList<qreal> DashPattern(int style) {
    switch (style) {
    case 1:
        return {18, 6};
    case 2:
        return {3, 3};
    case 3:
        return {9, 6, 3, 6};
    case 4:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

// Wide pens keep the thin pattern's proportions, measured in pen widths (Qt scales a dash
// pattern by the width), so a 6-wide dashed corridor reads as dashed as a thin one.
QList<qreal> WideDashPattern(int style) {
    QList<qreal> dashes = DashPattern(style);
    for (qreal& d : dashes)
        d /= 3;
    return dashes;
}

// Wide pens: round ends and joins when solid; dashes get flat ends so their caps do not fill
// the gaps.
QPen WidePen(QColor color, int width, int style) {
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QList<qreal> dashes = WideDashPattern(style);
    if (!dashes.isEmpty()) {
        pen.setDashPattern(dashes);
        pen.setCapStyle(Qt::FlatCap);
    }
    return pen;
}

QImage View(const Bitmap& b) {
    if (b.Empty()) return {};
    return QImage(reinterpret_cast<const uchar*>(b.ScanLine(0)), b.Width(), b.Height(), b.Width() * 4,
                  QImage::Format_ARGB32);
}

QImage MutableView(Bitmap& b) {
    if (b.Empty()) return {};
    return QImage(reinterpret_cast<uchar*>(b.ScanLine(0)), b.Width(), b.Height(), b.Width() * 4,
                  QImage::Format_ARGB32);
}

QRect ToQRect(const ScreenRect& r) {
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

void Order(int& a, int& b) {
    if (a > b) std::swap(a, b);
}
} // namespace

ImageCanvas::ImageCanvas(int width, int height, uint32_t fill)
    : ImageCanvas(QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32)) {
    image_.fill(fill);
}

ImageCanvas::ImageCanvas(QImage image) : image_(std::move(image)) {
    if (!image_.isNull() && image_.format() != QImage::Format_RGB32 &&
        image_.format() != QImage::Format_ARGB32)
        image_ =
            image_.convertToFormat(image_.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    width_ = image_.width();
    height_ = image_.height();
    clip_ = {0, 0, width_, height_};
}

ImageCanvas::ImageCanvas(Bitmap& bitmap)
    : bitmap_(&bitmap), width_(bitmap.Width()), height_(bitmap.Height()) {
    clip_ = {0, 0, width_, height_};
}

ImageCanvas::ImageCanvas(QPaintDevice& device, int width, int height) : ImageCanvas(width, height) {
    device_ = &device;
}

ImageCanvas::~ImageCanvas() = default;

QImage& ImageCanvas::Surface() {
    // A fresh view for each painter: a copy the caller kept must not make our painting
    // detach from the bitmap's pixels.
    if (bitmap_ && !painter_) image_ = MutableView(*bitmap_);
    return image_;
}

QImage& ImageCanvas::Image() {
    painter_.reset();
    return Surface();
}

QPainter& ImageCanvas::Painter() {
    if (!painter_) {
        painter_ = device_ ? std::make_unique<QPainter>(device_) : std::make_unique<QPainter>(&Surface());
        painterClip_ = {};
    }
    if (!(painterClip_ == clip_)) {
        painter_->setClipRect(ToQRect(clip_));
        painterClip_ = clip_;
    }
    // Each setter marks the engine's state dirty; a map repaint draws tens of thousands of
    // figures, almost all with this state already set.
    if (painter_->compositionMode() != QPainter::CompositionMode_SourceOver)
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (painter_->backgroundMode() != Qt::TransparentMode) painter_->setBackgroundMode(Qt::TransparentMode);
    return *painter_;
}

uint32_t ImageCanvas::Pixel(int x, int y) {
    return Image().pixel(x, y);
}

void ImageCanvas::SetClipRect(const ScreenRect& r) {
    const QRect c = ToQRect(r).intersected(QRect(0, 0, width_, height_));
    clip_ = c.isEmpty() ? ScreenRect{} : ScreenRect{c.left(), c.top(), c.right() + 1, c.bottom() + 1};
}

void ImageCanvas::Paint(const QRect& bounds, bool usePenMode, const std::function<void(QPainter&)>& draw) {
    const QRect clip = ToQRect(clip_);
    if (width_ <= 0 || height_ <= 0 || clip.isEmpty()) return;
    const PenMode mode = usePenMode && !device_ ? Pen.Mode : PenMode::Copy;
    if (mode == PenMode::Copy) {
        draw(Painter());
        return;
    }
    // A figure's fill and outline, and the joins of a wide line, overlap; drawn straight with
    // a raster operation such pixels would be inverted twice.
    const QRect area = bounds.intersected(clip);
    if (area.isEmpty()) return;
    // One clear layer the size of the surface serves every figure; each figure's area is
    // cleared again as it is combined.
    if (!layerPainter_) {
        layer_ = QImage(width_, height_, QImage::Format_ARGB32_Premultiplied);
        layer_.fill(Qt::transparent);
        layerPainter_ = std::make_unique<QPainter>(&layer_);
    }
    QPainter& p = *layerPainter_;
    p.setClipRect(area);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setBackgroundMode(Qt::TransparentMode);
    draw(p);
    QImage& target = Image();
    // not-xor: ~(src ^ dst) == (~src) ^ dst
    const uint32_t flip = mode == PenMode::NotXor ? 0x00FFFFFFu : 0u;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* s = reinterpret_cast<uint32_t*>(layer_.scanLine(y)) + area.x();
        auto* d = reinterpret_cast<uint32_t*>(target.scanLine(y)) + area.x();
        for (int x = 0; x < area.width(); ++x)
            if (s[x]) {
                if (s[x] >> 24) d[x] ^= (s[x] ^ flip) & 0x00FFFFFFu;
                s[x] = 0;
            }
    }
}

int ImageCanvas::Spread() const {
    return std::max(Pen.Width, 1) / 2 + 2;
}

namespace {
QBrush NewBrush(const Brush& b, bool transparent, Color32 background) {
    if (b.Pattern && !b.Pattern->Empty()) return QBrush(View(*b.Pattern).copy());
    if (b.Style == bsClear) return Qt::NoBrush;
    if (b.Style < 2 || b.Style > 7) return QBrush(ToQColor(b.Color));
    const auto& rows = kHatches[static_cast<size_t>(b.Style - 2)];
    QImage tile(8, 8, QImage::Format_ARGB32);
    const uint32_t ink = PixelOf(b.Color), paper = transparent ? 0u : PixelOf(background);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixel(x, y, (rows[y] & (0x80 >> x)) ? ink : paper);
    return QBrush(tile);
}
} // namespace

// Figures of a map come in few brushes; a brush of the same fields is made once. Patterns are
// made afresh each time, as their bitmap may go and another take its place.
QBrush ImageCanvas::MakeBrush(const tsy::Brush& b, bool transparent, Color32 background) {
    if (b.Pattern) return NewBrush(b, transparent, background);
    const BrushKey key{b.Color, b.Style, transparent, b.Style >= 2 && b.Style <= 7 ? background : 0};
    if (!brushKey_ || !(*brushKey_ == key)) {
        brush_ = NewBrush(b, transparent, background);
        brushKey_ = key;
    }
    return brush_;
}

// Thin pens (width 1) are cosmetic and leave out the last pixel of an open line; wider pens
// are centred on the pixel centres of the path.
void ImageCanvas::Stroke(QPainter& p, bool closed, const QPointF* points, int count) {
    if (Pen.Style == psNone || count < 2) return;
    const int w = std::max(Pen.Width, 1);
    if (!strokeKey_ || !(*strokeKey_ == Pen)) {
        QPen pen(ToQColor(Pen.Color));
        if (w == 1) {
            pen.setWidth(0);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
            const QList<qreal> dashes = DashPattern(Pen.Style);
            if (!dashes.isEmpty()) pen.setDashPattern(dashes);
            strokePen_ = pen;
        } else {
            strokePen_ = WidePen(ToQColor(Pen.Color), w, Pen.Style);
        }
        strokeKey_ = Pen;
    }
    QVarLengthArray<QPointF, 64> pts(points, points + count);
    if (strokePen_.style() == Qt::CustomDashLine) {
        p.setBackgroundMode(TransparentBackground ? Qt::TransparentMode : Qt::OpaqueMode);
        p.setBackground(ToQColor(BackgroundColor));
    }
    if (w > 1)
        for (QPointF& q : pts)
            q += QPointF(0.5, 0.5);
    p.setPen(strokePen_);
    p.setBrush(Qt::NoBrush);
    if (closed)
        p.drawPolygon(pts.data(), count);
    else
        p.drawPolyline(pts.data(), count);
}

void ImageCanvas::MoveTo(int x, int y) {
    penX_ = x;
    penY_ = y;
}

void ImageCanvas::LineTo(int x, int y) {
    const QPointF pts[2] = {QPointF(penX_, penY_), QPointF(x, y)};
    const int s = Spread();
    const QRect bounds =
        QRect(QPoint(std::min(penX_, x), std::min(penY_, y)), QPoint(std::max(penX_, x), std::max(penY_, y)))
            .adjusted(-s, -s, s, s);
    Paint(bounds, true, [&](QPainter& p) { Stroke(p, false, pts, 2); });
    penX_ = x;
    penY_ = y;
}

namespace {
using Points = QVarLengthArray<QPointF, 64>;
// Only XOR and NOT-XOR figures need their bounds; copy mode draws straight on the surface.
QRect BoundsOf(const ScreenPoint* points, int count, int spread, PenMode mode) {
    if (mode == PenMode::Copy || count <= 0) return {};
    int left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (int i = 1; i < count; ++i) {
        left = std::min<int>(left, points[i].x);
        right = std::max<int>(right, points[i].x);
        top = std::min<int>(top, points[i].y);
        bottom = std::max<int>(bottom, points[i].y);
    }
    return QRect(left, top, right - left, bottom - top).adjusted(-spread, -spread, spread, spread);
}
Points ToPoints(const ScreenPoint* points, int count) {
    Points v;
    v.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i)
        v.append(QPointF(points[i].x, points[i].y));
    return v;
}
} // namespace

void ImageCanvas::Polyline(const ScreenPoint* points, int count) {
    if (count < 2) return;
    const Points pts = ToPoints(points, count);
    Paint(BoundsOf(points, count, Spread(), Pen.Mode), true,
          [&](QPainter& p) { Stroke(p, false, pts.data(), count); });
    penX_ = points[count - 1].x;
    penY_ = points[count - 1].y;
}

void ImageCanvas::Polygon(const ScreenPoint* points, int count) {
    if (count < 2) return;
    const Points pts = ToPoints(points, count);
    const QBrush brush = MakeBrush(Brush, TransparentBackground, BackgroundColor);
    Paint(BoundsOf(points, count, Spread(), Pen.Mode), true, [&](QPainter& p) {
        if (brush.style() != Qt::NoBrush) {
            p.setPen(Qt::NoPen);
            p.setBrush(brush);
            p.drawPolygon(pts.data(), count, Qt::OddEvenFill);
        }
        Stroke(p, true, pts.data(), count);
    });
}

// The outline of a box or ellipse: thin pens run along its outermost pixels; wide pens are
// centred there too, except inside-frame pens, which keep the whole outline within the box.
void ImageCanvas::StrokeBox(QPainter& p, int left, int top, int right, int bottom, bool ellipse) {
    if (Pen.Style == psNone) return;
    const int w = std::max(Pen.Width, 1);
    if (w == 1) {
        const QPointF corners[4] = {QPointF(left, top), QPointF(right - 1, top),
                                    QPointF(right - 1, bottom - 1), QPointF(left, bottom - 1)};
        if (!ellipse) return Stroke(p, true, corners, 4);
        QPen pen(ToQColor(Pen.Color), 0);
        const QList<qreal> dashes = DashPattern(Pen.Style);
        if (!dashes.isEmpty()) {
            pen.setDashPattern(dashes);
            p.setBackgroundMode(TransparentBackground ? Qt::TransparentMode : Qt::OpaqueMode);
            p.setBackground(ToQColor(BackgroundColor));
        }
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
        return;
    }
    const qreal inset = Pen.Style == psInsideFrame ? w / 2.0 : 0.5;
    const QRectF box(left + inset, top + inset, right - left - 2 * inset, bottom - top - 2 * inset);
    const QPen pen = WidePen(ToQColor(Pen.Color), w, Pen.Style);
    if (pen.style() == Qt::CustomDashLine) {
        p.setBackgroundMode(TransparentBackground ? Qt::TransparentMode : Qt::OpaqueMode);
        p.setBackground(ToQColor(BackgroundColor));
    }
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (ellipse)
        p.drawEllipse(box);
    else
        p.drawRect(box);
}

void ImageCanvas::Rectangle(int left, int top, int right, int bottom) {
    Order(left, right);
    Order(top, bottom);
    if (right == left || bottom == top) return;
    const QBrush brush = MakeBrush(Brush, TransparentBackground, BackgroundColor);
    const int s = Spread();
    Paint(QRect(left, top, right - left, bottom - top).adjusted(-s, -s, s, s), true, [&](QPainter& p) {
        if (brush.style() != Qt::NoBrush) p.fillRect(QRect(left, top, right - left, bottom - top), brush);
        StrokeBox(p, left, top, right, bottom, false);
    });
}

void ImageCanvas::Ellipse(int left, int top, int right, int bottom) {
    Order(left, right);
    Order(top, bottom);
    if (right == left || bottom == top) return;
    const QBrush brush = MakeBrush(Brush, TransparentBackground, BackgroundColor);
    const int s = Spread();
    Paint(QRect(left, top, right - left, bottom - top).adjusted(-s, -s, s, s), true, [&](QPainter& p) {
        if (brush.style() != Qt::NoBrush) {
            p.setPen(Qt::NoPen);
            p.setBrush(brush);
            p.drawEllipse(QRectF(left, top, right - left, bottom - top));
        }
        StrokeBox(p, left, top, right, bottom, true);
    });
}

// Like the classic platform's rectangle fill, it ignores the pen mode.
void ImageCanvas::FillRect(const ScreenRect& r) {
    const QBrush brush = MakeBrush(Brush, TransparentBackground, BackgroundColor);
    if (brush.style() == Qt::NoBrush) return;
    const QRect box = ToQRect(r).normalized();
    Paint(box, false, [&](QPainter& p) { p.fillRect(box, brush); });
}

const QFont& ImageCanvas::CurrentFont() {
    if (!font_ || !(fontKey_ == Font)) {
        font_ = std::make_unique<QFont>(ToQFont(Font));
        fontKey_ = Font;
    }
    return *font_;
}

// Text ignores the pen mode, as on the classic platform. An opaque background fills the text
// cell with the brush colour (the background colour when the brush is not solid).
void ImageCanvas::TextOut(int x, int y, const std::string& text) {
    if (text.empty()) return;
    const QFont& f = CurrentFont();
    const QFontMetrics fm(f);
    const QString s = FromCp1252(text);
    const QRect cell(x, y, fm.horizontalAdvance(s), fm.height());
    Paint(cell.adjusted(-2, -2, 2, 2), false, [&](QPainter& p) {
        if (!TransparentBackground) {
            const bool solid = Brush.Style == bsSolid && !Brush.Pattern;
            p.fillRect(cell, ToQColor(solid ? Brush.Color : BackgroundColor));
        }
        p.setFont(f);
        p.setPen(ToQColor(Font.Color));
        p.drawText(x, y + fm.ascent(), s);
    });
}

int ImageCanvas::TextWidth(const std::string& text) {
    return QFontMetrics(CurrentFont()).horizontalAdvance(FromCp1252(text));
}

int ImageCanvas::TextHeight(const std::string&) {
    return QFontMetrics(CurrentFont()).height();
}

void ImageCanvas::DrawIcon(int x, int y, const Bitmap& icon) {
    const QImage view = View(icon);
    if (view.isNull()) return;
    Paint(QRect(x, y, view.width(), view.height()), false, [&](QPainter& p) { p.drawImage(x, y, view); });
}

// Nearest-neighbour stretch: whole source pixels are repeated or dropped, never blended.
void ImageCanvas::StretchDraw(const ScreenRect& dest, const Bitmap& src, const ScreenRect& srcRect) {
    const QImage view = View(src);
    if (view.isNull() || dest.Width() <= 0 || dest.Height() <= 0 || srcRect.Width() <= 0 ||
        srcRect.Height() <= 0)
        return;
    Paint(ToQRect(dest), false, [&](QPainter& p) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(ToQRect(dest), view, ToQRect(srcRect));
    });
}

void ImageCanvas::CopyToBitmap(const ScreenRect& srcRect, Bitmap& dest, const ScreenRect& destRect) {
    QImage target = MutableView(dest);
    // A vector page cannot be read back; ending its painter would end the document.
    const QImage& source = device_ ? image_ : Image();
    if (target.isNull() || source.isNull() || destRect.Width() <= 0 || destRect.Height() <= 0 ||
        srcRect.Width() <= 0 || srcRect.Height() <= 0)
        return;
    QPainter p(&target);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(ToQRect(destRect), source, ToQRect(srcRect));
}

} // namespace tsy
