// The start-up benchmark's peer (bench/startup.sh): a minimal Qt window that ends the process
// once its first paint is on the screen, as the map window does under
// TESSANY_EXIT_AFTER_FIRST_PAINT.
#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <cstdlib>

namespace {
class FirstPaintWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::white);
        QMetaObject::invokeMethod(qApp, [] { std::_Exit(0); }, Qt::QueuedConnection);
    }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstPaintWindow window;
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
