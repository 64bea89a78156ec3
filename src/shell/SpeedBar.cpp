/*
 * Paints the tool bar pictures and the program icon in code, so no image files are needed, and
 * makes the buttons that carry them. SpeedPicture prepares a pixmap and scales the painter, and
 * Draw then composes the picture from small shape helpers that work in grid units whatever the
 * pixel size. The helpers share one painter and change its pen and brush, so the order of calls
 * within a picture matters.
 */
#include "shell/SpeedBar.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tsy {

namespace {

// Every picture is drawn on a 20 x 20 grid.
constexpr int kGrid = 20;

const QColor kInk(0, 0, 0);
const QColor kPaper(255, 255, 255);
const QColor kFolder(230, 190, 60);
const QColor kGlobe(40, 120, 220);
const QColor kLand(60, 170, 70);
const QColor kGreen(0, 140, 0);
const QColor kRed(200, 0, 0);
const QColor kGrey(160, 160, 160);

// Draws a sheet with its top right corner folded over, using the caller's pen. For the new world
// picture the cut runs from (11.5, 1.5) to (15.5, 5.5), and the two lines at the end draw the
// flap.
void Page(QPainter& p, const QRectF& r) {
    const qreal fold = 4;
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

void Globe(QPainter& p, const QPointF& c, qreal radius) {
    p.setBrush(kGlobe);
    p.drawEllipse(c, radius, radius);
    p.setBrush(kLand);
    // The land patches are drawn without an outline. The pen is then set to thin ink again and the
    // brush to none, so a caller that fills a shape afterwards must set its own brush.
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(c.x() - radius * 0.3, c.y() - radius * 0.2), radius * 0.45, radius * 0.35);
    p.drawEllipse(QPointF(c.x() + radius * 0.35, c.y() + radius * 0.35), radius * 0.3, radius * 0.25);
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, radius, radius);
}

// A sheet of a layer stack, seen at a slant.
void Sheet(QPainter& p, qreal y, const QColor& fill) {
    // The sheet is a flat diamond 16 wide and 6 high, with y as its top corner.
    QPolygonF sheet;
    sheet << QPointF(2, y + 3) << QPointF(10, y) << QPointF(18, y + 3) << QPointF(10, y + 6);
    p.setBrush(fill);
    p.drawPolygon(sheet);
}

void Printer(QPainter& p) {
    p.setBrush(kPaper);
    p.drawRect(QRectF(5.5, 2.5, 9, 6));
    p.setBrush(kGrey);
    p.drawRect(QRectF(2.5, 8.5, 15, 7));
    p.setBrush(kPaper);
    p.drawRect(QRectF(5.5, 13.5, 9, 4));
    p.setPen(QPen(kGreen, 1.5));
    p.drawPoint(QPointF(15, 10.5));
    // Puts back the pen that Draw starts with, since the green lamp needed one of its own.
    p.setPen(QPen(kInk, 1));
}

// Draws a shaft with a filled head in one colour and leaves the thin ink pen set. The two points
// must differ, because the direction is found by dividing by their distance.
void Arrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& colour) {
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const QPointF d = to - from;
    const qreal len = std::hypot(d.x(), d.y());
    const QPointF u = d / len;
    const QPointF n(-u.y(), u.x());
    QPolygonF head;
    // u points along the arrow and n across it. From (17, 2) to (17, 14), u is (0, 1) and n is
    // (-1, 0), so the tip lies at (17, 15.5) and the back corners at (14, 11) and (20, 11), just
    // within the grid.
    head << to + u * 1.5 << to - u * 3 + n * 3 << to - u * 3 - n * 3;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(head);
    p.setPen(QPen(kInk, 1));
}

void Stairs(QPainter& p) {
    // Three steps of 4 units each climb to the right and end at 14.5, leaving room for the arrow
    // that the level pictures add beside them.
    QPolygonF steps;
    steps << QPointF(2.5, 17.5) << QPointF(2.5, 13.5) << QPointF(6.5, 13.5) << QPointF(6.5, 9.5)
          << QPointF(10.5, 9.5) << QPointF(10.5, 5.5) << QPointF(14.5, 5.5) << QPointF(14.5, 17.5);
    p.setBrush(kGrey);
    p.drawPolygon(steps);
}

