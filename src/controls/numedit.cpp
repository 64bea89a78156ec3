/*
 * Turns a number into text through a picture, and the text of an edit field back into a number.
 * FormatFloat splits the picture, measures the chosen section with Shape, gets rounded digits from
 * Digits and lays them out with Render. In TNumberEdit, typed characters pass AcceptsChar, which
 * has DigitFits check the text a digit would produce. The stored value changes in SetValue and in
 * ReadText, which runs on Enter and on leaving the field; Redisplay then writes it back through
 * the picture.
 */
#include "controls/numedit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/System.h"

namespace tsy {

namespace {

QChar DecimalChar(const QLocale& locale) {
    const QString dp = locale.decimalPoint();
    return dp.isEmpty() ? QChar('.') : dp[0];
}

// Splits at semicolons outside quotes. The quote marks stay in the sections because Shape and
// Render scan for them again. There is at least one section, even for an empty picture, so
// FormatFloat can use index 0 unchecked.
QStringList SplitSections(const QString& picture) {
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : picture) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

struct SectionShape {
    int intPlaces = 0;     // placeholders before the decimal point
    int minInt = 0;        // integer digits always shown
    int maxDec = 0;        // placeholders after the decimal point
    int minDec = 0;        // decimal digits always shown
    bool thousands = false;
    bool anyPlace = false;
};

// Integer digits are forced from the first "0" up to the point, decimals from the point up to the
// last "0". "#,##0.0#" gives intPlaces 4, minInt 1, maxDec 2, minDec 1 and thousands on.
SectionShape Shape(const QString& section) {
    SectionShape s;
    QChar quote;
    bool afterPoint = false;
    int firstZero = -1;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '0' || c == '#') {
            s.anyPlace = true;
            if (afterPoint) {
                ++s.maxDec;
                if (c == '0') s.minDec = s.maxDec;
            } else {
                if (c == '0' && firstZero < 0) firstZero = s.intPlaces;
                ++s.intPlaces;
            }
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == ',') {
            s.thousands = true;
        }
    }
    if (firstZero >= 0) s.minInt = s.intPlaces - firstZero;
    return s;
}

// The digits of |value| rounded half away from zero to `decimals` places.
void Digits(long double value, int decimals, std::string& intDigits, std::string& decDigits) {
    const int extra = 30;
    // Room for the integer digits of the largest long double and the decimals asked for.
    std::vector<char> buf(5000 + static_cast<size_t>(decimals + extra));
    // The extra digits leave the rounding to the code below. Asking for two decimals directly
    // would turn the tie 0.125 into 0.12; here the digit after 0.12 is seen as 5 and the result is
    // 0.13. They also guarantee a decimal point for the find below.
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals + extra);
    std::string s(buf.data(), res.ptr);
    const size_t point = s.find('.');
    std::string digits = s.substr(0, point) + s.substr(point + 1, static_cast<size_t>(decimals));
    const bool roundUp = s[point + 1 + static_cast<size_t>(decimals)] >= '5';
    if (roundUp) {
        // The carry runs through decimals and integer digits as one string. 9.996 at two decimals
        // is "999" with a 6 dropped; it becomes "000", then "1000", which splits into "10" and
        // "00".
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0)
            ++digits[static_cast<size_t>(i)];
        else
            digits.insert(digits.begin(), '1');
    }
    intDigits = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
    decDigits = digits.substr(digits.size() - static_cast<size_t>(decimals));
    const size_t firstNonZero = intDigits.find_first_not_of('0');
    // An integer part of zero becomes an empty string, which FormatFloat uses in its zero test;
    // Render pads it again up to minInt.
    intDigits = firstNonZero == std::string::npos ? std::string() : intDigits.substr(firstNonZero);
}

