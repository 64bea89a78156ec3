#pragma once
// The rescale dialog: the point to scale about, the factor, and how far to move, in user units.
#include <QDialog>

#include "lineops/Rescale.h"

class QDoubleSpinBox;
class QPushButton;

namespace tsy {

class TRescaleDlg : public QDialog {
    Q_OBJECT
  public:
    // unit: the user coordinates' unit, shown beside the fields ("" for none).
    explicit TRescaleDlg(const std::string& unit, QWidget* parent = nullptr);

    void LoadFrom(const TRescale& r);
    void ApplyTo(TRescale& r) const;

    // Shows the dialog on r and takes the values back after OK; true after OK.
    static bool Execute(TRescale& r, const std::string& unit, QWidget* parent = nullptr);

    QDoubleSpinBox* CentreX;
    QDoubleSpinBox* CentreY;
    QDoubleSpinBox* Scale;
    QDoubleSpinBox* MoveX;
    QDoubleSpinBox* MoveY;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

} // namespace tsy
