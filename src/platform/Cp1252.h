#pragma once
// The program's text is Windows-1252 bytes; outside text (the user's typing, Markdown files)
// is Unicode. These conversions and the code page's letter case need no GUI.
#include <cstddef>
#include <string>
#include <string_view>

namespace tsy {

// The character a byte stands for. The five bytes the code page leaves undefined map to the C1
// controls of the same number, so every byte survives a round trip.
char32_t Cp1252ToUnicode(unsigned char byte);
// The byte for a character, or -1 when the code page has none.
int UnicodeToCp1252(char32_t c);

std::string Cp1252ToUtf8(std::string_view text);
// Characters the code page cannot hold, and bytes that are not UTF-8, become '?'; replaced
// (when given) counts them.
std::string Utf8ToCp1252(std::string_view text, size_t* replaced = nullptr);

// Text that may be UTF-8 or Windows-1252, as "Neutral" MIF files are: well-formed UTF-8
// sequences become their characters ('?' where the code page has none); any other byte is
// taken as a Windows-1252 byte already.
std::string MixedUtf8ToCp1252(std::string_view text);

// The lower-case form of a letter of the code page (other bytes as they are).
unsigned char LowerCp1252(unsigned char byte);
// a and b the same but for the code page's letter case.
bool SameCp1252TextIgnoringCase(std::string_view a, std::string_view b);

// s without the spaces and tabs at its ends.
std::string_view TrimBlanks(std::string_view s);

// Letters, digits and '_': what a whole word is made of.
bool IsCp1252WordChar(unsigned char byte);

} // namespace tsy