QString Render(const QString& section, const SectionShape& s, const std::string& intDigitsIn,
               std::string decDigits, bool minusFirst, const QLocale& locale) {
    while (static_cast<int>(decDigits.size()) > s.minDec && decDigits.back() == '0') decDigits.pop_back();
    std::string intDigits = intDigitsIn;
    if (static_cast<int>(intDigits.size()) < s.minInt)
        intDigits.insert(0, static_cast<size_t>(s.minInt) - intDigits.size(), '0');
    const int len = static_cast<int>(intDigits.size());
    const QString group = locale.groupSeparator();
    const QChar dp = DecimalChar(locale);

    QString out;
    if (minusFirst) out += '-';
    auto emitInt = [&](int k) {
        out += QChar(intDigits[static_cast<size_t>(k)]);
        const int left = len - 1 - k;
        // Counting the digits still to come puts separators after the 1 and the 4 of 1234567.
        if (s.thousands && left > 0 && left % 3 == 0) out += group;
    };
    int place = 0;
    size_t dec = 0;
    bool afterPoint = false;
    bool intDone = s.intPlaces > 0;
    auto emitAllInt = [&] {
        for (int k = 0; k < len; ++k) emitInt(k);
    };
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '0' || c == '#') {
            if (!afterPoint) {
                // The first placeholder also takes the digits that exceed the places, so nothing
                // is cut off: 12345 through "00-00" gives "123-45". With fewer digits than places
                // k starts negative, and those places stay blank.
                if (place == 0)
                    for (int k = 0; k < len - s.intPlaces; ++k) emitInt(k);
                const int k = len - s.intPlaces + place;
                if (k >= 0) emitInt(k);
                ++place;
            } else {
                if (!intDone) {
                    emitAllInt();
                    intDone = true;
                }
                if (dec < decDigits.size()) out += QChar(decDigits[dec++]);
            }
        } else if (c == '.') {
            if (!afterPoint) {
                afterPoint = true;
                // A picture without integer places still shows the integer part.
                if (!intDone) {
                    emitAllInt();
                    intDone = true;
                }
                // With all decimals trimmed the point goes too: 3 through "0.##" is "3".
                if (!decDigits.empty()) out += dp;
            }
        } else if (c != ',') {
            out += c;
        }
    }
    return out;
}

} // namespace

QString FormatFloat(const QString& picture, long double value, const QLocale& locale) {
    if (!std::isfinite(value)) return locale.toString(static_cast<double>(value));
    const QStringList sections = SplitSections(picture);
    const bool negative = value < 0;
    const long double magnitude = std::fabs(value);

    auto attempt = [&](int index, bool minusFirst, bool& zero) {
        const QString& section = sections[index];
        const SectionShape shape = Shape(section);
        // An empty section means no picture: up to 15 significant digits in the locale's general
        // form.
        if (!shape.anyPlace && section.isEmpty()) {
            zero = magnitude == 0;
            return (minusFirst ? QString("-") : QString()) +
                   locale.toString(static_cast<double>(magnitude), 'g', 15);
        }
        std::string intDigits, decDigits;
        Digits(magnitude, shape.maxDec, intDigits, decDigits);
        zero = intDigits.empty() && decDigits.find_first_not_of('0') == std::string::npos;
        return Render(section, shape, intDigits, decDigits, minusFirst, locale);
    };

    // A missing or empty section falls back to the first one, which then gets a leading minus for
    // negative values. A negative section must bring its own sign, such as the parentheses.
    const bool hasNegative = sections.size() > 1 && !sections[1].isEmpty();
    const bool hasZero = sections.size() > 2 && !sections[2].isEmpty();
    bool zero = false;
    QString text;
    if (negative && hasNegative)
        text = attempt(1, false, zero);
    else
        text = attempt(0, negative, zero);
    // A value that rounds to nothing shows as zero, without a sign.
    if (zero) {
        bool ignored = false;
        // With "$,0.00;($,0.00)", -0.004 first comes out as "($0.00)"; its digits are all zero, so
        // it is formatted again as "$0.00".
        text = hasZero ? attempt(2, false, ignored) : (negative ? attempt(0, false, ignored) : text);
    }
    return text;
}

TNumberEdit::TNumberEdit(QWidget* parent) : QLineEdit(parent) {
    resize(121, 25);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    displayFormat_ = QStringLiteral("$,0.00;($,0.00)");
    Redisplay();
}

// Replaces a picture set earlier, so SetDisplayFormat has to come after this call. The value
// itself stays: 2.5 shows as 3 in an integer field while Value() is still 2.5.
void TNumberEdit::SetEntryRequired(TNumberEditType kind) {
    entryRequired_ = kind;
    displayFormat_ = kind == TNumberEditType::floatingpointvalue ? QStringLiteral("$,0.00;($,0.00)")
                                                                 : QStringLiteral("0;-0");
    Redisplay();
}

void TNumberEdit::SetDisplayFormat(const QString& picture) {
    if (picture == displayFormat_) return;
    displayFormat_ = picture.left(255);
    Redisplay();
}

void TNumberEdit::SetValue(long double x) {
    // An equal value returns before Redisplay, so text typed but not yet read stays in the field.
    if (x == value_) return;
    value_ = x;
    Redisplay();
}

void TNumberEdit::Redisplay() { setText(FormatFloat(displayFormat_, value_, QLocale())); }

