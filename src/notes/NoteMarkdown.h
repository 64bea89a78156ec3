#pragma once
// Note layers to Markdown and back: one document with a "# " heading per topic, or a folder
// of one document per note. Markdown is UTF-8; notes are Windows-1252 with "\r\n" line
// breaks. A text line that would read as a heading is written with a backslash before its
// '#', and read back without it, so that export and import give back every topic and text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tsy {

struct TPlainNote {
    std::string Topic;
    std::string Text;
    bool operator==(const TPlainNote&) const = default;
};

// What an import read, and what it had to change to store it.
struct TMarkdownImport {
    std::vector<TPlainNote> Notes;
    size_t Replaced = 0; // characters the code page cannot hold, stored as '?'
    size_t Split = 0;    // texts longer than a note holds, stored as several notes
};

// Every live note of a layer, in number order.
std::vector<TPlainNote> ReadLayerNotes(const std::string& file);
// Appends the notes to a layer (made when missing); returns the first new note's number.
uint16_t AppendNotes(const std::string& file, const std::vector<TPlainNote>& notes);

std::string NotesToMarkdown(const std::vector<TPlainNote>& notes);
// The notes of one document. Text before the first heading becomes a note with the topic
// untitled; topics are cut to a topic's length and texts over the limit split, each further
// part's topic marked " (2)", " (3)", ...
void NotesFromMarkdown(std::string_view markdown, const std::string& untitled, TMarkdownImport& into);

// One document: written whole, or read whole.
void ExportMarkdownFile(const std::vector<TPlainNote>& notes, const std::string& file);
void ImportMarkdownFile(const std::string& file, TMarkdownImport& into);
// A folder: "0001 Topic.md" per note, numbered in order so that an import keeps it; every
// ".md" file of a folder read in name order. Export returns the number of files written.
size_t ExportMarkdownFolder(const std::vector<TPlainNote>& notes, const std::string& dir);
void ImportMarkdownFolder(const std::string& dir, TMarkdownImport& into);

} // namespace tsy
