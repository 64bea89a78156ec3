#pragma once
// The map window: one view of the world with its own zoom, scroll position, levels and
// displayed layers. Everything the window shows is drawn onto its surface, an image the size
// of its client area; marked regions are repainted with PaintMap and the surface is copied
// to the screen. The class is spread over several files by concern: Map.cpp (creation,
// events, surface), MapView.cpp (view and status line), MapPaint.cpp, MapPrint.cpp; the
// tools, node editing, edit commands and levels join as files of their own.
#include <QRegion>
#include <QWidget>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mapstore/MapObj.h"
#include "mapstore/Types.h"
#include "mapstore/Geometry.h"
#include "mappaint/MapPainter.h"
#include "mapwindow/Input.h"
#include "world/WorldFile.h"

class QLabel;
class QMenu;
class QAction;
class QKeyEvent;
class QMouseEvent;
class QScrollBar;
class QWheelEvent;

namespace tsy {

class ImageCanvas;
class PrintJob;
class TMapExtension;
class TMapHost;
class TMapLayer;
class Tworld;
struct TRescale;

// What Layer > Export... draws into a picture.
struct TPictureExport {
    bool WholeMap = false;   // the extent of every displayed layer, else the current view
    bool UseDpi = false;     // the size from Dpi (the screen being 96), else Width x Height
    int Width = 0, Height = 0;
    int Dpi = 96;
    bool PlayerView = false; // the objects for the game master left out
};

// What File > Print does with a map window.
struct TMapPrint {
    bool Handout = false;     // for the players: no GM-only objects, marks or hot-spot frames
    bool AtScale = false;     // else the map area fills one page as the window shows it
    double UserPerInch = 5;   // at a scale: the user length an inch of paper shows
    bool ToPdfFile = false;   // into a PDF file the user names, else on Printer
    std::string Printer;      // a printer's name; empty or gone: the first installed
};

// The displayed MapLayers entries: bit i of byte i div 8, least significant bit first.
struct TDisplayedLayers {
    std::array<uint8_t, 32> Bits{};

    bool Has(int i) const { return i >= 0 && i < 256 && (Bits[i / 8] >> (i % 8)) & 1; }
    void Include(int i) {
        if (i >= 0 && i < 256) Bits[i / 8] |= static_cast<uint8_t>(1 << (i % 8));
    }
    void Exclude(int i) {
        if (i >= 0 && i < 256) Bits[i / 8] &= static_cast<uint8_t>(~(1 << (i % 8)));
    }
    // An entry was inserted at k: bits k and above move up by one, bit k is set.
    void InsertAt(int k);
    // Entry k was removed: bits above k move down by one, the old last bit is cleared.
    void RemoveAt(int k);
    bool operator==(const TDisplayedLayers&) const = default;
};

// How the creator makes the window. A new window fits its view to the world's map layers
// and displays them all; a restored one (a view link) takes View, and the creator fills
// DisplayedLayers afterwards.
struct TMapperParams {
    bool Restored = false;
    int ClientWidth = 400; // the whole client area, scroll bar and status bar included
    int ClientHeight = 300;
    TViewTransform View; // restored windows only
};

// The distance read-out's angle: degrees counter-clockwise from the positive X axis with
// window Y pointing down, from a to c; a segment pointing right is 360.
double SegmentAngle(ScreenPoint a, ScreenPoint c);
// "%.0n" / "%.1n" of the user's locale (thousands separators).
std::string FormatNumber(double v, int decimals);


class TMapper : public QWidget, public TWorldWindow, public TMapWindowSurface {
    Q_OBJECT
  public:
    // Fixed sizes of the window's controls.
    static constexpr int VScrollWidth = 17;
    static constexpr int StatusBarHeight = 18;
    static constexpr int CoordsPanelWidth = 165;
    static constexpr int HScrollWidth = 109;
    static constexpr int ScrollRange = 32767;

    TMapper(TMapHost& host, const TMapperParams& params, QWidget* parent = nullptr);
    ~TMapper() override;

