// The note window's Layer > Import... and Export...: the layer's notes to Markdown and back,
// as one file with a heading per note or as a folder of one file per note.
#include "notes/MDIEdit.h"
#include "notes/NoteHost.h"
#include "notes/NoteMarkdown.h"
#include "platform/Dialogs.h"
#include "platform/System.h"

namespace tsy {

namespace {

const char* const kMarkdownFilter = "Markdown files (*.md)|*.md|All files (*.*)|*.*";

// Joins number and wording, the singular for exactly 1: "1 note", but "0 notes" and "3 notes". The
// wording may carry its verb, as "text was" and "texts were" do.
std::string Counted(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

// The answer comes back as an index into the two entries: 0 is the file, 1 the folder, and a
// negative index means the user cancelled. On cancel toFolder keeps its old value and the caller
// must stop.
bool TEditForm::AskMarkdownFolder(const std::string& caption, const std::string& file,
                                  const std::string& folder, bool& toFolder) {
    const int chosen = host_.ChooseFromList(caption, "Notes in Markdown as", {file, folder}, 0);
    if (chosen < 0) return false;
    toFolder = chosen == 1;
    return true;
}

void TEditForm::ExportNotes() {
    if (!CloseQuery()) return;
    // Notes are read from the layer named by caption_, not from the text field, so CloseQuery has
    // its say about the open note first.
    const std::vector<TPlainNote> notes = ReadLayerNotes(caption_);
    if (notes.empty()) {
        Warn("No notes in layer");
        return;
    }
    bool toFolder = false;
    if (!AskMarkdownFolder("Export Notes", "One Markdown file, a heading per note",
                           "A folder of Markdown files, one per note", toFolder))
        return;
    FileDialogSpec request;
    request.InitialDir = files::FilePath(caption_);
    // A folder is picked with the open dialog, a file with the save dialog. Both leave the choice
    // in request.FileName, which the closing message names too.
    if (toFolder) {
        request.Title = "Export Notes to Folder";
        request.Folder = true;
        if (!UI().OpenFile(request)) return;
        ExportMarkdownFolder(notes, request.FileName);
    } else {
        request.Title = "Export Notes";
        request.Filter = kMarkdownFilter;
        request.DefaultExt = "md";
        // The layer's own name is proposed with its extension changed: "work.lyn" suggests
        // "work.md".
        request.FileName = files::ChangeExt(caption_, ".md");
        request.OverwritePrompt = true;
        request.RejectReadOnly = true;
        if (!UI().SaveFile(request)) return;
        ExportMarkdownFile(notes, request.FileName);
    }
    UI().ShowMessage("Exported " + Counted(notes.size(), "note", "notes") + " to " + request.FileName + ".");
}

void TEditForm::ImportNotes() {
    // The import ends by loading another note into this window, so CloseQuery must agree before
    // anything is asked or stored.
    if (!CloseQuery()) return;
    bool fromFolder = false;
    if (!AskMarkdownFolder("Import Notes", "One Markdown file, a note per heading",
                           "A folder of Markdown files, a note per file", fromFolder))
        return;
    FileDialogSpec request;
    request.InitialDir = files::FilePath(caption_);
    request.MustExist = true;
    request.Folder = fromFolder;
    request.Title = fromFolder ? "Import Notes from Folder" : "Import Notes";
    if (!fromFolder) request.Filter = kMarkdownFilter;
    if (!UI().OpenFile(request)) return;
    TMarkdownImport read;
    if (fromFolder)
        ImportMarkdownFolder(request.FileName, read);
    else
        ImportMarkdownFile(request.FileName, read);
    // Nothing has been written to the layer up to here; an import without notes leaves both layer
    // and window as they were.
    if (read.Notes.empty()) {
        Warn("No notes found in " + files::FileName(request.FileName) + ".");
        return;
    }
    // The number AppendNotes returns becomes the window's current note. It and NewNoteMode must be
    // set before Load, the same order ShowNote keeps.
    NoteNumber = AppendNotes(caption_, read.Notes);
    NewNoteMode = false;
    Load();
    std::string said = "Imported " + Counted(read.Notes.size(), "note", "notes") + ".";
    // Replaced and Split are counts, and a sentence is added only for one above zero. Three notes
    // with one replaced character read: Imported 3 notes. 1 character could not be stored and
    // became "?".
    if (read.Replaced)
        said.append(" ")
            .append(Counted(read.Replaced, "character", "characters"))
            .append(" could not be stored and became \"?\".");
    if (read.Split)
        said.append(" ")
            .append(Counted(read.Split, "text was", "texts were"))
            .append(" longer than a note holds and split into several notes.");
    UI().ShowMessage(said);
}

} // namespace tsy
