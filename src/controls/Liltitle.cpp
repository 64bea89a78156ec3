/*
 * Draws and runs a window with a caption about half the usual height, or hands the frame to the
 * window system when the small caption is off. The rectangle methods derive each part from the
 * window size, frame width and caption height; painting and HitTest both use them, so what is
 * drawn is also what reacts. Mouse presses start a move, a resize or a box press, kept in track_
 * and pressedBox_ until release. Menu items and boxes end in SysCommand, whose Move and Size start
 * a keyboard mode that grabs input until EndTrack. Changes of frame must refresh the margins,
 * which place the client widget.
 */
#include "controls/Liltitle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QWindow>
#include <algorithm>

namespace tsy {

namespace {

const QColor kFrame(0, 0, 0);
const QColor kFace(0xC0, 0xC0, 0xC0);
const QColor kShadow(0x80, 0x80, 0x80);
const QColor kHighlight(0xFF, 0xFF, 0xFF);

// Arrow keys move or size a window by this much in the keyboard mode of Move and Size.
constexpr int kKeyStep = 8;

// Both ends are included, hence the + 1; a reversed range draws nothing, as can happen in very
// small boxes.
void HLine(QPainter& p, int x0, int x1, int y, const QColor& c) {
    if (x1 >= x0) p.fillRect(x0, y, x1 - x0 + 1, 1, c);
}
void VLine(QPainter& p, int x, int y0, int y1, const QColor& c) {
    if (y1 >= y0) p.fillRect(x, y0, 1, y1 - y0 + 1, c);
}
// The bottom and right lines start one pixel in, so the top-right and bottom-left corner pixels
// keep the topLeft colour and only the bottom-right one takes bottomRight.
void Ring(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    HLine(p, r.left(), r.right(), r.top(), topLeft);
    VLine(p, r.left(), r.top(), r.bottom(), topLeft);
    HLine(p, r.left() + 1, r.right(), r.bottom(), bottomRight);
    VLine(p, r.right(), r.top() + 1, r.bottom(), bottomRight);
}

// A filled triangle of rows `rows` high, its tip at (cx, tipY), pointing up or down.
void Triangle(QPainter& p, int cx, int tipY, int rows, bool up, const QColor& c) {
    // Row i is 2 * i + 1 pixels wide, so three rows measure 1, 3 and 5.
    for (int i = 0; i < rows; ++i) HLine(p, cx - i, cx + i, up ? tipY + i : tipY - i, c);
}

} // namespace

TLilTitle::TLilTitle(QWidget* parent, int systemCaptionHeight) : QWidget(parent) {
    // Zero or less asks for the style's own height. A system caption of 18 then gives a small one
    // of 18 / 2 + 1 = 10, the size used in the examples below.
    if (systemCaptionHeight <= 0) systemCaptionHeight = SystemCaptionHeight();
    captionHeight_ = systemCaptionHeight / 2 + 1;
    setAutoFillBackground(true);
    // Without tracking, moves arrive only while a button is down, and the resize cursors would not
    // appear on hovering.
    setMouseTracking(true);

    client_ = new QWidget(this);
    client_->lower();

    systemMenu_ = new QMenu(this);
    restoreItem_ = systemMenu_->addAction(tr("&Restore"), this, [this] { SysCommand(TSysCommand::scRestore); });
    moveItem_ = systemMenu_->addAction(tr("&Move"), this, [this] { SysCommand(TSysCommand::scMove); });
    sizeItem_ = systemMenu_->addAction(tr("&Size"), this, [this] { SysCommand(TSysCommand::scSize); });
    minimizeItem_ = systemMenu_->addAction(tr("Mi&nimize"), this, [this] { SysCommand(TSysCommand::scMinimize); });
    maximizeItem_ = systemMenu_->addAction(tr("Ma&ximize"), this, [this] { SysCommand(TSysCommand::scMaximize); });
    systemMenu_->addSeparator();
    closeItem_ = systemMenu_->addAction(tr("&Close"), this, [this] { SysCommand(TSysCommand::scClose); });
    closeItem_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    // An open popup receives the mouse first, so clicks on the menu box reach this window only
    // through eventFilter.
    systemMenu_->installEventFilter(this);
    // However the menu closes, this clears the mark and repaints the box, which is drawn inverted
    // while the menu is open.
    connect(systemMenu_, &QMenu::aboutToHide, this, [this] {
        menuShown_ = false;
        update(MenuBoxRect());
    });

    // Reaches the window whichever of its controls has the focus.
    auto* altSpace = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    altSpace->setContext(Qt::WindowShortcut);
    connect(altSpace, &QShortcut::activated, this, [this] {
        if (smallCaption_ && systemMenuBox_ && !isMinimized()) ShowSystemMenu();
    });

    ApplyFlags();
    UpdateMargins();
}

TLilTitle::~TLilTitle() = default;

int TLilTitle::SystemCaptionHeight() {
    const int h = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // Some styles may report no title bar height; 18 then keeps the caption usable.
    return h > 0 ? h : 18;
}

void TLilTitle::ApplyFlags() {
    Qt::WindowFlags flags = windowFlags() | Qt::Tool;
    flags.setFlag(Qt::FramelessWindowHint, smallCaption_);
    if (!smallCaption_) {
        flags |= Qt::WindowTitleHint;
        flags.setFlag(Qt::WindowSystemMenuHint, systemMenuBox_);
        flags.setFlag(Qt::WindowMinimizeButtonHint, minimizeBox_);
        flags.setFlag(Qt::WindowMaximizeButtonHint, maximizeBox_);
    }
    // setWindowFlags hides the window, so its visibility is noted first and restored afterwards.
    const bool shown = isVisible();
    setWindowFlags(flags);
    if (shown) show();
}

void TLilTitle::SetSmallCaption(bool on) {
    if (on == smallCaption_) return;
    // Measured before the flag and margins change; afterwards contentsRect would already reflect
    // the new frame and the client area would change size.
    const QSize client = contentsRect().size();
    smallCaption_ = on;
    ApplyFlags();
    UpdateMargins();
    SetClientSize(client.width(), client.height());
    update();
}

void TLilTitle::SetBorderIcons(bool systemMenu, bool minimize, bool maximize) {
    systemMenuBox_ = systemMenu;
    minimizeBox_ = minimize;
    maximizeBox_ = maximize;
    // With the small caption the boxes are painted here and a repaint is enough; otherwise the
    // window system draws them and must be told through the flags.
    if (!smallCaption_) ApplyFlags();
    update();
}

void TLilTitle::SetFrameKind(TFrameKind kind) {
    // The client area keeps its size.
    const QSize client = contentsRect().size();
    frameKind_ = kind;
    UpdateMargins();
    SetClientSize(client.width(), client.height());
    update();
}

void TLilTitle::SetNoActivate(bool on) {
    setAttribute(Qt::WA_ShowWithoutActivating, on);
    // Changing this flag hides the window too, so it is shown again if it was visible.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, on);
    if (shown) show();
}

// Zero without the small caption, as the window system then draws the frame outside this widget.
// The value must match the number of rings PaintFrame draws.
int TLilTitle::FrameWidth() const {
    if (!smallCaption_) return 0;
    switch (frameKind_) {
    case TFrameKind::fkThin:
        return 1;
    case TFrameKind::fkDialog:
        return 4;
    case TFrameKind::fkSizing:
        return 4;
    }
    return 1;
}

void TLilTitle::UpdateMargins() {
    const int f = FrameWidth();
    // A sizing frame of 4 and a caption of 10 give margins of 4, 14, 4 and 4: the caption lies
    // inside the frame, above the client.
    const int top = smallCaption_ ? f + captionHeight_ : 0;
    setContentsMargins(f, top, f, f);
    client_->setGeometry(contentsRect());
}

void TLilTitle::SetClientSize(int w, int h) {
    // Needs current margins, so UpdateMargins has to run first. With margins of 4, 14, 4 and 4, a
    // 200 by 100 client makes a window of 208 by 118.
    const QMargins m = contentsMargins();
    resize(w + m.left() + m.right(), h + m.top() + m.bottom());
    // A hidden window hears of its new size only when shown.
    client_->setGeometry(contentsRect());
}

QRect TLilTitle::BarRect() const {
    if (!smallCaption_) return {};
    const int f = FrameWidth();
    return QRect(f, f, width() - 2 * f, captionHeight_);
}

QRect TLilTitle::MenuBoxRect() const {
    // An absent box is an empty rectangle, which contains no point, so HitTest needs no check of
    // its own for missing boxes.
    if (!smallCaption_ || !systemMenuBox_) return {};
    const QRect bar = BarRect();
    return QRect(bar.left(), bar.top(), captionHeight_, captionHeight_);
}

QRect TLilTitle::MaximizeBoxRect() const {
    if (!smallCaption_ || !maximizeBox_) return {};
    const QRect bar = BarRect();
    // QRect::right() is the last pixel inside, hence the + 1. In a window 208 wide with frame 4
    // the bar ends at 203 and the box covers 194 to 203.
    return QRect(bar.right() - captionHeight_ + 1, bar.top(), captionHeight_, captionHeight_);
}

QRect TLilTitle::MinimizeBoxRect() const {
    if (!smallCaption_ || !minimizeBox_) return {};
    const QRect bar = BarRect();
    // Moves left by one box when the maximize box is there: in the same window it covers 184 to
    // 193, otherwise 194 to 203.
    const int right = maximizeBox_ ? bar.right() - captionHeight_ : bar.right();
    return QRect(right - captionHeight_ + 1, bar.top(), captionHeight_, captionHeight_);
}

QRect TLilTitle::TitleRect() const {
    if (!smallCaption_) return {};
    QRect r = BarRect();
    r.setHeight(captionHeight_ - 1);  // the frame line along the bottom
    if (systemMenuBox_) r.setLeft(MenuBoxRect().right() + 1);
    // The minimize box lies left of the maximize box, so when present it alone sets the title's
    // right end.
    if (minimizeBox_)
        r.setRight(MinimizeBoxRect().left() - 1);
    else if (maximizeBox_)
        r.setRight(MaximizeBoxRect().left() - 1);
    return r;
}

TCaptionHit TLilTitle::HitTest(QPoint p) const {
    if (!smallCaption_ || isMinimized()) return TCaptionHit::chClient;
    // The bar is tested before the client and the edges, and within it the boxes come before the
    // caption that surrounds them.
    if (BarRect().contains(p)) {
        if (MenuBoxRect().contains(p)) return TCaptionHit::chSysMenu;
        if (MinimizeBoxRect().contains(p)) return TCaptionHit::chMinimize;
        if (MaximizeBoxRect().contains(p)) return TCaptionHit::chMaximize;
        return TCaptionHit::chCaption;
    }
    const int f = FrameWidth();
    const QRect inner = rect().adjusted(f, f, -f, -f);
    if (inner.contains(p)) return TCaptionHit::chClient;
    // A point outside the window, as can occur while the mouse is captured, counts as plain border
    // and starts no resize.
    if (!rect().contains(p)) return TCaptionHit::chBorder;
    // Only a sizing frame that is not maximized offers edges to drag.
    if (frameKind_ != TFrameKind::fkSizing || isMaximized()) return TCaptionHit::chBorder;
    // Corners reach one caption height along each edge, as on a standard sizing frame.
    const int reach = captionHeight_ + f;
    const bool left = p.x() < reach, right = p.x() >= width() - reach;
    const bool top = p.y() < reach, bottom = p.y() >= height() - reach;
    const bool onLeft = p.x() < f, onRight = p.x() >= width() - f;
    const bool onTop = p.y() < f, onBottom = p.y() >= height() - f;
    // Corners come before sides, or the sides would claim their pixels. With frame 4 and caption
    // 10 the reach is 14, so (2, 10) is the top-left corner and (2, 20) the left side, if the
    // window is tall enough.
    if ((onTop && left) || (onLeft && top)) return TCaptionHit::chTopLeft;
    if ((onTop && right) || (onRight && top)) return TCaptionHit::chTopRight;
    if ((onBottom && left) || (onLeft && bottom)) return TCaptionHit::chBottomLeft;
    if ((onBottom && right) || (onRight && bottom)) return TCaptionHit::chBottomRight;
    if (onLeft) return TCaptionHit::chLeft;
    if (onRight) return TCaptionHit::chRight;
    if (onTop) return TCaptionHit::chTop;
    return TCaptionHit::chBottom;
}

// Anything but a side or corner gives no edges; corners combine two, so a drag there changes width
// and height together.
Qt::Edges TLilTitle::EdgesOf(TCaptionHit hit) const {
    switch (hit) {
    case TCaptionHit::chLeft: return Qt::LeftEdge;
    case TCaptionHit::chRight: return Qt::RightEdge;
    case TCaptionHit::chTop: return Qt::TopEdge;
    case TCaptionHit::chBottom: return Qt::BottomEdge;
    case TCaptionHit::chTopLeft: return Qt::TopEdge | Qt::LeftEdge;
    case TCaptionHit::chTopRight: return Qt::TopEdge | Qt::RightEdge;
    case TCaptionHit::chBottomLeft: return Qt::BottomEdge | Qt::LeftEdge;
    case TCaptionHit::chBottomRight: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
    }
}

QFont TLilTitle::TitleFont() const {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    // A caption of 10 gives 7-pixel text; the lower limit of 1 keeps the size valid, since Qt
    // rejects a pixel size of zero or less.
    font.setPixelSize(std::max(1, captionHeight_ - 3));
    font.setBold(captionHeight_ >= 20);
    return font;
}

bool TLilTitle::CaptionActive() const { return isActiveWindow(); }

void TLilTitle::paintEvent(QPaintEvent*) {
    if (!smallCaption_) return;
    QPainter p(this);
    PaintFrame(p);
    PaintBar(p);
}

void TLilTitle::PaintFrame(QPainter& p) {
    const QRect outer = rect();
    Ring(p, outer, kFrame, kFrame);
    // A thin frame is the single black ring just drawn; the other kinds add three more to fill
    // their width of 4.
    if (frameKind_ == TFrameKind::fkThin) return;
    const QRect r1 = outer.adjusted(1, 1, -1, -1);
    const QRect r2 = outer.adjusted(2, 2, -2, -2);
    const QRect r3 = outer.adjusted(3, 3, -3, -3);
    if (frameKind_ == TFrameKind::fkDialog) {
        // A raised band of button face.
        Ring(p, r1, kHighlight, kShadow);
        Ring(p, r2, kFace, kFace);
        Ring(p, r3, kFace, kFace);
    } else {
        // The sizing band, closed by a frame line on the inside.
        const QColor band = palette().color(QPalette::Button);
        Ring(p, r1, band, band);
        Ring(p, r2, band, band);
        Ring(p, r3, kFrame, kFrame);
    }
}

void TLilTitle::PaintBar(QPainter& p) {
    const QRect bar = BarRect();
    // A window narrower than its two frame sides has no bar to draw.
    if (bar.width() <= 0 || bar.height() <= 0) return;
    const int ch = captionHeight_;
    const bool active = CaptionActive();
    const QPalette& pal = palette();
    const QColor caption = active ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Inactive, QPalette::Base);
    const QColor captionText = active ? pal.color(QPalette::Active, QPalette::HighlightedText) : pal.color(QPalette::Inactive, QPalette::Text);

