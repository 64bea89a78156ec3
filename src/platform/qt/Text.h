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

} // namespace tsy
