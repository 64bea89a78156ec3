// The Register bitmap dialog: its texts, the edits' kinds and pictures, and what OK takes.
#include "images/Regdlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <cstdlib>
#include <gtest/gtest.h>

#include "controls/numedit.h"
#include "mapstore/Types.h"

namespace tsy {
namespace {

class RegdlgTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetDrawingState(); }
    // Qt's setText clears the modified flag, so setModified(true) must follow it. Swapped, the
    // edit would look untouched instead of typed into.
    static void Type(TNumberEdit* e, const QString& text) {
        e->setText(text);
        e->setModified(true);
    }
};

TEST_F(RegdlgTest, TextsAndEdits) {
    // The arguments run top left X, top left Y, bottom right X, bottom right Y, as the texts
    // checked below show.
    TRegisterDlg dlg(0, 250000000, 250000000, 125000000);
    EXPECT_EQ(dlg.windowTitle(), "Register bitmap");
    QStringList labels;
    for (QLabel* l : dlg.findChildren<QLabel*>())
        labels << l->text();
    for (const char* text : {"Enter the coordinates  of the bitmap corners", "X coordinate", "Y coordinate",
                             "Top Left ", "Bottom Right", "Level"})
        EXPECT_TRUE(labels.contains(text)) << text;

    for (TNumberEdit* e : {dlg.TopLeftX, dlg.TopLeftY, dlg.BottomRightX, dlg.BottomRightY}) {
        SCOPED_TRACE(e->objectName().toStdString());
        EXPECT_EQ(e->EntryRequired(), TNumberEditType::floatingpointvalue);
        EXPECT_EQ(e->DisplayFormat(), "########0");
    }
    EXPECT_EQ(dlg.BottomRightX->toolTip(), "Enter bottom right value");
    EXPECT_EQ(dlg.Level->EntryRequired(), TNumberEditType::integervalue);
    EXPECT_EQ(dlg.Level->DisplayFormat(), "##0;-###");
    EXPECT_EQ(dlg.TopLeftX->text(), "0");
    EXPECT_EQ(dlg.TopLeftY->text(), "250000000");
    EXPECT_EQ(dlg.BottomRightY->text(), "125000000");
    EXPECT_EQ(dlg.Level->text(), "0");
    EXPECT_EQ(dlg.OKBtn->text(), "OK");
    EXPECT_EQ(dlg.CancelBtn->text(), "Cancel");
    EXPECT_EQ(dlg.HelpBtn->text(), "&Help");
}

TEST_F(RegdlgTest, ShowingTheDialogShowsItsValuesAndTheCurrentLevel) {
    CurrentLevel = 4;
    TRegisterDlg dlg(1.25, 2, 3, 4);
    EXPECT_EQ(dlg.Level->text(), "4");
    // A typed 99 is read into the edit and the level is changed after construction, so the checks
    // below can tell whether show() loads the proposal and CurrentLevel afresh.
    Type(dlg.TopLeftX, "99");
    dlg.TopLeftX->ReadText();
    CurrentLevel = -12;
    dlg.show();
    EXPECT_EQ(dlg.TopLeftX->Value(), 1.25L);
    // The display format has no decimals, so 1.25 is shown as 1 while Value() keeps the fraction.
    EXPECT_EQ(dlg.TopLeftX->text(), "1");
    EXPECT_EQ(dlg.Level->text(), "-12");
    if (const char* out = std::getenv("TSY_SCREENSHOTS")) dlg.grab().save(QString(out) + "/regdlg.png");
    dlg.close();
}

// The limit of three characters holds for typing only. -127 has four, yet it is shown in full, and
// OK returns it whole.
TEST_F(RegdlgTest, LevelTakesThreeTypedCharactersButShowsEveryLevel) {
    CurrentLevel = -127;
    TRegisterDlg dlg(0, 0, 0, 0);
    EXPECT_EQ(dlg.Level->text(), "-127");
    dlg.OKBtn->click();
    EXPECT_EQ(dlg.Values.Level, -127);

    // Sends a real key press to the edit, because setText would not go through its key handling.
    // sendEvent delivers at once, so the text can be checked on the next line.
    auto typeKey = [&](Qt::Key key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(dlg.Level, &press);
    };
    dlg.Level->setText("12");
    dlg.Level->setCursorPosition(2);
    typeKey(Qt::Key_5, "5");
    EXPECT_EQ(dlg.Level->text(), "125");
    // With 125 in the edit the limit is reached: the 6 is refused, but Backspace still works.
    typeKey(Qt::Key_6, "6");
    EXPECT_EQ(dlg.Level->text(), "125");
    typeKey(Qt::Key_Backspace, "\b");
    EXPECT_EQ(dlg.Level->text(), "12");
    // With everything selected, the minus replaces 12 instead of being added to it, which leaves
    // room for the 4.
    dlg.Level->selectAll();
    typeKey(Qt::Key_Minus, "-");
    typeKey(Qt::Key_4, "4");
    EXPECT_EQ(dlg.Level->text(), "-4");
}

TEST_F(RegdlgTest, OkTakesTheEditsAndRoundsTheLevel) {
    struct Case {
        QString Level;
        int16_t Expected;
    };
    // 200 is cut to 127, the highest level, and an empty edit counts as 0.
    const Case cases[] = {{"7", 7}, {"-5", -5}, {"200", 127}, {"-99", -99}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Level.toStdString());
        TRegisterDlg dlg(0, 250000000, 250000000, 125000000);
        Type(dlg.TopLeftX, "1000");
        // The comma is accepted as a thousands separator, so the value taken is -2500.5.
        Type(dlg.BottomRightY, "-2,500.5");
        Type(dlg.Level, c.Level);
        dlg.OKBtn->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.Values.TopLeftX, 1000);
        EXPECT_EQ(dlg.Values.TopLeftY, 250000000); // untouched: the exact value
        EXPECT_EQ(dlg.Values.BottomRightX, 250000000);
        EXPECT_EQ(dlg.Values.BottomRightY, -2500.5);
        EXPECT_EQ(dlg.Values.Level, c.Expected);
    }
    // A level set from outside is rounded half to even.
    TRegisterDlg dlg(0, 0, 0, 0);
    // 2.5 lies halfway between 2 and 3 and goes to the even 2; rounding half up would give 3.
    dlg.Level->SetValue(2.5L);
    dlg.OKBtn->click();
    EXPECT_EQ(dlg.Values.Level, 2);
}

TEST_F(RegdlgTest, CancelKeepsTheProposalAndHelpAsksForItsPage) {
    CurrentLevel = 3;
    TRegisterDlg dlg(1, 2, 3, 4);
    int helps = 0;
    dlg.OnHelp = [&] { ++helps; };
    dlg.HelpBtn->click();
    EXPECT_EQ(helps, 1);
    // The typed 55 must be dropped: after Cancel, Values still holds the constructor's corners and
    // the level taken from CurrentLevel.
    Type(dlg.TopLeftX, "55");
    dlg.CancelBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dlg.Values.TopLeftX, 1);
    EXPECT_EQ(dlg.Values.BottomRightY, 4);
    EXPECT_EQ(dlg.Values.Level, 3);
}

} // namespace
} // namespace tsy