    HLine(p, bar.left(), bar.right(), bar.bottom(), kFrame);

    const QRect title = TitleRect();
    // In a narrow window the boxes can use up the whole bar, leaving the title no valid rectangle.
    if (title.isValid()) {
        p.fillRect(title, caption);
        p.save();
        p.setClipRect(title);
        p.setFont(TitleFont());
        p.setPen(captionText);
        const QFontMetrics fm(p.font());
        const QString text = windowTitle();
        const int w = fm.horizontalAdvance(text);
        // Centres a title that fits. One that is too long starts at the left edge instead, so its
        // beginning stays visible and the clip cuts off its end.
        const int x = title.left() + std::max(0, (title.width() - w) / 2);
        const int y = title.top() + (title.height() - fm.height()) / 2 + fm.ascent();
        p.drawText(x, y, text);
        p.restore();
    }

    if (systemMenuBox_) {
        // Leaves out the bottom row, which holds the black line under the bar.
        const QRect box = MenuBoxRect().adjusted(0, 0, 0, -1);
        p.fillRect(box, kFace);
        VLine(p, box.right(), box.top(), box.bottom(), kFrame);
        // For a caption of 10 and a box from (4, 4), the bar spans x 6 to 10 and y 7 to 9, with
        // its shadow at x 11 and y 10. Smaller captions have no room for it.
        if (ch > 4) {
            // A raised bar like the standard system-menu box: outline, white middle, shadow.
            const int x0 = box.left() + ch / 4, x1 = box.right() - 1 - ch / 4;
            const int mid = box.top() + box.height() / 2;
            HLine(p, x0, x1, mid - 1, kFrame);
            HLine(p, x0, x1, mid + 1, kFrame);
            VLine(p, x0, mid, mid, kFrame);
            VLine(p, x1, mid, mid, kFrame);
            HLine(p, x0 + 1, x1 - 1, mid, kHighlight);
            HLine(p, x0 + 1, x1 + 1, mid + 2, kShadow);
            VLine(p, x1 + 1, mid, mid + 1, kShadow);
        }
        if (menuShown_) {
            p.save();
            // Inverts what is already painted, so it must come after the box and its bar; the
            // black passed to fillRect has no effect. The last column is left out to keep the
            // dividing line black.
            p.setCompositionMode(QPainter::RasterOp_NotDestination);
            p.fillRect(box.adjusted(0, 0, -1, 0), Qt::black);
            p.restore();
        }
    }
    // A box looks pressed only while the pointer is over it; sliding off during a press raises it
    // again.
    const bool pressed = pressedInside_;
    if (minimizeBox_)
        PaintButton(p, MinimizeBoxRect(), pressed && pressedBox_ == TCaptionHit::chMinimize, TSysCommand::scMinimize);
    if (maximizeBox_)
        PaintButton(p, MaximizeBoxRect(), pressed && pressedBox_ == TCaptionHit::chMaximize,
                    isMaximized() ? TSysCommand::scRestore : TSysCommand::scMaximize);
}

