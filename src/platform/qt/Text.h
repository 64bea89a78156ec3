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
// The characters of text that ToCp1252 turns into '?', each once, as "U+0416, U+1F642" (the
// message that names them is itself Windows-1252); "" when there are none.
std::string UnstorableCharacters(const QString& text);
// Where the first of them lies in text, or -1.
qsizetype FirstUnstorable(const QString& text);
// A file's name as the file system has it, for captions: its bytes are the system's encoding,
// not the code page of the files' texts.
QString FromFileName(const std::string& path);

} // namespace tsy
