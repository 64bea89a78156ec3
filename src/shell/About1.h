#pragma once
// The about box: program icon, name, version, how the program may be passed on and who made
// it and its data. Also the splash screen at start-up.
#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace tsy {

class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // Hides the OK button, shows the box without waiting and paints it at once.
    void ShowAsSplash();

    // The modal about box of Help > About.
    static void Execute(QWidget* parent = nullptr);

    // The contributors roll: the program's own contributors, then one line per paragraph
    // of the credits file beside the program (data/CREDITS), if there is one.
    static std::vector<std::string> ContributorLines();

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* Comments;
    QListWidget* Contributors;
    QPushButton* OKButton;
};

} // namespace tsy
