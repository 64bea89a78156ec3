// The map window: creation, controls, menus, the surface and the platform's events.
#include "mapwindow/Map.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "controls/FramePlacement.h"
#include "mapwindow/MapExtension.h"
#include "mapwindow/MapHost.h"
#include "platform/qt/Application.h"
#include "platform/qt/ImageCanvas.h"
#include "world/World.h"

namespace tsy {

// Makes room for a layer at k and shows it. Working down from the top reads each flag before it is
// overwritten; the old flag 255 drops out. With 2 and 3 shown, InsertAt(3) leaves 2, 3 and 4
// shown.
void TDisplayedLayers::InsertAt(int k) {
    if (k < 0 || k > 255) return;
    for (int i = 255; i > k; --i) {
        if (Has(i - 1)) Include(i);
        else Exclude(i);
    }
    Include(k);
}

// The reverse of InsertAt, so it works upwards: with 2, 3 and 4 shown, RemoveAt(3) leaves 2 and 3.
// Flag 255 has no successor to copy and is cleared.
void TDisplayedLayers::RemoveAt(int k) {
    if (k < 0 || k > 255) return;
    for (int i = k; i < 255; ++i) {
        if (Has(i + 1)) Include(i);
        else Exclude(i);
    }
    Exclude(255);
}

TMapper::TMapper(TMapHost& host, const TMapperParams& params, QWidget* parent) : QWidget(parent), host_(host) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    CreateControls();
    CreateMenus();
    resize(std::max(params.ClientWidth, 1), std::max(params.ClientHeight, 1));
    // Qt holds back the resize event of a hidden widget until it is shown, so layout and surface
    // are made here by hand. Recording the size lets resizeEvent recognise that late event and
    // leave the view alone.
    sizeW_ = width();
    sizeH_ = height();
    createdSize_ = size();
    LayoutControls();
    ResizeSurface();
    if (params.Restored) {
        View = params.View;
        PrevView = View;
        PrevView.ScaleDen = 0;
        ExtraLevel = View.Level;
    } else {
        InitNewView();
    }
    // ScaleNum is the longer window side in pixels, so ScaleDen is the number of world units along
    // that side. A ScaleDen below ScaleNum would be finer than one unit per pixel and is replaced
    // by the whole world.
    if (View.ScaleNum <= 0) View.ScaleNum = std::max(width(), height());
    if (View.ScaleDen < View.ScaleNum) View.ScaleDen = WorldMax;
    ClampView();
    ShowZoom();
    UpdateScrollBars();
    // Taken after the corrections above, so it holds the view as the window really opens with it.
    OrigView = View;
    UpdateCaption();
}

TMapper::~TMapper() {
    // A gesture under way is finished, not lost; a destructor cannot report a failure.
    try {
        // A window closed through closeEvent has already been deactivated; this serves one that is
        // destroyed without being closed.
        if (!closed_) EndTool();
    } catch (...) {
    }
}

Tworld& TMapper::World() const { return host_.World(); }

// The map area leaves out the strip of the vertical scroll bar on the right and the status bar
// below. The surface still covers the whole widget, so painting has to be limited to this area.
int TMapper::MapWidth() const { return std::max(0, width() - VScrollWidth); }
int TMapper::MapHeight() const { return std::max(0, height() - StatusBarHeight); }