// Draws a box in layers: divider, face, bevel, then the triangles for the command it would carry
// out.
void TLilTitle::PaintButton(QPainter& p, const QRect& box, bool pressed, TSysCommand glyph) {
    const int ch = captionHeight_;
    // Above the bar's bottom line, right of a frame line.
    VLine(p, box.left(), box.top(), box.bottom() - 1, kFrame);
    // Without the divider column and the bottom row, a 10 by 10 box leaves a 9 by 9 face.
    QRect r(box.left() + 1, box.top(), box.width() - 1, box.height() - 1);
    p.fillRect(r, kFace);
    const int edge = ch < 20 ? 1 : 2;
    // A pressed face has shadow at the top and left only; a raised one has light there and shadow
    // opposite.
    if (pressed) {
        for (int i = 0; i < edge; ++i) {
            HLine(p, r.left(), r.right(), r.top() + i, kShadow);
            VLine(p, r.left() + i, r.top(), r.bottom(), kShadow);
        }
    } else {
        for (int i = 0; i < edge; ++i) {
            const QRect ring = r.adjusted(i, i, -i, -i);
            Ring(p, ring, kHighlight, kShadow);
        }
        if (ch > 20) Ring(p, r.adjusted(edge, edge, -edge, -edge), kFace, kShadow);
    }
    // Shifting the glyph one pixel right and down makes the face seem to sink.
    const int shift = pressed ? 1 : 0;
    const int cx = r.left() + r.width() / 2 + shift;
    const int midY = r.top() + r.height() / 2 + shift;
    // A 9-pixel face with an edge of 1 gives (9 - 2) / 3 = 2 rows; at least one is drawn in the
    // smallest box.
    const int rows = std::max(1, (std::min(r.width(), r.height()) - 2 * edge) / 3);
    if (glyph == TSysCommand::scMaximize) {
        Triangle(p, cx, midY - rows / 2, rows, true, kFrame);
    } else if (glyph == TSysCommand::scMinimize) {
        Triangle(p, cx, midY + rows / 2, rows, false, kFrame);
    } else {
        // The restore glyph is two triangles back to back. With 2 rows the upper fills midY - 2
        // and midY - 1, the lower midY + 1 and midY + 2, leaving one free row between them.
        Triangle(p, cx, midY - rows, rows, true, kFrame);
        Triangle(p, cx, midY + rows, rows, false, kFrame);
    }
}

