#pragma once
// The registration dialog "Register bitmap": the user coordinates of a picture's corners and
// the level its backdrop is drawn on.
#include <QDialog>
#include <cstdint>
#include <functional>

class QPushButton;

namespace tsy {

class TNumberEdit;

// The dialog's values: corners in user coordinates, the level -127..127.
struct TRegistration {
    double TopLeftX = 0, TopLeftY = 0, BottomRightX = 0, BottomRightY = 0;
    int16_t Level = 0;
};

class TRegisterDlg : public QDialog {
    Q_OBJECT
  public:
    // The four corner values the edits show; Level shows CurrentLevel.
    TRegisterDlg(double topLeftX, double topLeftY, double bottomRightX, double bottomRightY,
                 QWidget* parent = nullptr);

    // The edits from the values the dialog was made with and CurrentLevel (also on every show).
    void FormShow();
    // OK: the values from the edits (Level rounded to the nearest integer, ties to even, and
    // held within -127..127), then the dialog closes with the OK result.
    void OKBtnClick();

    // After OK, what the user entered; before it, the values the dialog was made with.
    TRegistration Values;

    TNumberEdit* TopLeftX = nullptr;
    TNumberEdit* TopLeftY = nullptr;
    TNumberEdit* BottomRightX = nullptr;
    TNumberEdit* BottomRightY = nullptr;
    TNumberEdit* Level = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

    // Runs when Help is pressed.
    std::function<void()> OnHelp;

    // Runs the dialog modally and returns its result (QDialog::Accepted or Rejected). Tests
    // install a runner that fills the edits and presses buttons instead of waiting for a
    // user; an empty runner restores exec().
    using TRunner = std::function<int(TRegisterDlg&)>;
    static int Run(TRegisterDlg& dlg);
    static void SetRunner(TRunner runner);

    // The most characters the user may type into Level.
    static constexpr int MaxLevelChars = 3;

  protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    double proposed_[4];
};

} // namespace tsy
