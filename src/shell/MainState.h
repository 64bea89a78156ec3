#pragma once
// Program-wide values the main window owns: the current world file, whether the palettes
// come up with a map window, the object clipboard, the temporary worlds of Back Jump, the
// pending link and the start parameters of the next note window.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tsy {

class TMapObj;
class TLinkObj;

namespace shell {

// File of the current world, up to 79 characters; the proposal of Save World As.
extern std::string WorldFileName;
// Show the tool palette when a map window becomes active, and the style palette with it.
extern bool ToolsShown;
extern bool PaletteShown;
// The map windows' Cut, Copy and Paste object; freed at shutdown.
extern std::unique_ptr<TMapObj> ClipObject;
// A world saved before following a link to another world, and what it was called.
struct TTempWorld {
    std::string File;            // the temporary world file
    std::string WorldFileName;   // the world's own file name, "" when it had none
    std::string LayerSearchPath; // the search path its layers were found by
    bool Changed = false;        // it held changes its own file does not
};
// The temporary worlds of Back Jump, oldest first.
extern std::vector<TTempWorld> TempWorldFiles;
// The link a map window chose; the main window follows and frees it.
extern std::unique_ptr<TLinkObj> PendingLink;
// Set by every command just before it opens a note window.
extern std::string NoteFileName;
extern uint16_t NoteNumber;
extern bool NewNoteMode;
// The pixel step of the map windows' snap grid.
extern int DrawGridStep;

// The start values; tests call it between cases.
void Reset();
// Deletes every file of TempWorldFiles and empties the list.
void DeleteTempWorldFiles();

} // namespace shell
} // namespace tsy