    TMapHost& Host() const { return host_; }
    // The client size the window was made with, so a frame around it takes that size.
    QSize sizeHint() const override { return createdSize_; }
    Tworld& World() const;

    // --- View (MapView.cpp) ---
    TViewTransform View;
    TViewTransform PrevView; // ScaleDen 0: none
    TViewTransform OrigView;
    TDisplayedLayers DisplayedLayers;
    int8_t ExtraLevel = 0;

    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    int MapWidth() const;
    int MapHeight() const;

    TLongPoint ScreenToWorld(int px, int py) const { return tsy::ScreenToWorld(View, px, py); }
    void ClampView();
    void UpdateScrollBars();
    void ShowZoom();
    void ShowCursor(int px, int py);
    // points[0..count-1] are the gesture's stored points; a is the rubber band's anchor and
    // c the cursor. wholeLine: the length of the stored path, else of the rubber band.
    void ShowDistance(bool wholeLine, const ScreenPoint* points, int count, ScreenPoint a, ScreenPoint c);
    void UpdateCaption();

    // The zoom tools' release: p the press point, r the box's moving corner (r = p for a
    // click). Alt at release swaps the two; the tool dispatcher decides that.
    void ZoomIn(ScreenPoint p, ScreenPoint r);
    void ZoomOut(ScreenPoint p, ScreenPoint r);
    // The centre tool's release.
    void CentreAt(int x, int y);
    // Both bring back a whole view, its level entered as SetLevel enters one.
    void PreviousView();
    void RestoreOriginal();
    // A scroll bar's report; pos is the thumb position for scPosition.
    void Scroll(bool vertical, TScrollCode code, int pos = 0);

    // --- Wheel, keys and drag (MapNavigate.cpp) ---
    // Zooms by num/den (above 1 closer) keeping the world point under pixel (px, py) there.
    void ZoomAbout(int px, int py, int num, int den);
    // Moves the map's content by (dx, dy) pixels, as a drag does.
    void PanBy(int dx, int dy);

    // The world file's "TMapper" record. Saving makes the saved view OrigView; loading sets
    // ExtraLevel, CurrentLevel and OrigView and refuses a scale that is not positive
    // ("Invalid property value").
    TMapWindowData SaveViewState();
    void LoadViewState(const TMapWindowData& data);

    // TWorldWindow: the placement is that of the frame around the window (its MDI child
    // window when it has one). Placing the window keeps its view as it is.
    TWindowData SaveWindowData() override { return SaveViewState(); }
    TWindowPlacement WindowPlacement() const override;
    void SetWindowPlacement(const TWindowPlacement& p) override;

    // --- Painting (MapPaint.cpp) ---
    // Draws rect of canvas. extras: the selection highlight and the drawing-grid dots.
    void PaintMap(Canvas& canvas, const ScreenRect& rect, bool extras);
    // Inverting, so drawing it twice removes it.
    void DrawSelection();
    // The background colour of the window's level.
    TColorRef32 BackgroundColour() const;
    // Palette notifications; the number of palette entries changed.
    int QueryNewPalette();
    int PaletteChanged(const QWidget* changer);

    // --- Surface (Map.cpp) ---
    // The canvas of the window's surface, for tools that draw straight onto the window.
    ImageCanvas& WindowCanvas();
    // The surface after every pending repaint.
    const QImage& Surface();
    // TMapWindowSurface: marks r (window pixels) for repainting; at once when updateNow.
    void InvalidateScreenRect(const ScreenRect& r, bool updateNow) override;
    // Marks the whole map area.
    void InvalidateAll(bool updateNow = false);
    // Repaints the marked regions onto the surface. A region that fails to paint is
    // reported once the paint is over and no mouse button is held; the others still paint.
    void RepaintPending();

