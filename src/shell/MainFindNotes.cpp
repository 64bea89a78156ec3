// Find in Notes from the main window, and the note windows it and links between notes open.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "notes/FindInNotes.h"
#include "notes/MDIEdit.h"
#include "notes/NoteStore.h"
#include "platform/Dialogs.h"
#include "platform/System.h"
#include "platform/qt/Text.h"
#include "shell/Main.h"
#include "shell/MainState.h"

namespace tsy {

void TMainForm::FindinNotes1Click() {
    ShowFindInNotes("");
}

void TMainForm::ShowFindInNotes(const std::string& words) {
    // The pointer is a QPointer, so it reads null again once the window has been destroyed and a
    // fresh one is made here; until then the same window is reused.
    if (!findNotes_) findNotes_ = new TFindInNotes(*this, this);
    findNotes_->Present(FromCp1252(words));
}

TFindInNotes* TMainForm::FindInNotesWindow() const {
    return findNotes_;
}

// Collects the world's note layers first, then the files of open note windows, so a note file open
// outside the world is listed too.
std::vector<std::string> TMainForm::NoteLayerFiles() {
    std::vector<std::string> files;
    auto add = [&](const std::string& file) {
        if (file.empty() || !files::Exists(file)) return;
        const std::string absolute = files::Absolute(file);
        // Absolute paths are compared, so a relative and a full spelling of one file give one
        // entry, in the spelling met first.
        for (const std::string& f : files)
            if (files::Absolute(f) == absolute) return;
        files.push_back(file);
    };
    for (int i = 0; i < world_.OtherLayers.Count(); ++i)
        if (world_.OtherLayers.Objects(i)->Kind == lkNote)
            add(ResolveLayerFile(world_.OtherLayers.Strings(i)));
    for (const TNoteWindowInfo& note : OpenNoteWindows())
        add(note.Caption);
    return files;
}

// Reuses the front-most window on this file, whichever note it shows.
TEditForm* TMainForm::ShowNote(const std::string& file, int32_t number) {
    const std::string absolute = files::Absolute(file);
    for (QMdiSubWindow* frame : DocumentFrames()) {
        auto* note = qobject_cast<TEditForm*>(DocumentOf(frame));
        if (!note || files::Absolute(note->Caption()) != absolute) continue;
        mdi_->setActiveSubWindow(frame);
        // The window has already come to the front, even when the result is nullptr.
        return note->ShowNote(number) ? note : nullptr;
    }
    shell::NoteFileName = file;
    // A negative number asks for a new note: -1 gives note number 0 with NewNoteMode true. The
    // maker reads these three values, so they are set before it runs.
    shell::NoteNumber = static_cast<uint16_t>(number < 0 ? 0 : number);
    shell::NewNoteMode = number < 0;
    if (!Factory.NoteWindow) return nullptr;
    QWidget* w = Factory.NoteWindow(*this);
    if (!w) return nullptr;
    AddDocumentWindow(w);
    return qobject_cast<TEditForm*>(w);
}

// Stricter than ShowNote: only a window already on this very note is reused, so a window showing
// another note of the file stays as it is.
void TMainForm::PresentNote(const std::string& file, uint16_t number) {
    const std::string absolute = files::Absolute(file);
    for (QMdiSubWindow* frame : DocumentFrames())
        if (auto* note = qobject_cast<TEditForm*>(DocumentOf(frame));
            note && !note->NewNoteMode && note->NoteNumber == number && files::Absolute(note->Caption()) == absolute) {
            if (frame->isMinimized()) frame->showNormal();
            mdi_->setActiveSubWindow(frame);
            return;
        }
    shell::NoteFileName = file;
    shell::NoteNumber = number;
    shell::NewNoteMode = false;
    ShowNoteWindow();
}

void TMainForm::Note1Click() {
    const std::vector<std::string> layers = NoteLayerFiles();
    if (layers.empty()) {
        UI().ShowMessage("The world has no note layer. Add one with File > New Layer or Add Layer to World.");
        return;
    }
    int k = 0;
    if (layers.size() > 1) {
        // With a single layer k stays 0 and nothing is asked.
        k = ChooseFromList("NEW WINDOW", "Select note layer", layers, 0);
        if (k < 0 || k >= static_cast<int>(layers.size())) return;
    }
    const std::vector<NoteTopic> notes = ReadTopics(layers[k]);
    shell::NoteFileName = layers[k];
    // An empty layer starts a new note instead of showing its first one.
    shell::NoteNumber = notes.empty() ? 0 : notes.front().Number;
    shell::NewNoteMode = notes.empty();
    ShowNoteWindow();
}

} // namespace tsy
