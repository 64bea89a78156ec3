/*
 * Converts between Windows-1252 bytes and UTF-8, and supplies letter case, trimming and word tests
 * for Windows-1252 text. Both decoding functions walk the input with one UTF-8 reader, which
 * reports a malformed byte as -1 with length 1, so the walk moves on at every step. They differ in
 * what they do with such a byte: one writes '?' and counts it, the other keeps it. The comparison
 * and the word test both rest on the same lower-case mapping.
 */
#include "platform/Cp1252.h"

#include <array>

namespace tsy {

namespace {
// 0x80..0x9F.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void PutUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character starting at text[i] and its length in bytes; length 1 and -1 for a byte that
// does not start a well-formed sequence.
std::pair<long, size_t> NextUtf8(std::string_view text, size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) return {b, 1};
    // Lead bytes from 0xF5 up fall into the 3-byte case here, so the next line has to refuse them
    // separately.
    size_t n = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (n == 0 || b >= 0xF5 || i + n > text.size()) return {-1, 1};
    // The shift leaves the lead byte's payload bits: 0x1F for n = 2, 0x0F for 3 and 0x07 for 4.
    long c = b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto cont = static_cast<unsigned char>(text[i + k]);
        if ((cont & 0xC0) != 0x80) return {-1, 1};
        c = (c << 6) | (cont & 0x3F);
    }
    // Smallest code point that needs n bytes, indexed by n; anything lower is an overlong form and
    // is refused.
    const long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return {-1, 1};
    return {c, n};
}
} // namespace

char32_t Cp1252ToUnicode(unsigned char byte) {
    return (byte >= 0x80 && byte < 0xA0) ? kHigh[byte - 0x80] : byte;
}

int UnicodeToCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c) return static_cast<int>(0x80 + i);
    return -1;
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char b : text)
        PutUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(b)));
    return out;
}

std::string Utf8ToCp1252(std::string_view text, size_t* replaced) {
    std::string out;
    out.reserve(text.size());
    size_t bad = 0;
    for (size_t i = 0; i < text.size();) {
        const auto [c, n] = NextUtf8(text, i);
        i += n;
        // A cut sequence is counted byte by byte: E2 82 at the end of the text gives two '?' and
        // adds 2, while a well-formed character without a byte adds 1 whatever its length.
        const int byte = c < 0 ? -1 : UnicodeToCp1252(static_cast<char32_t>(c));
        if (byte < 0) ++bad;
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    if (replaced) *replaced = bad;
    return out;
}

std::string MixedUtf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto [c, n] = NextUtf8(text, i);
        if (c < 0) {
            out += text[i];
        } else {
            const int byte = UnicodeToCp1252(static_cast<char32_t>(c));
            out += byte < 0 ? '?' : static_cast<char>(byte);
        }
        i += n;
    }
    return out;
}

unsigned char LowerCp1252(unsigned char b) {
    // In 0xC0..0xDE the lower-case letter lies 0x20 higher; 0xD7 is the multiplication sign and
    // must stay as it is.
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
        return static_cast<unsigned char>(b + 0x20);
    if (b == 0x8A || b == 0x8C || b == 0x8E)
        return static_cast<unsigned char>(b + 0x10); // S, OE, Z with marks
    if (b == 0x9F) return 0xFF;                      // Y with diaeresis
    return b;
}

bool SameCp1252TextIgnoringCase(std::string_view a, std::string_view b) {
    // One byte is one character here and case never changes the length, so different sizes can't
    // match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerCp1252(static_cast<unsigned char>(a[i])) != LowerCp1252(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The result is a view into the caller's characters, valid only as long as they are; a text of
// blanks alone gives an empty view.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool IsCp1252WordChar(unsigned char b) {
    if ((b >= '0' && b <= '9') || b == '_') return true;
    if (LowerCp1252(b) != b) return true; // an upper-case letter
    // 0xF7 is the division sign, the one non-letter from 0xDF up.
    return (b >= 'a' && b <= 'z') || (b >= 0xDF && b != 0xF7) || b == 0x9A || b == 0x9C || b == 0x9E ||
           b == 0x83 || b == 0xAA || b == 0xBA || b == 0xB5;
}

} // namespace tsy
