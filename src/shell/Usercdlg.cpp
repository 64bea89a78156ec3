// The user coordinates dialog.
#include "shell/Usercdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "controls/numedit.h"
#include "platform/System.h"
#include "platform/qt/Text.h"
#include "shell/DialogParts.h"
#include "shell/Help.h"
#include "world/World.h"

namespace tsy {

namespace {

// The entries of the Units box, in UnitKind order.
const char* const UnitEntries[9] = {"Metres", "kilometres", "centimetres", "feet", "yards",
                                    "miles", "leagues", "parsecs", "lightyears"};
// Kinds 0 to 8 index UnitEntries, so 9, one past the last entry, marks a unit whose name is held
// in the world's UnitName.
constexpr uint8_t CustomUnit = 9;
// The longest name the world file's string encoding can hold, as its length is a single byte.
constexpr size_t MaxUnitName = 255;

TNumberEdit* CoordField(QWidget* parent, const char* name, const char* hint) {
    auto* e = new TNumberEdit(parent);
    e->setObjectName(name);
    e->SetEntryRequired(TNumberEditType::floatingpointvalue);
    e->SetDisplayFormat("0.;(0.)");
    e->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setToolTip(hint);
    e->setFixedWidth(110);
    return e;
}

} // namespace

TUserCoordsDlg::TUserCoordsDlg(QWidget* parent) : QDialog(parent, DialogWindowFlags) {
    setWindowTitle("Set User Coordinates");
    ModalBesideHelp(*this);

    Minx = CoordField(this, "Minx", "Enter minimum possible X value");
    MaxX = CoordField(this, "MaxX", "Enter maximum possible X value");
    MinY = CoordField(this, "MinY", "Enter minimum possible Y value");
    MaxY = CoordField(this, "MaxY", "Enter maximum possible Y value");

    Orientation = new QCheckBox("Y increases from bottom of screen?", this);
    Orientation->setObjectName("Orientation");

    SquareUnits = new QCheckBox("Keep &X and Y in proportion", this);
    SquareUnits->setObjectName("SquareUnits");
    SquareUnits->setToolTip("Fill the other axis so that units are as long across as up");
    // Only the other axis' maximum is changed, its minimum stays as typed. With X from 0 to 200
    // and MinY 50, MaxY becomes 50 + 200 = 250. The difference is signed, so a reversed axis gives
    // a reversed one.
    const auto fill = [this](TNumberEdit* fromMin, TNumberEdit* fromMax, TNumberEdit* toMin, TNumberEdit* toMax) {
        if (SquareUnits->isChecked()) toMax->SetValue(toMin->Value() + (fromMax->Value() - fromMin->Value()));
    };
    // Both fields of an axis share one handler, because a change to either end alters the span.
    // The handler holds its own copy of fill, which is a local of this constructor.
    Minx->OnExit = MaxX->OnExit = [this, fill] { fill(Minx, MaxX, MinY, MaxY); };
    MinY->OnExit = MaxY->OnExit = [this, fill] { fill(MinY, MaxY, Minx, MaxX); };

    Units = new QComboBox(this);
    Units->setObjectName("Units");
    Units->setEditable(true);
    // Text typed by the user must not become a new entry, since the index of an entry is stored as
    // UnitKind.
    Units->setInsertPolicy(QComboBox::NoInsert);
    for (const char* u : UnitEntries) Units->addItem(u);
    Units->lineEdit()->setMaxLength(static_cast<int>(MaxUnitName));
    Units->setToolTip("Select the unit type");

    OKBtn = DialogButton(this, "OK", "OKBtn", true);
    CancelBtn = DialogButton(this, "Cancel", "CancelBtn");
    HelpBtn = DialogButton(this, "&Help", "HelpBtn");

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Minimum", this), 0, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel("Maximum", this), 0, 2, Qt::AlignHCenter);
    grid->addWidget(new QLabel("X", this), 1, 0);
    grid->addWidget(Minx, 1, 1);
    grid->addWidget(MaxX, 1, 2);
    grid->addWidget(new QLabel("Y", this), 2, 0);
    grid->addWidget(MinY, 2, 1);
    grid->addWidget(MaxY, 2, 2);
    grid->addWidget(Orientation, 3, 1, 1, 2);
    grid->addWidget(SquareUnits, 4, 1, 1, 2);
    auto* unitsLabel = new QLabel("Units", this);
    unitsLabel->setBuddy(Units);
    grid->addWidget(unitsLabel, 5, 0);
    grid->addWidget(Units, 5, 1, 1, 2);

    LayOutBesideButtons(*this, grid, ButtonColumn({OKBtn, CancelBtn, HelpBtn}));

    // The typed text is read before accept, so that it is in the fields' values before the dialog
    // closes and ApplyTo asks for them.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        ReadTypedText({Minx, MaxX, MinY, MaxY});
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [] { HelpTopic("usercoords"); });
}

