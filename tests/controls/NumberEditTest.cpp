/*
 * Drives number edits through Qt key and focus events and checks the text shown, the value read
 * and the beeps given. Before each test the fixture sets the C locale and installs a service
 * object that counts beeps; afterwards it clears the one and returns to the system locale. Typed
 * or pasted characters change the text, and a focus-out or Return then reads that text into the
 * value and shows it again through the display picture. The formatting tests call FormatFloat
 * directly and need no widget.
 */
#include "controls/numedit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLocale>
#include <gtest/gtest.h>

#include "platform/System.h"

// QString lives in the global namespace and gtest finds PrintTo through the namespace of the
// argument's type, so this overload has to stay outside tsy.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tsy {
namespace {

class BeepCounter : public Services {
public:
    void Beep() override { ++beeps; }
    int beeps = 0;
};

class NumberEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        // gtest builds a new fixture for each test, so the count starts at 0 every time. TearDown
        // clears the pointer while the counter still exists.
        SetPlatform(&services);
    }
    void TearDown() override {
        SetPlatform(nullptr);
        QLocale::setDefault(QLocale::system());
    }
    // Types one character as the keyboard would.
    static void Type(QWidget* w, QChar c) {
        // The key code is 0, so the event's text alone carries the character. sendEvent delivers
        // at once, which lets the event live on the stack.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
    static void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &press);
    }
    static void Leave(QWidget* w) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
    }
    BeepCounter services;
};

