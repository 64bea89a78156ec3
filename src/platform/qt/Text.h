#pragma once
// Texts cross between the program (Windows-1252 bytes, as the files hold them) and Qt
// (Unicode) only here.
#include <QString>
#include <string>

namespace tsy {

// Every byte maps to one character, so a text read from a file survives a round trip.
QString FromCp1252(const std::string& text);
// Characters the code page cannot hold become '?'.
std::string ToCp1252(const QString& text);
// One byte per UTF-16 unit ('?' for what the code page cannot hold), so that offsets into
// the result are positions in the text: for searching a text field.
std::string ToCp1252Units(const QString& text);

} // namespace tsy