    // --- Printing (MapPrint.cpp) ---
    // File > Print: the print dialog, then the map as figures and text on the printer chosen
    // or into a PDF file the user names.
    void PrintMap();
    // Onto a document already begun: the map area filling one page, or at p's scale over as
    // many pages as it takes (the window's top-left corner on the first page's). The number
    // of pages; throws EConvertError for a scale that is not a length or takes too many pages.
    int PrintMapTo(PrintJob& job, const TMapPrint& p);
    // The map area as the offscreen renders see it: no selection, no drawing-grid dots, a
    // node-edited object with its edits.
    Bitmap RenderMapArea();
    // rect of canvas as the offscreen renders paint it, on the level's background colour.
    void PaintOffscreen(Canvas& canvas, const ScreenRect& rect);

    // --- Input (MapTools.cpp) ---
    void FormMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void FormMouseMove(TShiftState shift, int x, int y);
    void FormMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void FormDblClick();
    void FormKeyDown(uint16_t& key, TShiftState shift);

    // --- Tools (MapTools.cpp) ---
    // The select tool's hit test at window pixels over the displayed layers on the view's
    // level: selects what it finds, or drops the selection.
    void SelectAt(int x, int y);
    // Moves a pixel position onto the nearest node within 5 pixels (and beeps); false when
    // there is none and the position stays.
    bool SnapToNode(int& x, int& y);
    // Rounds a pixel position to the drawing grid.
    static void SnapToGrid(int& x, int& y);
    // --- Snapping to the world grid (MapSnap.cpp) ---
    // View > Snap to Grid is checked and the world grid shows at this zoom.
    bool SnapsToWorldGrid() const;
    // Presses snap: to the world grid, else to the drawing-grid dots.
    bool SnapsPoints() const;
    // p on the world grid while it is snapped to, else p.
    TLongPoint SnapWorldPoint(TLongPoint p) const;
    // A press position onto the world grid while it is snapped to, else onto the dots.
    void SnapDrawingPoint(int& x, int& y) const;
    QAction* SnapToGridAction() const { return snapAct_; }
    // Draws or removes the crosshair through CrossPt.
    void DrawCross();
    // Delete with an object selected: its entry leaves the layer file, without a question.
    void DeleteSelectedObject();
    // Delete during a point gesture: the last point is taken back.
    void TakeBackLastPoint();
    // The mouse stays with the window while a point gesture runs between clicks.
    bool MouseCaptured() const { return captured_; }
    // Step 1 of choosing a tool: popup disarmed, selection and join mark dropped, node editing
    // left with its edits saved.
    void EndToolWork();

    // --- Object creation (MapCreate.cpp) ---
    // Finishes the gesture under way: creates the object, commits a move or clears the
    // measured path. Nothing happens unless ToolActive.
    void EndTool();
    // The object name prompt on obj's name; true after OK with the name taken.
    static bool AskObjectName(TMapObj& obj);

    // --- Levels and window state (MapLevels.cpp) ---
    void SetLevel(int level);
    void UpLevel1Click();
    void DownLevel1Click();
    void GotoLevel1Click();
    void DisplayExtraLevel1Click();
    void LayerControl1Click();
    void Grid1Click();
    void ShowTools1Click();
    void ShowPalette1Click();
    void ShowHotSpots1Click();
    void PlayerView1Click();
    // The Show Tools and Show Palette check marks (the palettes' close boxes clear them).
    void SetToolsChecked(bool on);
    void SetPaletteChecked(bool on);
    QAction* ShowToolsAction() const { return showToolsAct_; }
    QAction* ShowPaletteAction() const { return showPaletteAct_; }
    QAction* ShowHotSpotsAction() const { return hotSpotsAct_; }
    QAction* PlayerViewAction() const { return playerViewAct_; }
    QAction* MarkGMOnlyAction() const { return markGMAct_; }
    QAction* LayerControlAction() const { return layerControlAct_; }

