#include "platform/qt/Text.h"

#include <QFile>
#include <QList>
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace tsy {

namespace {
// 0x80..0x9F; the five bytes the code page leaves undefined map to the C1 controls of the same
// number, as the system's own conversion does.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char16_t Decode(unsigned char b) {
    return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : b;
}

char Encode(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

bool Storable(char32_t c) { return c == U'?' || Encode(c) != '?'; }
} // namespace

QString FromCp1252(const std::string& text) {
    QString out;
    out.resize(static_cast<qsizetype>(text.size()));
    for (size_t i = 0; i < text.size(); ++i)
        out[static_cast<qsizetype>(i)] = QChar(Decode(static_cast<unsigned char>(text[i])));
    return out;
}

std::string ToCp1252(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (char32_t c : text.toUcs4())
        out.push_back(Encode(c));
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
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        if (!Storable(c)) return i;
        if (pair) ++i;
    }
    return -1;
}

QString FromFileName(const std::string& path) { return QFile::decodeName(path.c_str()); }

} // namespace tsy
