// tessany-util notes-export FILE.lyn OUT.md and notes-import IN.md OUT.lyn: a note layer to one
// Markdown file with a "# " heading per topic, and such a file's notes appended to a layer.
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "Printing.h"
#include "notes/NoteMarkdown.h"
#include "platform/Errors.h"
#include "platform/System.h"

namespace tsy::util {
namespace {

int Export(const std::vector<std::string>& args) {
    if (args.size() != 2) return UsageError("notes-export FILE.lyn OUT.md");
    if (!files::Exists(args[0])) throw EInOutError::NotFound();
    const std::vector<TPlainNote> notes = ReadLayerNotes(args[0]);
    ExportMarkdownFile(notes, args[1]);
    std::printf("exported %zu notes to %s\n", notes.size(), args[1].c_str());
    return 0;
}

int Import(const std::vector<std::string>& args) {
    if (args.size() != 2) return UsageError("notes-import IN.md OUT.lyn");
    TMarkdownImport read;
    ImportMarkdownFile(args[0], read);
    if (!read.Notes.empty()) AppendNotes(args[1], read.Notes);
    std::printf("imported %zu notes into %s\n", read.Notes.size(), args[1].c_str());
    if (read.Replaced) std::printf("replaced-characters %zu\n", read.Replaced);
    if (read.Split) std::printf("split-texts %zu\n", read.Split);
    return 0;
}

const RegisterCommand exportReg("notes-export",
                                "FILE.lyn OUT.md   write a note layer as Markdown, a heading per topic",
                                Export);
const RegisterCommand
    importReg("notes-import", "IN.md OUT.lyn   append the notes of a Markdown file to a note layer", Import);

} // namespace
} // namespace tsy::util
