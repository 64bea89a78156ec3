// The fractal interpolation parameters dialog.
#include "shell/Fractdlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>
#include <exception>

#include "controls/numedit.h"
#include "platform/Errors.h"
#include "platform/qt/Application.h"
#include "shell/DialogParts.h"
#include "shell/Help.h"

namespace tsy {

namespace {

TNumberEdit* WholeField(QWidget* parent, const char* name, int maxLength, const char* hint) {
    auto* e = new TNumberEdit(parent);
    e->setObjectName(name);
    e->SetEntryRequired(TNumberEditType::integervalue);
    e->SetDisplayFormat("0;-0");
    e->setMaxLength(maxLength);
    e->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setToolTip(hint);
    e->setFixedWidth(60);
    return e;
}

// The value cut to a whole number; a range check error outside the 16-bit range.
int Whole16(long double v) {
    // The open bounds admit whatever truncates into -32768..32767: 32767.9 gives 32767 and
    // -32768.5 gives -32768, while 32768 throws. Written as a negated test so that NaN, for which
    // every comparison is false, throws as well instead of reaching the cast.
    if (!(v > -32769.0L && v < 32768.0L)) throw ERangeError();
    return static_cast<int>(std::trunc(v));
}

} // namespace

TFractalDlg::TFractalDlg(QWidget* parent) : QDialog(parent, DialogWindowFlags) {
    setWindowTitle("Interpolation parameters");
    ModalBesideHelp(*this);

    Increment = WholeField(this, "Increment", 3, "Enter value between 1 and 100");
    Samplerate = new QSpinBox(this);
    Samplerate->setObjectName("Samplerate");
    Samplerate->setRange(1, 10);
    Samplerate->setToolTip("Enter value between 1 and 10; amount of detail to extract from the seed");
    Samplerate->setFixedWidth(60);
    Scale = WholeField(this, "Scale", 2, "Amplitude damping factor when transforming");

    OKBtn = DialogButton(this, "OK", "OKBtn", true);
    CancelBtn = DialogButton(this, "Cancel", "CancelBtn");
    HelpBtn = DialogButton(this, "&Help", "HelpBtn");

    // The row lambda makes each label the buddy of its field, so a caption given an & shortcut
    // would move the focus there. The stretch on the empty row 3 takes spare height and keeps the
    // fields together at the top.
    auto* grid = new QGridLayout;
    const auto row = [&](int r, const char* text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        grid->addWidget(label, r, 0);
        grid->addWidget(field, r, 1);
    };
    row(0, "Total no. of points to insert into line", Increment);
    row(1, "Sampling rate of seed ", Samplerate);
    row(2, "Scale transformation to use ", Scale);
    grid->setRowStretch(3, 1);

    LayOutBesideButtons(*this, grid, ButtonColumn({OKBtn, CancelBtn, HelpBtn}));

    // The range error is shown here, inside the click, so the dialog stays open under it.
    connect(OKBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [] { HelpTopic("fractaldlg"); });
}

// Samplerate holds only 1 to 10, so a stored rate of 12 would show as 10 and be written back as 10
// after OK.
void TFractalDlg::LoadFrom(const TFractalSettings& s) {
    Increment->SetValue(s.FractalPoints);
    Samplerate->setValue(s.FractalSampleRate);
    Scale->SetValue(s.FractalScale);
}

void TFractalDlg::ApplyTo(TFractalSettings& s) const {
    // Both conversions come before the first assignment. Converting Scale inside its own
    // assignment would leave s half changed when it throws.
    const int points = Whole16(Increment->Value());
    const int scale = Whole16(Scale->Value());
    s.FractalPoints = points;
    s.FractalSampleRate = Samplerate->value();
    s.FractalScale = scale;
}

// The typed text must be read first, since ApplyTo sees only the fields' values. The trial run
// goes into a scratch struct, so the caller's settings stay untouched while the dialog is open;
// once it passes, the ApplyTo that ExecuteOn runs after OK converts the same values again.
void TFractalDlg::OKBtnClick() {
    ReadTypedText({Increment, Scale});
    TFractalSettings check;
    ApplyTo(check);
    // The lower limit is tested here and not in ApplyTo: a total of 0 throws before accept is
    // reached, and 1 passes.
    if (check.FractalPoints < 1) throw EConvertError(FractalTotalTooSmallText);
    accept();
}

// ExecuteOn shows the dialog through RunModal, so a runner set with SetModalRunner answers it too.
bool TFractalDlg::Execute(TFractalSettings& s, QWidget* parent) {
    return ExecuteOn<TFractalDlg>(s, parent);
}

} // namespace tsy
