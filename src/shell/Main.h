#pragma once
// The main window: the multiple-document frame that hosts the map, note and image windows
// and carries the commands on the world as a whole.
#include <QList>
#include <QMainWindow>

class QMdiArea;
class QMdiSubWindow;

namespace tsy {

class TMainForm : public QMainWindow {
    Q_OBJECT
  public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    QMdiArea* MdiArea() const { return mdi_; }
    // The open document windows, front-most first.
    QList<QMdiSubWindow*> DocumentWindows() const;
    // The active document window, or nullptr.
    QMdiSubWindow* ActiveDocument() const;

  signals:
    // The active document window changed (nullptr: none is active).
    void DocumentActivated(QMdiSubWindow* window);

  private:
    // Menus, the speed bar and the world commands attach here; each group of commands
    // lives in its own Main*.cpp file.
    void CreateCommands();

    QMdiArea* mdi_;
};

} // namespace tsy