  private:
    // MapTools.cpp
    void SetCapture(bool on);
    // Rubber band and box in the inverting pen (drawing them again removes them).
    void DrawBand(ScreenPoint a, ScreenPoint b);
    void DrawBox(ScreenPoint a, ScreenPoint b);
    void CrossAt(TShiftState shift, int x, int y);
    void CollectPoint(TMouseButton button, TShiftState shift);
    void CollectMove(TShiftState shift, int x, int y);
    void DragSelection(TShiftState shift, int x, int y);
    void RubberBox(int x, int y, bool keepAspect);
    void ShowGestureDistance(bool wholePath);
    // MapCreate.cpp
    void CreateObject(std::unique_ptr<TMapObj> obj, const ScreenPoint* points, int count, bool askName);
    void CommitMove();
    // Removes the inverted path through the buffered points.
    void RemovePath();
    // MapView.cpp
    void ReturnToView(const TViewTransform& v);
    // MapLevels.cpp
    void CreateLevelItems();
    void CreateSnapItem();
    // The world length of a pixel count at the view.
    double WorldLengthOf(int pixels) const;
    TMapPrint lastPrint_; // the print dialog's choices, for the next print of the window
    QAction* snapAct_ = nullptr;
    // Reads a level from a prompt (text that is not a number reads as the view's level);
    // false after Cancel; throws ERangeError outside -127..127.
    bool AskLevel(const std::string& caption, const std::string& prompt, int maxLength, int& level);
    bool captured_ = false;
    QAction* showToolsAct_ = nullptr;
    QAction* showPaletteAct_ = nullptr;
    QAction* hotSpotsAct_ = nullptr;
    QAction* playerViewAct_ = nullptr;
    QAction* layerControlAct_ = nullptr;

  public:

    // Window switches (the View menu's check marks).
    bool HotSpotsOn = false;
    bool PlayerViewOn = false;
    bool DrawingGridShown() const;
    void SetDrawingGridShown(bool on);

    // --- Style (MapStyle.cpp) ---
    // Rewrites the selected object with the current style (the style palette's changes).
    void ApplyCurrentStyle();

    // Gesture state.
    ScreenPoint AnchorPt, LastPt, CrossPt;
    bool CrossShown = false;
    bool ToolActive = false;
    bool PopupArmed = false;

    // Selection.
    bool Selected = false;
    int16_t SelLayer = 0;
    uint16_t SelIndex = 0;
    std::unique_ptr<TMapObj> SelObject;
    ScreenRect SelRect, SelNameRect;
    bool NodeEditing = false;
    bool EditsPending = false;
    uint16_t NodeIndex = 1;
    bool JoinMarked = false;
    uint16_t JoinNode = 0, JoinIndex = 0;
    int16_t JoinLayer = 0;
    std::unique_ptr<TMapObj> JoinObject;
    ScreenRect JoinRect;
    // The node-edit outline in window pixels (node i is EditPoints[i - 1]).
    std::vector<ScreenPoint> EditPoints;

    // --- Node editing (MapNodeEdit.cpp) ---
    // The node sub-mode of the node tool (the point buffer's NodeMode).
    enum : uint8_t { nmSelect = 0, nmInsert = 1, nmExtend = 2, nmLabelPoint = 3 };
    uint8_t& NodeMode();
    // Tool = tcNode.
    bool NodeToolChosen() const;
    int EditCount() const { return static_cast<int>(EditPoints.size()); }
    // The outline's nodes without a region's closing copy of node 1.
    int EditNodeCount() const;
    // The node nearest (x, y) within 5 pixels over the displayed map layers, top layer first;
    // the object's entry number, 0 for none.
    uint16_t FindNode(int x, int y, int8_t level, int16_t& layer, TObjEntry& entry, TLongPoint& node,
                      uint16_t& nodeIndex);
    // The node tool's own parts of mouse down, move and up (the dispatcher has done the common
    // part); NodeRelease runs on mouse up while ToolActive.
    void NodeMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void NodeMouseMove(TShiftState shift, int x, int y);
    void NodeRelease(int x, int y);
    // Delete with a node-edited selection of more than one node in select mode.
    void DeleteCurrentNode();
    // Extending: the object's last node goes with the outline's last point (Delete).
    void TakeBackExtendPoint();
    // Extending to p: the object and the outline take it together, or neither does.
    bool ExtendOutline(ScreenPoint p);
    void SaveNodeEdits();
    // Before a command rewrites the selected object: its pending edits go to the file first,
    // so the rewrite starts from them.
    void SavePendingEdits();
    void FinishNodeEdit();
    // Leaving node editing from outside (another tool, another level, closing): drops the
    // selection and the join mark, saving pending edits.
    void EndNodeEditing();
    // The edit outline from SelObject for the view.
    void RefillEditOutline();
    // The node popup: the items' visibility for the selection, then the menu at (x, y).
    void UpdateNodePopup();
    void ShowNodePopup(int x, int y);
    QMenu* NodePopup() const { return nodePopup_; }
    void NodeSelect1Click();
    void SaveEdits1Click();
    void Insert1Click();
    void SetLabelPoint1Click();
    void AbandonEdits1Click();

