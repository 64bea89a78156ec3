/*
 * Runs the players' window from the game master's side: which view it shows, the fog over it and
 * the settings stored with the world. SyncDisplay picks the view, pinned or followed, so changes
 * of pin, size or followed window end there. A fog change copies the level's areas, alters the
 * live fog and passes through Commit, which records the step and repaints. FitArea and
 * PlaceDisplay need the display to exist, so OpenDisplay creates it before they run.
 */
#include "player/PlayerControl.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QColorDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "history/History.h"
#include "mapwindow/MapHost.h"
#include "platform/Dialogs.h"
#include "platform/System.h"
#include "platform/qt/Application.h"
#include "platform/qt/Colors.h"
#include "platform/qt/ImageCanvas.h"
#include "player/FogPaint.h"
#include "player/PlayerHost.h"
#include "world/World.h"

namespace tsy {

namespace {
// Game masters see the fog as a shade over the map, players as an opaque colour.
const QColor kDimming(0, 0, 0, 110);
const QColor kPinnedFrame(255, 170, 0);

// Stops at the ends of the 32-bit range instead of wrapping, for views far outside the world.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
} // namespace

// Holds the fog apart from the control, so that history steps can point at it weakly. Control
// becomes null when the control goes. The display is given the address of Fog, so the fog is
// changed in place.
struct TPlayerControl::FogKeeper {
    TFog Fog;
    TPlayerControl* Control = nullptr;
};

// A change of one level's fog, kept in the world's history.
class TPlayerControl::FogChange final : public THistoryAction {
  public:
    FogChange(std::weak_ptr<FogKeeper> keeper, int level, TFogAreas before, TFogAreas after)
        : keeper_(std::move(keeper)), level_(level), before_(std::move(before)), after_(std::move(after)) {}
    // Undo and redo set the whole list of the level, so applying does not depend on what the fog
    // held just before. A step that outlives the control finds no keeper and does nothing.
    void Apply(bool undo) override {
        const auto keeper = keeper_.lock();
        if (!keeper) return;
        const TFogAreas& areas = undo ? before_ : after_;
        keeper->Fog.SetAreas(level_, areas);
        if (keeper->Control) keeper->Control->FogChanged(level_, {0, 0, WorldMax, WorldMax});
    }

