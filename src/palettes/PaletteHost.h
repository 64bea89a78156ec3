#pragma once
// What the style palette and the layer control dialog need from the main window. The shell
// implements it; the palettes never include the shell's headers.
#include <string>
#include <vector>

namespace tsy {

class TMapper;
class Tworld;

class TPaletteHost {
  public:
    virtual ~TPaletteHost() = default;

    // The one world of the program.
    virtual Tworld& World() = 0;
    // The active map window, whose selection the style palette restyles; nullptr when none.
    virtual TMapper* ActiveMapWindow() = 0;
    // Every open map window.
    virtual std::vector<TMapper*> MapWindows() = 0;

    // Whether the user wants the style palette with the drawing tools.
    virtual bool PaletteShown() const = 0;
    virtual void SetPaletteShown(bool on) = 0;
    // The style palette was closed with its close box: the active map window's Show Palette
    // item loses its check mark (the wish itself stays).
    virtual void StylePaletteClosed() {}

    // The file the world was opened from or last saved to; "" for a world never saved.
    virtual std::string WorldFileName() const = 0;
    // Saves the world to WorldFileName.
    virtual void SaveWorld() = 0;
};

} // namespace tsy
