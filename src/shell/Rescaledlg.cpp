/*
 * Builds the dialog for rescaling a layer and copies the five numbers between its fields and a
 * TRescale. Execute loads the values, shows the dialog and writes them back only after OK, so a
 * cancelled dialog leaves the caller's record unchanged.
 */
#include "shell/Rescaledlg.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <cfloat>

#include "platform/qt/Text.h"
#include "shell/DialogParts.h"

namespace tsy {

namespace {

// Makes a right-aligned number field, owned by parent; the object name lets it be found among the
// dialog's children.
QDoubleSpinBox* NumberField(QWidget* parent, const char* name, double least, double most, int decimals) {
    auto* e = new QDoubleSpinBox(parent);
    e->setObjectName(name);
    e->setRange(least, most);
    e->setDecimals(decimals);
    e->setMinimumWidth(120);
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

TRescaleDlg::TRescaleDlg(const std::string& unit, QWidget* parent) : QDialog(parent, DialogWindowFlags) {
    setWindowTitle("Rescale Layer");
    // A spin box would by default hold only 0 to 99.99 and clamp the rest, so coordinates and
    // moves get the full range of a double, negative values included.
    CentreX = NumberField(this, "CentreX", -DBL_MAX, DBL_MAX, 4);
    CentreY = NumberField(this, "CentreY", -DBL_MAX, DBL_MAX, 4);
    // The factor stays positive, so a layer can be neither collapsed to a point nor mirrored;
    // 0.0001 is the smallest step of four decimals.
    Scale = NumberField(this, "Scale", 0.0001, 10000, 4);
    Scale->setToolTip("1 keeps the size; 2 doubles every distance from the centre");
    MoveX = NumberField(this, "MoveX", -DBL_MAX, DBL_MAX, 4);
    MoveY = NumberField(this, "MoveY", -DBL_MAX, DBL_MAX, 4);
    OKBtn = DialogButton(this, "OK", "OKBtn", true);
    CancelBtn = DialogButton(this, "Cancel", "CancelBtn");

    const QString u = unit.empty() ? QString() : " (" + FromCp1252(unit) + ")";
    auto* grid = new QGridLayout;
    const auto row = [&](int r, const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        grid->addWidget(label, r, 0);
        grid->addWidget(field, r, 1);
    };
    // The rows follow the order of the operation, scaling first and moving after. With centre 10,
    // factor 2 and move 5, a point at 30 goes to 50 and then to 55. The factor has no unit, so its
    // label goes without one.
    row(0, "Scale about X" + u, CentreX);
    row(1, "Scale about Y" + u, CentreY);
    row(2, "Scale factor", Scale);
    row(3, "Then move X by" + u, MoveX);
    row(4, "Then move Y by" + u, MoveY);
    grid->setRowStretch(5, 1);
    LayOutBesideButtons(*this, grid, ButtonColumn({OKBtn, CancelBtn}));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TRescaleDlg::LoadFrom(const TRescale& r) {
    CentreX->setValue(r.CentreX);
    CentreY->setValue(r.CentreY);
    Scale->setValue(r.Scale);
    MoveX->setValue(r.MoveX);
    MoveY->setValue(r.MoveY);
}

// The values come back as the fields hold them, rounded to four decimals and kept within range:
// 1.23456 loaded and confirmed unchanged returns as 1.2346.
void TRescaleDlg::ApplyTo(TRescale& r) const {
    r.CentreX = CentreX->value();
    r.CentreY = CentreY->value();
    r.Scale = Scale->value();
    r.MoveX = MoveX->value();
    r.MoveY = MoveY->value();
}

bool TRescaleDlg::Execute(TRescale& r, const std::string& unit, QWidget* parent) {
    TRescaleDlg dlg(unit, parent);
    dlg.LoadFrom(r);
    if (dlg.exec() != QDialog::Accepted) return false;
    dlg.ApplyTo(r);
    return true;
}

} // namespace tsy
