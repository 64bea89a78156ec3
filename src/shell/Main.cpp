#include "shell/Main.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/qt/Colors.h"

namespace tsy {

namespace {
constexpr Color32 clAppWorkSpace = -13;
}

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this)) {
    setWindowTitle("Tessany");
    mdi_->setBackground(ToQColor(clAppWorkSpace));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    connect(mdi_, &QMdiArea::subWindowActivated, this, &TMainForm::DocumentActivated);
    CreateCommands();
    resize(1024, 720);
}

TMainForm::~TMainForm() = default;

QList<QMdiSubWindow*> TMainForm::DocumentWindows() const {
    QList<QMdiSubWindow*> list = mdi_->subWindowList(QMdiArea::StackingOrder);
    std::reverse(list.begin(), list.end());
    return list;
}

QMdiSubWindow* TMainForm::ActiveDocument() const {
    return mdi_->activeSubWindow();
}

void TMainForm::CreateCommands() {}

} // namespace tsy