// A half-turn arrow: from the right round over the top to the left (or mirrored).
void TurnArrow(QPainter& p, bool leftwards) {
    // The saved state covers the mirroring as well as the pen and brush, so restore leaves the
    // painter as it was found.
    p.save();
    if (!leftwards) {
        // Together these map x to 20 - x: the head's tip at 2 lands at 18, and the arc's start at
        // 15 lands at 5. The shift must come first, or the mirrored picture would fall left of the
        // grid.
        p.translate(kGrid, 0);
        p.scale(-1, 1);
    }
    QPainterPath arc;
    arc.moveTo(15, 16);
    arc.cubicTo(19, 9, 13, 4, 6, 8);
    p.setPen(QPen(QColor(40, 90, 190), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    QPolygonF head;
    head << QPointF(2, 10) << QPointF(7.5, 3.5) << QPointF(9, 11.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 190));
    p.drawPolygon(head);
    p.restore();
}

void Draw(QPainter& p, TSpeedPicture which) {
    // Each picture starts with a thin ink pen, but no brush is set here, so a picture that needs a
    // fill sets it itself.
    p.setPen(QPen(kInk, 1));
    switch (which) {
    case TSpeedPicture::NewWorld:
        Page(p, QRectF(3.5, 1.5, 12, 17));
        Globe(p, QPointF(13, 13), 5);
        break;
    case TSpeedPicture::OpenWorld: {
        p.setBrush(kFolder.darker(120));
        p.drawRect(QRectF(1.5, 5.5, 15, 11));
        p.drawRect(QRectF(1.5, 3.5, 6, 2));
        QPolygonF front;
        front << QPointF(4.5, 8.5) << QPointF(19.5, 8.5) << QPointF(16.5, 16.5) << QPointF(1.5, 16.5);
        p.setBrush(kFolder);
        p.drawPolygon(front);
        Globe(p, QPointF(14.5, 5), 4);
        break;
    }
    case TSpeedPicture::AddLayer:
        // The lowest sheet is drawn first. The sheets are 4 units apart but 6 high, so each one
        // covers part of the one beneath.
        Sheet(p, 11.5, kGrey);
        Sheet(p, 7.5, kLand);
        Sheet(p, 3.5, kPaper);
        p.setPen(QPen(kGreen, 2.5));
        p.drawLine(QPointF(15.5, 12), QPointF(15.5, 19));
        p.drawLine(QPointF(12, 15.5), QPointF(19, 15.5));
        break;
    case TSpeedPicture::SaveWorldAs:
        p.setBrush(QColor(50, 50, 140));
        p.drawRect(QRectF(2.5, 2.5, 15, 15));
        p.setBrush(kPaper);
        p.drawRect(QRectF(5.5, 2.5, 9, 6));
        p.setBrush(kGrey);
        p.drawRect(QRectF(6.5, 11.5, 7, 6));
        // fillRect ignores the pen, so this small block gets no outline, unlike the rectangles
        // before it.
        p.fillRect(QRectF(11, 3.5, 2, 4), kInk);
        break;
    case TSpeedPicture::Print:
        Printer(p);
        break;
    case TSpeedPicture::PrintSetup:
        Printer(p);
        p.setPen(QPen(kInk, 1));
        p.setBrush(kFolder);
        p.drawEllipse(QPointF(15, 15), 3.5, 3.5);
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(15, 15), 1.2, 1.2);
        break;
    case TSpeedPicture::Exit:
        p.setBrush(QColor(150, 90, 40));
        p.drawRect(QRectF(3.5, 1.5, 9, 17));
        p.setBrush(kFolder);
        p.drawEllipse(QPointF(10.5, 10.5), 1, 1);
        Arrow(p, QPointF(9, 10), QPointF(17, 10), kRed);
        break;
    case TSpeedPicture::DownLevel:
        Stairs(p);
        Arrow(p, QPointF(17, 2), QPointF(17, 14), kRed);
        break;
    case TSpeedPicture::UpLevel:
        Stairs(p);
        Arrow(p, QPointF(17, 16), QPointF(17, 3), kGreen);
        break;
    case TSpeedPicture::LayerControl:
        Sheet(p, 11.5, kGrey);
        Sheet(p, 7.5, kLand);
        Sheet(p, 3.5, kPaper);
        p.setBrush(kInk);
        p.drawRect(QRectF(15.5, 13.5, 3, 5));
        p.drawLine(QPointF(17, 11), QPointF(17, 19.5));
        break;
    case TSpeedPicture::Undo:
        TurnArrow(p, true);
        break;
    case TSpeedPicture::Redo:
        TurnArrow(p, false);
        break;
    case TSpeedPicture::FindInNotes:
        Page(p, QRectF(2.5, 1.5, 11, 15));
        p.drawLine(QPointF(5, 6), QPointF(10, 6));
        p.drawLine(QPointF(5, 9), QPointF(9, 9));
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(12, 12), 4, 4);
        p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15, 15), QPointF(18.5, 18.5));
        break;
    case TSpeedPicture::PlayerDisplay:
        p.setBrush(kGlobe);
        p.drawRect(QRectF(1.5, 3.5, 17, 11));
        p.drawLine(QPointF(10, 14.5), QPointF(10, 17.5));
        p.drawLine(QPointF(6, 17.5), QPointF(14, 17.5));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 6.5, 6, 5));
        break;
    case TSpeedPicture::About:
        p.setBrush(kGlobe);
        p.drawEllipse(QPointF(10, 10), 8, 8);
        // The dot and bar of the letter are drawn without an outline, which would take up much of
        // such narrow shapes.
        p.setPen(Qt::NoPen);
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(10, 5.5), 1.5, 1.5);
        p.drawRect(QRectF(8.75, 8, 2.5, 7.5));
        break;
    }
}

} // namespace

