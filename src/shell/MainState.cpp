/*
 * Defines the values that the main window's parts share, and gives them back their start values.
 * Reset repeats each initializer by hand, so a changed default has to be changed in both places.
 */
#include "shell/MainState.h"

#include "links/LinkDatabase.h"
#include "mapstore/MapObj.h"
#include "platform/System.h"
#include "player/PlayerFile.h"

namespace tsy::shell {

std::string WorldFileName;
bool ToolsShown = true;
bool PaletteShown = true;
std::unique_ptr<TMapObj> ClipObject;
std::vector<TTempWorld> TempWorldFiles;
std::unique_ptr<TLinkObj> PendingLink;
std::string NoteFileName;
uint16_t NoteNumber = 0;
bool NewNoteMode = false;
int DrawGridStep = 6;

void Reset() {
    WorldFileName.clear();
    ToolsShown = true;
    PaletteShown = true;
    ClipObject.reset();
    TempWorldFiles.clear();
    PendingLink.reset();
    NoteFileName.clear();
    NoteNumber = 0;
    NewNoteMode = false;
    DrawGridStep = 6;
}

void DeleteTempWorldFiles() {
    for (const TTempWorld& temp : TempWorldFiles) {
        // A temporary world has a player file whose name is derived from its own, so the two are
        // deleted together.
        files::Delete(temp.File);
        files::Delete(PlayerFileName(temp.File));
    }
    TempWorldFiles.clear();
}

} // namespace tsy::shell
