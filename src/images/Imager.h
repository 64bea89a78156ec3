#pragma once
// The image window: one picture file, a Windows bitmap or a GIF image, at its own size in a
// scroll area. While it is open the world holds an image layer of the same name (the main
// window adds it; closing the window removes it). From here the picture is registered as a
// backdrop.
#include <QWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mapstore/Types.h"
#include "platform/Bitmap.h"
#include "world/WorldFile.h"

class QAction;
class QLabel;
class QMenu;
class QScrollArea;

namespace tsy {

class TImageHost;

// The corners (world coordinates) proposed for a w x h picture: top-left (0, 0), the longer
// side spanning the world and the aspect kept. An empty picture proposes the whole world.
TLongRect DefaultBackdropCorners(int width, int height);

class TImager : public QWidget, public TWorldWindow {
    Q_OBJECT
  public:
    explicit TImager(TImageHost& host, QWidget* parent = nullptr);
    ~TImager() override;

    TImageHost& Host() const { return host_; }

    // Makes fileName the caption and, when it is not empty, loads the picture: ".BMP" (case
    // ignored) as a Windows bitmap, any other extension as a GIF image. A file that cannot
    // be read leaves the window empty and its error is thrown.
    void OpenPicture(const std::string& fileName);
    // The caption: the picture's full path.
    const std::string& FileName() const { return fileName_; }
    const Bitmap& Picture() const { return *picture_; }

    // Edit > Copy: the picture onto the system clipboard (nothing for an empty picture).
    void Copy1Click();
    // Layer > Register as backdrop...: the registration dialog on the default corners, then
    // the backdrop file beside the picture and the backdrop layer in the world. An empty
    // picture cannot be registered (a warning says so).
    void RegisterAsBackdrop1Click();

    // TWorldWindow: "TImager" with the caption; the placement is that of the frame around
    // the window (its MDI child window when it has one).
    TWindowData SaveWindowData() override { return TImageWindowData{fileName_}; }
    TWindowPlacement WindowPlacement() const override;
    void SetWindowPlacement(const TWindowPlacement& p) override;

    // The window's menus with their group numbers, for the main window to merge: Edit (1)
    // and Layer (2).
    std::vector<std::pair<int, QMenu*>> Menus() const;
    QAction* CopyAction() const { return copyAct_; }
    QAction* PasteAction() const { return pasteAct_; }
    QAction* RegisterAction() const { return registerAct_; }

    // Controls: the scroll box filling the window and the picture control inside it.
    QScrollArea* ScrollBox = nullptr;
    QLabel* Image = nullptr;

    QSize sizeHint() const override;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void CreateMenus();
    void ShowPicture();

    TImageHost& host_;
    std::string fileName_;
    std::unique_ptr<Bitmap> picture_;
    bool closed_ = false;
    QMenu* editMenu_ = nullptr;
    QMenu* layerMenu_ = nullptr;
    QAction* copyAct_ = nullptr;
    QAction* pasteAct_ = nullptr;
    QAction* registerAct_ = nullptr;
};

} // namespace tsy