QIcon SpeedPicture(TSpeedPicture which) {
    QIcon icon;
    // The icon gets the picture at 20 and at 40 pixels, so it stays sharp on screens with doubled
    // resolution.
    for (int ratio : {1, 2}) {
        QPixmap pixmap(kGrid * ratio, kGrid * ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(ratio, ratio);
        Draw(p, which);
        // The painter must let go of the pixmap before the pixmap is changed and handed to the
        // icon.
        p.end();
        // Set only after painting, because a painter takes the ratio of its pixmap into account:
        // set earlier, the ratio of 2 would apply on top of the scale above and enlarge the
        // drawing four times.
        pixmap.setDevicePixelRatio(ratio);
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The division is done in floating point, giving 0.8, 1.6 and 3.2 for the three sizes; as
        // integers, 16 / 20 would be 0 and nothing would show.
        p.scale(size / qreal(kGrid), size / qreal(kGrid));
        // Page draws with whatever pen is set, and Draw, which sets it for the other pictures, is
        // not used here.
        p.setPen(QPen(kInk, 1));
        Page(p, QRectF(1.5, 1.5, 14, 17));
        Globe(p, QPointF(12, 11.5), 7);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QToolButton* MakeSpeedButton(QWidget* parent, const QString& name, TSpeedPicture picture,
                             const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(25, 25);
    button->setIconSize(QSize(kGrid, kGrid));
    button->setIcon(SpeedPicture(picture));
    button->setAutoRaise(false);
    // Clicking the button leaves the keyboard focus where it was, for example in a text being
    // edited.
    button->setFocusPolicy(Qt::NoFocus);
    // The hint is the short tip, a bar and the longer status text: "Open|Opens a world" gives
    // "Open" as the tool tip and the rest as the status tip. Without a bar the status tip is
    // empty.
    button->setToolTip(hint.section('|', 0, 0));
    button->setStatusTip(hint.section('|', 1));
    return button;
}

} // namespace tsy
