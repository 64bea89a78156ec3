#pragma once
// A one-line edit field for numbers: filters keystrokes by the kind of number it expects,
// keeps the number as a floating value and shows it through a display picture.
#include <QLineEdit>
#include <QString>
#include <cstdint>
#include <functional>

class QLocale;

namespace tsy {

enum class TNumberEditType : uint8_t {
    integervalue = 0,       // -32768..32767
    longintvalue = 1,       // 32-bit signed
    floatingpointvalue = 2,
    wordvalue = 3,          // 0..65535
};

// The value formatted through a picture such as "$,0.00;($,0.00)": sections for positive,
// negative and (optionally) zero values; "0" a digit always shown, "#" a digit shown when
// significant, "." the decimal point, "," thousands separators on, quoted text and every other
// character copied. Separators come from the locale.
QString FormatFloat(const QString& picture, long double value, const QLocale& locale);

class TNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumberEdit(QWidget* parent = nullptr);

    TNumberEditType EntryRequired() const { return entryRequired_; }
    // Also sets the kind's own picture.
    void SetEntryRequired(TNumberEditType kind);
    const QString& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString& picture);
    long double Value() const { return value_; }
    void SetValue(long double x);
    Qt::Alignment Alignment() const { return alignment(); }
    void SetAlignment(Qt::Alignment a) { setAlignment(a); }

    // Reads the typed text into Value and shows it through the picture again; a text that is
    // no number beeps and keeps the old value. Runs on leaving the field and before Enter
    // reaches the dialog, so a default button sees what was typed.
    void ReadText();
    // The text the field shows for Value.
    void Redisplay();

    // Called after the field was left and re-read.
    std::function<void()> OnExit;

    // Whether the key filter lets the typed character through at the current text and selection.
    bool AcceptsChar(QChar c) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool DigitFits(const QString& text) const;

    TNumberEditType entryRequired_ = TNumberEditType::floatingpointvalue;
    QString displayFormat_;
    long double value_ = 0;
};

} // namespace tsy
