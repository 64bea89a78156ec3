#pragma once
// The picture export dialog: the current view or the whole map, its size in pixels or at a
// resolution, and whether the game master's objects are left out.
#include <QDialog>

#include "mapwindow/Map.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tsy {

class TPictureExportDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TPictureExportDlg(QWidget* parent = nullptr);

    void LoadFrom(const TPictureExport& e);
    void ApplyTo(TPictureExport& e) const;

    // Shows the dialog on e and takes the choices back after OK; true after OK.
    static bool Execute(TPictureExport& e, QWidget* parent = nullptr);

    QRadioButton* ViewBtn;
    QRadioButton* WholeMapBtn;
    QRadioButton* SizeBtn;
    QRadioButton* DpiBtn;
    QSpinBox* PicWidth;
    QSpinBox* PicHeight;
    QSpinBox* Dpi;
    QCheckBox* PlayerView;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

} // namespace tsy
