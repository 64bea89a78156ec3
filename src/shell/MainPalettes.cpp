// The two floating palettes as the main window drives them, and what they ask of it.
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <functional>

#include "mapwindow/Map.h"
#include "palettes/Layerctl.h"
#include "palettes/Pal.h"
#include "palettes/PaletteHost.h"
#include "palettes/Toolpal.h"
#include "palettes/ToolsHost.h"
#include "shell/Griddlg.h"
#include "shell/Main.h"
#include "shell/MainState.h"
#include "shell/UserSettings.h"
#include "world/WorldGrid.h"

namespace tsy {

namespace {

// Puts a palette at its place the first time it comes up; afterwards it stays wherever the
// user moves it.
class TFirstShowPlacer final : public QObject {
  public:
    // The palette becomes the parent and deletes the placer with itself, so the creator need not
    // keep the pointer. The position comes from a function because sizes and the main window's
    // place are settled only when the palette is shown.
    TFirstShowPlacer(QWidget& palette, std::function<QPoint()> where)
        : QObject(&palette), palette_(palette), where_(std::move(where)) {
        palette.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == &palette_ && e->type() == QEvent::Show) {
            // Removing the filter first makes this a one-time move, so later shows keep the user's
            // position.
            palette_.removeEventFilter(this);
            palette_.move(where_());
        }
        // Returning false lets the palette handle the event as usual.
        return false;
    }

  private:
    QWidget& palette_;
    std::function<QPoint()> where_;
};

// One object stands between the main window and both palettes: the window drives them through
// TPalettes, and they call back through the two host interfaces. Most calls pass straight on to
// the form or to the shared shell state.
class TMainPalettes final : public TPalettes, public TToolsHost, public TPaletteHost {
  public:
    explicit TMainPalettes(TMainForm& form) : form_(form), styles_(this, &form), tools_(*this, &form) {
        tools_.hide();
        // Both palettes start at the top right of the document area, the style palette under
        // the tools, so that neither covers the other, the menus or the maps' left edges.
        new TFirstShowPlacer(tools_, [this] { return TopRight(tools_.width(), 0); });
        new TFirstShowPlacer(styles_, [this] { return TopRight(styles_.width(), tools_.height() + Gap); });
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
    // The user closed the palette itself, so the remembered flag and the check mark in the current
    // map window are brought into line here.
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
    // Saves under the world's present file name, without asking for one.
    void SaveWorld() override { form_.SaveWorld(shell::WorldFileName); }

  private:
    static constexpr int Gap = 4;
    // Gives a global position inside the top right corner. With that corner at (1200, 100) and
    // tools 60 wide and 300 high, the tools go to (1136, 104) and a style palette 200 wide to
    // (996, 408). A negative x is raised to 0.
    QPoint TopRight(int width, int below) const {
        const QWidget* area = form_.centralWidget() ? form_.centralWidget() : &form_;
        const QPoint corner = area->mapToGlobal(QPoint(area->width(), 0));
        return {std::max(0, corner.x() - width - Gap), corner.y() + Gap + below};
    }

    // Members are initialised in this order, so form_ is set before the palettes receive a
    // reference to this object in their constructors.
    TMainForm& form_;
    TStylePalette styles_;
    TTools tools_;
};

} // namespace

// Must run before anything that shows, hides or enables the palettes, as those methods use
// palettes_ unchecked.
void TMainForm::CreatePalettes() { SetPalettes(std::make_unique<TMainPalettes>(*this)); }

bool TMainForm::ToolsShown() { return shell::ToolsShown; }
void TMainForm::SetToolsShown(bool shown) { shell::ToolsShown = shown; }
bool TMainForm::PaletteShown() { return shell::PaletteShown; }
void TMainForm::SetPaletteShown(bool shown) { shell::PaletteShown = shown; }

// Changes only the window; the remembered flag is set separately through SetToolsShown.
void TMainForm::ShowToolPalette(bool show) {
    if (show) palettes_->ShowTools();
    else palettes_->HideTools();
}

TStylePaletteLink* TMainForm::StylePalette() { return palettes_->Styles(); }

// The grid colour becomes a user setting only when the dialog is accepted; otherwise the stored
// one stays.
bool TMainForm::ExecuteGridDialog(Tworld& world) {
    if (!TGriddingDlg::Execute(world, this)) return false;
    settings::StoreGridColour(GridColour);
    return true;
}

void TMainForm::ExecuteLayerControl(TMapper* mapper) {
    if (mapper) palettes_->LayerControl(*mapper);
}

} // namespace tsy
