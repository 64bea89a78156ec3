#pragma once
// What a note window needs from the main window. The shell implements it; the note window
// never includes the shell's headers.
#include <cstdint>
#include <string>
#include <vector>

namespace tsy {

class TEditForm;
class Tworld;

// The main window's File commands that the note window's File menu carries as well, so that
// they work while a note window's File menu stands in for the main window's.
enum class TNoteFileCommand {
    NewWorld,
    OpenWorld,
    SaveWorldAs,
    AddLayer,
    NewLayer,
    RemoveLayer,
    PrintSetup,
    Exit,
    SaveWorld,
};

class TNoteHost {
  public:
    virtual ~TNoteHost() = default;

    // The one world of the program.
    virtual Tworld& World() = 0;

    // Runs the main window's own command, inside its error guard, as its File menu would.
    virtual void RunFileCommand(TNoteFileCommand command) = 0;
    // Whether the main window's File menu would enable the command now (asked each time the
    // note window's File menu opens).
    virtual bool FileCommandEnabled(TNoteFileCommand /*command*/) { return true; }

    // The layer chooser with caption, prompt and entries (Windows-1252), entry `selected`
    // chosen at first (-1: none). The chosen entry's index after OK, -1 after Cancel.
    virtual int ChooseFromList(const std::string& caption, const std::string& prompt,
                               const std::vector<std::string>& entries, int selected) = 0;

    // The note layers Find in Notes searches: the world's and those of open note windows.
    virtual std::vector<std::string> NoteLayerFiles() { return {}; }
    // Shows note number of a layer in a note window (a new note when number is -1): the
    // window already on that layer when there is one (after its close question), else a new
    // one. nullptr when the user cancelled or there is no window.
    virtual TEditForm* ShowNote(const std::string& /*file*/, int32_t /*number*/) { return nullptr; }
    // Find in Notes in front, with words (Windows-1252) to look for ("" keeps the last).
    virtual void ShowFindInNotes(const std::string& /*words*/) {}

    // The window is being destroyed; the host drops every reference to it.
    virtual void NoteWindowClosed(TEditForm* /*form*/) {}
};

} // namespace tsy
