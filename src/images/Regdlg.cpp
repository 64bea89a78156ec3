// The registration dialog.
#include "images/Regdlg.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "controls/numedit.h"
#include "mapstore/Types.h"

namespace tsy {

namespace {

// One slot shared by all dialogs, created on first use. It starts empty, and Run then falls back
// to exec.
TRegisterDlg::TRunner& Runner() {
    static TRegisterDlg::TRunner runner;
    return runner;
}

// The display format has no decimals while the edit keeps its exact value: 1234.6 shows as 1235.
// OKBtnClick depends on this difference.
TNumberEdit* CornerEdit(QWidget* parent, const char* name) {
    auto* e = new TNumberEdit(parent);
    e->setObjectName(name);
    e->SetEntryRequired(TNumberEditType::floatingpointvalue);
    e->SetDisplayFormat("########0");
    e->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setFixedWidth(121);
    return e;
}

} // namespace

// The window flags give a title bar without a close button. The order of proposed_ (top-left X, Y,
// then bottom-right X, Y) must match the indices FormShow uses.
TRegisterDlg::TRegisterDlg(double topLeftX, double topLeftY, double bottomRightX, double bottomRightY,
                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), proposed_{topLeftX,
                                                                                             topLeftY,
                                                                                             bottomRightX,
                                                                                             bottomRightY} {
    setObjectName("RegisterDlg");
    setWindowTitle("Register bitmap");
    setModal(true);
    // Filled from the start, so a runner that accepts without going through OKBtnClick still
    // returns the proposed corners.
    Values = {topLeftX, topLeftY, bottomRightX, bottomRightY, CurrentLevel};

    TopLeftX = CornerEdit(this, "TopLeftX");
    TopLeftY = CornerEdit(this, "TopLeftY");
    BottomRightX = CornerEdit(this, "BottomRightX");
    BottomRightX->setToolTip("Enter bottom right value");
    BottomRightY = CornerEdit(this, "BottomRightY");
    Level = new TNumberEdit(this);
    Level->setObjectName("Level");
    Level->SetEntryRequired(TNumberEditType::integervalue);
    Level->SetDisplayFormat("##0;-###");
    Level->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Three characters may be typed, but levels down to -127 are shown in full.
    Level->installEventFilter(this);
    Level->setFixedWidth(49);

    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    HelpBtn = new QPushButton("&Help", this);
    HelpBtn->setObjectName("HelpBtn");

    auto* heading = new QLabel("Enter the coordinates  of the bitmap corners", this);
    heading->setObjectName("Heading");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->addWidget(new QLabel("X coordinate", this), 0, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel("Y coordinate", this), 0, 2, Qt::AlignHCenter);
    grid->addWidget(new QLabel("Top Left ", this), 1, 0);
    grid->addWidget(TopLeftX, 1, 1);
    grid->addWidget(TopLeftY, 1, 2);
    grid->addWidget(new QLabel("Bottom Right", this), 2, 0);
    grid->addWidget(BottomRightX, 2, 1);
    grid->addWidget(BottomRightY, 2, 2);
    auto* levelLabel = new QLabel("Level", this);
    levelLabel->setBuddy(Level);
    grid->addWidget(levelLabel, 3, 0);
    grid->addWidget(Level, 3, 1, Qt::AlignLeft);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->addWidget(heading);
    layout->addSpacing(6);
    layout->addLayout(grid);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // OnHelp is tested at the click, not here, so the caller can set it after construction; left
    // unset, the button does nothing.
    connect(HelpBtn, &QPushButton::clicked, this, [this] {
        if (OnHelp) OnHelp();
    });
    // Needed besides the call in showEvent, because a runner may use the dialog without ever
    // showing it.
    FormShow();
}

// Puts the proposal back into the fields, discarding anything typed. It reads proposed_ and not
// Values, so earlier input does not return.
void TRegisterDlg::FormShow() {
    TopLeftX->SetValue(proposed_[0]);
    TopLeftY->SetValue(proposed_[1]);
    BottomRightX->SetValue(proposed_[2]);
    BottomRightY->SetValue(proposed_[3]);
    Level->SetValue(CurrentLevel);
}

// Values must be complete before accept(), since the caller reads them as soon as Run returns.
void TRegisterDlg::OKBtnClick() {
    // What was typed into the field that still has the focus counts; an untouched field keeps
    // its exact value, not the rounded one it shows.
    for (TNumberEdit* e : {TopLeftX, TopLeftY, BottomRightX, BottomRightY, Level})
        if (e->isModified()) e->ReadText();
    Values.TopLeftX = static_cast<double>(TopLeftX->Value());
    Values.TopLeftY = static_cast<double>(TopLeftY->Value());
    Values.BottomRightX = static_cast<double>(BottomRightX->Value());
    Values.BottomRightY = static_cast<double>(BottomRightY->Value());
    // The edit takes up to three characters ("999", "-99"); a backdrop's level is a byte.
    const long double level = std::nearbyint(Level->Value());
    // Clamping comes before the cast, so the conversion cannot overflow: 999 becomes 127 and -99
    // stays.
    Values.Level = static_cast<int16_t>(std::clamp<long double>(level, -127, 127));
    accept();
}

// Limits typing in the Level field only; returning true swallows the key before the edit sees it.
bool TRegisterDlg::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Level && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        const QString typed = key->text();
        // Backspace, arrows and shortcuts do not count as printable, so a full field can still be
        // edited.
        const bool printable =
            typed.size() == 1 && typed[0].isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier));
        // Selected characters are subtracted because the new one replaces them. With a limit of
        // three, "123" with "2" selected counts as two and accepts a digit; a displayed "-127"
        // counts as four and refuses one.
        if (printable && Level->text().size() - Level->selectedText().size() >= MaxLevelChars) return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TRegisterDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Each showing starts again from the proposed values.
    FormShow();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // rect() starts at (0, 0), so its centre is half the dialog's size. On an area of 1920 x
        // 1040 at the origin, a 300 x 200 dialog moves to (959 - 149, 519 - 99) = (810, 420).
        move(area.center() - rect().center());
    }
}

// Callers use this instead of exec(), so that an installed runner can answer for the user. Its
// result is compared with QDialog::Accepted, just like that of exec().
int TRegisterDlg::Run(TRegisterDlg& dlg) {
    if (Runner()) return Runner()(dlg);
    return dlg.exec();
}

// Applies to each later Run of any registration dialog until replaced; an empty runner brings
// exec() back.
void TRegisterDlg::SetRunner(TRunner runner) {
    Runner() = std::move(runner);
}

} // namespace tsy
