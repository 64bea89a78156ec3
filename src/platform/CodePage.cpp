/*
 * Converts text between Windows-1252 bytes and UTF-8, with a Unicode code point as the step
 * between. Going out, each byte is looked up and its code point encoded. Coming in, a sequence is
 * decoded and its code point searched for in the same table, so both directions agree on
 * 0x80..0x9F. Incoming bytes that don't decode are copied unchanged, which lets text mixing both
 * encodings through.
 */
#include "platform/CodePage.h"

#include <array>

namespace tsy {

namespace {
// 0x80..0x9F.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are the longest form needed, because the code points passed in come from one byte or
// from the 16-bit table. For example 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The character of the UTF-8 sequence at text[i] and its length; length 0 when none starts
// there (a stray continuation byte, a cut or overlong sequence, a surrogate).
std::pair<char32_t, size_t> DecodeUtf8(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    size_t len;
    char32_t c;
    // 0xC0 and 0xC1 could start only overlong pairs, so they are refused here and the overlong
    // test below needs to look just at lengths 3 and 4.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, c = b & 0x07;
    } else {
        return {0, 0};
    }
    // Must precede the loop, which reads up to text[i + len - 1].
    if (i + len > text.size()) return {0, 0};
    for (size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {0, 0};
        c = c << 6 | (byte(i + k) & 0x3F);
    }
    const bool overlong = (len == 3 && c < 0x800) || (len == 4 && c < 0x10000);
    if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return {0, 0};
    return {c, len};
}
} // namespace

char32_t Cp1252ToUnicode(unsigned char b) {
    return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : b;
}

char Cp1252FromUnicode(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

std::string Utf8FromCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char b : text)
        AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(b)));
    return out;
}

std::string Cp1252FromUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out.push_back(text[i++]);
            continue;
        }
        const auto [c, len] = DecodeUtf8(text, i);
        if (len == 0) {
            // Stepping one byte lets a valid sequence right behind a bad byte still be found: E9
            // C3 A9 gives E9 E9.
            out.push_back(text[i++]);
        } else {
            out.push_back(Cp1252FromUnicode(c));
            i += len;
        }
    }
    return out;
}

} // namespace tsy