void TLilTitle::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The client is placed by hand, not by a layout, so it has to follow each resize here.
    client_->setGeometry(contentsRect());
}

void TLilTitle::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Title, colours and the restore glyph are painted by this class, so a change in any of them
    // needs a repaint.
    switch (e->type()) {
    case QEvent::ActivationChange:
    case QEvent::WindowTitleChange:
    case QEvent::WindowStateChange:
    case QEvent::PaletteChange:
        update();
        break;
    default:
        break;
    }
}

void TLilTitle::ShowSystemMenu() {
    const bool minimized = isMinimized(), maximized = isMaximized();
    // Items are set afresh at each opening, because the window state, boxes and frame kind can
    // change in between.
    restoreItem_->setEnabled(maximized);
    moveItem_->setEnabled(!minimized && !maximized);
    sizeItem_->setEnabled(!minimized && !maximized && frameKind_ == TFrameKind::fkSizing);
    minimizeItem_->setEnabled(minimizeBox_ && !minimized);
    maximizeItem_->setEnabled(maximizeBox_ && !maximized);
    const QRect box = MenuBoxRect();
    // Opens just under the menu box, or at the widget's top-left corner when there is no box.
    const QPoint below = smallCaption_ && box.isValid() ? box.bottomLeft() + QPoint(0, 1) : QPoint(0, 0);
    // Set before the repaint so the box is drawn inverted; popup returns at once, and the menu's
    // aboutToHide handler clears the mark later.
    menuShown_ = true;
    update(box);
    systemMenu_->popup(mapToGlobal(below));
}

