#pragma once
// A top-level tool window with a caption bar of half the usual height, drawn by the window
// itself: a system-menu box at the left, optional minimise and maximise boxes at the right,
// the title centred between them. The window moves, sizes, closes and shows its system menu
// as a standard window does. The palettes derive from it and put their controls on Client().
// The window is a frameless Qt::Tool window; add flags such as Qt::WindowStaysOnTopHint with
// setWindowFlag so that the frameless hint stays.
#include <QWidget>
#include <cstdint>

class QMenu;
class QAction;

namespace tsy {

// Decides how wide the frame is and whether it sizes.
enum class TFrameKind : uint8_t { fkThin, fkDialog, fkSizing };

enum class TSysCommand : uint8_t { scRestore, scMove, scSize, scMinimize, scMaximize, scClose };

// What a point of the window is.
enum class TCaptionHit : uint8_t {
    chClient, chBorder, chCaption, chSysMenu, chMinimize, chMaximize,
    chLeft, chRight, chTop, chBottom, chTopLeft, chTopRight, chBottomLeft, chBottomRight,
};

class TLilTitle : public QWidget {
    Q_OBJECT
public:
    // systemCaptionHeight is the height of a standard caption; 0 takes it from the style.
    explicit TLilTitle(QWidget* parent = nullptr, int systemCaptionHeight = 0);
    ~TLilTitle() override;

    static int SystemCaptionHeight();

    int CaptionHeight() const { return captionHeight_; }
    // The system menu is open from the menu box; a click on the box closes it.
    bool MenuShown() const { return menuShown_; }

    // Without the small caption the window has the standard title bar of the desktop.
    bool SmallCaption() const { return smallCaption_; }
    void SetSmallCaption(bool on);
    bool HasSystemMenu() const { return systemMenuBox_; }
    bool HasMinimizeBox() const { return minimizeBox_; }
    bool HasMaximizeBox() const { return maximizeBox_; }
    void SetBorderIcons(bool systemMenu, bool minimize, bool maximize);
    TFrameKind FrameKind() const { return frameKind_; }
    void SetFrameKind(TFrameKind kind);
    int FrameWidth() const;
    // A click in the window leaves the active window active.
    void SetNoActivate(bool on);

    // Parts of the window, in window coordinates; empty when absent.
    QRect BarRect() const;
    QRect MenuBoxRect() const;
    QRect MinimizeBoxRect() const;
    QRect MaximizeBoxRect() const;
    QRect TitleRect() const;
    TCaptionHit HitTest(QPoint p) const;
    // The title font: character height CaptionHeight - 3, bold from a caption of 20 pixels.
    QFont TitleFont() const;

    // The area below the bar, where the window's controls go.
    QWidget* Client() const { return client_; }
    // Sizes the window so that the client area is w x h.
    void SetClientSize(int w, int h);

    // The system menu; a derived window may add its own items.
    QMenu* SystemMenu() const { return systemMenu_; }
    // Opens the system menu below the menu box.
    void ShowSystemMenu();
    virtual void SysCommand(TSysCommand command);

protected:
    // Whether the bar shows the active look.
    virtual bool CaptionActive() const;
    virtual void PaintBar(QPainter& p);

    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    enum class Track : uint8_t { None, MouseMove, MouseSize, KeyMove, KeySize };

    void ApplyFlags();
    void UpdateMargins();
    void PaintFrame(QPainter& p);
    void PaintButton(QPainter& p, const QRect& r, bool pressed, TSysCommand glyph);
    void BeginKeyTrack(Track kind);
    void EndTrack(bool keep);
    Qt::Edges EdgesOf(TCaptionHit hit) const;

    int captionHeight_ = 0;
    bool menuShown_ = false;
    bool smallCaption_ = true;
    bool systemMenuBox_ = true;
    bool minimizeBox_ = true;
    bool maximizeBox_ = true;
    TFrameKind frameKind_ = TFrameKind::fkSizing;

    QWidget* client_ = nullptr;
    QMenu* systemMenu_ = nullptr;
    QAction* restoreItem_ = nullptr;
    QAction* moveItem_ = nullptr;
    QAction* sizeItem_ = nullptr;
    QAction* minimizeItem_ = nullptr;
    QAction* maximizeItem_ = nullptr;
    QAction* closeItem_ = nullptr;

    TCaptionHit pressedBox_ = TCaptionHit::chClient;
    bool pressedInside_ = false;
    Track track_ = Track::None;
    Qt::Edges trackEdges_;
    QPoint trackStartCursor_;
    QRect trackStartGeometry_;
};

} // namespace tsy