  private:
    std::weak_ptr<FogKeeper> keeper_;
    int level_;
    TFogAreas before_, after_;
};

TPlayerControl::TPlayerControl(TPlayerHost& host, QObject* parent)
    : QObject(parent), host_(host), fog_(std::make_shared<FogKeeper>()) {
    fog_->Control = this;
    for (int i = 0; i < 256; ++i)
        layers_.Include(i);
}

TPlayerControl::~TPlayerControl() {
    fog_->Control = nullptr;
    // The display is given a plain pointer to the fog, so it is deleted here, while the fog still
    // exists.
    delete display_.data();
}

const TFog& TPlayerControl::Fog() const {
    return fog_->Fog;
}

// --- Menu ---

QMenu* TPlayerControl::CreateMenu(QWidget* parent) {
    auto* menu = new QMenu("Player &Options", parent);
    menu->setObjectName("PlayerOptions1");
    pinAct_ = menu->addAction("&Pin View");
    pinAct_->setObjectName("PinView1");
    pinAct_->setCheckable(true);
    // triggered comes from the user's choice; setChecked in UpdateActions does not send it, so the
    // two do not call each other in a loop.
    connect(pinAct_, &QAction::triggered, this, [this](bool on) { SetPinned(on); });
    gridAct_ = menu->addAction("Show &Grid to Players");
    gridAct_->setObjectName("PlayerGrid1");
    gridAct_->setCheckable(true);
    connect(gridAct_, &QAction::triggered, this, [this](bool on) { SetGridShown(on); });
    screenMenu_ = menu->addMenu("&Full Screen On");
    screenMenu_->setObjectName("FullScreenOn1");
    // Filled anew at each opening, as screens can be plugged in or out meanwhile.
    connect(screenMenu_, &QMenu::aboutToShow, this, [this] {
        screenMenu_->clear();
        auto* group = new QActionGroup(screenMenu_);
        auto add = [&](const QString& caption, const std::string& screen, bool checked) {
            QAction* a = screenMenu_->addAction(caption);
            a->setCheckable(true);
            a->setChecked(checked);
            group->addAction(a);
            connect(a, &QAction::triggered, this, [this, screen] { ShowOnScreen(screen); });
        };
        add("&Window", "", !settings_.FullScreen);
        for (QScreen* s : QGuiApplication::screens())
            add(s->name(), s->name().toStdString(),
                settings_.FullScreen && s->name().toStdString() == settings_.Screen);
    });
    QAction* colour = menu->addAction("Fog &Colour...");
    colour->setObjectName("FogColour1");
    connect(colour, &QAction::triggered, this, [this] { ChooseFogColour(); });
    menu->addSeparator();
    QAction* reveal = menu->addAction("&Reveal All");
    reveal->setObjectName("RevealAll1");
    connect(reveal, &QAction::triggered, this, [this] { Guarded([this] { RevealAll(); }); });
    QAction* hide = menu->addAction("&Hide All");
    hide->setObjectName("HideAll1");
    connect(hide, &QAction::triggered, this, [this] { Guarded([this] { HideAll(); }); });
    UpdateActions();
    return menu;
}

void TPlayerControl::AddViewItems(TMapper& m, QMenu* view) {
    QAction* a = view->addAction("Show &Fog");
    // FogShownIn looks the action up by this name among the map window's children.
    a->setObjectName("ShowFog1");
    a->setCheckable(true);
    QPointer<TMapper> mapper(&m);
    connect(a, &QAction::toggled, this, [mapper] {
        if (mapper) mapper->InvalidateAll();
    });
}

bool TPlayerControl::FogShownIn(TMapper& m) {
    const auto* a = m.findChild<QAction*>("ShowFog1");
    return a && a->isChecked();
}

void TPlayerControl::UpdateActions() {
    emit DisplayShownChanged(display_ && display_->isVisible());
    if (pinAct_) pinAct_->setChecked(settings_.Pinned);
    if (gridAct_) gridAct_->setChecked(settings_.GridShown);
}

// --- The display ---

void TPlayerControl::TogglePlayerDisplay() {
    if (display_ && display_->isVisible())
        CloseDisplay();
    else
        OpenDisplay();
}

void TPlayerControl::OpenDisplay() {
    if (TMapper* active = host_.ActiveMapWindow()) followed_ = active;
    if (!display_) {
        display_ = new TPlayerDisplay(host_.MapHost(), &fog_->Fog);
        // Closing then only hides the window, so display_ and its connections serve again at the
        // next opening.
        display_->setAttribute(Qt::WA_DeleteOnClose, false);
        connect(display_, &TPlayerDisplay::Resized, this, [this] { SyncDisplay(); });
        connect(display_, &TPlayerDisplay::Closed, this, [this] { CloseDisplay(); });
    }
    display_->SetGridShown(settings_.GridShown);
    display_->SetFogColour(settings_.FogColour);
    settings_.Open = true;
    // Placed first, because SyncDisplay fits the view to the window's size.
    PlaceDisplay();
    SyncDisplay();
    UpdateActions();
}

void TPlayerControl::CloseDisplay() {
    // Settings() records the window's place only while it is visible, so it must run before
    // hide().
    settings_ = Settings();
    settings_.Open = false;
    if (display_) display_->hide();
    UpdateActions();
    // The frame of the pinned area disappears from the map windows along with the display.
    PinnedAreaChanged();
}

void TPlayerControl::PlaceDisplay() {
    QScreen* screen = nullptr;
    // A stored screen that is no longer connected is not found, and full screen then falls back to
    // the primary one.
    for (QScreen* s : QGuiApplication::screens())
        if (s->name().toStdString() == settings_.Screen) screen = s;
    if (settings_.FullScreen) {
        if (!screen) screen = QGuiApplication::primaryScreen();
        display_->setGeometry(screen->geometry());
        // Not showFullScreen(), which asks for the activation the display never takes.
        display_->setWindowState(display_->windowState() | Qt::WindowFullScreen);
    } else {
        display_->setWindowState(display_->windowState() & ~Qt::WindowFullScreen);
        display_->setGeometry(settings_.Left, settings_.Top, settings_.Width, settings_.Height);
    }
    // The window to give activation back to: the active one, unless that is the display itself,
    // else the window of the followed map.
    QWidget* gm = QApplication::activeWindow();
    if (gm == display_) gm = nullptr;
    if (!gm && followed_) gm = followed_->window();
    display_->ReturnActivationTo(gm);
    display_->show();
}

void TPlayerControl::ShowOnScreen(const std::string& screen) {
    // Takes down the ordinary window's place before FullScreen changes, as it is not read in full
    // screen.
    settings_ = Settings();
    settings_.FullScreen = !screen.empty();
    if (!screen.empty()) settings_.Screen = screen;
    if (display_ && display_->isVisible()) PlaceDisplay();
}

const TPlayerDisplaySettings& TPlayerControl::Settings() {
    // Both flags are checked so that the size of a full screen never overwrites the place of the
    // ordinary window.
    if (display_ && display_->isVisible() && !settings_.FullScreen && !display_->isFullScreen()) {
        const QRect g = display_->geometry();
        settings_.Left = g.left();
        settings_.Top = g.top();
        settings_.Width = g.width();
        settings_.Height = g.height();
    }
    if (display_ && settings_.Pinned) settings_.PinnedView = display_->View();
    return settings_;
}

void TPlayerControl::SetPinned(bool on) {
    if (display_) settings_.PinnedView = display_->View();
    settings_.Pinned = on;
    SyncDisplay();
    UpdateActions();
    PinnedAreaChanged();
}

void TPlayerControl::SetGridShown(bool on) {
    settings_.GridShown = on;
    if (display_) display_->SetGridShown(on);
    UpdateActions();
}

void TPlayerControl::ChooseFogColour() {
    const QColor c = QColorDialog::getColor(ToQColor(settings_.FogColour), nullptr, "Fog Colour");
    if (c.isValid()) SetFogColour(FromQColor(c));
}

void TPlayerControl::SetFogColour(TColorRef32 colour) {
    settings_.FogColour = colour;
    if (display_) display_->SetFogColour(colour);
}

// The level that Reveal All and Hide All act on: the pinned one, else that of the followed or
// active window, else 0.
int TPlayerControl::DisplayLevel() const {
    if (settings_.Pinned) return settings_.PinnedView.Level;
    const TMapper* m = followed_ ? followed_.data() : host_.ActiveMapWindow();
    return m ? m->View.Level : 0;
}

TViewTransform TPlayerControl::FitArea(double left, double top, double aw, double ah, int level) const {
    // The area fitted into the display and centred in it.
    const int w = std::max(1, display_->width()), h = std::max(1, display_->height());
    // World units per pixel, from the tighter direction. An area of 4000 by 1500 at 0, 0 on an 800
    // by 600 display gives max(5, 2.5) = 5, so ScaleNum is 800, ScaleDen 4000 and the origin 0,
    // -750, which leaves 750 units free above and below. The 1e-9 keeps the scale above zero for
    // an empty area.
    const double perPixel = std::max({aw / w, ah / h, 1e-9});
    TViewTransform v;
    v.ScaleNum = std::max(w, h);
    v.ScaleDen = Clamp32(std::max<int64_t>(1, std::llround(perPixel * v.ScaleNum)));
    v.OriginX = Clamp32(std::llround(left + aw / 2 - perPixel * w / 2));
    v.OriginY = Clamp32(std::llround(top + ah / 2 - perPixel * h / 2));
    v.Level = static_cast<int8_t>(level);
    return v;
}

TViewTransform TPlayerControl::FollowedView() const {
    const TMapper& m = *followed_;
    const TViewTransform& g = m.View;
    // ScaleDen / ScaleNum is world units per pixel, so this is the extent of the map window. A
    // display of another shape shows some more on two sides.
    return FitArea(g.OriginX, g.OriginY, double(g.ScaleDen) * m.MapWidth() / g.ScaleNum,
                   double(g.ScaleDen) * m.MapHeight() / g.ScaleNum, g.Level);
}

void TPlayerControl::ShowArea(const TLongRect& r, int level) {
    // FitArea needs the size of an existing display, so it is opened first.
    if (!display_ || !display_->isVisible()) OpenDisplay();
    settings_.PinnedView = FitArea(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, level);
    settings_.Pinned = true;
    SyncDisplay();
    UpdateActions();
    PinnedAreaChanged();
}

void TPlayerControl::SyncDisplay() {
    if (!display_) return;
    if (followed_) layers_ = followed_->DisplayedLayers;
    if (settings_.Pinned) {
        TViewTransform v = settings_.PinnedView;
        // A new size keeps the scale per pixel and the top-left corner, as a map window does.
        const int s = std::max(display_->width(), display_->height());
        // With ScaleNum 800 and ScaleDen 4000, a new longer side of 400 gives ScaleDen 2000: still
        // 5 units a pixel. Storing the result keeps the next call from scaling again.
        if (v.ScaleNum != s && v.ScaleNum > 0) {
            v.ScaleDen =
                std::max<int32_t>(1, Clamp32(MulDivRound(static_cast<uint32_t>(v.ScaleDen), s, v.ScaleNum)));
            v.ScaleNum = s;
            settings_.PinnedView = v;
        }
        display_->ShowView(v, layers_, v.Level);
    } else if (followed_) {
        display_->ShowView(FollowedView(), layers_, followed_->ExtraLevel);
    }
}

// --- Fog ---

void TPlayerControl::ChangeFog(int level, const TFogArea& area, const std::string& stepName) {
    // Copied before the change; Commit compares it with the result and keeps it for undo.
    TFogAreas before = fog_->Fog.Areas(level);
    fog_->Fog.Add(level, area);
    Commit(level, std::move(before), stepName, area.Bounds());
}

void TPlayerControl::RevealAll() {
    const int level = DisplayLevel();
    TFogAreas before = fog_->Fog.Areas(level);
    fog_->Fog.RevealAll(level);
    Commit(level, std::move(before), "Reveal All", {0, 0, WorldMax, WorldMax});
}

void TPlayerControl::HideAll() {
    const int level = DisplayLevel();
    TFogAreas before = fog_->Fog.Areas(level);
    fog_->Fog.HideAll(level);
    Commit(level, std::move(before), "Hide All", {0, 0, WorldMax, WorldMax});
}

void TPlayerControl::Commit(int level, TFogAreas before, const std::string& stepName,
                            const TLongRect& bounds) {
    // Hide All on a level already without areas, for example, makes no step and no redraw.
    if (fog_->Fog.Areas(level) == before) return;
    if (THistory* history = host_.MapHost().History()) {
        THistoryStep step(history, stepName);
        history->Record(std::make_shared<FogChange>(fog_, level, std::move(before), fog_->Fog.Areas(level)));
    }
    FogChanged(level, bounds);
}

void TPlayerControl::FogChanged(int level, const TLongRect& bounds) {
    if (display_ && DisplayLevel() == level) display_->InvalidateWorld(bounds);
    for (TMapper* m : host_.MapHost().OpenMapWindows()) {
        if (m->View.Level != level || !FogShownIn(*m)) continue;
        const QRect q = AreaOnScreen(bounds, m->View);
        // right() and bottom() are the last pixels inside, while ScreenRect ends one past them.
        m->InvalidateScreenRect({q.left(), q.top(), q.right() + 1, q.bottom() + 1}, false);
    }
}

void TPlayerControl::PinnedAreaChanged() {
    for (TMapper* m : host_.MapHost().OpenMapWindows())
        m->InvalidateAll();
}

// --- Over the map windows ---

TLongRect TPlayerControl::WorldRectOf(TMapper& m, const ScreenRect& r) const {
    const TLongPoint a = m.ScreenToWorld(r.Left - 1, r.Top - 1),
                     b = m.ScreenToWorld(r.Right + 1, r.Bottom + 1);
    return {a.X, a.Y, b.X, b.Y};
}

void TPlayerControl::Invalidated(TMapper& m, const ScreenRect& r) {
    if (!display_ || !display_->isVisible()) return;
    // The window it followed has closed: it follows the active one.
    if (!followed_) followed_ = host_.ActiveMapWindow();
    if (&m == followed_ && !settings_.Pinned) {
        // Following may move the view, which redraws the whole display; if the view stayed, just
        // the changed part is redrawn below.
        const TViewTransform before = display_->View();
        SyncDisplay();
        if (!(display_->View() == before)) return; // repainted whole
    }
    // Also reached for windows that are not followed, and for a pinned display: they show the same
    // world.
    if (m.View.Level == display_->View().Level) display_->InvalidateWorld(WorldRectOf(m, r));
}

void TPlayerControl::PaintOver(TMapper& m, Canvas& canvas, const ScreenRect& rect) {
    // Fog and frame are put into the pixels of an image; a canvas without one gets neither.
    auto* image = dynamic_cast<ImageCanvas*>(&canvas);
    if (!image) return;
    const QRect q(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
    if (FogShownIn(m)) {
        PaintFog(image->Image(), q, fog_->Fog, m.View.Level, m.View, kDimming);
    }
    if (settings_.Pinned && display_ && display_->isVisible() && display_->View().Level == m.View.Level) {
        const TViewTransform& v = display_->View();
        const TLongPoint tl = ScreenToWorld(v, 0, 0),
                         br = ScreenToWorld(v, display_->width(), display_->height());
        QPainter p(&image->Image());
        p.setClipRect(q);
        p.setPen(QPen(kPinnedFrame, 2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(AreaOnScreen({tl.X, tl.Y, br.X, br.Y}, m.View).adjusted(1, 1, -1, -1));
    }
}

// --- The world ---

void TPlayerControl::Reset() {
    // Before the settings are cleared, since closing writes the window's place into them.
    CloseDisplay();
    fog_->Fog.Clear();
    settings_ = TPlayerDisplaySettings{};
    followed_ = nullptr;
    UpdateActions();
}

void TPlayerControl::WorldOpened(const std::string& worldFile) {
    // Done before looking for the file, so a world without one does not inherit the last world's
    // fog.
    Reset();
    const std::string file = PlayerFileName(worldFile);
    if (!files::Exists(file)) return;
    try {
        TPlayerFile f = ReadPlayerFile(file);
        // Reached only when the whole file was read; a damaged one leaves the state that Reset
        // made.
        settings_ = f.Display;
        fog_->Fog = std::move(f.Fog);
    } catch (const EPlayerFileDamaged& e) {
        UI().MessageDlg("The player display file " + files::FileName(file) + " is damaged: " + e.what() +
                            ". The world opens without its fog and player display.",
                        MsgKind::Warning, mbOK);
        return;
    }
    if (settings_.Open) OpenDisplay();
}

void TPlayerControl::WorldSaved(const std::string& worldFile) {
    TPlayerFile f{Settings(), fog_->Fog};
    const std::string file = PlayerFileName(worldFile);
    // A world that never had a player display keeps without a file of it.
    if (f == TPlayerFile{} && !files::Exists(file)) return;
    // An existing file is still written, or fog that has since been removed would come back from
    // it.
    WritePlayerFile(file, f);
}

} // namespace tsy
