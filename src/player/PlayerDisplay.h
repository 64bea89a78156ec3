#pragma once
// The players' window: the world in player view (no GM-only objects, no hot-spot frames,
// no selection, no gestures, no status bar), with the fog over it. It is a top-level window
// that never takes the activation or the keyboard from the game master's windows. Like a
// map window it draws onto a surface and repaints only the regions marked.
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <memory>

#include "mapstore/Types.h"
#include "mapwindow/Map.h"

namespace tsy {

class ImageCanvas;
class TFog;
class TMapHost;

class TPlayerDisplay : public QWidget {
    Q_OBJECT
  public:
    // fog null: the map without fog (a peer for measurements).
    TPlayerDisplay(TMapHost& host, const TFog* fog, QWidget* parent = nullptr);
    ~TPlayerDisplay() override;

    // What it shows; the view's ScaleNum is the larger side of the window.
    void ShowView(const TViewTransform& view, const TDisplayedLayers& layers, int8_t extraLevel);
    const TViewTransform& View() const;
    void SetGridShown(bool on);
    bool GridShown() const { return grid_; }
    void SetFogColour(TColorRef32 colour);

    // Marks the pixels of a world rectangle, or of all the window, for repainting.
    void InvalidateWorld(const TLongRect& r);
    void InvalidateAll();
    // Repaints the marked regions onto the surface.
    void RepaintPending();
    const QImage& Surface();
    // A window system that activates the display anyway gives the activation back to window.
    void ReturnActivationTo(QWidget* window) { returnTo_ = window; }

  signals:
    // The window's size changed: its view wants a new ScaleNum.
    void Resized();
    // The window system closed it (the display is hidden, not destroyed).
    void Closed();

  protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    class PainterHost;
    void Invalidate(const QRect& r);
    // The background and the map in q.
    void PaintMapIn(const QRect& q);
    // A surface of the window's size, and word of the new size.
    void FitSurface();

    const TFog* fog_;
    std::unique_ptr<PainterHost> painterHost_;
    std::unique_ptr<TMapper> painter_; // never shown: it paints in player view
    std::unique_ptr<ImageCanvas> surface_;
    QRegion pending_;
    QPointer<QWidget> returnTo_;
    bool grid_ = false;
    TColorRef32 fogColour_ = 0x00202020;
};

} // namespace tsy