void TLilTitle::SysCommand(TSysCommand command) {
    switch (command) {
    case TSysCommand::scRestore:
        showNormal();
        break;
    case TSysCommand::scMove:
        BeginKeyTrack(Track::KeyMove);
        break;
    case TSysCommand::scSize:
        BeginKeyTrack(Track::KeySize);
        break;
    case TSysCommand::scMinimize:
        showMinimized();
        break;
    case TSysCommand::scMaximize:
        showMaximized();
        break;
    case TSysCommand::scClose:
        close();
        break;
    }
}

// Records the start, which Escape restores and mouse moves are measured from, then grabs both
// devices so that arrow keys and mouse can each steer. EndTrack must follow, or the grabs stay in
// force.
void TLilTitle::BeginKeyTrack(Track kind) {
    track_ = kind;
    trackStartCursor_ = QCursor::pos();
    trackStartGeometry_ = geometry();
    grabKeyboard();
    grabMouse(kind == Track::KeyMove ? Qt::SizeAllCursor : Qt::SizeFDiagCursor);
}

void TLilTitle::EndTrack(bool keep) {
    // Read before track_ is cleared, since only the keyboard modes took grabs that must be
    // released.
    const bool keyTrack = track_ == Track::KeyMove || track_ == Track::KeySize;
    if (!keep) setGeometry(trackStartGeometry_);
    track_ = Track::None;
    if (keyTrack) {
        releaseKeyboard();
        releaseMouse();
    }
}

