#pragma once
// The world file (".wld"): signature, world record with the layer entries, and the list of
// open document windows. Windows take part through two small interfaces, so the world knows
// no window class: a document window describes itself as a TWindowData, and the main window
// (the host) lists, closes and creates them.
#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "mapstore/Types.h"
#include "world/World.h"

namespace tsy {

class TValueReader;
class TValueWriter;

// Class names of the document windows in the world file.
inline constexpr const char* MapperClassName = "TMapper";
inline constexpr const char* EditFormClassName = "TEditForm";
inline constexpr const char* ImagerClassName = "TImager";

// Placement in pixels of the main window's client area.
struct TWindowPlacement {
    int16_t State = 0; // 0 normal, 1 minimised, 2 maximised
    int16_t Height = 0;
    int16_t Width = 0;
    int16_t Left = 0;
    int16_t Top = 0;
    bool operator==(const TWindowPlacement&) const = default;
};

// "TMapper": the view (ScaleNum and ScaleDen positive) and the displayed MapLayers entries
// (bit i of byte i div 8 for entry i).
struct TMapWindowData {
    TViewTransform View;
    std::array<uint8_t, 32> DisplayedLayers{};
    bool operator==(const TMapWindowData&) const = default;
};
// "TEditForm": the note layer's file name (its caption) and the note shown.
struct TNoteWindowData {
    std::string FileName;
    uint16_t NoteNumber = 0;
    bool operator==(const TNoteWindowData&) const = default;
};
// "TImager": the picture's file name (its caption).
struct TImageWindowData {
    std::string FileName;
    bool operator==(const TImageWindowData&) const = default;
};
using TWindowData = std::variant<TMapWindowData, TNoteWindowData, TImageWindowData>;

// "TMapper", "TEditForm" or "TImager" for the data's alternative.
const char* WindowClassName(const TWindowData& data);

// A document window as the world file sees it.
class TWorldWindow {
  public:
    virtual ~TWorldWindow() = default;
    // The window's own state for saving. A map window saves through SaveViewState, which
    // also makes the saved view its OrigView.
    virtual TWindowData SaveWindowData() = 0;
    virtual TWindowPlacement WindowPlacement() const = 0;
    // Sets the state first, then left, top, width and height together.
    virtual void SetWindowPlacement(const TWindowPlacement& p) = 0;
};

// The main window as the world file sees it.
class TWorldWindowHost {
  public:
    virtual ~TWorldWindowHost() = default;
    // The document windows in child order, front-most first.
    virtual std::vector<TWorldWindow*> DocumentWindows() = 0;
    // Closes every document window as if the user had closed it.
    virtual void CloseDocumentWindows() = 0;
    // Makes a window from the file's data: a map window as a new window loaded with
    // LoadViewState (its Level becomes CurrentLevel, the view its OrigView) and its caption
    // updated; a note window on that file and note in browse mode; an image window with
    // the file as caption and its picture loaded. The new window comes in front of the
    // others. nullptr when no window was made.
    virtual TWorldWindow* CreateDocumentWindow(const TWindowData& data) = 0;
};

// The window list: each window's class name, own data and placement.
void WriteWindowList(TValueWriter& w, const std::vector<TWorldWindow*>& windows,
                     const std::string& worldDir = "");
// Reads the whole window list, then creates the windows through host (may be null: entries
// are only read) from the back-most to the front-most, each placed after it is made. An
// unknown class name ends the read with "Invalid property value", values outside their
// fields' ranges with "Range check error", a cut list with "Stream read error"; the windows
// of the entries read whole before the fault are made before the error goes on. A window
// whose file cannot be read is not made, and report says why.
void ReadWindowList(TValueReader& r, TWorldWindowHost* host, TOpenReport& report);

// Writes the world and host's windows (none without a host). The file is replaced only
// after the whole new file is written and flushed; a failure leaves the old file as it was
// ("Stream write error"). Where no file can be made beside it (a read-only folder), the
// file is written in place, or "Cannot create file NAME" when it cannot be.
void SaveWorldFile(const std::string& fileName, const Tworld& world, TWorldWindowHost* host);
// Replaces world and host's windows with those of the file and returns the name it was
// opened under (resolved through the search path). Sets LayerSearchPath first. The current
// world is kept when the file cannot be opened or has a wrong signature ("Cannot open file
// NAME", "Invalid stream format"); later failures keep what was read so far. Errors name the
// world file. Layers and windows whose files are missing or cannot be read are left out and
// named in one warning at the end.
std::string OpenWorldFile(const std::string& fileName, Tworld& world, TWorldWindowHost* host);

} // namespace tsy