    // --- Edit commands (MapEditCommands.cpp) ---
    // Enabling of the Edit menu and so of its shortcuts: computed when it opens, and again
    // whenever input, a command or another window changed the selection or node editing.
    void Edit1Click();
    QMenu* EditMenu() const { return editMenu_; }
    // Link items join the Edit menu before this one.
    QAction* EditObjectNameAction() const { return editNameAct_; }
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void CopyBitmap1Click();
    void BringToFront1Click();
    void GMOnlyToggle1Click();
    void EditObjectName1Click();
    void NotYetImplemented();

    // --- Undo and Redo (MapUndo.cpp) ---
    // Undo abandons pending node edits when there are any, and otherwise takes back the
    // world's last step; Redo is not offered while edits are pending.
    void Undo1Click();
    void Redo1Click();
    // The items' captions ("&Undo Delete") and enabling, from the history.
    void UpdateUndoItems();
    QAction* UndoAction() const { return undoAct_; }
    QAction* RedoAction() const { return redoAct_; }
    // --- Import, export and rescale of the drawing layer (MapImportExport.cpp) ---
    void Import1Click();
    // Appends the objects of a MIF file or any vector file GDAL reads to the drawing layer,
    // asking for the name field and, when the data lies outside the world, whether to fit the
    // user coordinates to it; ends with a summary. The one path every import takes.
    void ImportFile(const std::string& path);
    void Rescale1Click();
    // Scales and moves every object of the drawing layer; the one path Rescale takes.
    void RescaleDrawingLayer(const TRescale& r);
    void Export1Click();
    // Writes the drawing layer as MIF/MID, GeoJSON or GeoPackage (by the file's extension).
    void ExportDrawingLayer(const std::string& path);
    // Draws the map as the window draws it into a PNG picture, or a PDF or SVG drawing (by the
    // file's extension).
    void ExportPicture(const std::string& path, const TPictureExport& e);

    // --- Line commands (MapLineCommands.cpp) ---
    void Filter1Click();
    void Smooth1Click();
    void Fractal1Click();
    void ToLineClick();
    void ToPolygonClick();
    void Break1Click();
    void Extend1Click();
    void Join1Click();
    void Pack1Click();
    // Drops the selection and the join mark when they lie in MapLayers entry layer (its
    // entry numbers changed).
    void DropSelectionInLayer(int layer);
    // After a change of scale or origin other than a scroll (resize, Previous View, Restore
    // Original): the selection's screen geometry from the new view.
    void SelectionViewChanged();

    // --- Links (MapLinks.cpp) ---
    // Add Link to and Delete Link follow the selection (the Edit menu opening).
    void UpdateLinkItems();
    // The Add Link to submenu opening: Note, Image and View by what there is to link to.
    void CheckLinks();
    void LinkToNote();
    void LinkToImage();
    void LinkToWorld();
    void LinkToView();
    void DeleteLink();
    // The double click's part: the selected object's link, chosen when it has several, goes
    // to the main window to be followed.
    void FollowLinks();