void TLilTitle::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    // During a keyboard move or size, a press of any button accepts the result and does nothing
    // else.
    if (track_ == Track::KeyMove || track_ == Track::KeySize) {
        EndTrack(true);
        return;
    }
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    const TCaptionHit hit = HitTest(pos);
    switch (hit) {
    case TCaptionHit::chSysMenu:
        if (menuShown_ || systemMenu_->isVisible())
            systemMenu_->hide();
        else
            ShowSystemMenu();
        break;
    case TCaptionHit::chMinimize:
    // A press only arms the box; the command runs on release, and only if the pointer is still
    // inside.
    case TCaptionHit::chMaximize:
        pressedBox_ = hit;
        pressedInside_ = true;
        update(BarRect());
        break;
    case TCaptionHit::chCaption:
        // The window system is asked to do the move first. Only if there is no window handle or it
        // declines does this class track the mouse, so track_ stays None in the usual case.
        if (!(windowHandle() && windowHandle()->startSystemMove())) {
            track_ = Track::MouseMove;
            trackStartCursor_ = e->globalPosition().toPoint();
            trackStartGeometry_ = geometry();
        }
        break;
    case TCaptionHit::chClient:
    case TCaptionHit::chBorder:
        QWidget::mousePressEvent(e);
        // Returns without the accept below, leaving the base class to decide the event's fate.
        return;
    default: {
        const Qt::Edges edges = EdgesOf(hit);
        if (!(windowHandle() && windowHandle()->startSystemResize(edges))) {
            track_ = Track::MouseSize;
            trackEdges_ = edges;
            trackStartCursor_ = e->globalPosition().toPoint();
            trackStartGeometry_ = geometry();
        }
        break;
    }
    }
    e->accept();
}