void TMapper::CreateControls() {
    QFont panelFont("Sans Serif");
    panelFont.setStyleHint(QFont::SansSerif);
    panelFont.setPixelSize(11);

    StatusBar = new QWidget(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setAutoFillBackground(true);
    CoordsPanel = new QLabel(StatusBar);
    CoordsPanel->setObjectName("CoordsPanel");
    ZoomPanel = new QLabel(StatusBar);
    ZoomPanel->setObjectName("ZoomPanel");
    for (QLabel* panel : {CoordsPanel, ZoomPanel}) {
        panel->setFont(panelFont);
        panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::WindowText, Qt::black);
        panel->setPalette(pal);
    }
    HScroll = new QWidget(StatusBar);
    HScroll->setObjectName("HScroll");
    Hscrollbar = new QScrollBar(Qt::Horizontal, HScroll);
    VScroll = new QWidget(this);
    VScroll->setObjectName("VScroll");
    VScroll->setAutoFillBackground(true);
    VScrollbar = new QScrollBar(Qt::Vertical, VScroll);
    for (QScrollBar* bar : {Hscrollbar, VScrollbar}) {
        bar->setRange(0, ScrollRange);
        bar->setPageStep(10);
        bar->setSingleStep(1);
        // Without tracking the bar's value stands still during a drag while its sliderPosition
        // follows the thumb, which is why the release handler below reads sliderPosition.
        bar->setTracking(false);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->installEventFilter(this); // its wheel scrolls the view
        const bool vertical = bar == VScrollbar;
        connect(bar, &QScrollBar::actionTriggered, this, [this, vertical](int action) {
            OnScrollAction(vertical, action);
        });
        connect(bar, &QScrollBar::sliderReleased, this, [this, vertical, bar] {
            Scroll(vertical, TScrollCode::scPosition, bar->sliderPosition());
        });
    }
}

void TMapper::LayoutControls() {
    const int w = width(), h = height();
    VScroll->setGeometry(w - VScrollWidth, 0, VScrollWidth, std::max(0, h - StatusBarHeight));
    VScrollbar->setGeometry(0, 0, VScrollWidth, VScroll->height());
    StatusBar->setGeometry(0, h - StatusBarHeight, w, StatusBarHeight);
    CoordsPanel->setGeometry(0, 0, CoordsPanelWidth, StatusBarHeight);
    // The zoom panel takes what the other two leave. In a narrow window it shrinks to nothing and
    // the horizontal scroll bar, created later and so stacked higher, slides over the coordinates.
    const int zoomW = std::max(0, w - CoordsPanelWidth - HScrollWidth);
    ZoomPanel->setGeometry(CoordsPanelWidth, 0, zoomW, StatusBarHeight);
    HScroll->setGeometry(w - HScrollWidth, 0, HScrollWidth, StatusBarHeight);
    Hscrollbar->setGeometry(0, 0, HScrollWidth, StatusBarHeight);
}

void TMapper::CreateMenus() {
    editMenu_ = new QMenu("&Edit", this);
    CreateLinkItems(editMenu_);
    viewMenu_ = new QMenu("&View", this);
    previousViewAct_ = viewMenu_->addAction("&Previous View");
    connect(previousViewAct_, &QAction::triggered, this, [this] {
        QPointer<TMapper> self(this); // Back Jump may replace the world and its windows
        PreviousView();
        if (self) SelectionViewChanged();
    });
    restoreOriginalAct_ = viewMenu_->addAction("&Restore Original");
    connect(restoreOriginalAct_, &QAction::triggered, this, [this] {
        RestoreOriginal();
        SelectionViewChanged();
    });
    viewMenu_->addSeparator();
    drawingGridAct_ = viewMenu_->addAction("Show &Drawing Grid");
    drawingGridAct_->setCheckable(true);
    connect(drawingGridAct_, &QAction::toggled, this, [this] { InvalidateAll(); });
    layerMenu_ = new QMenu("&Layer", this);
    importAct_ = layerMenu_->addAction("&Import...");
    importAct_->setEnabled(false);
    CreateLevelItems();
    CreateCommandMenus();
    if (TMapExtension* x = host_.MapExtension()) x->AddViewItems(*this, viewMenu_);
}

std::vector<std::pair<int, QMenu*>> TMapper::Menus() const {
    return {{1, editMenu_}, {2, viewMenu_}, {3, layerMenu_}};
}

bool TMapper::DrawingGridShown() const { return drawingGridAct_->isChecked(); }
void TMapper::SetDrawingGridShown(bool on) { drawingGridAct_->setChecked(on); }

// --- Surface ---

void TMapper::ResizeSurface() {
    // A surface needs at least one pixel each way, even while the window is collapsed. Old marks
    // belong to the discarded pixels, so they are dropped and the whole map area is marked
    // instead.
    surface_ = std::make_unique<ImageCanvas>(std::max(width(), 1), std::max(height(), 1), 0xFFFFFFFFu);
    pending_ = QRegion();
    InvalidateAll();
}

ImageCanvas& TMapper::WindowCanvas() { return *surface_; }

