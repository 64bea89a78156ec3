#include <QApplication>

#include "shell/Main.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tessany");
    tsy::TMainForm form;
    form.show();
    return app.exec();
}
