/*
 * Lets the user choose what part of the map becomes a picture and how large, held in a
 * TPictureExport. Data makes one round trip: Execute builds the dialog, LoadFrom puts the struct
 * into the widgets, and after OK ApplyTo reads it back. In between the widgets alone hold the
 * state, so a cancelled dialog leaves the caller's struct as it was.
 */
#include "shell/Exportdlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "shell/DialogParts.h"

namespace tsy {

namespace {
QSpinBox* Spin(QWidget* parent, const char* name, int least, int most, const char* suffix) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(least, most);
    s->setSuffix(suffix);
    s->setAlignment(Qt::AlignRight);
    return s;
}
} // namespace

TPictureExportDlg::TPictureExportDlg(QWidget* parent) : QDialog(parent, DialogWindowFlags) {
    setWindowTitle("Export Picture");
    ViewBtn = new QRadioButton("The current &view", this);
    WholeMapBtn = new QRadioButton("The &whole map", this);
    SizeBtn = new QRadioButton("&Size", this);
    DpiBtn = new QRadioButton("&Resolution", this);
    // All four radio buttons share the dialog as parent, and Qt would make them one exclusive set.
    // The two groups keep the choice of area apart from the choice of size.
    auto* what = new QButtonGroup(this);
    what->addButton(ViewBtn);
    what->addButton(WholeMapBtn);
    auto* how = new QButtonGroup(this);
    how->addButton(SizeBtn);
    how->addButton(DpiBtn);
    PicWidth = Spin(this, "PicWidth", 1, 16000, " px");
    PicHeight = Spin(this, "PicHeight", 1, 16000, " px");
    Dpi = Spin(this, "Dpi", 10, 1200, " dpi");
    Dpi->setToolTip("96 dpi draws the map as large as the window shows it");
    PlayerView = new QCheckBox("&Player view (leave out what only the GM sees)", this);
    OKBtn = DialogButton(this, "OK", "OKBtn", true);
    CancelBtn = DialogButton(this, "Cancel", "CancelBtn");

    auto* grid = new QGridLayout;
    grid->addWidget(ViewBtn, 0, 0, 1, 3);
    grid->addWidget(WholeMapBtn, 1, 0, 1, 3);
    grid->addWidget(SizeBtn, 2, 0);
    grid->addWidget(PicWidth, 2, 1);
    grid->addWidget(PicHeight, 2, 2);
    grid->addWidget(DpiBtn, 3, 0);
    grid->addWidget(Dpi, 3, 1);
    grid->addWidget(PlayerView, 4, 0, 1, 3);
    grid->setRowStretch(5, 1);
    LayOutBesideButtons(*this, grid, ButtonColumn({OKBtn, CancelBtn}));
    // Only the fields of the checked sizing button can be edited. Both buttons' toggled signals
    // run this, so either one changing brings all three fields into line.
    const auto enable = [this] {
        PicWidth->setEnabled(SizeBtn->isChecked());
        PicHeight->setEnabled(SizeBtn->isChecked());
        Dpi->setEnabled(DpiBtn->isChecked());
    };
    connect(SizeBtn, &QRadioButton::toggled, this, enable);
    connect(DpiBtn, &QRadioButton::toggled, this, enable);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The spin boxes pull values into their ranges: a Width of 20000 shows as 16000, and ApplyTo then
// writes 16000 back.
void TPictureExportDlg::LoadFrom(const TPictureExport& e) {
    (e.WholeMap ? WholeMapBtn : ViewBtn)->setChecked(true);
    (e.UseDpi ? DpiBtn : SizeBtn)->setChecked(true);
    PicWidth->setValue(e.Width);
    PicHeight->setValue(e.Height);
    Dpi->setValue(e.Dpi);
    PlayerView->setChecked(e.PlayerView);
    // Set directly, because toggled is emitted only when a button's state changes.
    PicWidth->setEnabled(!e.UseDpi);
    PicHeight->setEnabled(!e.UseDpi);
    Dpi->setEnabled(e.UseDpi);
}

// The disabled fields are read too, so the size and the resolution both survive whichever one is
// in use.
void TPictureExportDlg::ApplyTo(TPictureExport& e) const {
    e.WholeMap = WholeMapBtn->isChecked();
    e.UseDpi = DpiBtn->isChecked();
    e.Width = PicWidth->value();
    e.Height = PicHeight->value();
    e.Dpi = Dpi->value();
    e.PlayerView = PlayerView->isChecked();
}

bool TPictureExportDlg::Execute(TPictureExport& e, QWidget* parent) {
    TPictureExportDlg dlg(parent);
    dlg.LoadFrom(e);
    if (dlg.exec() != QDialog::Accepted) return false;
    dlg.ApplyTo(e);
    return true;
}

} // namespace tsy