// Paints outstanding marks first, so that a caller does not read stale pixels.
const QImage& TMapper::Surface() {
    RepaintPending();
    return surface_->Image();
}

void TMapper::InvalidateScreenRect(const ScreenRect& r, bool updateNow) {
    // Marks are cut to the map area, so nothing is painted under the scroll bar or status bar. The
    // extension below still receives the rectangle as it was asked for, but not when no part of it
    // is visible.
    const QRect q = QRect(r.Left, r.Top, r.Width(), r.Height()).intersected(QRect(0, 0, MapWidth(), MapHeight()));
    if (!q.isEmpty()) {
        pending_ += q;
        update(q);
        if (TMapExtension* x = host_.MapExtension()) x->Invalidated(*this, r);
    }
    // All outstanding marks are painted here, not just r, before the window is redrawn at once.
    if (updateNow) {
        RepaintPending();
        repaint(q);
    }
}

void TMapper::InvalidateAll(bool updateNow) { InvalidateScreenRect(MapRect(), updateNow); }

void TMapper::RepaintPending() {
    if (pending_.isEmpty()) return;
    // Marks made while painting (there are none today) wait for the next round.
    const QRegion region = pending_;
    // Since the marks are gone before painting starts, a region that fails is not tried again
    // until something marks it anew; otherwise a damaged layer would fail on each paint without
    // end.
    pending_ = QRegion();
    Canvas& c = *surface_;
    const Pen pen = c.Pen;
    const Brush brush = c.Brush;
    const tsy::Font font = c.Font;
    const bool transparent = c.TransparentBackground;
    const ScreenRect clip = c.ClipRect();
    const Color32 bg = BackgroundColour();
    // WindowCanvas hands out this same canvas, so its pen, brush, font, background mode and clip
    // are put back on leaving, even when an exception leaves the loop.
    struct Restore {
        Canvas& c;
        Pen pen;
        Brush brush;
        tsy::Font font;
        bool transparent;
        ScreenRect clip;
        ~Restore() {
            c.SetClipRect(clip);
            c.Pen = pen;
            c.Brush = brush;
            c.Font = font;
            c.TransparentBackground = transparent;
        }
    } restore{c, pen, brush, font, transparent, clip};
    std::exception_ptr failure;
    for (const QRect& q : region) {
        // QRect's right and bottom are the last pixels inside, ScreenRect's lie one past them: ten
        // pixels from 0 have right() 9 and Right 10.
        const ScreenRect r{q.left(), q.top(), q.right() + 1, q.bottom() + 1};
        c.SetClipRect(r);
        c.Brush = Brush{bg, bsSolid, nullptr};
        c.FillRect(r);
        // A region that fails (a damaged layer file) does not keep the others from showing.
        try {
            PaintMap(c, r, true);
            if (TMapExtension* x = host_.MapExtension()) x->PaintOver(*this, c, r);
        } catch (...) {
            // The first failure is kept for the report and the loop goes on with the next
            // rectangle.
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) ReportPaintFailure(failure);
}

// Called while painting, where a message box would run its own event loop and could re-enter the
// paint. The zero timer puts the report off until control is back in the event loop.
void TMapper::ReportPaintFailure(std::exception_ptr failure) {
    if (paintFailure_) return; // one report is already waiting
    paintFailure_ = failure;
    QTimer::singleShot(0, this, &TMapper::ShowPaintFailure);
}

void TMapper::ShowPaintFailure() {
    if (!paintFailure_) return;
    // A box that comes up while a button is held takes the release away from what was
    // pressed: a held scroll arrow would go on repeating behind it.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        // With a button down the report waits: eventFilter sees the release and calls this method
        // again, which checks afresh in case another button is still held.
        qApp->installEventFilter(this);
        return;
    }
    ShowException(paintFailure_);
    // Paints that failed again while the box was up belong to this report.
    paintFailure_ = nullptr;
}

