#pragma once
// The map print dialog: for the game master or as a player handout, filling a page or at a
// scale over several pages, and on which printer (or into a PDF file).
#include <QDialog>
#include <string>
#include <vector>

#include "mapwindow/Map.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tsy {

class TPrintMapDlg : public QDialog {
    Q_OBJECT
  public:
    // printers: the installed ones by name; the list also offers a PDF file.
    TPrintMapDlg(const std::vector<std::string>& printers, const std::string& unit, QWidget* parent = nullptr);

    void LoadFrom(const TMapPrint& p);
    void ApplyTo(TMapPrint& p) const;

    // Shows the dialog on p with the installed printers and takes the choices back after OK.
    static bool Execute(TMapPrint& p, const std::string& unit, QWidget* parent = nullptr);

    static constexpr const char* PdfFileEntry = "PDF file";

    QRadioButton* GMViewBtn;
    QRadioButton* HandoutBtn;
    QRadioButton* FitBtn;
    QRadioButton* ScaleBtn;
    QDoubleSpinBox* UserPerInch;
    QComboBox* PrinterBox;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

} // namespace tsy
