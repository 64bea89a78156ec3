#include "shell/Main.h"

#include <QMdiArea>

namespace tsy {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this)) {
    setWindowTitle("Tessany");
    setCentralWidget(mdi_);
    resize(1024, 720);
}

} // namespace tsy