void TLilTitle::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    // Measured from the start of the drag, not the last event, so rounding and the size limits do
    // not add up along the way.
    const QPoint delta = e->globalPosition().toPoint() - trackStartCursor_;
    switch (track_) {
    case Track::MouseMove:
    case Track::KeyMove:
        move(trackStartGeometry_.topLeft() + delta);
        return;
    case Track::MouseSize: {
        QRect g = trackStartGeometry_;
        // Room for the frame and three boxes: 2 * 4 + 3 * 10 = 38 wide, and 2 * 4 + 10 = 18 high.
        const int minW = 2 * FrameWidth() + 3 * captionHeight_;
        const int minH = 2 * FrameWidth() + captionHeight_;
        // The opposite edge stays fixed. With the right edge at 299 and a minimum of 38, the left
        // edge stops at 262, since 262 to 299 is 38 pixels.
        if (trackEdges_ & Qt::LeftEdge) g.setLeft(std::min(g.left() + delta.x(), g.right() - minW + 1));
        if (trackEdges_ & Qt::RightEdge) g.setRight(std::max(g.right() + delta.x(), g.left() + minW - 1));
        if (trackEdges_ & Qt::TopEdge) g.setTop(std::min(g.top() + delta.y(), g.bottom() - minH + 1));
        if (trackEdges_ & Qt::BottomEdge) g.setBottom(std::max(g.bottom() + delta.y(), g.top() + minH - 1));
        setGeometry(g);
        return;
    }
    case Track::KeySize:
        resize(std::max(1, trackStartGeometry_.width() + delta.x()), std::max(1, trackStartGeometry_.height() + delta.y()));
        return;
    case Track::None:
        break;
    }
    // chClient in pressedBox_ means that no box is held. Otherwise moves only switch the pressed
    // look, and the cursor stays as it is.
    if (pressedBox_ != TCaptionHit::chClient) {
        const QRect box = pressedBox_ == TCaptionHit::chMinimize ? MinimizeBoxRect() : MaximizeBoxRect();
        const bool inside = box.contains(pos);
        if (inside != pressedInside_) {
            pressedInside_ = inside;
            update(box);
        }
        return;
    }
    // Indexed by distance from chLeft, so TCaptionHit must list the left and right sides, top and
    // bottom, then the corners top-left, top-right, bottom-left and bottom-right. Reordering it
    // would show wrong cursors.
    static const Qt::CursorShape shapes[] = {Qt::SizeHorCursor, Qt::SizeHorCursor, Qt::SizeVerCursor, Qt::SizeVerCursor,
                                             Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor};
    const TCaptionHit hit = HitTest(pos);
    if (hit >= TCaptionHit::chLeft)
        setCursor(shapes[static_cast<int>(hit) - static_cast<int>(TCaptionHit::chLeft)]);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(e);
}

