#pragma once
// What the tool palette needs from the main window, which holds the map windows.
namespace tsy {

class TStylePaletteLink;

class TToolsHost {
  public:
    virtual ~TToolsHost() = default;
    // In every map window: the node popup disarmed, the selection and the join mark dropped,
    // node editing left with its edits saved (TMapper::EndToolWork).
    virtual void EndEditsInAllMapWindows() = 0;
    // The world has a drawing layer (DrawingLayer >= 0).
    virtual bool HasDrawingLayer() = 0;
    // The user wants the style palette shown with the tools.
    virtual bool PaletteShown() const = 0;
    // The palette was closed with its close box: ToolsShown becomes false and the active
    // map window's Show Tools item loses its check mark.
    virtual void ToolPaletteClosed() = 0;
    // The style palette, nullptr while there is none.
    virtual TStylePaletteLink* StylePalette() = 0;
};

} // namespace tsy
