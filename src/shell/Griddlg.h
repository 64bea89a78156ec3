#pragma once
// The gridding dialog: whether the world grid is drawn, square or hex, and its cell size in
// user units.
#include <QDialog>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace tsy {

class Tworld;
class TNumberEdit;
class TColourGrid;

// Rounds a grid size down to a multiple of 14 world units (the hex grid's unit).
int32_t RoundGridSize(int32_t size);

class TGriddingDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TGriddingDlg(QWidget* parent = nullptr);

    // The fields from the world's GridOn, GridType and GridSize.
    void LoadFrom(const Tworld& world);
    // GridOn, GridType and GridSize from the fields, and the program's grid colour.
    void ApplyTo(Tworld& world) const;

    // Shows the dialog on the world and applies it after OK; true after OK.
    static bool Execute(Tworld& world, QWidget* parent = nullptr);

    QCheckBox* Gridcheckbox;
    QGroupBox* gridtypeGroup;
    QRadioButton* SquareBtn;
    QRadioButton* HexBtn;
    TNumberEdit* Gridsize;
    TColourGrid* GridColourGrid;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

  private:
    QButtonGroup* typeButtons_;
};

} // namespace tsy