void TLilTitle::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    if (track_ == Track::MouseMove || track_ == Track::MouseSize) {
        EndTrack(true);
        return;
    }
    if (pressedBox_ == TCaptionHit::chClient) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    // The press is copied and cleared before the command runs, so no box remains pressed once the
    // window changes state.
    const TCaptionHit box = pressedBox_;
    const QRect r = box == TCaptionHit::chMinimize ? MinimizeBoxRect() : MaximizeBoxRect();
    const bool inside = r.contains(e->position().toPoint());
    pressedBox_ = TCaptionHit::chClient;
    pressedInside_ = false;
    update(BarRect());
    // Releasing outside the box cancels the press.
    if (!inside) return;
    if (box == TCaptionHit::chMinimize)
        SysCommand(TSysCommand::scMinimize);
    else
        SysCommand(isMaximized() ? TSysCommand::scRestore : TSysCommand::scMaximize);
}

void TLilTitle::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && HitTest(e->position().toPoint()) == TCaptionHit::chSysMenu) {
        // The first click of the pair may have opened the menu, so it is hidden before closing.
        systemMenu_->hide();
        SysCommand(TSysCommand::scClose);
        return;
    }
    // A double click elsewhere is a second press for the boxes and the bar.
    mousePressEvent(e);
}

void TLilTitle::keyPressEvent(QKeyEvent* e) {
    if (track_ == Track::KeyMove || track_ == Track::KeySize) {
        QPoint step;
        switch (e->key()) {
        case Qt::Key_Left: step = {-kKeyStep, 0}; break;
        case Qt::Key_Right: step = {kKeyStep, 0}; break;
        case Qt::Key_Up: step = {0, -kKeyStep}; break;
        case Qt::Key_Down: step = {0, kKeyStep}; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: EndTrack(true); return;
        // Escape puts back the geometry saved by BeginKeyTrack; Return and Enter keep the current
        // one.
        case Qt::Key_Escape: EndTrack(false); return;
        // Other keys are swallowed, so typing cannot reach anything else during the grab.
        default: return;
        }
        if (track_ == Track::KeyMove)
            move(pos() + step);
        else
            resize(std::max(1, width() + step.x()), std::max(1, height() + step.y()));
        return;
    }
    // Covers Alt+Space when it arrives as an ordinary key press instead of through the shortcut
    // set up in the constructor.
    if (smallCaption_ && systemMenuBox_ && e->key() == Qt::Key_Space && (e->modifiers() & Qt::AltModifier) &&
        !isMinimized()) {
        ShowSystemMenu();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool TLilTitle::eventFilter(QObject* watched, QEvent* e) {
    if (watched == systemMenu_ && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
        // A click on the menu box while the menu is open closes it, and a double click there
        // closes the window; neither reopens the menu.
        auto* me = static_cast<QMouseEvent*>(e);
        // The event's own position is relative to the menu, so the global one is converted before
        // comparing it with the box.
        const QPoint local = mapFromGlobal(me->globalPosition().toPoint());
        if (me->button() == Qt::LeftButton && MenuBoxRect().contains(local)) {
            // Stops Qt from sending the click that closes the popup on to the window below, where
            // mousePressEvent would open the menu again.
            systemMenu_->setAttribute(Qt::WA_NoMouseReplay);
            systemMenu_->hide();
            if (e->type() == QEvent::MouseButtonDblClick) SysCommand(TSysCommand::scClose);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace tsy
