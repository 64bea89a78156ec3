#pragma once
// The layer control dialog: for the map and backdrop layers of the world, their display order,
// the zoom range in which each is drawn, whether the window that opened the dialog shows it,
// automatic labels and their font, and which layer receives new objects. Changes act on the
// world at once; leaving may save the world file.
#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;
class QToolButton;

namespace tsy {

class TMapper;
class TNumberEdit;
class TPaletteHost;
class Tworld;

class TLayerControl : public QDialog {
    Q_OBJECT
  public:
    // owner: the map window whose displayed layers the dialog edits.
    TLayerControl(TMapper& owner, TPaletteHost& host, QWidget* parent = nullptr);

    // The map window's Layer Control: the dialog shown modally, then every map window
    // repainted with its caption brought up to date.
    static void Execute(TMapper& owner, TPaletteHost& host);

    QListWidget* Layerlist = nullptr;
    QToolButton* UpArrow = nullptr;
    QToolButton* DownArrow = nullptr;
    TNumberEdit* ZoomLower = nullptr;
    TNumberEdit* ZoomUpper = nullptr;
    QCheckBox* AutolabelCheck = nullptr;
    QPushButton* LabelBtn = nullptr;
    QCheckBox* DisplayCheck = nullptr;
    QCheckBox* DrawingCheck = nullptr;
    QCheckBox* SmoothCheck = nullptr; // backdrops only
    QPushButton* OKBtn = nullptr;
    QPushButton* Donesave = nullptr;

    // Fills the list from the world and loads the first layer's settings.
    void FormShow();
    // Loads the controls for the selected layer.
    void LayerlistClick();
    void ZoomLowerExit();
    void ZoomUpperExit();
    void AutolabelCheckClick();
    void LabelBtnClick();
    void DisplayCheckClick();
    void DrawingCheckClick();
    void SmoothCheckClick();
    void UpArrowClick();
    void DownArrowClick();
    void OKBtnClick();
    void DonesaveClick();

    // The selected entry, -1 for none.
    int SelectedLayer() const;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void CreateControls();
    Tworld& World() const;
    // Stores a zoom field into the layer (and its file's header for a map layer).
    void StoreZoom(bool upper);
    // Exchanges entries i and i + 1.
    void Exchange(int i);
    // Reads a zoom field still being typed in, as leaving it would.
    void TakeTypedZoom();

    TMapper& owner_;
    TPaletteHost& host_;
    bool loading_ = false;
};

} // namespace tsy
