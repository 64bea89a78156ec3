/*
 * Builds the map print dialog and carries the print settings into its controls and back. Execute
 * is the usual way through: it fills the dialog with LoadFrom, runs it, and calls ApplyTo only
 * after OK, so cancelling leaves the caller's settings as they were. The printer list ends with an
 * entry for a PDF file, which both directions recognise by its place at the end.
 */
#include "shell/Printdlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "platform/qt/Printer.h"
#include "platform/qt/Text.h"
#include "shell/DialogParts.h"
#include "shell/Layerdlg.h"

namespace tsy {

TPrintMapDlg::TPrintMapDlg(const std::vector<std::string>& printers, const std::string& unit, QWidget* parent)
    : QDialog(parent, DialogWindowFlags) {
    setWindowTitle("Print Map");
    GMViewBtn = new QRadioButton("&Game master's view", this);
    HandoutBtn = new QRadioButton("Player &handout (no GM-only objects, hot spots or grid dots)", this);
    FitBtn = new QRadioButton("&Fit the view on one page", this);
    ScaleBtn = new QRadioButton("At a &scale: 1 inch =", this);
    // All four radio buttons have the same parent and would otherwise exclude one another; the two
    // groups let the view and the page fit be chosen independently.
    auto* who = new QButtonGroup(this);
    who->addButton(GMViewBtn);
    who->addButton(HandoutBtn);
    auto* how = new QButtonGroup(this);
    how->addButton(FitBtn);
    how->addButton(ScaleBtn);
    UserPerInch = new QDoubleSpinBox(this);
    UserPerInch->setObjectName("UserPerInch");
    // The lower limit is the smallest step of three decimals, so a scale of zero cannot be
    // entered.
    UserPerInch->setRange(0.001, 1e9);
    UserPerInch->setDecimals(3);
    UserPerInch->setSuffix(" " + FromCp1252(unit));
    UserPerInch->setToolTip("Pages are tiled, overlapping by a quarter inch, with marks to lay them by");
    PrinterBox = new QComboBox(this);
    PrinterBox->setObjectName("PrinterBox");
    for (const std::string& name : printers) PrinterBox->addItem(FromCp1252(name));
    // This must stay the last entry, since LoadFrom and ApplyTo take the last index to mean the
    // PDF file.
    PrinterBox->addItem(PdfFileEntry);
    auto* printerLabel = new QLabel("&Printer", this);
    printerLabel->setBuddy(PrinterBox);
    OKBtn = DialogButton(this, "OK", "OKBtn", true);
    CancelBtn = DialogButton(this, "Cancel", "CancelBtn");

    auto* grid = new QGridLayout;
    grid->addWidget(GMViewBtn, 0, 0, 1, 2);
    grid->addWidget(HandoutBtn, 1, 0, 1, 2);
    grid->addWidget(FitBtn, 2, 0, 1, 2);
    grid->addWidget(ScaleBtn, 3, 0);
    grid->addWidget(UserPerInch, 3, 1);
    grid->addWidget(printerLabel, 4, 0);
    grid->addWidget(PrinterBox, 4, 1);
    grid->setRowStretch(5, 1);
    LayOutBesideButtons(*this, grid, ButtonColumn({OKBtn, CancelBtn}));
    connect(ScaleBtn, &QRadioButton::toggled, UserPerInch, &QWidget::setEnabled);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TPrintMapDlg::LoadFrom(const TMapPrint& p) {
    (p.Handout ? HandoutBtn : GMViewBtn)->setChecked(true);
    (p.AtScale ? ScaleBtn : FitBtn)->setChecked(true);
    UserPerInch->setValue(p.UserPerInch);
    // Set directly because the toggled signal comes only on a change: a new ScaleBtn is unchecked,
    // so loading a fit-to-page setting would emit nothing and leave the field enabled.
    UserPerInch->setEnabled(p.AtScale);
    // A printer not named, or gone since the last print: the first one listed.
    const int i = p.ToPdfFile ? PrinterBox->count() - 1 : PrinterBox->findText(FromCp1252(p.Printer));
    // findText gives -1 for an unknown name, which becomes 0. With no printers installed, entry 0
    // is the PDF file, so the list always has something to select.
    PrinterBox->setCurrentIndex(std::max(0, i));
}

void TPrintMapDlg::ApplyTo(TMapPrint& p) const {
    p.Handout = HandoutBtn->isChecked();
    p.AtScale = ScaleBtn->isChecked();
    p.UserPerInch = UserPerInch->value();
    p.ToPdfFile = PrinterBox->currentIndex() == PrinterBox->count() - 1;
    // The PDF choice clears the printer name, so the printer used before is not remembered along
    // with it.
    p.Printer = p.ToPdfFile ? std::string() : ToCp1252(PrinterBox->currentText());
}

bool TPrintMapDlg::Execute(TMapPrint& p, const std::string& unit, QWidget* parent) {
    TPrintMapDlg dlg(PrintJob::Printers(), unit, parent);
    dlg.LoadFrom(p);
    if (RunModal(dlg) != QDialog::Accepted) return false;
    dlg.ApplyTo(p);
    return true;
}

} // namespace tsy
