/*
 * Turns notes into Markdown documents and Markdown documents back into notes. Export writes a
 * heading, a blank line, the text and a blank line for each note, and import takes exactly that
 * layout away again, so the two must be changed together. Import cuts a document into lines,
 * groups them under their headings, converts them to the notes' code page and splits what is too
 * long. Results and counts are added to one TMarkdownImport, which lets a folder's files gather in
 * the same object. Reading and appending a layer's notes goes through the note store.
 */
#include "notes/NoteMarkdown.h"

#include <algorithm>
#include <filesystem>

#include "notes/NoteStore.h"
#include "platform/Cp1252.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/System.h"

namespace tsy {

namespace {

const std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// "# Topic" or a lone "#": a level-one heading.
bool IsHeading(std::string_view line) {
    return line == "#" || line.substr(0, 2) == "# ";
}

// A line of text that is a heading once its leading backslashes are taken away.
bool IsEscapedHeading(std::string_view line) {
    // With no leading backslash this is 0, so a plain heading counts as well; a line of
    // backslashes alone does not.
    const size_t slashes = line.find_first_not_of('\\');
    return slashes != std::string_view::npos && IsHeading(line.substr(slashes));
}

// The views point into text, which must outlive them. A final line break opens no further line:
// "a\n" gives one line, "a\n\n" gives two.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A note's text as Markdown lines (UTF-8, "\n").
void PutText(std::string& out, std::string_view text) {
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A line that already has backslashes gets one more: "# x" becomes "\# x" and "\# x"
        // becomes "\\# x". As import takes away exactly one, both come back as they were.
        if (IsEscapedHeading(line)) out += '\\';
        out += Cp1252ToUtf8(line);
        out += '\n';
        // The end is tested after the line is put out, so an empty text still gives one empty line
        // and a text ending in a break gives an empty last line. Import needs both to restore the
        // text.
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

// The topic of part n (from 2) of a split text.
std::string PartTopic(const std::string& topic, size_t n) {
    const std::string mark = " (" + std::to_string(n) + ")";
    // The topic gives way to the mark, so that the number survives the length limit: at 40
    // characters, " (2)" leaves 36 of the topic.
    return topic.substr(0, NoteTopicMax - mark.size()) + mark;
}

// Stores a note read from Markdown, split where its text is longer than a note holds: at the
// last line break that fits, else at the limit.
void AddNote(std::string topic, std::string text, TMarkdownImport& into) {
    topic = topic.substr(0, NoteTopicMax);
    if (text.size() <= NoteTextMax) {
        into.Notes.push_back({std::move(topic), std::move(text)});
        return;
    }
    // Counts the long text once, however many parts it makes.
    ++into.Split;
    size_t part = 1, start = 0;
    while (start < text.size()) {
        size_t end = std::min(text.size(), start + NoteTextMax);
        if (end < text.size()) {
            // Searching from end - 2 keeps both characters of the break within the limit. The
            // break stays at the end of its part, so the parts joined give the whole text. A break
            // right at start is passed over, as it would make a part of nothing else.
            const size_t brk = text.rfind("\r\n", end - 2);
            if (brk != std::string::npos && brk > start) end = brk + 2;
        }
        into.Notes.push_back({part == 1 ? topic : PartTopic(topic, part), text.substr(start, end - start)});
        start = end;
        ++part;
    }
}

std::string ReadWhole(const std::string& file) {
    FileStream in(file, FileStream::Mode::Read);
    std::string bytes(static_cast<size_t>(in.Size()), '\0');
    if (!bytes.empty()) in.Read(bytes.data(), bytes.size());
    return bytes;
}

void WriteWhole(const std::string& file, std::string_view bytes) {
    FileStream out(file, FileStream::Mode::Create);
    if (!bytes.empty()) out.Write(bytes.data(), bytes.size());
}

// A file name made of the topic's plain letters, digits and a few signs.
std::string FileNameOf(size_t index, const std::string& topic) {
    std::string name;
    for (char c : topic) {
        // Every other byte becomes '_', path separators and dots included, so a topic can neither
        // name another folder nor add an extension. The first note, with topic "A/B", goes to
        // "0001 A_B.md".
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string_view(" -_,'()").find(c) != std::string_view::npos;
        name += plain ? c : '_';
    }
    std::string file = std::to_string(index + 1);
    // Padding to four digits makes name order agree with number order up to 9999 notes.
    if (file.size() < 4) file.insert(file.begin(), 4 - file.size(), '0');
    const std::string_view words = TrimBlanks(name);
    if (!words.empty()) file.append(" ").append(words);
    return file.append(".md");
}

// The topic for text without a heading: the file's name, less the number an export gives it.
std::string UntitledOf(const std::string& file) {
    std::string name = std::filesystem::path(file).stem().string();
    const size_t digits = name.find_first_not_of("0123456789");
    // "0001 Plan" becomes "Plan". A name of digits alone, as export gives a note with a blank
    // topic, is kept, and so is "3D plan", where no space follows the digits.
    if (digits > 0 && digits != std::string::npos && name[digits] == ' ') name.erase(0, digits + 1);
    return Utf8ToCp1252(name);
}

} // namespace

std::vector<TPlainNote> ReadLayerNotes(const std::string& file) {
    std::vector<TPlainNote> notes;
    std::string text, ignored;
    for (NoteTopic& t : ReadTopics(file)) {
        // The result code is not needed: ReadNote clears text first, so a live note without text
        // is kept with an empty one.
        ReadNote(file, t.Number, ignored, text);
        notes.push_back({std::move(t.Topic), text});
    }
    return notes;
}

uint16_t AppendNotes(const std::string& file, const std::vector<TPlainNote>& notes) {
    uint16_t first = 0;
    for (size_t i = 0; i < notes.size(); ++i) {
        // Each note is stored on its own, so an error part way leaves the earlier ones in the
        // layer. An empty list returns 0, which is also the number of a new layer's first note.
        const uint16_t n = AppendNote(file, notes[i].Topic, notes[i].Text);
        if (i == 0) first = n;
    }
    return first;
}

std::string NotesToMarkdown(const std::vector<TPlainNote>& notes) {
    std::string out;
    for (const TPlainNote& n : notes) {
        out += "# " + Cp1252ToUtf8(n.Topic) + "\n\n";
        PutText(out, n.Text);
        out += '\n';
    }
    return out;
}

void NotesFromMarkdown(std::string_view markdown, const std::string& untitled, TMarkdownImport& into) {
    // Left in place, the mark would keep a heading on the first line from being recognised.
    if (markdown.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        markdown.remove_prefix(kByteOrderMark.size());
    const std::vector<std::string_view> lines = Lines(markdown);
    auto add = [&](const std::string& topic, size_t from, size_t to) {
        // One blank line after the heading and one before the next are the layout's own.
        if (from < to && lines[from].empty()) ++from;
        // The range is tested again because the line above may have used up its only line.
        if (from < to && lines[to - 1].empty()) --to;
        std::string text;
        for (size_t i = from; i < to; ++i) {
            std::string_view line = lines[i];
            if (!line.empty() && line.front() == '\\' && IsEscapedHeading(line)) line.remove_prefix(1);
            size_t replaced = 0;
            text += Utf8ToCp1252(line, &replaced);
            into.Replaced += replaced;
            // Breaks stand between lines only; one after the last would lengthen the text on each
            // export and import.
            if (i + 1 < to) text += "\r\n";
        }
        AddNote(topic, std::move(text), into);
    };
    size_t i = 0;
    while (i < lines.size() && !IsHeading(lines[i]))
        ++i;
    bool textBefore = false;
    // Blank lines alone before the first heading make no note. Without any heading, i is at the
    // end and the whole document becomes one note.
    for (size_t k = 0; k < i; ++k)
        textBefore = textBefore || !TrimBlanks(lines[k]).empty();
    if (textBefore) add(untitled, 0, i);
    while (i < lines.size()) {
        size_t replaced = 0;
        // Dropping the '#' leaves nothing of a lone "#", and such a note takes the topic untitled
        // below.
        std::string topic = Utf8ToCp1252(TrimBlanks(lines[i].substr(1)), &replaced);
        into.Replaced += replaced;
        const size_t from = i + 1;
        // Stops at the next heading or at the end, so the outer loop stands on a heading each time
        // round.
        for (i = from; i < lines.size() && !IsHeading(lines[i]);)
            ++i;
        add(topic.empty() ? untitled : topic, from, i);
    }
}

void ExportMarkdownFile(const std::vector<TPlainNote>& notes, const std::string& file) {
    WriteWhole(file, NotesToMarkdown(notes));
}

void ImportMarkdownFile(const std::string& file, TMarkdownImport& into) {
    NotesFromMarkdown(ReadWhole(file), UntitledOf(file), into);
}

size_t ExportMarkdownFolder(const std::vector<TPlainNote>& notes, const std::string& dir) {
    // The number in the file name is the note's place in the list, not its number in the layer.
    for (size_t i = 0; i < notes.size(); ++i)
        WriteWhole(files::Join(dir, FileNameOf(i, notes[i].Topic)), NotesToMarkdown({notes[i]}));
    return notes.size();
}

void ImportMarkdownFolder(const std::string& dir, TMarkdownImport& into) {
    for (const std::string& file : files::Find(dir, "*.md"))
        ImportMarkdownFile(file, into);
}

} // namespace tsy