// Serves two kinds of watched object: the scroll bars, permanently, and the application, only
// while a paint failure waits for a button release.
bool TMapper::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Wheel && (watched == Hscrollbar || watched == VScrollbar)) {
        WheelOverScrollBar(watched == VScrollbar, *static_cast<QWheelEvent*>(e));
        // Returning true keeps the bar from also handling the wheel and moving its own thumb.
        return true;
    }
    // The application's events pass here while a paint failure waits for the mouse.
    if (e->type() == QEvent::MouseButtonRelease && paintFailure_) {
        qApp->removeEventFilter(this);
        // Queued rather than called, so the release first reaches the widget that was pressed.
        QTimer::singleShot(0, this, &TMapper::ShowPaintFailure);
    }
    return QWidget::eventFilter(watched, e);
}

// Scrolls by moving the pixels already painted and marking just the strips that come into view.
// With a width of 100 and dx = -30, each row copies 70 pixels from x = 30 to x = 0, and columns 70
// to 99 are marked.
void TMapper::ShiftMapArea(int dx, int dy) {
    const int w = MapWidth(), h = MapHeight();
    // A shift by the full width or height leaves no pixel worth keeping.
    if (std::abs(dx) >= w || std::abs(dy) >= h) {
        InvalidateAll();
        return;
    }
    QImage& img = surface_->Image();
    const int bpl = img.bytesPerLine();
    uchar* bits = img.bits();
    // The surface has four bytes per pixel.
    const size_t rowBytes = static_cast<size_t>(w - std::abs(dx)) * 4;
    const int srcX = dx > 0 ? 0 : -dx;
    const int dstX = dx > 0 ? dx : 0;
    auto moveRow = [&](int dstY, int srcY) {
        // When dy is 0 source and target share a row and may overlap, which memmove allows and
        // memcpy does not.
        std::memmove(bits + static_cast<size_t>(dstY) * bpl + dstX * 4,
                     bits + static_cast<size_t>(srcY) * bpl + srcX * 4, rowBytes);
    };
    // Rows are copied in the order that reads each one before it is overwritten: from the bottom
    // up when moving down, from the top down otherwise. With h = 50 and dy = -10, rows 0 to 39
    // take rows 10 to 49.
    if (dy > 0) {
        for (int y = h - 1; y >= dy; --y) moveRow(y, y - dy);
    } else {
        for (int y = 0; y < h + dy; ++y) moveRow(y, y - dy);
    }
    // Marks not yet repainted move with the pixels they belong to.
    pending_.translate(dx, dy);
    // Marks pushed out of the map area are dropped with their pixels.
    pending_ &= QRegion(0, 0, w, h);
    QRegion strip;
    if (dx > 0) strip += QRect(0, 0, dx, h);
    if (dx < 0) strip += QRect(w + dx, 0, -dx, h);
    if (dy > 0) strip += QRect(0, 0, w, dy);
    if (dy < 0) strip += QRect(0, h + dy, w, -dy);
    pending_ += strip;
    // All the pixels have moved, so the whole area is copied to the screen again, though only the
    // marked parts are painted anew.
    update(QRect(0, 0, w, h));
    if (TMapExtension* x = host_.MapExtension()) {
        // A diagonal shift uncovers an L of two strips, whose bounding rectangle is the whole map
        // area.
        const QRect b = strip.boundingRect();
        x->Invalidated(*this, {b.left(), b.top(), b.right() + 1, b.bottom() + 1});
    }
}

// --- Events ---

void TMapper::paintEvent(QPaintEvent* e) {
    // Painting goes into the surface first; the window then copies just the exposed part, so
    // uncovering the window costs a copy and not a new drawing of the map.
    RepaintPending();
    QPainter p(this);
    p.drawImage(e->rect(), surface_->Image(), e->rect());
    // For the start-up benchmark (bench/startup.sh) only: end the process once the first map
    // paint is on the screen, the backing store flushed when the queued call runs.
    static const bool exitAfterFirstPaint = qEnvironmentVariableIsSet("TESSANY_EXIT_AFTER_FIRST_PAINT");
    if (exitAfterFirstPaint) QMetaObject::invokeMethod(qApp, [] { std::_Exit(0); }, Qt::QueuedConnection);
}

