#pragma once
// The main window: the multiple-document frame that hosts the map, note and image windows,
// owns the world and carries the commands on the world as a whole. The class is spread over
// files by concern: Main.cpp (frame, document windows, active window), MainMenus.cpp (menus,
// speed bar, menu merging), MainWorldCommands.cpp (world, print, options, help),
// MainLayerCommands.cpp (the layer commands).
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "history/History.h"
#include "images/ImageHost.h"
#include "mapwindow/MapHost.h"
#include "notes/NoteHost.h"
#include "shell/MainHooks.h"
#include "world/World.h"
#include "world/WorldFile.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace tsy {

class TFindInNotes;
class TMapper;
class TPlayerControl;
class TPlayerHost;

class TMainForm : public QMainWindow,
                  public TWorldWindowHost,
                  public TMapHost,
                  public TImageHost,
                  public TNoteHost {
    Q_OBJECT
  public:
    explicit TMainForm(QWidget* parent = nullptr);
    // Shutdown: the temporary world files are deleted, the world and the clipboard object
    // freed.
    ~TMainForm() override;

    QMdiArea* MdiArea() const { return mdi_; }
    // The document frames, front-most first.
    QList<QMdiSubWindow*> DocumentFrames() const;
    // The active document frame (also while another top-level window has the focus), or
    // nullptr.
    QMdiSubWindow* ActiveDocument() const;
    // The widget inside a document frame.
    static QWidget* DocumentOf(const QMdiSubWindow* frame);
    static TMapper* MapperOf(const QMdiSubWindow* frame);
    // The map windows, front-most first.
    std::vector<TMapper*> MapWindows() const;
    // The map window that was activated last, or nullptr.
    TMapper* CurrentMapWindow() const { return currentMap_; }
    // Puts a document window into a frame of its own in front of the others and shows it;
    // the frame fits around clientSize (by default the window's own size or size hint).
    QMdiSubWindow* AddDocumentWindow(QWidget* window, QSize clientSize = QSize());
    // A map window as a new window (all map layers displayed, the view fitted), shown.
    TMapper* NewMapWindow();

    // TWorldWindowHost.
    std::vector<TWorldWindow*> DocumentWindows() override;
    // Asks every window first and closes none when one refuses (EAbort).
    void CloseDocumentWindows() override;
    TWorldWindow* CreateDocumentWindow(const TWindowData& data) override;

    // TMapHost, TImageHost and TNoteHost.
    Tworld& World() override { return world_; }
    void PerformBackJump() override;
    void MapperActivated(TMapper* mapper) override;
    void MapperDeactivated(TMapper* mapper) override;
    void MapperClosed(TMapper* mapper) override;

    // TNoteHost: the main window's File commands from a note window's File menu, and the
    // layer chooser on the note window's entries.
    void RunFileCommand(TNoteFileCommand command) override;
    bool FileCommandEnabled(TNoteFileCommand command) override;
    int ChooseFromList(const std::string& caption, const std::string& prompt,
                       const std::vector<std::string>& entries, int selected) override;

    // --- Find in Notes (MainFindNotes.cpp) ---
    void FindinNotes1Click();
    std::vector<std::string> NoteLayerFiles() override;
    TEditForm* ShowNote(const std::string& file, int32_t number) override;
    void PresentNote(const std::string& file, uint16_t number) override;
    int ChooseNarrowing(const std::string& caption, const std::string& prompt,
                        const std::vector<std::string>& entries, int selected, int kept) override;
    // Window > New Window > Note: a note window on a note layer of the world (chosen when
    // there are several), showing its first note.
    void Note1Click();
    void ShowFindInNotes(const std::string& words) override;
    // The Find in Notes window once it has been shown, or nullptr.
    TFindInNotes* FindInNotesWindow() const;

    // --- Links (MainLinks.cpp) ---
    // The follow-link message: the first user event, posted to the main window.
    static constexpr int FollowLinkMessage = 1000; // QEvent::User
    std::vector<TMapper*> OpenMapWindows() override { return MapWindows(); }
    std::vector<TNoteWindowInfo> OpenNoteWindows() override;
    void PostFollowLink(const TLinkObj& link) override;
    // The follow-link message's handler: takes the pending link out of its slot and opens
    // what it points to. A file that cannot be found does nothing.
    void FollowPendingLink();

    // Object creation asks for a name while this is checked.
    bool NameObjects() const;

    // --- Palettes (MainPalettes.cpp) ---
    // Makes the tool palette (hidden) and the style palette and plugs them in.
    void CreatePalettes();
    bool NameObjectsOnCreate() override { return NameObjects(); }
    bool ToolsShown() override;
    void SetToolsShown(bool shown) override;
    bool PaletteShown() override;
    void SetPaletteShown(bool shown) override;
    void ShowToolPalette(bool show) override;
    TStylePaletteLink* StylePalette() override;
    bool ExecuteGridDialog(Tworld& world) override;
    void ExecuteLayerControl(TMapper* mapper) override;

    void SetPalettes(std::unique_ptr<TPalettes> palettes);
    TPalettes& Palettes() { return *palettes_; }
    TDocumentFactory Factory;

    // --- World (MainWorldCommands.cpp) ---
    // Opens a world file and makes it the current world (its name becomes WorldFileName).
    // letGo, when given, tells afterwards whether the current world was let go; it is set
    // when the open fails too.
    void OpenWorld(const std::string& fileName, bool* letGo = nullptr);
    void SaveWorld(const std::string& fileName);

    // --- The desk (MainDesk.cpp): Save World, the question before a changed world is
    // dropped, the main window's size in the user's settings ---
    void SaveWorld1Click();
    // True when the world's layers, settings or window list differ from when it was last
    // opened or saved.
    bool WorldChanged() const;
    // Offers to save a changed world; EAbort when the user cancels or the save did not happen.
    void AskToSaveChangedWorld();
    // The main window's size and maximised state from the user's settings, and back.
    void RestoreFrameSettings();
    void SaveFrameSettings() const;

    // --- Layers (MainLayerCommands.cpp) ---
    // Add Layer after its dialog: the extension of fileName, case ignored, decides.
    void AddLayerFile(const std::string& fileName);
    void NewLayerFile(const std::string& fileName);
    // The removal steps of Remove Layer, also used when an image window closes.
    void RemoveLayerFile(const std::string& fileName);
    // Save Layer As after the chooser and the dialog.
    void SaveLayerCopy(const std::string& layerFile, const std::string& newFile);
    // Enables or disables the palette's drawing tools from the world's drawing layer.
    void UpdateDrawingTools();
    // Called by the tool palette on every tool change.
    void EndEditsInAllMapWindows();
    // TImageHost: an image window closed, its layer leaves the world; a backdrop was
    // registered; the registration dialog's help.
    void ImageWindowClosed(const std::string& fileName) override;
    void RepaintMapWindows() override;
    void ShowHelpTopic(const std::string& id) override;
    // TMapHost (MainMapHost.cpp): the shared object clipboard, the fractal dialog and the
    // selections of a layer about to be packed.
    std::unique_ptr<TMapObj>& ClipObject() override;
    bool ExecuteFractalDialog(TFractalSettings& s) override;
    bool ExecuteRescaleDialog(TRescale& r, const std::string& unit) override;
    bool ExecutePictureExportDialog(TPictureExport& e) override;
    bool ExecutePrintDialog(TMapPrint& p, const std::string& unit) override;
    void DropSelectionsInLayer(int layer) override;

    // --- Edit history (MainHistory.cpp): one for the world, ended with it ---
    THistory* History() override { return &history_; }
    void TakeBackStep(bool redo) override;

    // --- Player display (MainPlayer.cpp) ---
    TMapExtension* MapExtension() override;
    TPlayerControl& Player() const { return *player_; }
    void PlayerDisplay1Click();

    // --- Commands, each run inside the error guard when chosen ---
    void NewWorld1Click();
    void OpenWorld1Click();
    void SaveWorldAs1Click();
    void BackJump1Click();
    void AddLayertoWorld1Click();
    void NewLayer1Click();
    void RemoveLayer1Click();
    void SaveLayerAs1Click();
    void Print1Click();
    void PrintSetup1Click();
    void Exit1Click();
    void SetUserCoordinates1Click();
    void Preferences1Click();
    void NameObjectsascreated1Click();
    void Tile1Click();
    void Cascade1Click();
    void ArrangeAll1Click();
    void Map1Click();
    void Contents1Click();
    void SearchforHelpOn1Click();
    void HowtoUseHelp1Click();
    void About1Click();
    void DownLevelBtnClick();
    void UpLevelBtnClick();
    void LayerControlBtnClick();
    void UndoBtnClick();
    void RedoBtnClick();

    // Menu enabling when the File and the Window menu open.
    void File1Click();
    void Window1Click();

    // The menu bar as shown: the main window's menus merged with the active document's.
    QList<QMenu*> MenuBarMenus() const;
    // The speed button or menu item of that name.
    QToolButton* SpeedButton(const QString& name) const;
    QAction* Item(const QString& name) const;

    // The active-window handler: shows or hides the palettes for the window now active.
    void ActiveFormChange();
    // The same for a given window (nullptr: none is active).
    void ActiveFormChangeTo(QWidget* active);

  signals:
    // The active document frame changed (nullptr: none).
    void DocumentActivated(QMdiSubWindow* frame);

  protected:
    void closeEvent(QCloseEvent* e) override;
    void customEvent(QEvent* e) override;

  private:
    // MainMenus.cpp
    void CreateCommands();
    void CreateSpeedBar();
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption, const QString& hint,
                     void (TMainForm::*command)(), const QKeySequence& shortcut = {});
    void MergeMenus(QMdiSubWindow* frame);
    void FillWindowList();
    void DocumentChanged(QMdiSubWindow* frame);

    // MainDesk.cpp
    std::string DeskFingerprint() const;
    void MarkWorldSaved();
    // Moves a frame so that it is seen whole where it fits in the area, else from its top left.
    void KeepFrameInside(QMdiSubWindow* frame);

    // MainLayerCommands.cpp
    void MapLayerInserted(int index);
    void MapLayerRemoved(int index);
    void ShowNoteWindow();
    bool ShowImageWindow(const std::string& fileName);

    Tworld world_;
    THistory history_;
    QMdiArea* mdi_ = nullptr;
    TMapper* currentMap_ = nullptr;
    std::unique_ptr<TPalettes> palettes_;

    std::vector<std::pair<int, QMenu*>> menus_; // the main window's own, by group number
    QMenu* windowMenu_ = nullptr;
    QMenu* windowList_ = nullptr;
    QAction* windowListSeparator_ = nullptr;
    QToolBar* speedBar_ = nullptr;
    std::vector<QAction*> mapButtons_; // shown while a map window is active
    QPointer<QMdiSubWindow> mergedWith_;
    QPointer<TFindInNotes> findNotes_;
    // MainPlayer.cpp
    void CreatePlayerDisplay();
    std::unique_ptr<TPlayerHost> playerHost_;
    std::unique_ptr<TPlayerControl> player_;
    std::string savedDesk_; // DeskFingerprint() when the world was last opened or saved
};

} // namespace tsy
