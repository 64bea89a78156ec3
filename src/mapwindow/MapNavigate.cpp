// Moving about the map without the tools: the wheel, the arrow and zoom keys, and dragging the
// map with the middle button or with Space held.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

#include "mapwindow/Map.h"
#include "world/World.h"

namespace tsy {

namespace {
// A notch of the wheel with Ctrl zooms by 5/4; the + and - keys by 2, as a zoom tool click.
constexpr int kWheelZoomNum = 5, kWheelZoomDen = 4;
} // namespace

bool TMapper::NavigationWaits() const {
    // A gesture's points are window pixels: the view holds still until it is finished.
    return ToolActive || panning_;
}

void TMapper::ZoomAbout(int px, int py, int num, int den) {
    if (ToolActive || num <= 0 || den <= 0) return;
    const TLongPoint fixed = ScreenToWorld(px, py);
    int64_t scale = (static_cast<int64_t>(View.ScaleDen) * den + num / 2) / num;
    // No closer than one world unit a pixel, no farther than the whole world.
    scale = std::clamp<int64_t>(scale, View.ScaleNum, WorldMax);
    if (scale == View.ScaleDen) return;
    PrevView = View;
    View.ScaleDen = static_cast<int32_t>(scale);
    const TLongPoint moved = ScreenToWorld(px, py);
    View.OriginX = static_cast<int32_t>(std::clamp<int64_t>(int64_t(View.OriginX) + fixed.X - moved.X, 0, WorldMax));
    View.OriginY = static_cast<int32_t>(std::clamp<int64_t>(int64_t(View.OriginY) + fixed.Y - moved.Y, 0, WorldMax));
    ClampView();
    ShowZoom();
    UpdateScrollBars();
    SelectionViewChanged();
    InvalidateAll();
}

void TMapper::PanBy(int dx, int dy) {
    if (ToolActive) return;
    // The content follows the pointer, so the view moves the other way.
    if (dx != 0) ScrollByPixels(false, -dx);
    if (dy != 0) ScrollByPixels(true, -dy);
    UpdateScrollBars();
    if (Selected) RecomputeSelection();
}

bool TMapper::StartPan(const QMouseEvent& e) {
    const bool grab = e.button() == Qt::MiddleButton || (e.button() == Qt::LeftButton && spaceHeld_);
    if (!grab || NavigationWaits()) return grab;
    panning_ = true;
    panButton_ = e.button();
    panLast_ = e.position().toPoint();
    setCursor(Qt::ClosedHandCursor);
    return true;
}

bool TMapper::ContinuePan(const QMouseEvent& e) {
    if (!panning_) return false;
    const QPoint p = e.position().toPoint();
    PanBy(p.x() - panLast_.x(), p.y() - panLast_.y());
    panLast_ = p;
    return true;
}

bool TMapper::EndPan(const QMouseEvent& e) {
    if (!panning_) return e.button() == Qt::MiddleButton;
    if (e.button() != panButton_) return true;
    panning_ = false;
    if (spaceHeld_) setCursor(Qt::OpenHandCursor);
    else unsetCursor();
    // Each step of the drag rounds to whole world units; the whole area drawn once more
    // leaves no seam between the moved pixels and the strips painted on the way.
    InvalidateAll();
    return true;
}

void TMapper::wheelEvent(QWheelEvent* e) {
    e->accept();
    if (NavigationWaits()) return;
    if (e->modifiers() & Qt::ControlModifier) {
        int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
        if (e->inverted()) delta = -delta;
        zoomRest_ += delta;
        const int notches = zoomRest_ / QWheelEvent::DefaultDeltasPerStep;
        zoomRest_ -= notches * QWheelEvent::DefaultDeltasPerStep;
        const QPoint at = e->position().toPoint();
        for (int i = 0; i < std::abs(notches); ++i) {
            if (notches > 0) ZoomAbout(at.x(), at.y(), kWheelZoomNum, kWheelZoomDen);
            else ZoomAbout(at.x(), at.y(), kWheelZoomDen, kWheelZoomNum);
        }
        return;
    }
    // Shift turns the wheel sideways; a wheel that only tilts scrolls sideways too.
    const bool sideways = (e->modifiers() & Qt::ShiftModifier) || e->angleDelta().y() == 0;
    WheelOverScrollBar(!sideways, *e);
}

bool TMapper::NavigationKey(const QKeyEvent& e) {
    const int key = e.key();
    if (key == Qt::Key_Space) {
        if (!e.isAutoRepeat() && !spaceHeld_) {
            spaceHeld_ = true;
            if (!panning_) setCursor(Qt::OpenHandCursor);
        }
        return true;
    }
    const bool zoomIn = key == Qt::Key_Plus || key == Qt::Key_Equal;
    const bool zoomOut = key == Qt::Key_Minus || key == Qt::Key_Underscore;
    if (zoomIn || zoomOut) {
        if (NavigationWaits()) return true;
        const int cx = MapWidth() / 2, cy = MapHeight() / 2;
        if (zoomIn) ZoomAbout(cx, cy, 2, 1);
        else ZoomAbout(cx, cy, 1, 2);
        return true;
    }
    const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down;
    const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
    if (!vertical && !horizontal) return false;
    // Left and Right finish a point gesture and step through nodes; they scroll otherwise.
    if (horizontal && (ToolActive || (NodeToolChosen() && Selected && NodeMode() <= nmInsert))) return false;
    if (NavigationWaits()) return true;
    const bool back = key == Qt::Key_Up || key == Qt::Key_Left;
    Scroll(vertical, back ? TScrollCode::scLineUp : TScrollCode::scLineDown);
    return true;
}

void TMapper::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        spaceHeld_ = false;
        if (!panning_) unsetCursor();
        e->accept();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

} // namespace tsy
