#pragma once
// What later parts of the program plug into the main window: the two floating palettes and
// the makers of note and image windows. Until they are plugged in, the defaults do nothing.
#include <functional>
#include <string>

class QWidget;

namespace tsy {

class TMainForm;
class TMapper;
class TStylePaletteLink;

// The tool palette and the style palette as the main window drives them.
class TPalettes {
  public:
    virtual ~TPalettes() = default;
    virtual bool ToolsVisible() const { return false; }
    virtual void ShowTools() {}
    virtual void HideTools() {}
    virtual void ShowStyles() {}
    virtual void HideStyles() {}
    // The tool palette's current tool number.
    virtual int CurrentTool() const { return 0; }
    // The drawing tools are usable only while the world has a drawing layer.
    virtual void EnableDrawingTools(bool /*enabled*/) {}
    // The style palette as tool choices and selections drive it; nullptr when there is none.
    virtual TStylePaletteLink* Styles() { return nullptr; }
    // The layer control dialog on a map window, modal.
    virtual void LayerControl(TMapper& /*mapper*/) {}
};

// Makers of the document windows that live outside the shell. Each returns the window's
// widget, which the main window puts into a document frame of its own; the widget is also a
// TWorldWindow so that it is saved with the world. A maker that is not set makes nothing.
// The main window tells window kinds apart by class: "tsy::TMapper", "tsy::TEditForm",
// "tsy::TImager" (QObject::inherits).
struct TDocumentFactory {
    // A note window started from shell::NoteFileName, NoteNumber and NewNoteMode.
    std::function<QWidget*(TMainForm& form)> NoteWindow;
    // An image window with fileName as caption and its picture loaded.
    std::function<QWidget*(TMainForm& form, const std::string& fileName)> ImageWindow;
    // Prints the note shown in a note window.
    std::function<void(QWidget* noteWindow)> PrintNote;
};

// A document window that may refuse to close (a note window whose save question is
// cancelled) declares Q_INVOKABLE bool CloseQuery(). New World and Open World ask every
// window first; when all agree they close them, with the dynamic property "CloseQueried"
// set to true, so that the window does not ask again.
inline constexpr const char* CloseQueryMethod = "CloseQuery()";
inline constexpr const char* CloseQueriedProperty = "CloseQueried";

} // namespace tsy
