#include "platform/qt/Text.h"

#include <QList>

#include "platform/Cp1252.h"

namespace tsy {

QString FromCp1252(const std::string& text) {
    QString out;
    out.resize(static_cast<qsizetype>(text.size()));
    for (size_t i = 0; i < text.size(); ++i)
        out[static_cast<qsizetype>(i)] = QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(text[i]))));
    return out;
}

std::string ToCp1252(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (char32_t c : text.toUcs4()) {
        const int byte = UnicodeToCp1252(c);
        out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return out;
}

std::string ToCp1252Units(const QString& text) {
    std::string out(static_cast<size_t>(text.size()), '?');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int byte = UnicodeToCp1252(text[i].unicode());
        if (byte >= 0) out[static_cast<size_t>(i)] = static_cast<char>(byte);
    }
    return out;
}

} // namespace tsy