void TMapper::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    LayoutControls();
    // An unchanged size, such as the first event after construction, must not rebuild the surface
    // or touch the view.
    if (width() == sizeW_ && height() == sizeH_) return;
    sizeW_ = width();
    sizeH_ = height();
    ResizeSurface();
    // The scale in world units per pixel and the top-left corner stay.
    const int s = std::max(width(), height());
    if (View.ScaleNum > 0 && s > 0) {
        // ScaleDen grows with the longer side: 80000 units over 800 pixels become 100000 over
        // 1000, still 100 per pixel. The product needs 64 bits, and the result is capped to fit
        // the field.
        View.ScaleDen = static_cast<int32_t>(std::min<int64_t>(
            INT32_MAX, (static_cast<int64_t>(View.ScaleDen) * s + View.ScaleNum / 2) / View.ScaleNum));
        View.ScaleNum = s;
    }
    ClampView();
    ShowZoom();
    SelectionViewChanged();
    InvalidateAll();
}

namespace {

TShiftState ShiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
    TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

bool ButtonOf(Qt::MouseButton b, TMouseButton& out) {
    switch (b) {
    case Qt::LeftButton: out = TMouseButton::mbLeft; return true;
    case Qt::RightButton: out = TMouseButton::mbRight; return true;
    case Qt::MiddleButton: out = TMouseButton::mbMiddle; return true;
    default: return false;
    }
}

// Floor and not truncation, so that -0.5 becomes -1 and stays outside the window instead of
// landing on pixel 0. The clamp keeps the cast within range.
int16_t Pixel16(double v) {
    return static_cast<int16_t>(std::clamp<double>(std::floor(v), -32768, 32767));
}

uint16_t KeyCodeOf(const QKeyEvent* e) {
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Escape: return vkEscape;
    case Qt::Key_Backspace: return vkBack;
    case Qt::Key_Home: return vkHome;
    case Qt::Key_End: return vkEnd;
    case Qt::Key_Left: return vkLeft;
    case Qt::Key_Right: return vkRight;
    case Qt::Key_Up: return vkUp;
    case Qt::Key_Down: return vkDown;
    case Qt::Key_Insert: return vkInsert;
    case Qt::Key_Delete: return vkDelete;
    // The keypad digits 4 and 6 get codes of their own, so handlers can tell them from the same
    // digits in the main row.
    case Qt::Key_4: return keypad ? uint16_t(vkNumpad4) : uint16_t('4');
    case Qt::Key_6: return keypad ? uint16_t(vkNumpad6) : uint16_t('6');
    // Qt's codes for letters are their upper-case characters and pass unchanged. Its special keys
    // start at 0x01000000, do not fit 16 bits and become 0 unless listed above.
    default: return static_cast<uint16_t>(e->key() < 0x10000 ? e->key() : 0);
    }
}

} // namespace

void TMapper::mousePressEvent(QMouseEvent* e) {
    // Panning has first claim on presses, moves and releases; what it takes does not reach the
    // tools.
    if (StartPan(*e)) return;
    TMouseButton b;
    if (!ButtonOf(e->button(), b)) return;
    const QPointF p = e->position();
    FormMouseDown(b, ShiftOf(e->modifiers(), e->buttons()), Pixel16(p.x()), Pixel16(p.y()));
}

void TMapper::mouseMoveEvent(QMouseEvent* e) {
    if (ContinuePan(*e)) return;
    const QPointF p = e->position();
    FormMouseMove(ShiftOf(e->modifiers(), e->buttons()), Pixel16(p.x()), Pixel16(p.y()));
}

void TMapper::mouseReleaseEvent(QMouseEvent* e) {
    if (EndPan(*e)) return;
    TMouseButton b;
    if (!ButtonOf(e->button(), b)) return;
    const QPointF p = e->position();
    // On a release Qt's buttons() no longer includes the button let go, so the flags name just
    // those still held; b tells which one was released.
    FormMouseUp(b, ShiftOf(e->modifiers(), e->buttons()), Pixel16(p.x()), Pixel16(p.y()));
}

// Qt sends this instead of a second mousePressEvent, so a pan must be able to start here too, or a
// quick second press would not pan.
void TMapper::mouseDoubleClickEvent(QMouseEvent* e) {
    // The platform reports the second press of a double click as a press with the
    // double-click flag, then the double click itself.
    if (StartPan(*e)) return;
    TMouseButton b;
    if (!ButtonOf(e->button(), b)) return;
    const QPointF p = e->position();
    FormMouseDown(b, ShiftOf(e->modifiers(), e->buttons()) | ssDouble, Pixel16(p.x()), Pixel16(p.y()));
    FormDblClick();
}

