#pragma once
// What the player display needs from the main window. The shell implements it; the player
// display never includes the shell's headers.
namespace tsy {

class TMapHost;
class TMapper;

class TPlayerHost {
  public:
    virtual ~TPlayerHost() = default;
    // The world, its history and its map windows.
    virtual TMapHost& MapHost() = 0;
    // The active map window, nullptr when none is.
    virtual TMapper* ActiveMapWindow() = 0;
};

} // namespace tsy
