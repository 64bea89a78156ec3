// The two floating palettes as the main window drives them, and what they ask of it.
#include "mapwindow/Map.h"
#include "palettes/Layerctl.h"
#include "palettes/Pal.h"
#include "palettes/PaletteHost.h"
#include "palettes/Toolpal.h"
#include "palettes/ToolsHost.h"
#include "shell/Griddlg.h"
#include "shell/Main.h"
#include "shell/MainState.h"

namespace tsy {

namespace {

class TMainPalettes final : public TPalettes, public TToolsHost, public TPaletteHost {
  public:
    explicit TMainPalettes(TMainForm& form) : form_(form), styles_(this, &form), tools_(*this, &form) {
        tools_.hide();
    }

    // TPalettes.
    bool ToolsVisible() const override { return tools_.isVisible(); }
    void ShowTools() override { tools_.show(); }
    void HideTools() override { tools_.hide(); }
    void ShowStyles() override { styles_.ShowPalette(); }
    void HideStyles() override { styles_.HidePalette(); }
    int CurrentTool() const override { return tools::Tool; }
    void EnableDrawingTools(bool enabled) override { tools_.ToolCheck(enabled); }
    TStylePaletteLink* Styles() override { return &styles_; }
    void LayerControl(TMapper& mapper) override { TLayerControl::Execute(mapper, *this); }

    // TToolsHost.
    void EndEditsInAllMapWindows() override { form_.EndEditsInAllMapWindows(); }
    bool HasDrawingLayer() override { return form_.World().DrawingLayer >= 0; }
    bool PaletteShown() const override { return shell::PaletteShown; }
    void ToolPaletteClosed() override {
        shell::ToolsShown = false;
        if (TMapper* map = form_.CurrentMapWindow()) map->SetToolsChecked(false);
    }
    TStylePaletteLink* StylePalette() override { return &styles_; }

    // TPaletteHost.
    Tworld& World() override { return form_.World(); }
    TMapper* ActiveMapWindow() override { return TMainForm::MapperOf(form_.ActiveDocument()); }
    std::vector<TMapper*> MapWindows() override { return form_.MapWindows(); }
    void SetPaletteShown(bool on) override { shell::PaletteShown = on; }
    void StylePaletteClosed() override {
        if (TMapper* map = form_.CurrentMapWindow()) map->SetPaletteChecked(false);
    }
    std::string WorldFileName() const override { return shell::WorldFileName; }
    void SaveWorld() override { form_.SaveWorld(shell::WorldFileName); }

  private:
    TMainForm& form_;
    TStylePalette styles_;
    TTools tools_;
};

} // namespace

void TMainForm::CreatePalettes() { SetPalettes(std::make_unique<TMainPalettes>(*this)); }

bool TMainForm::ToolsShown() { return shell::ToolsShown; }
void TMainForm::SetToolsShown(bool shown) { shell::ToolsShown = shown; }
bool TMainForm::PaletteShown() { return shell::PaletteShown; }
void TMainForm::SetPaletteShown(bool shown) { shell::PaletteShown = shown; }

void TMainForm::ShowToolPalette(bool show) {
    if (show) palettes_->ShowTools();
    else palettes_->HideTools();
}

TStylePaletteLink* TMainForm::StylePalette() { return palettes_->Styles(); }

bool TMainForm::ExecuteGridDialog(Tworld& world) { return TGriddingDlg::Execute(world, this); }

void TMainForm::ExecuteLayerControl(TMapper* mapper) {
    if (mapper) palettes_->LayerControl(*mapper);
}

} // namespace tsy
