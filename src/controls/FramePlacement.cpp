/*
 * Converts between a window's on-screen frame and its TWindowPlacement record. Both directions
 * first look up the frame, so they act on the same widget. Reading clamps the geometry to 16 bits;
 * writing restores the state, then the geometry.
 */
#include "controls/FramePlacement.h"

#include <QMdiSubWindow>
#include <QScreen>
#include <algorithm>

namespace tsy {

namespace {
// A window without a parent is its own frame, since qobject_cast returns null for null.
QWidget* FrameOf(const QWidget* w) {
    QWidget* parent = w->parentWidget();
    return qobject_cast<QMdiSubWindow*>(parent) ? parent : const_cast<QWidget*>(w);
}

// Saturates where a plain cast would wrap: 40000 becomes 32767, not -25536.
int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
} // namespace

QSize WithinScreen(QSize size, const QWidget* on) {
    return size.boundedTo(on->screen()->availableGeometry().size());
}

TWindowPlacement FramePlacement(const QWidget* window) {
    const QWidget* frame = FrameOf(window);
    TWindowPlacement p;
    p.State = frame->isMinimized() ? 1 : frame->isMaximized() ? 2 : 0;
    const QRect g = frame->geometry();
    p.Height = Clamp16(g.height());
    p.Width = Clamp16(g.width());
    p.Left = Clamp16(g.left());
    p.Top = Clamp16(g.top());
    return p;
}

void SetFramePlacement(QWidget* window, const TWindowPlacement& p) {
    QWidget* frame = FrameOf(window);
    // Other state bits, such as full screen, survive. A State other than 1 or 2 means normal.
    const Qt::WindowStates keep = frame->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    frame->setWindowState(p.State == 1   ? keep | Qt::WindowMinimized
                          : p.State == 2 ? keep | Qt::WindowMaximized
                                         : keep);
    frame->setGeometry(QRect(QPoint(p.Left, p.Top), WithinScreen(QSize(p.Width, p.Height), frame)));
}

} // namespace tsy
