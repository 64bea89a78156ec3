#pragma once
#include <QMainWindow>

class QMdiArea;

namespace tsy {

// The main window: the multiple-document frame that hosts map, note and image windows.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    QMdiArea* MdiArea() const { return mdi_; }

private:
    QMdiArea* mdi_;
};

} // namespace tsy