void TMapper::keyPressEvent(QKeyEvent* e) {
    if (UndoKey(*e) || NavigationKey(*e)) {
        e->accept();
        return;
    }
    uint16_t key = KeyCodeOf(e);
    FormKeyDown(key, ShiftOf(e->modifiers(), Qt::NoButton));
    // A key of 0 after FormKeyDown counts as used up. Otherwise the base class gets the event, and
    // by default leaves it for the parent widget.
    if (key == 0) e->accept();
    else QWidget::keyPressEvent(e);
}

bool TMapper::event(QEvent* e) {
    // Inside a multiple-document area, activation is known to the frame and not to this widget, so
    // its signal is connected as soon as the frame becomes the parent. The unique connection keeps
    // a repeated parent change from connecting it twice.
    if (e->type() == QEvent::ParentChange) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            connect(frame, &QMdiSubWindow::windowStateChanged, this, &TMapper::FrameStateChanged,
                    Qt::UniqueConnection);
    }
    return QWidget::event(e);
}

// Acts on a change of the active bit alone; maximising or restoring a frame that stays active does
// nothing here.
void TMapper::FrameStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState) {
    const bool was = oldState & Qt::WindowActive;
    const bool is = newState & Qt::WindowActive;
    if (is && !was) WindowActivated();
    if (was && !is) WindowDeactivated();
}

void TMapper::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Outside a multiple-document frame the window's own activation counts.
    if (e->type() == QEvent::ActivationChange && !qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (isActiveWindow()) WindowActivated();
        else WindowDeactivated();
    }
}

// Reached from the frame's signal or from changeEvent; active_ makes a repeated report harmless.
// The level and the menu ticks are shared by all map windows, so the window coming forward brings
// them into line before the host is told.
void TMapper::WindowActivated() {
    if (active_) return;
    active_ = true;
    CurrentLevel = View.Level;
    hotSpotsAct_->setChecked(HotSpotsOn);
    playerViewAct_->setChecked(PlayerViewOn);
    SetToolsChecked(host_.ToolsShown());
    SetPaletteChecked(host_.PaletteShown());
    host_.MapperActivated(this);
}

void TMapper::WindowDeactivated() {
    if (!active_) return;
    // Cleared before the tool is ended, so a deactivation arriving meanwhile returns at once.
    active_ = false;
    EndTool();
    host_.MapperDeactivated(this);
}

void TMapper::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    if (!e->isAccepted() || closed_) return;
    // Set first, so a second close event does nothing and the destructor does not end the tool
    // again. The tool and then node editing finish while the selected object is still held; the
    // objects are let go next, and the host hears of the close last.
    closed_ = true;
    WindowDeactivated();
    if (NodeEditing && SelObject) EndNodeEditing();
    SelObject.reset();
    JoinObject.reset();
    host_.MapperClosed(this);
}

// --- Input: mouse and keys are in MapTools.cpp ---

void TMapper::FormDblClick() {
    // When the current tool belongs to the extension, the double click is the extension's alone
    // and no link is followed.
    if (TMapExtension* x = ExtensionTool()) return x->DoubleClick(*this);
    FollowLinks();
}

// Null both without an extension and when the current tool is not one of its own. It is asked
// afresh on each call because the tool can change between events.
TMapExtension* TMapper::ExtensionTool() const {
    TMapExtension* x = host_.MapExtension();
    return x && x->HandlesTool(tools::Tool) ? x : nullptr;
}

// --- Placement ---

TWindowPlacement TMapper::WindowPlacement() const { return FramePlacement(this); }

void TMapper::SetWindowPlacement(const TWindowPlacement& p) {
    // A placement comes with a stored view: fitting the frame to it must not rescale or
    // clamp that view.
    const TViewTransform view = View;
    SetFramePlacement(this, p);
    // A frame that kept its size has left the view alone, and no repaint is needed. Otherwise
    // resizeEvent has rescaled it, so the stored view goes back whole, and the zoom display,
    // scroll bars and picture follow.
    if (View == view) return;
    View = view;
    ShowZoom();
    UpdateScrollBars();
    InvalidateAll();
}

} // namespace tsy
