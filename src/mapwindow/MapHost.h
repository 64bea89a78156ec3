#pragma once
// What a map window needs from the main window. The shell implements it; the map window
// never includes the shell's headers.
#include <string>

namespace tsy {

class TMapper;
class Tworld;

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
};

} // namespace tsy
