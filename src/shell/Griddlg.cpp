// The gridding dialog.
#include "shell/Griddlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "controls/Pgsctls.h"
#include "controls/numedit.h"
#include "shell/DialogParts.h"
#include "world/World.h"
#include "world/WorldGrid.h"

namespace tsy {

// Division in C++ cuts towards zero, so a negative size that is no multiple needs one step more:
// 30 gives 28, but -30 gives first -2 and then -3 steps, that is -42. The sum is done in 64 bits
// because rounding down near the lowest int32_t leaves its range: -2147483648 would become
// -2147483660, and is moved up one step to -2147483646.
int32_t RoundGridSize(int32_t size) {
    constexpr int64_t unit = 14;
    int64_t s = size;
    int64_t q = s / unit;
    if (s % unit != 0 && s < 0) --q; // down, also below zero
    int64_t r = q * unit;
    if (r < std::numeric_limits<int32_t>::min()) r += unit;
    return static_cast<int32_t>(r);
}

namespace {
// A cell size is a length: the user coordinates' offset does not apply to it.
double UserLength(const Tworld& world, int32_t size) { return size * std::abs(world.ScaleX); }

// The reverse of UserLength, rounded to the nearest world unit: at a scale of 0.5, 15 user units
// are 30 world units. The test on scale refuses zero and NaN, which would spoil the division. The
// clamp must come before the cast, as converting a double beyond int32_t is undefined.
int32_t WorldLength(const Tworld& world, double user) {
    const double scale = std::abs(world.ScaleX);
    if (!(scale > 0)) return 0;
    const double v = std::nearbyint(user / scale);
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}
} // namespace

TGriddingDlg::TGriddingDlg(QWidget* parent) : QDialog(parent, DialogWindowFlags) {
    setWindowTitle("Gridding");
    setModal(true);

    Gridcheckbox = new QCheckBox("Draw grid in this map window?", this);
    Gridcheckbox->setObjectName("Gridcheckbox");

    gridtypeGroup = new QGroupBox("Grid Type", this);
    gridtypeGroup->setObjectName("gridtypeGroup");
    SquareBtn = new QRadioButton("Square ", gridtypeGroup);
    HexBtn = new QRadioButton("Hex", gridtypeGroup);
    typeButtons_ = new QButtonGroup(this);
    typeButtons_->addButton(SquareBtn, 0);
    typeButtons_->addButton(HexBtn, 1);
    auto* typeLayout = new QVBoxLayout(gridtypeGroup);
    typeLayout->addWidget(SquareBtn);
    typeLayout->addWidget(HexBtn);
    // One button is checked from the start, because ApplyTo asks only SquareBtn and takes anything
    // else as hex.
    SquareBtn->setChecked(true);

    Gridsize = new TNumberEdit(this);
    Gridsize->setObjectName("Gridsize");
    Gridsize->SetEntryRequired(TNumberEditType::floatingpointvalue);
    Gridsize->SetDisplayFormat("0.00;(0.00)");
    Gridsize->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Gridsize->setFixedWidth(110);
    auto* sizeLabel = new QLabel("Grid Size", this);
    sizeLabel->setBuddy(Gridsize);

    OKBtn = DialogButton(this, "OK", "OKBtn", true);
    CancelBtn = DialogButton(this, "Cancel", "CancelBtn");

    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(sizeLabel);
    sizeRow->addWidget(Gridsize);
    sizeRow->addStretch();

    GridColourGrid = new TColourGrid(this);
    GridColourGrid->setObjectName("GridColourGrid");
    GridColourGrid->SetGridOrdering(go8x2);
    GridColourGrid->SetClickEnablesColor(true);
    GridColourGrid->setFixedSize(128, 32);
    auto* colourLabel = new QLabel("Grid Colour", this);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(colourLabel);
    colourRow->addWidget(GridColourGrid);
    colourRow->addStretch();

    auto* fields = new QVBoxLayout;
    fields->addWidget(Gridcheckbox);
    fields->addWidget(gridtypeGroup);
    fields->addLayout(sizeRow);
    fields->addLayout(colourRow);

    LayOutBesideButtons(*this, fields, ButtonColumn({OKBtn, CancelBtn}));

    // ApplyTo uses the value of Gridsize and not its text, so the typed text has to be read before
    // the dialog closes.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        ReadTypedText({Gridsize});
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Any GridType other than 1 shows as square and is stored as 0 after OK. A hex size is rounded
// before it is shown, so the field gives the size that ApplyTo would store.
void TGriddingDlg::LoadFrom(const Tworld& world) {
    Gridcheckbox->setChecked(world.GridOn);
    (world.GridType == 1 ? HexBtn : SquareBtn)->setChecked(true);
    int32_t size = world.GridSize;
    if (world.GridType == 1) size = RoundGridSize(size);
    Gridsize->SetValue(UserLength(world, size));
    GridColourGrid->SelectNearest(GridColour);
    // ApplyTo takes the colour from the foreground index, not from the selection. Without this
    // step OK would store whatever foreground the colour grid had before.
    GridColourGrid->SetForegroundIndex(GridColourGrid->Selection());
}

// GridType is set before the size, since the rounding depends on it. With hex and a scale of 0.5,
// typing 15 gives 30 world units, stored as 28, and the dialog shows 14 the next time.
void TGriddingDlg::ApplyTo(Tworld& world) const {
    world.GridOn = Gridcheckbox->isChecked();
    world.GridType = SquareBtn->isChecked() ? 0 : 1;
    // Only the hex grid is built of 14-unit steps; a square cell keeps the size typed.
    const int32_t size = WorldLength(world, static_cast<double>(Gridsize->Value()));
    world.GridSize = world.GridType == 1 ? RoundGridSize(size) : size;
    // GridColour is not part of the world, so this const method changes state outside its
    // argument. With no foreground index the old colour stays.
    if (GridColourGrid->ForegroundIndex() >= 0) GridColour = TColourGrid::ColorOf(GridColourGrid->ForegroundIndex());
}

bool TGriddingDlg::Execute(Tworld& world, QWidget* parent) {
    return ExecuteOn<TGriddingDlg>(world, parent);
}

} // namespace tsy