    // --- Menus ---
    // The window's menus with their group numbers, for the main window to merge: Edit (1),
    // View (2) and Layer (3).
    std::vector<std::pair<int, QMenu*>> Menus() const;
    QAction* PreviousViewAction() const { return previousViewAct_; }
    QAction* RestoreOriginalAction() const { return restoreOriginalAct_; }
    QAction* ShowDrawingGridAction() const { return drawingGridAct_; }
    // Layer > Import..., enabled by UpdateCaption when the world has a drawing layer.
    QAction* ImportAction() const { return importAct_; }

    // Controls.
    QLabel* CoordsPanel = nullptr;
    QLabel* ZoomPanel = nullptr;
    QWidget* StatusBar = nullptr;
    QWidget* HScroll = nullptr;
    QWidget* VScroll = nullptr;
    QScrollBar* Hscrollbar = nullptr;
    QScrollBar* VScrollbar = nullptr;

  signals:
    // The caption changed (the MDI frame shows the window title).
    void CaptionChanged(const QString& caption);

  protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void CreateControls();
    void CreateMenus();
    void LayoutControls();
    void InitNewView();
    void InitEmptyView();
    // Ends a distance measurement under way (before the view moves).
    void EndMeasuring();
    // A line or polygon under way keeps its points where they lie on the map when the view
    // moves from before to View (its points are window pixels), or when the map's pixels are
    // shifted by (dx, dy) with the gesture's drawn among them.
    void MoveGesture(const TViewTransform& before);
    void ShiftGesture(int dx, int dy);
    void MoveGesture(const std::function<ScreenPoint(ScreenPoint)>& moved);
    void ResizeSurface();
    void ReportPaintFailure(std::exception_ptr failure);
    void ShowPaintFailure();
    // Moves the map area's pixels by (dx, dy) and marks the uncovered strip.
    void ShiftMapArea(int dx, int dy);
    void ScrollByPixels(bool vertical, int d);
    void SetThumb(bool vertical, int32_t origin);
    void OnScrollAction(bool vertical, int action);
    // The wheel over a scroll bar scrolls as its arrows do.
    void WheelOverScrollBar(bool vertical, const QWheelEvent& e);
    int wheelRest_ = 0; // wheel turn short of a notch
    // MapNavigate.cpp: true when the event belongs to moving about the map.
    bool NavigationWaits() const;
    bool NavigationKey(const QKeyEvent& e);
    bool StartPan(const QMouseEvent& e);
    bool ContinuePan(const QMouseEvent& e);
    bool EndPan(const QMouseEvent& e);
    int zoomRest_ = 0;
    bool spaceHeld_ = false;
    bool panning_ = false;
    Qt::MouseButton panButton_ = Qt::NoButton;
    QPoint panLast_;
    void WindowActivated();
    void WindowDeactivated();
    void FrameStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);
    ScreenRect MapRect() const { return {0, 0, MapWidth(), MapHeight()}; }

    // MapPaint.cpp
    void DrawDots(Canvas& canvas, const ScreenRect& rect);
    void DrawSelectionOn(Canvas& canvas);
    // The points collected so far and the band to the pointer, inverting: part of every paint
    // of the window, so that repainted pieces keep them.
    void DrawGestureOn(Canvas& canvas);
    // View > Mark GM-only: GM-only objects framed in the game master's views only.
    bool MarksGMOnly() const;
    QAction* markGMAct_ = nullptr;
    // After a scroll: the selection's screen geometry from the new view.
    void RecomputeSelection();

    TMapHost& host_;
    std::unique_ptr<ImageCanvas> surface_;
    QRegion pending_;
    std::exception_ptr paintFailure_; // waiting to be shown
    bool active_ = false;
    bool closed_ = false;
    int sizeW_ = 0, sizeH_ = 0; // the client size the view was last fitted to
    QSize createdSize_;