// Recovers the minimum and maximum values by converting the two opposite corners of the world, the
// inverse of what SetUserCoordinates does in ApplyTo.
void TUserCoordsDlg::LoadFrom(const Tworld& world) {
    const auto [x0, y0] = world.UserFromWorld(0, 0);
    const auto [x1, y1] = world.UserFromWorld(WorldMax, WorldMax);
    Minx->SetValue(x0);
    MaxX->SetValue(x1);
    // A larger value at world Y 0 means that ScaleY is negative. With y0 = 100 and y1 = 0 the box
    // is checked and the fields show 0 and 100, from which ApplyTo builds the same negative scale
    // again.
    if (y0 > y1) {
        Orientation->setChecked(true);
        MinY->SetValue(y1);
        MaxY->SetValue(y0);
    } else {
        Orientation->setChecked(false);
        MinY->SetValue(y0);
        MaxY->SetValue(y1);
    }
    // Absolute values are compared because ScaleY is negative when Y increases upwards. The
    // tolerance is relative, so it suits parsecs as well as centimetres. Checking the box here
    // fills nothing, as fill runs only when a field is left.
    SquareUnits->setChecked(std::abs(std::abs(world.ScaleX) - std::abs(world.ScaleY)) <=
                            1e-9 * std::max(std::abs(world.ScaleX), std::abs(world.ScaleY)));
    if (world.UnitKind == CustomUnit) {
        // The index goes first, because setting it also replaces the text of the edit line.
        Units->setCurrentIndex(-1);
        Units->setEditText(FromCp1252(world.UnitName));
    } else if (world.UnitKind < CustomUnit) {
        Units->setCurrentIndex(world.UnitKind);
    } else {
        Units->setCurrentIndex(-1);
        Units->setEditText(QString());
    }
}

void TUserCoordsDlg::ApplyTo(Tworld& world) const {
    const double minX = static_cast<double>(Minx->Value());
    const double maxX = static_cast<double>(MaxX->Value());
    const double minY = static_cast<double>(MinY->Value());
    const double maxY = static_cast<double>(MaxY->Value());
    world.SetUserCoordinates(minX, minY, maxX, maxY, Orientation->isChecked());
    // The text decides, not the current index, so a listed unit typed by hand gets its own kind:
    // "feet" gives 3. UnitName is then left as it was.
    std::string text = ToCp1252(Units->currentText());
    for (uint8_t i = 0; i < CustomUnit; ++i)
        if (files::SameText(text, UnitEntries[i])) {
            world.UnitKind = i;
            return;
        }
    // The edit line limits characters, while this limits the bytes left after the conversion,
    // which are what the file counts.
    if (text.size() > MaxUnitName) text.resize(MaxUnitName);
    world.UnitKind = CustomUnit;
    world.UnitName = text;
}

bool TUserCoordsDlg::Execute(Tworld& world, QWidget* parent) {
    return ExecuteOn<TUserCoordsDlg>(world, parent);
}

} // namespace tsy
