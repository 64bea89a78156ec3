/*
 * Moves text between the two encodings through the code page lookups, which answer a negative
 * number for a character the code page lacks. The functions differ in what they count: ToCp1252
 * writes one byte for a whole character, ToCp1252Units one for each UTF-16 unit.
 */
#include "platform/qt/Text.h"

#include <QFile>
#include <QList>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/Cp1252.h"

namespace tsy {

namespace {
// '?' itself is stored as it is.
bool Storable(char32_t c) { return c == U'?' || UnicodeToCp1252(c) >= 0; }
} // namespace

QString FromCp1252(const std::string& text) {
    QString out;
    out.resize(static_cast<qsizetype>(text.size()));
    // The unsigned char cast keeps bytes from 0x80 up from turning negative before the lookup.
    for (size_t i = 0; i < text.size(); ++i)
        out[static_cast<qsizetype>(i)] = QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(text[i]))));
    return out;
}

std::string ToCp1252(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    // toUcs4 joins surrogate pairs, so U+1F642 becomes a single '?' here but two in ToCp1252Units.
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

std::string UnstorableCharacters(const QString& text) {
    std::vector<char32_t> seen;
    for (char32_t c : text.toUcs4())
        if (!Storable(c) && std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    std::string out;
    for (char32_t c : seen) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        out += (out.empty() ? "" : ", ") + std::string(code);
    }
    return out;
}

qsizetype FirstUnstorable(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A pair counts as one character and is skipped whole; half a pair standing alone is
        // tested as it is. The result counts UTF-16 units.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        if (!Storable(c)) return i;
        if (pair) ++i;
    }
    return -1;
}

QString FromFileName(const std::string& path) { return QFile::decodeName(path.c_str()); }

} // namespace tsy
