// Find in Notes from the main window, and the note windows it and links between notes open.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "notes/FindInNotes.h"
#include "notes/MDIEdit.h"
#include "platform/System.h"
#include "platform/qt/Text.h"
#include "shell/Main.h"
#include "shell/MainState.h"

namespace tsy {

void TMainForm::FindinNotes1Click() {
    ShowFindInNotes("");
}

void TMainForm::ShowFindInNotes(const std::string& words) {
    if (!findNotes_) findNotes_ = new TFindInNotes(*this, this);
    findNotes_->Present(FromCp1252(words));
}

TFindInNotes* TMainForm::FindInNotesWindow() const {
    return findNotes_;
}

std::vector<std::string> TMainForm::NoteLayerFiles() {
    std::vector<std::string> files;
    auto add = [&](const std::string& file) {
        if (file.empty() || !files::Exists(file)) return;
        const std::string absolute = files::Absolute(file);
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

TEditForm* TMainForm::ShowNote(const std::string& file, int32_t number) {
    const std::string absolute = files::Absolute(file);
    for (QMdiSubWindow* frame : DocumentFrames()) {
        auto* note = qobject_cast<TEditForm*>(DocumentOf(frame));
        if (!note || files::Absolute(note->Caption()) != absolute) continue;
        mdi_->setActiveSubWindow(frame);
        return note->ShowNote(number) ? note : nullptr;
    }
    shell::NoteFileName = file;
    shell::NoteNumber = static_cast<uint16_t>(number < 0 ? 0 : number);
    shell::NewNoteMode = number < 0;
    if (!Factory.NoteWindow) return nullptr;
    QWidget* w = Factory.NoteWindow(*this);
    if (!w) return nullptr;
    AddDocumentWindow(w);
    return qobject_cast<TEditForm*>(w);
}

} // namespace tsy
