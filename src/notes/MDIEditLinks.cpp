// Going from note to note by number: what Find in Notes and links between notes ask of the
// note window.
#include "notes/MDIEdit.h"

namespace tsy {

bool TEditForm::ShowNote(int32_t number) {
    if (number >= 0 && !NewNoteMode && number == NoteNumber) return true;
    if (!CloseQuery()) return false;
    NewNoteMode = number < 0;
    if (number >= 0) NoteNumber = static_cast<uint16_t>(number);
    Load();
    return true;
}

} // namespace tsy