    QMenu* editMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* layerMenu_ = nullptr;
    QAction* previousViewAct_ = nullptr;
    QAction* restoreOriginalAct_ = nullptr;
    QAction* drawingGridAct_ = nullptr;
    QAction* importAct_ = nullptr;

    // Edit menu, node popup and the line commands' items (MapEditCommands.cpp,
    // MapNodeEdit.cpp).
    void CreateCommandMenus();
    void CreateNodePopup();
    // Redraws the selected object at once after a change (pending marks repainted).
    void RepaintSelection();
    std::unique_ptr<TMapObj> LoadSelObject(int16_t layer, uint16_t index);
    std::string LayerFile(int layer) const;
    ScreenRect BoundsOnScreen(const TLongRect& b) const;
    // The name box of obj (in MapLayers entry layer) measured in the layer's label font.
    ScreenRect NameBoxOf(const TMapObj& obj, int layer);
    void ReshapedSelection();
    void ConvertSelection(TObjKind target);
    QMenu* nodePopup_ = nullptr;
    QAction* abandonAct_ = nullptr;
    QAction* cutAct_ = nullptr;
    QAction* copyAct_ = nullptr;
    QAction* pasteAct_ = nullptr;
    QAction* gmOnlyAct_ = nullptr;
    QAction* copyBitmapAct_ = nullptr;
    QAction* bringToFrontAct_ = nullptr;
    QAction* editNameAct_ = nullptr;
    QAction* filterAct_ = nullptr;
    QMenu* interpolateMenu_ = nullptr;
    QAction* smoothAct_ = nullptr;
    QAction* fractalAct_ = nullptr;
    QAction* toLineAct_ = nullptr;
    QAction* toPolygonAct_ = nullptr;
    QAction* nodeSelectAct_ = nullptr;
    QAction* saveEditsAct_ = nullptr;
    QAction* insertAct_ = nullptr;
    QAction* labelPointAct_ = nullptr;
    QAction* breakAct_ = nullptr;
    QAction* extendAct_ = nullptr;
    QAction* joinAct_ = nullptr;
    uint8_t nodeMode_ = 0; // while the tool palette holds no point buffer
  public:
    // For tests and the merged menus.
    QAction* AbandonEditsAction() const { return abandonAct_; }
    QAction* CutAction() const { return cutAct_; }
    QAction* CopyAction() const { return copyAct_; }
    QAction* PasteAction() const { return pasteAct_; }
    QAction* FractalAction() const { return fractalAct_; }
    QAction* ToLineAction() const { return toLineAct_; }
    QAction* ToPolygonAction() const { return toPolygonAct_; }
    QAction* NodeSelectAction() const { return nodeSelectAct_; }
    QAction* SaveEditsAction() const { return saveEditsAct_; }
    QAction* InsertAction() const { return insertAct_; }
    QAction* LabelPointAction() const { return labelPointAct_; }
    QAction* BreakAction() const { return breakAct_; }
    QAction* ExtendAction() const { return extendAct_; }
    QAction* JoinAction() const { return joinAct_; }

    // MapUndo.cpp: the Undo and Redo items at the top of the Edit menu, and their keys
    // when the items are disabled (the keys then reach the window).
    void CreateUndoItems(QMenu* edit);
    bool UndoKey(const QKeyEvent& e);
    // The host's map extension when the current tool is one of its own.
    TMapExtension* ExtensionTool() const;
    QAction* undoAct_ = nullptr;
    QAction* redoAct_ = nullptr;

    // MapLinks.cpp: the link items of the Edit menu.
    void CreateLinkItems(QMenu* edit);
    QMenu* addLinkMenu_ = nullptr;
    QAction* addLinkAct_ = nullptr;
    QAction* toNoteAct_ = nullptr;
    QAction* toImageAct_ = nullptr;
    QAction* toWorldAct_ = nullptr;
    QAction* toViewAct_ = nullptr;
    QAction* deleteLinkAct_ = nullptr;
};

} // namespace tsy