void TNumberEdit::ReadText() {
    const QString t = text();
    const QChar dp = DecimalChar(QLocale());
    // Either sign form counts, wherever it stands. "($1,234.50)" keeps the characters 1234.50 and
    // becomes -1234.5 in a locale with a decimal point.
    const bool negative = t.contains('-') || t.contains('(');
    std::string kept;
    for (QChar c : t) {
        if (c >= '0' && c <= '9')
            kept += static_cast<char>(c.unicode());
        else if (c == dp)
            kept += '.';
    }
    // An emptied field reads as 0, without a beep.
    if (kept.empty()) {
        value_ = 0;
    } else {
        long double x = 0;
        const char* end = kept.data() + kept.size();
        const auto [ptr, ec] = std::from_chars(kept.data(), end, x, std::chars_format::fixed);
        // Catches a lone point, a second point as in "1.2.3", which stops the parse before the
        // end, and a number too large for the type.
        if (ec != std::errc() || ptr != end || !std::isfinite(x)) {
            Beep();
            Redisplay();
            return;
        }
        value_ = negative ? -x : x;
    }
    Redisplay();
}

bool TNumberEdit::DigitFits(const QString& text) const {
    auto digitsOnly = [](const QString& s) {
        if (s.isEmpty()) return false;
        for (QChar c : s)
            if (c < '0' || c > '9') return false;
        return true;
    };
    // Digits as a number, capped well above every limit checked here.
    auto number = [](const QString& s) {
        long long v = 0;
        // The cap is applied after every digit, so v * 10 cannot overflow however long the text
        // is.
        for (QChar c : s) v = std::min<long long>(v * 10 + (c.unicode() - '0'), 1LL << 40);
        return v;
    };
    switch (entryRequired_) {
    case TNumberEditType::integervalue: {
        if (text == "-") return true;
        const bool neg = text.startsWith('-');
        const QString digits = neg ? text.mid(1) : text;
        if (!digitsOnly(digits)) return false;
        const long long v = neg ? -number(digits) : number(digits);
        // After "3276" an 8 is refused, since 32768 is too large, but after "-3276" it is
        // accepted.
        return v >= -32768 && v <= 32767;
    }
    case TNumberEditType::wordvalue:
        return digitsOnly(text) && number(text) <= 65535;
    case TNumberEditType::longintvalue: {
        const bool neg = text.startsWith('-');
        const QString digits = neg ? text.mid(1) : text;
        if (digits.size() > 10) return false;
        // Ten digits are compared as text, which orders equally long digit strings by value; the
        // negative limit is one higher.
        if (digits.size() == 10) return digits <= QString(neg ? "2147483648" : "2147483647");
        return true;
    }
    case TNumberEditType::floatingpointvalue:
        return true;
    }
    return true;
}

bool TNumberEdit::AcceptsChar(QChar c) const {
    if (c.unicode() == 8 || c.unicode() == 127) return true;
    const QString t = text();
    const QString sel = selectedText();
    // Typing replaces the selection, so its start is where the character will land.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const QChar dp = DecimalChar(QLocale());
    const bool floating = entryRequired_ == TNumberEditType::floatingpointvalue;
    if (c == '-') return entryRequired_ != TNumberEditType::wordvalue && start == 0;
    if (c == '.' || c == dp) return floating && (!t.contains(dp) || sel.contains(dp));
    if (c >= '0' && c <= '9') {
        // A digit may not go in front of the minus sign unless the selection replaces that sign.
        if (start == 0 && !sel.contains('-') && t.startsWith('-')) return false;
        return DigitFits(t.left(start) + c + t.mid(start + sel.size()));
    }
    return false;
}

void TNumberEdit::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        ReadText();
        QLineEdit::keyPressEvent(e);
        return;
    }
    // Alt combinations are the window's (menus, Alt+Space), never typed characters.
    if ((e->modifiers() & Qt::AltModifier) && !(e->modifiers() & Qt::ControlModifier)) {
        e->ignore();
        return;
    }
    const QString typed = e->text();
    const bool shortcut = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    // Keys without a single character, such as the arrows, and Ctrl or Meta shortcuts skip the
    // filter and go to QLineEdit.
    if (typed.size() == 1 && !shortcut) {
        const QChar c = typed[0];
        if (c.unicode() >= 0x20 || c.unicode() == 8) {
            if (!AcceptsChar(c)) {
                // Accepting the event drops the refused character here instead of passing the key
                // to the parent.
                e->accept();
                return;
            }
            const QChar dp = DecimalChar(QLocale());
            // ReadText recognises only the locale's decimal character, so a typed point is entered
            // as that one.
            if (c == '.' && dp != '.') {
                insert(QString(dp));
                e->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TNumberEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // With everything selected, the first character typed replaces the formatted text.
    selectAll();
}

void TNumberEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // A context menu or another application taking over is not leaving the field.
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) return;
    ReadText();
    // Comes after ReadText, so the handler sees the new value, or the old one if the text was
    // refused.
    if (OnExit) OnExit();
}

} // namespace tsy
