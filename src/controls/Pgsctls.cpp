/*
 * Draws sixteen colour cells as a grid and turns mouse and key input into two cell numbers, the
 * foreground and the selection. The input handlers find a cell through CellAt or key arithmetic
 * and pass it to SetForegroundIndex, which reports a changed value through OnChange, and to
 * SetSelection, which only repaints. CellRect and CellAt derive the layout from the current widget
 * size, and TrimToCells keeps that size a whole multiple of the grid after a resize or a new
 * ordering.
 */
#include "controls/Pgsctls.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace tsy {

const std::array<int32_t, TColourGrid::CellCount> TColourGrid::Colours = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

namespace {

// The lowest byte is red: 0x000080 becomes QColor(128, 0, 0).
QColor ToQColor(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

void HLine(QPainter& p, int x0, int x1, int y, const QColor& c) {
    if (x1 >= x0) p.fillRect(x0, y, x1 - x0 + 1, 1, c);
}
void VLine(QPainter& p, int x, int y0, int y1, const QColor& c) {
    if (y1 >= y0) p.fillRect(x, y0, 1, y1 - y0 + 1, c);
}
// A one-pixel ring: `topLeft` on the top and left edges, `bottomRight` on the others.
void Ring(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    HLine(p, r.left(), r.right(), r.top(), topLeft);
    VLine(p, r.left(), r.top(), r.bottom(), topLeft);
    // Starting one pixel in leaves the bottom-left corner in the topLeft colour; the right edge
    // does the same for the top-right corner.
    HLine(p, r.left() + 1, r.right(), r.bottom(), bottomRight);
    VLine(p, r.right(), r.top() + 1, r.bottom(), bottomRight);
}

} // namespace

TColourGrid::TColourGrid(QWidget* parent) : QWidget(parent) {
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(100, 100);
}

void TColourGrid::SetGridOrdering(TGridOrdering g) {
    // A value above go1x16 would shift Columns() down to 0 and make CellWidth() divide by zero.
    if (g > go1x16) return;
    ordering_ = g;
    TrimToCells();
    update();
}

void TColourGrid::SetForegroundIndex(int index) {
    index = std::clamp(index, -1, CellCount - 1);
    if (index == foreground_) return;
    foreground_ = index;
    update();
    if (OnChange) OnChange();
}

void TColourGrid::SetSelection(int index) {
    index = std::clamp(index, 0, CellCount - 1);
    if (index == selection_) return;
    selection_ = index;
    update();
}

void TColourGrid::SetCtl3D(bool on) {
    ctl3D_ = on;
    update();
}

QRect TColourGrid::CellRect(int index) const {
    const int cw = CellWidth(), ch = CellHeight();
    return QRect(index % Columns() * cw, index / Columns() * ch, cw, ch);
}

int TColourGrid::CellAt(QPoint p) const {
    // A control narrower than its columns has a cell width of 0, so the divisor is at least 1. The
    // clamps bring a point dragged outside back to an edge cell: in a 4x4 grid of 100 x 100
    // pixels, (130, 30) gives column 3, row 1, cell 7.
    const int cw = std::max(1, CellWidth()), ch = std::max(1, CellHeight());
    const int col = std::clamp(p.x() / cw, 0, Columns() - 1);
    const int row = std::clamp(p.y() / ch, 0, Rows() - 1);
    return row * Columns() + col;
}

int32_t TColourGrid::ColorOf(int index) {
    return index >= 0 && index < CellCount ? Colours[static_cast<size_t>(index)] : 0;
}

void TColourGrid::SelectNearest(int32_t colour) {
    auto part = [](int32_t c, int shift) { return (c >> shift) & 0xFF; };
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < CellCount; ++i) {
        long d = 0;
        for (int shift : {0, 8, 16}) {
            const long delta = part(colour, shift) - part(Colours[static_cast<size_t>(i)], shift);
            d += delta * delta;
        }
        // The strict comparison lets the earlier cell win a tie. For 0x0000C0 the distance is 64 *
        // 64 = 4096 to 0x000080 and 63 * 63 = 3969 to 0x0000FF, so cell 9 is selected.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    SetSelection(best);
}

void TColourGrid::TrimToCells() {
    // At least one pixel a cell, so that no cell is empty.
    const int w = std::max(Columns(), width() / Columns() * Columns());
    const int h = std::max(Rows(), height() / Rows() * Rows());
    // The rounded size is stable, so the resizeEvent that this resize causes finds nothing more to
    // change. A width of 103 in four columns becomes 100.
    if (w != width() || h != height()) resize(w, h);
}

void TColourGrid::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    TrimToCells();
}

void TColourGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor black(0, 0, 0);
    for (int i = 0; i < CellCount; ++i) {
        QRect r = CellRect(i);
        if (r.width() < 1 || r.height() < 1) continue;
        const QColor colour = ToQColor(Colours[static_cast<size_t>(i)]);
        Ring(p, r, black, black);
        QRect inner = r.adjusted(1, 1, -1, -1);
        const QRect bevelArea = inner;
        // The bevel narrows on small cells so that some colour stays visible.
        const int room = std::min(inner.width(), inner.height());
        // Each bevel ring takes two pixels of room and two are kept for the colour: a room of 6 or
        // more gives two rings, 4 gives one, 3 gives none.
        const int bevel = ctl3D_ ? std::clamp((room - 2) / 2, 0, 2) : 0;
        if (bevel >= 1) {
            Ring(p, inner, QColor(128, 128, 128), QColor(255, 255, 255));
            inner.adjust(1, 1, -1, -1);
        }
        if (bevel >= 2) {
            Ring(p, inner, QColor(64, 64, 64), QColor(223, 223, 223));
            inner.adjust(1, 1, -1, -1);
        }
        if (inner.isValid()) p.fillRect(inner, colour);

        if (i == selection_ && bevelArea.isValid()) {
            // Black on light colours, white on dark ones, so the mark always shows.
            const int luma = (colour.red() * 30 + colour.green() * 59 + colour.blue() * 11) / 100;
            p.setPen(QPen(luma < 96 ? QColor(255, 255, 255) : black, 1));
            p.setRenderHint(QPainter::Antialiasing, false);
            // bevelArea was copied before the rings shrank inner, so the cross runs over the bevel
            // too.
            p.drawLine(bevelArea.topLeft(), bevelArea.bottomRight());
            p.drawLine(bevelArea.bottomLeft(), bevelArea.topRight());
            if (ctl3D_ && hasFocus() && bevelArea.isValid()) {
                QPen dotted(black, 1, Qt::DotLine);
                p.setPen(dotted);
                p.setBrush(Qt::NoBrush);
                p.drawRect(bevelArea.adjusted(0, 0, -1, -1));
            }
        }
    }
}

void TColourGrid::Pick(int index, bool again) {
    // Clearing first makes a pick of the same cell a change too.
    if (again) foreground_ = -1;
    // The clearing above bypasses this setter, so a repeated pick is reported once, with the final
    // index.
    SetForegroundIndex(index);
}

void TColourGrid::mousePressEvent(QMouseEvent* e) {
    const int cell = CellAt(e->position().toPoint());
    // The first button pressed owns the drag until it is released; a second one does not take
    // over.
    if (dragButton_ == Qt::NoButton) dragButton_ = e->button();
    if (e->button() == Qt::LeftButton) {
        // OnChange runs in here, before SetSelection, so its handler still reads the previous
        // Selection.
        Pick(cell, clickEnablesColor_);
        SetSelection(cell);
        if (TabStop()) setFocus(Qt::MouseFocusReason);
    } else {
        SetSelection(cell);
    }
    e->accept();
}

void TColourGrid::mouseMoveEvent(QMouseEvent* e) {
    if (dragButton_ == Qt::NoButton || !(e->buttons() & dragButton_)) return;
    const int cell = CellAt(e->position().toPoint());
    if (dragButton_ == Qt::LeftButton) SetForegroundIndex(cell);
    SetSelection(cell);
}

void TColourGrid::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != dragButton_) return;
    dragButton_ = Qt::NoButton;
    // A release anywhere inside the control is a click, even over another cell than the one
    // pressed.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick) OnClick();
}

void TColourGrid::keyPressEvent(QKeyEvent* e) {
    // Alt and Ctrl combinations belong to the window (Alt+Space opens its system menu).
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(e);
        return;
    }
    const int last = CellCount - 1;
    const int cols = Columns(), rows = Rows();
    const int s = selection_;
    switch (e->key()) {
    case Qt::Key_Home:
        SetSelection(0);
        break;
    case Qt::Key_End:
        SetSelection(last);
        break;
    case Qt::Key_Left:
        SetSelection(s == 0 ? last : s - 1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Space:
        SetSelection(s == last ? 0 : s + 1);
        break;
    // In the 4x4 grid, Up from cell 2 gives 2 - 1 + 3 * 4 = 13, and from cell 0 it wraps to 15.
    case Qt::Key_Up:
        // From the top row to the bottom of the column before.
        if (s >= cols)
            SetSelection(s - cols);
        else
            SetSelection(s == 0 ? last : s - 1 + (rows - 1) * cols);
        break;
    // The reverse of Up: from cell 13, 13 + 4 is past 15, so the result is 13 + 1 - 3 * 4 = 2.
    case Qt::Key_Down:
        // From the bottom row to the top of the next column.
        if (s + cols <= last)
            SetSelection(s + cols);
        else
            SetSelection(s == last ? 0 : s + 1 - (rows - 1) * cols);
        break;
    case Qt::Key_F:
        Pick(selection_, clickEnablesColor_);
        // Runs even when the pick left the foreground as it was and OnChange stayed silent.
        if (OnClick) OnClick();
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

void TColourGrid::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    update();
}

void TColourGrid::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}

} // namespace tsy
