#pragma once
// The user coordinates dialog: the user's numbers for the corners of the world and the unit
// they are measured in.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace tsy {

class Tworld;
class TNumberEdit;

class TUserCoordsDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TUserCoordsDlg(QWidget* parent = nullptr);

    // The fields from the world's user coordinates and unit.
    void LoadFrom(const Tworld& world);
    // The world's user coordinates and unit from the fields.
    void ApplyTo(Tworld& world) const;

    // Shows the dialog on the world and applies it after OK; true after OK. The caller then
    // lets every map window rewrite its zoom read-out.
    static bool Execute(Tworld& world, QWidget* parent = nullptr);

    TNumberEdit* Minx;
    TNumberEdit* MaxX;
    TNumberEdit* MinY;
    TNumberEdit* MaxY;
    QCheckBox* Orientation;
    // While checked, leaving an axis' field fills the other axis' maximum so that a unit is as
    // long across as up.
    QCheckBox* SquareUnits;
    QComboBox* Units;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;
};

} // namespace tsy
