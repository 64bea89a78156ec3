#pragma once
// The program's texts are Windows-1252 bytes; these convert them to and from Unicode without Qt.
#include <string>
#include <string_view>

namespace tsy {

// The character of a byte; the five bytes the code page leaves undefined stand for the C1
// controls of the same number, so every byte survives a round trip.
char32_t Cp1252ToUnicode(unsigned char byte);
// The byte of a character; '?' for a character the code page cannot hold.
char Cp1252FromUnicode(char32_t c);

std::string Utf8FromCp1252(std::string_view text);
// Valid UTF-8 sequences become their characters ('?' where the code page has none); a byte
// that starts no valid sequence is taken as a Windows-1252 byte already.
std::string Cp1252FromUtf8(std::string_view text);

} // namespace tsy
