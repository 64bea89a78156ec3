#pragma once
// What lies over a map window from outside it: tools the window does not know itself (the
// fog tools), marks drawn over the map where it was painted, and word of every change of
// the window's picture. The player display implements it; the window gets it from its host.
#include "mapstore/Types.h"
#include "mapwindow/Input.h"
#include "mapwindow/ToolState.h"
#include "platform/Canvas.h"

class QMenu;

namespace tsy {

class TMapper;

class TMapExtension {
  public:
    virtual ~TMapExtension() = default;
    // The tool is the extension's: the window's mouse events go to it (window pixels).
    virtual bool HandlesTool(TToolCode /*tool*/) const { return false; }
    virtual void MouseDown(TMapper&, TMouseButton, TShiftState, int /*x*/, int /*y*/) {}
    virtual void MouseMove(TMapper&, TShiftState, int /*x*/, int /*y*/) {}
    virtual void MouseUp(TMapper&, TMouseButton, TShiftState, int /*x*/, int /*y*/) {}
    virtual void DoubleClick(TMapper&) {}
    // A key while the tool is the extension's; true when it used the key.
    virtual bool KeyDown(TMapper&, uint16_t /*key*/) { return false; }
    // Drawn over rect of the window's surface right after the map was painted there.
    virtual void PaintOver(TMapper&, Canvas&, const ScreenRect& /*rect*/) {}
    // Window pixels r were marked for repainting: the map or the window's view changed.
    virtual void Invalidated(TMapper&, const ScreenRect& /*r*/) {}
    // Items of the extension's own in the window's View menu.
    virtual void AddViewItems(TMapper&, QMenu* /*view*/) {}
};

} // namespace tsy
