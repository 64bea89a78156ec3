#pragma once
// The game master's side of the player display: the fog of the world and its undoable
// changes, the fog tools in the map windows, the display's window and its settings, and the
// player display file saved and read with the world.
#include <QObject>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "mapwindow/Map.h"
#include "mapwindow/MapExtension.h"
#include "player/PlayerDisplay.h"
#include "player/PlayerFile.h"

class QAction;
class QMenu;
class QScreen;

namespace tsy {

class TPlayerHost;

class TPlayerControl : public QObject, public TMapExtension {
    Q_OBJECT
  public:
    explicit TPlayerControl(TPlayerHost& host, QObject* parent = nullptr);
    ~TPlayerControl() override;

    // --- Commands ---
    // Window > Player Display: opens the display on the active map window, or closes it.
    void TogglePlayerDisplay();
    void OpenDisplay();
    void CloseDisplay();
    // Pinned, the display keeps its own view; otherwise it follows its map window.
    void SetPinned(bool on);
    void SetGridShown(bool on);
    // Pins the display to a world rectangle on a level (the box drawn in a map window).
    void ShowArea(const TLongRect& r, int level);
    // Full screen on the named screen; "" goes back to a window.
    void ShowOnScreen(const std::string& screen);
    void ChooseFogColour();
    void SetFogColour(TColorRef32 colour);
    // On the level the display shows.
    void RevealAll();
    void HideAll();
    // One undoable step of the world's history.
    void ChangeFog(int level, const TFogArea& area, const std::string& stepName);

    // The Player menu: pinning, the players' grid, the screen, the fog's colour, Reveal All
    // and Hide All.
    QMenu* CreateMenu(QWidget* parent);

    // --- The world ---
    // After a world was opened: its player display file read (a damaged one reported), the
    // display restored as it was saved.
    void WorldOpened(const std::string& worldFile);
    // After a world was saved: the player display file beside it, when there is anything to keep.
    void WorldSaved(const std::string& worldFile);
    // A new world: no fog, no display.
    void Reset();

    const TFog& Fog() const;
    const TPlayerDisplaySettings& Settings();
    TPlayerDisplay* Display() const { return display_; }
    // The map window the display follows.
    TMapper* Followed() const { return followed_; }

    // --- TMapExtension ---
    bool HandlesTool(TToolCode tool) const override { return IsFogTool(tool); }
    void MouseDown(TMapper& m, TMouseButton b, TShiftState s, int x, int y) override;
    void MouseMove(TMapper& m, TShiftState s, int x, int y) override;
    void MouseUp(TMapper& m, TMouseButton b, TShiftState s, int x, int y) override;
    void DoubleClick(TMapper& m) override;
    // Esc drops the gesture; Delete and Backspace take back a polygon's last corner.
    bool KeyDown(TMapper& m, uint16_t key) override;
    void PaintOver(TMapper& m, Canvas& canvas, const ScreenRect& rect) override;
    void Invalidated(TMapper& m, const ScreenRect& r) override;
    void AddViewItems(TMapper& m, QMenu* view) override;

  signals:
    // The display was shown or hidden.
    void DisplayShownChanged(bool shown);

  private:
    struct FogKeeper;
    class FogChange;
    // The display's level and view as they should be now.
    int DisplayLevel() const;
    void SyncDisplay();
    TViewTransform FollowedView() const;
    TViewTransform FitArea(double left, double top, double width, double height, int level) const;
    // The level's fog became what it is from before: a step of the history, and a repaint.
    void Commit(int level, TFogAreas before, const std::string& stepName, const TLongRect& bounds);
    void FogChanged(int level, const TLongRect& bounds);
    void PinnedAreaChanged();
    static bool FogShownIn(TMapper& m);
    TLongRect WorldRectOf(TMapper& m, const ScreenRect& r) const;
    void PlaceDisplay();
    void UpdateActions();
    // FogTools.cpp
    void FinishRect(TMapper& m, ScreenPoint a, ScreenPoint b);
    void FinishPolygon(TMapper& m);
    void RevealObjectAt(TMapper& m, int x, int y);
    void DrawGesture(TMapper& m);

    TPlayerHost& host_;
    std::shared_ptr<FogKeeper> fog_;
    TPlayerDisplaySettings settings_;
    TDisplayedLayers layers_;
    QPointer<TPlayerDisplay> display_;
    QPointer<TMapper> followed_;

    // The fog tool's gesture in one map window, in its pixels.
    struct Gesture {
        QPointer<TMapper> In;
        TToolCode Tool = tcSelect;
        std::vector<ScreenPoint> Points; // rectangle: anchor and corner; polygon: corners and the cursor
        bool Drawn = false;
    } gesture_;

    QAction* pinAct_ = nullptr;
    QAction* gridAct_ = nullptr;
    QMenu* screenMenu_ = nullptr;
};

} // namespace tsy
