/*
 * Paints the map as the players see it onto an off-screen image, then copies that image to the
 * window. Setters and the invalidating functions only add to pending_ and ask Qt for a paint;
 * RepaintPending, reached from paintEvent or Surface, draws the map through painter_ and lays the
 * fog over it. A new window size replaces the surface, marks all of it and emits Resized so that a
 * fitting view can come back through ShowView. The world is shared with the game master's windows,
 * so what painting changes in it is put back.
 */
#include "player/PlayerDisplay.h"

#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "mapwindow/MapHost.h"
#include "platform/qt/Colors.h"
#include "platform/qt/ImageCanvas.h"
#include "player/Fog.h"
#include "player/FogPaint.h"
#include "world/World.h"

namespace tsy {

// The painter's host: the world of the game master's windows, and nothing over the map.
class TPlayerDisplay::PainterHost final : public TMapHost {
  public:
    explicit PainterHost(TMapHost& host) : host_(host) {}
    Tworld& World() override { return host_.World(); }
    void PerformBackJump() override {}

  private:
    // Not owned: the host must outlive the display.
    TMapHost& host_;
};

TPlayerDisplay::TPlayerDisplay(TMapHost& host, const TFog* fog, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowDoesNotAcceptFocus), fog_(fog),
      painterHost_(std::make_unique<PainterHost>(host)) {
    setObjectName("PlayerDisplay");
    setWindowTitle("Player Display");
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Leaving the program's main window ends the program, whatever the players still see.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Qt clears nothing before a paint, so paintEvent has to cover the whole rectangle it is
    // given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    TMapperParams params;
    params.Restored = true;
    // A scale that is not zero until the first ShowView: the world's full width comes out one
    // pixel wide.
    params.View.ScaleNum = 1;
    params.View.ScaleDen = WorldMax;
    painter_ = std::make_unique<TMapper>(*painterHost_, params);
    painter_->PlayerViewOn = true;
    resize(960, 540);
    surface_ = std::make_unique<ImageCanvas>(width(), height());
}

TPlayerDisplay::~TPlayerDisplay() = default;

void TPlayerDisplay::ShowView(const TViewTransform& view, const TDisplayedLayers& layers, int8_t extraLevel) {
    if (painter_->View == view && painter_->DisplayedLayers == layers && painter_->ExtraLevel == extraLevel)
        return;
    painter_->View = view;
    painter_->DisplayedLayers = layers;
    painter_->ExtraLevel = extraLevel;
    InvalidateAll();
}

const TViewTransform& TPlayerDisplay::View() const {
    return painter_->View;
}

void TPlayerDisplay::SetGridShown(bool on) {
    if (grid_ == on) return;
    grid_ = on;
    InvalidateAll();
}

void TPlayerDisplay::SetFogColour(TColorRef32 colour) {
    if (fogColour_ == colour) return;
    fogColour_ = colour;
    InvalidateAll();
}

void TPlayerDisplay::InvalidateWorld(const TLongRect& r) {
    Invalidate(AreaOnScreen(r, View()));
}

void TPlayerDisplay::InvalidateAll() {
    Invalidate(rect());
}

void TPlayerDisplay::Invalidate(const QRect& r) {
    const QRect q = r.intersected(rect());
    if (q.isEmpty()) return;
    // Kept apart from Qt's own update region, because Surface() repaints without any paint event.
    pending_ += q;
    update(q);
}

void TPlayerDisplay::RepaintPending() {
    // A hidden window hears of its new size only when it is shown.
    FitSurface();
    if (pending_.isEmpty()) return;
    const QRegion region = pending_;
    // Emptied before painting, so marks made meanwhile wait for the next call. A region whose
    // painting throws is not tried again until it is marked anew.
    pending_ = QRegion();
    Tworld& world = painter_->World();
    // The players' grid is the display's own setting, not the game master's.
    struct GridSetting {
        Tworld& w;
        bool kept;
        // Runs on an exception too, so a layer that fails to paint cannot leave the players' grid
        // setting in the shared world.
        ~GridSetting() { w.GridOn = kept; }
    } grid{world, world.GridOn};
    world.GridOn = grid_;
    const QColor fog = ToQColor(fogColour_);
    for (const QRect& q : region) {
        PaintMapIn(q);
        if (fog_) PaintFog(surface_->Image(), q, *fog_, View().Level, View(), fog);
    }
}

void TPlayerDisplay::PaintMapIn(const QRect& q) {
    // QRect's right and bottom are the last pixels inside, ScreenRect's lie one past them: left 10
    // and width 5 give right() 14 and an edge of 15.
    const ScreenRect r{q.left(), q.top(), q.right() + 1, q.bottom() + 1};
    surface_->SetClipRect(r);
    surface_->Brush = Brush{painter_->BackgroundColour(), bsSolid, nullptr};
    surface_->FillRect(r);
    painter_->PaintMap(*surface_, r, false);
}

const QImage& TPlayerDisplay::Surface() {
    RepaintPending();
    return surface_->Image();
}

void TPlayerDisplay::paintEvent(QPaintEvent* e) {
    // A layer that cannot be read leaves its part of the picture as it is; the game master's
    // window reports it.
    try {
        RepaintPending();
    } catch (...) {
    }
    QPainter p(this);
    p.drawImage(e->rect(), surface_->Image(), e->rect());
}

void TPlayerDisplay::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    // Qt hides the window only after this handler returns, so receivers still find it visible.
    emit Closed();
}

void TPlayerDisplay::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // ActivationChange comes for losing the activation as well, hence the test for being active.
    // returnTo_ turns null by itself when its window is destroyed.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && returnTo_ && returnTo_->isVisible())
        returnTo_->activateWindow();
}

void TPlayerDisplay::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    FitSurface();
}

void TPlayerDisplay::FitSurface() {
    // The surface is at least 1 by 1, even for a window without width or height.
    if (surface_->Width() == std::max(1, width()) && surface_->Height() == std::max(1, height())) return;
    surface_ = std::make_unique<ImageCanvas>(std::max(1, width()), std::max(1, height()));
    // The old marks belong to the old surface; the new one has no picture yet and is marked whole.
    pending_ = QRegion();
    InvalidateAll();
    // Sent last, so that a receiver calling ShowView already meets the new surface.
    emit Resized();
}

} // namespace tsy
