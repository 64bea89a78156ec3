#pragma once
// What a map window needs from the main window. The shell implements it; the map window
// never includes the shell's headers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapstore/MapObj.h"

namespace tsy {

class THistory;
class TLinkObj;
class TMapExtension;
class TMapper;
class Tworld;
class TStylePaletteLink;
struct TFractalSettings;
struct TRescale;
struct TPictureExport;
struct TMapPrint;

// An open note window as the link commands see it.
struct TNoteWindowInfo {
    std::string Caption; // the note layer's block file
    uint16_t NoteNumber = 0;
    std::string Topic; // the topic field's text (Windows-1252)
    bool NewNote = false; // an unsaved new note, with no number of its own yet
};

class TMapHost {
  public:
    virtual ~TMapHost() = default;

    // The one world of the program.
    virtual Tworld& World() = 0;
    // The File menu's Back Jump; Previous View runs it when a window has no previous view.
    virtual void PerformBackJump() = 0;

    // The window became the active document window (it has already set CurrentLevel).
    virtual void MapperActivated(TMapper* /*mapper*/) {}
    // Another window became active; the window has finished any gesture under way.
    virtual void MapperDeactivated(TMapper* /*mapper*/) {}
    // The window is being destroyed; the host drops every reference to it.
    virtual void MapperClosed(TMapper* /*mapper*/) {}

    // --- Tools and levels ---
    // The Options menu's "Name Objects as created" check mark.
    virtual bool NameObjectsOnCreate() { return false; }
    // Whether the user wants the tool palette and the style palette shown with a map window.
    virtual bool ToolsShown() { return true; }
    virtual void SetToolsShown(bool /*shown*/) {}
    virtual bool PaletteShown() { return true; }
    virtual void SetPaletteShown(bool /*shown*/) {}
    // Shows or hides the tool palette.
    virtual void ShowToolPalette(bool /*show*/) {}
    // The style palette, nullptr while there is none.
    virtual TStylePaletteLink* StylePalette() { return nullptr; }
    // The world grid dialog on the world; true after OK.
    virtual bool ExecuteGridDialog(Tworld& /*world*/) { return false; }
    // The layer control dialog, modal; afterwards the host repaints every map window and
    // updates its caption.
    virtual void ExecuteLayerControl(TMapper* /*mapper*/) {}

    // The object clipboard every map window shares.
    virtual std::unique_ptr<TMapObj>& ClipObject() { return clipObject_; }
    // The layer file the clipboard object came from ("" for a piece made by Copy): its
    // links live in that layer's link file.
    std::string& ClipObjectLayer() { return clipLayer_; }
    // The fractal parameters dialog on s; true after OK with the values taken back.
    virtual bool ExecuteFractalDialog(TFractalSettings& /*s*/) { return false; }
    // The rescale dialog on r (user units); true after OK with the values taken back.
    virtual bool ExecuteRescaleDialog(TRescale& /*r*/, const std::string& /*unit*/) { return false; }
    // The print dialog for a map window on p, scales in unit; true after OK with the choices
    // taken back.
    virtual bool ExecutePrintDialog(TMapPrint& /*p*/, const std::string& /*unit*/) { return false; }
    // The picture export dialog on e; true after OK with the choices taken back.
    virtual bool ExecutePictureExportDialog(TPictureExport& /*e*/) { return false; }
    // Repaints every map window (the layer files changed under them).
    virtual void RepaintMapWindows() {}
    // MapLayers entry layer is about to be packed, which renumbers its objects: every map
    // window drops its selection and join mark in it, saving pending edits first.
    virtual void DropSelectionsInLayer(int /*layer*/) {}

    // --- Edit history ---
    // The world's history that every map window records its changes in; nullptr while none
    // is kept.
    virtual THistory* History() { return nullptr; }
    // Undoes (or redoes) the world's last step wherever it was made: pending node edits are
    // saved first, and every window drops its selection and repaints.
    virtual void TakeBackStep(bool /*redo*/) {}

    // --- Player display ---
    // The fog tools, the marks drawn over the map and the word of its changes; nullptr
    // while nothing lies over the map windows.
    virtual TMapExtension* MapExtension() { return nullptr; }

    // The open map windows and note windows, front-most first.
    virtual std::vector<TMapper*> OpenMapWindows() { return {}; }
    virtual std::vector<TNoteWindowInfo> OpenNoteWindows() { return {}; }
    // Puts a copy of link into the pending-link slot and posts the follow-link message, so
    // the link is followed after the double click's handling has ended.
    virtual void PostFollowLink(const TLinkObj& /*link*/) {}

    // A chooser of entries with one selected; the chosen index, -1 after Cancel.
    virtual int ChooseFromList(const std::string& /*caption*/, const std::string& /*prompt*/,
                               const std::vector<std::string>& /*entries*/, int /*selected*/) {
        return -1;
    }
    // The same chooser with a line over the list that narrows it to the entries holding
    // every word typed; the first `kept` entries stay listed whatever is typed.
    virtual int ChooseNarrowing(const std::string& caption, const std::string& prompt,
                                const std::vector<std::string>& entries, int selected, int /*kept*/) {
        return ChooseFromList(caption, prompt, entries, selected);
    }

    // The note layers of the world and of open note windows (block files), each once.
    virtual std::vector<std::string> NoteLayerFiles() { return {}; }
    // Shows a stored note in front: the window already showing it, else a new one.
    virtual void PresentNote(const std::string& /*file*/, uint16_t /*number*/) {}

  private:
    std::unique_ptr<TMapObj> clipObject_;
    std::string clipLayer_;
};

} // namespace tsy