TEST_F(NumberEditTest, PicturesFormatValues) {
    // Rounding comes before the choice of section and the grouping: 999.996 becomes 1000.00 and so
    // gains a comma, and -0.001 becomes zero and loses its parentheses. The ties 2.5 and 0.125 are
    // exact in binary and go up to 3 and 0.13. Digits beyond the picture's places are kept, as
    // 12345 under "##0;-###" shows.
    struct Case {
        const char* picture;
        long double value;
        const char* text;
    } cases[] = {
        {"0;-0", 0, "0"},
        {"0;-0", 42, "42"},
        {"0;-0", -42, "-42"},
        {"0;-0", 2.5L, "3"},
        {"0;-0", -0.4L, "0"},
        {"$,0.00;($,0.00)", 1234.5L, "$1,234.50"},
        {"$,0.00;($,0.00)", -12, "($12.00)"},
        {"$,0.00;($,0.00)", 0, "$0.00"},
        {"$,0.00;($,0.00)", 1234567.891L, "$1,234,567.89"},
        {"$,0.00;($,0.00)", 999.996L, "$1,000.00"},
        {"$,0.00;($,0.00)", -0.001L, "$0.00"},
        {"0.;(0.)", 12.6L, "13"},
        {"0.;(0.)", -7, "(7)"},
        {"0.00;(0.00)", 0.125L, "0.13"},
        {"0.00;(0.00)", -3.14159L, "(3.14)"},
        {"########0", 0, "0"},
        {"########0", 123456789012.0L, "123456789012"},
        {"##0;-###", -5, "-5"},
        {"##0;-###", 7, "7"},
        {"##0;-###", 12345, "12345"},
        {"0.##", 1.5L, "1.5"},
        {"0.##", 2, "2"},
        {"#.00", 0.5L, ".50"},
        {"0", -3, "-3"},
        {"'No.' 0", 4, "No. 4"},
        {"0;-0;\"none\"", 0, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(c.picture, c.value, QLocale::c()).toStdString(), c.text)
            << c.picture << " " << static_cast<double>(c.value);
}

TEST_F(NumberEditTest, PicturesUseTheLocaleSeparators) {
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(FormatFloat("$,0.00;($,0.00)", 1234.5L, german), "$1.234,50");
}

TEST_F(NumberEditTest, KindsSetTheirPictures) {
    TNumberEdit edit;
    EXPECT_EQ(edit.EntryRequired(), TNumberEditType::floatingpointvalue);
    EXPECT_EQ(edit.DisplayFormat(), "$,0.00;($,0.00)");
    EXPECT_EQ(edit.text(), "$0.00");
    EXPECT_EQ(edit.width(), 121);
    EXPECT_EQ(edit.height(), 25);
    EXPECT_TRUE(edit.Alignment() & Qt::AlignRight);
    for (TNumberEditType kind : {TNumberEditType::integervalue, TNumberEditType::longintvalue, TNumberEditType::wordvalue}) {
        edit.SetEntryRequired(kind);
        EXPECT_EQ(edit.DisplayFormat(), "0;-0");
    }
    // The loop leaves the kind at wordvalue, whose key filter refuses a minus sign, yet SetValue
    // takes -17. Each new picture shows the held value again at once.
    edit.SetValue(-17);
    EXPECT_EQ(edit.text(), "-17");
    edit.SetDisplayFormat("##0;-###");
    EXPECT_EQ(edit.text(), "-17");
    edit.SetDisplayFormat("0.00;(0.00)");
    EXPECT_EQ(edit.text(), "(17.00)");
}

// Each row: kind, text before, selection (start, length; length 0 puts the caret at start),
// the typed character and the text after.
TEST_F(NumberEditTest, KeyFilter) {
    using K = TNumberEditType;
    // The filter judges the text that the key would produce. With integervalue, "3276" plus 8
    // gives 32768, which is over 32767 and is refused, but "-3276" plus 8 gives -32768, which
    // still fits.
    struct Case {
        K kind;
        const char* before;
        int selStart, selLength;
        char typed;
        const char* after;
    } cases[] = {
        {K::integervalue, "3276", 4, 0, '7', "32767"},
        {K::integervalue, "3276", 4, 0, '8', "3276"},
        {K::integervalue, "-3276", 5, 0, '8', "-32768"},
        {K::integervalue, "-3276", 5, 0, '9', "-3276"},
        {K::integervalue, "12", 0, 0, '-', "-12"},
        {K::integervalue, "12", 1, 0, '-', "12"},
        {K::integervalue, "-12", 0, 0, '5', "-12"},       // nothing before the sign
        {K::integervalue, "-12", 0, 1, '5', "512"},       // the sign is replaced
        {K::integervalue, "12", 2, 0, '.', "12"},
        {K::integervalue, "12", 2, 0, 'a', "12"},
        {K::integervalue, "99999", 0, 5, '4', "4"},       // the selection is replaced
        {K::wordvalue, "6553", 4, 0, '5', "65535"},
        {K::wordvalue, "6553", 4, 0, '6', "6553"},
        {K::wordvalue, "12", 0, 0, '-', "12"},
        {K::longintvalue, "214748364", 9, 0, '7', "2147483647"},
        {K::longintvalue, "214748364", 9, 0, '8', "214748364"},
        {K::longintvalue, "-214748364", 10, 0, '8', "-2147483648"},
        {K::longintvalue, "-214748364", 10, 0, '9', "-214748364"},
        {K::longintvalue, "9999999999", 10, 0, '0', "9999999999"},
        {K::longintvalue, "1", 0, 0, '-', "-1"},
        {K::floatingpointvalue, "12", 2, 0, '.', "12."},
        {K::floatingpointvalue, "1.2", 3, 0, '.', "1.2"},
        {K::floatingpointvalue, "1.2", 1, 2, '.', "1."},  // the selected point goes
        {K::floatingpointvalue, "99999999999999", 14, 0, '9', "999999999999999"},
        {K::floatingpointvalue, "5", 0, 0, '-', "-5"},
        {K::floatingpointvalue, "5", 1, 0, '$', "5"},
    };
    for (const Case& c : cases) {
        TNumberEdit edit;
        edit.SetEntryRequired(c.kind);
        edit.setText(c.before);
        edit.setSelection(c.selStart, c.selLength);
        if (c.selLength == 0) edit.setCursorPosition(c.selStart);
        Type(&edit, QChar(c.typed));
        EXPECT_EQ(edit.text().toStdString(), c.after) << c.before << " + " << c.typed;
    }
}

TEST_F(NumberEditTest, EditingKeysPassTheFilter) {
    TNumberEdit edit;
    edit.SetEntryRequired(TNumberEditType::wordvalue);
    edit.setText("123");
    edit.setCursorPosition(3);
    // Backspace, Delete and Ctrl+A arrive with control characters as their text (8, 127 and 1), so
    // a filter that let through only digits and signs would block them.
    Key(&edit, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
    EXPECT_EQ(edit.text(), "12");
    Key(&edit, Qt::Key_Home);
    Key(&edit, Qt::Key_Delete, Qt::NoModifier, QString(QChar(127)));
    EXPECT_EQ(edit.text(), "2");
    Key(&edit, Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
    EXPECT_EQ(edit.selectedText(), "2");
    // Alt combinations pass on to the window.
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier, " ");
    // A new key event starts out accepted, so the false below means that the edit itself passed it
    // on.
    QApplication::sendEvent(&edit, &alt);
    EXPECT_FALSE(alt.isAccepted());
    EXPECT_EQ(edit.text(), "2");
}

TEST_F(NumberEditTest, PastedTextIsReadOnLeave) {
    TNumberEdit edit;
    edit.SetValue(8);
    QApplication::clipboard()->setText("1.5.0");
    edit.selectAll();
    // The paste does not go through the character filter: a second point could not be typed, yet
    // 1.5.0 arrives whole. Leaving then finds it unreadable, puts 8 back and beeps once.
    Key(&edit, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    ASSERT_EQ(edit.text(), "1.5.0");
    Leave(&edit);
    EXPECT_EQ(edit.Value(), 8);
    EXPECT_EQ(edit.text(), "$8.00");
    EXPECT_EQ(services.beeps, 1);
    QApplication::clipboard()->setText("(2,500)");
    edit.selectAll();
    Key(&edit, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    Leave(&edit);
    EXPECT_EQ(edit.Value(), -2500);
    EXPECT_EQ(edit.text(), "($2,500.00)");
}

// Each row: picture, typed text, value read, text shown.
TEST_F(NumberEditTest, LeavingReReadsTheText) {
    struct Case {
        const char* picture;
        const char* typed;
        long double value;
        const char* shown;
    } cases[] = {
        {"$,0.00;($,0.00)", "1,234.50", 1234.5L, "$1,234.50"},
        {"$,0.00;($,0.00)", "(12)", -12, "($12.00)"},
        {"$,0.00;($,0.00)", "12-", -12, "($12.00)"},
        {"$,0.00;($,0.00)", "", 0, "$0.00"},
        {"$,0.00;($,0.00)", "abc", 0, "$0.00"},
        {"$,0.00;($,0.00)", ".5", 0.5L, "$0.50"},
        {"0;-0", "-250", -250, "-250"},
        {"0.00;(0.00)", "7.", 7, "7.00"},
    };
    for (const Case& c : cases) {
        TNumberEdit edit;
        // 99 differs from every expected value, so a row that ends at 0, such as "abc", shows that
        // the value was replaced and not merely kept.
        edit.SetValue(99);
        // The picture must be set before the text, since setting it shows the held value again and
        // would overwrite what was typed.
        edit.SetDisplayFormat(c.picture);
        edit.setText(c.typed);
        Leave(&edit);
        EXPECT_EQ(edit.Value(), c.value) << c.typed;
        EXPECT_EQ(edit.text().toStdString(), c.shown) << c.typed;
    }
    EXPECT_EQ(services.beeps, 0);
}

TEST_F(NumberEditTest, UnreadableTextBeepsAndKeepsTheValue) {
    TNumberEdit edit;
    edit.SetValue(3.5L);
    int exits = 0;
    edit.OnExit = [&] { ++exits; };
    // One edit serves all three texts, so each failed read has to restore 3.5 and its text before
    // the next round. OnExit still runs each time, so exits matches the beeps.
    for (const char* typed : {"1.2.3", ".", "-."}) {
        edit.setText(typed);
        Leave(&edit);
        EXPECT_EQ(edit.Value(), 3.5L) << typed;
        EXPECT_EQ(edit.text(), "$3.50") << typed;
    }
    EXPECT_EQ(services.beeps, 3);
    EXPECT_EQ(exits, 3);
}

TEST_F(NumberEditTest, ContextMenuIsNotLeaving) {
    TNumberEdit edit;
    int exits = 0;
    edit.OnExit = [&] { ++exits; };
    edit.setText("12");
    // A popup such as the context menu takes the focus only for a while, so the text stays "12"
    // and is not shown again as "$12.00".
    QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(edit.text(), "12");
    EXPECT_EQ(exits, 0);
}

TEST_F(NumberEditTest, EnterReadsTheTextBeforeTheDialogSeesIt) {
    TNumberEdit edit;
    edit.SetEntryRequired(TNumberEditType::integervalue);
    edit.setText("");
    for (char c : std::string("-25")) Type(&edit, QChar(c));
    Key(&edit, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(edit.Value(), -25);
    EXPECT_EQ(edit.text(), "-25");
}

TEST_F(NumberEditTest, EnteringSelectsAll) {
    TNumberEdit edit;
    edit.SetValue(12);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &in);
    EXPECT_EQ(edit.selectedText(), "$12.00");
}

TEST_F(NumberEditTest, DecimalKeyFollowsTheLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TNumberEdit edit;
    edit.setText("");
    // The typed point is turned into the German decimal comma. The comma typed next is refused
    // because the text already has one.
    for (char c : std::string("1234.5")) Type(&edit, QChar(c));
    EXPECT_EQ(edit.text(), "1234,5");
    Type(&edit, QChar(','));
    EXPECT_EQ(edit.text(), "1234,5");
    Leave(&edit);
    EXPECT_EQ(edit.Value(), 1234.5L);
    EXPECT_EQ(edit.text(), "$1.234,50");
    // This text has both German separators, so the point must be read as grouping and the comma as
    // the decimal sign to get back 1234.5.
    edit.setText("$1.234,50");
    Leave(&edit);
    EXPECT_EQ(edit.Value(), 1234.5L);
}

} // namespace
} // namespace tsy
