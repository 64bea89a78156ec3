// Levels and window switches: up, down, go to a level, the extra level, hot spots, player
// view, the world grid, the palettes and the layer control.
#include <QAction>
#include <QMenu>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "mapwindow/Map.h"
#include "mapwindow/MapHost.h"
#include "mapwindow/ToolState.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "world/World.h"

namespace tsy {

namespace {

// The whole text as an integer, surrounding blanks allowed; false for anything else.
bool ParseInteger(const std::string& text, long& value) {
    // The range b to e is narrowed from both ends: " 12 " gives b = 1 and e = 3, hence "12".
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    // Blank text is refused here, because strtol would read an empty string as 0 and its end
    // pointer would pass the test below.
    if (b == e) return false;
    const std::string t = text.substr(b, e - b);
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older ERANGE would
    // otherwise be mistaken for a new one.
    errno = 0;
    const long v = std::strtol(t.c_str(), &end, 10);
    // The end pointer must reach the end of the text: "12x" stops at the x and is refused. On
    // failure value is left untouched.
    if (errno == ERANGE || end != t.c_str() + t.size()) return false;
    value = v;
    return true;
}

} // namespace

void TMapper::CreateLevelItems() {
    viewMenu_->addSeparator();
    QAction* grid = viewMenu_->addAction("&Grid...");
    grid->setObjectName("Grid1");
    connect(grid, &QAction::triggered, this, [this] { Grid1Click(); });
    showToolsAct_ = viewMenu_->addAction("Show &Tools");
    showPaletteAct_ = viewMenu_->addAction("Show P&alette");
    hotSpotsAct_ = viewMenu_->addAction("Show &Hot Spots");
    // Show Drawing Grid keeps its place; Player View follows it.
    viewMenu_->addAction(drawingGridAct_);
    playerViewAct_ = viewMenu_->addAction("Pla&yer View");
    markGMAct_ = viewMenu_->addAction("&Mark GM-only");
    markGMAct_->setObjectName("MarkGMOnly1");
    markGMAct_->setCheckable(true);
    markGMAct_->setChecked(true);
    connect(markGMAct_, &QAction::triggered, this, [this] { InvalidateAll(); });
    CreateSnapItem();
    for (QAction* a : {showToolsAct_, showPaletteAct_, hotSpotsAct_, playerViewAct_}) a->setCheckable(true);
    showToolsAct_->setObjectName("ShowTools1");
    showPaletteAct_->setObjectName("ShowPalette1");
    hotSpotsAct_->setObjectName("ShowHotSpots1");
    playerViewAct_->setObjectName("PlayerView1");
    showToolsAct_->setChecked(true);
    showPaletteAct_->setChecked(true);
    connect(showToolsAct_, &QAction::triggered, this, [this](bool on) {
        host_.SetToolsShown(on);
        host_.ShowToolPalette(on);
    });
    connect(showPaletteAct_, &QAction::triggered, this, [this](bool on) {
        host_.SetPaletteShown(on);
        TStylePaletteLink* styles = host_.StylePalette();
        if (!styles) return;
        // Asked for in so many words, the palette comes up whatever the tool.
        if (on) styles->ShowPalette();
        else styles->HidePalette();
    });
    // The tick tells whether the palette is up: a tool, its close box or another window may
    // have hidden it since.
    connect(viewMenu_, &QMenu::aboutToShow, this, [this] {
        if (const TStylePaletteLink* styles = host_.StylePalette()) showPaletteAct_->setChecked(styles->PaletteVisible());
    });
    connect(hotSpotsAct_, &QAction::triggered, this, [this](bool on) {
        HotSpotsOn = on;
        InvalidateAll();
    });
    connect(playerViewAct_, &QAction::triggered, this, [this](bool on) {
        PlayerViewOn = on;
        InvalidateAll();
    });

    QAction* first = importAct_;
    // The main window's speed buttons find the commands by these names.
    auto add = [&](const char* name, const char* caption, void (TMapper::*command)()) {
        QAction* a = new QAction(caption, layerMenu_);
        a->setObjectName(name);
        layerMenu_->insertAction(first, a);
        connect(a, &QAction::triggered, this, [this, command] { (this->*command)(); });
        return a;
    };
    add("UpLevel1", "&Up Level", &TMapper::UpLevel1Click);
    add("DownLevel1", "&Down Level", &TMapper::DownLevel1Click);
    add("GotoLevel1", "&Goto Level...", &TMapper::GotoLevel1Click);
    add("DisplayExtraLevel1", "Display &extra level...", &TMapper::DisplayExtraLevel1Click);
    layerControlAct_ = add("LayerControl1", "Layer &Control", &TMapper::LayerControl1Click);
    layerMenu_->insertSeparator(first);
}

// The one path for Up, Down and Goto. The same level returns at once and keeps the selection and
// the extra level; a new level sets the extra level equal to it, so an extra level chosen earlier
// does not carry over.
void TMapper::SetLevel(int level) {
    if (level == View.Level) return;
    View.Level = static_cast<int8_t>(level);
    ExtraLevel = View.Level;
    CurrentLevel = View.Level;
    // The selection belongs to the old level; node edits are saved first.
    EndToolWork();
    Selected = false;
    JoinMarked = false;
    UpdateCaption();
    InvalidateAll();
}

void TMapper::UpLevel1Click() {
    // Levels run from -127 to 127, the same range AskLevel enforces. Stopping here keeps the 8-bit
    // level from wrapping round.
    if (View.Level == 127) return;
    SetLevel(View.Level + 1);
}

void TMapper::DownLevel1Click() {
    // At -127 this stops; from -126 one last step down is still allowed.
    if (View.Level < -126) return;
    SetLevel(View.Level - 1);
}

// Returns false only on Cancel. Text that is no integer counts as the current level, so at level 3
// "abc" gives 3 and true, while "200" throws ERangeError. level is written only on success.
bool TMapper::AskLevel(const std::string& caption, const std::string& prompt, int maxLength, int& level) {
    std::string text = std::to_string(View.Level);
    if (!UI().InputQuery(caption, prompt, text, maxLength)) return false;
    long v = View.Level;
    if (!ParseInteger(text, v)) v = View.Level;
    if (v < -127 || v > 127) throw ERangeError();
    level = static_cast<int>(v);
    return true;
}

void TMapper::GotoLevel1Click() {
    int level = 0;
    // An unreadable entry comes back as the current level, which SetLevel ignores.
    if (AskLevel("Change Level", "Enter new level", 3, level)) SetLevel(level);
}

void TMapper::DisplayExtraLevel1Click() {
    int level = 0;
    if (!AskLevel("Add/change Display Level", "Enter extra level to display", 4, level)) return;
    // Changes only what is displayed in addition: View.Level, the selection and the join mark
    // stay. The cast loses nothing, since AskLevel has checked the range.
    ExtraLevel = static_cast<int8_t>(level);
    InvalidateAll();
}

void TMapper::LayerControl1Click() { host_.ExecuteLayerControl(this); }

void TMapper::Grid1Click() {
    // The answer is not used, so the map is repainted after Cancel as well.
    host_.ExecuteGridDialog(World());
    InvalidateAll();
}

// trigger flips the check mark and runs the connected handler, just as a click in the menu does.
void TMapper::ShowTools1Click() { showToolsAct_->trigger(); }
void TMapper::ShowPalette1Click() { showPaletteAct_->trigger(); }
void TMapper::ShowHotSpots1Click() { hotSpotsAct_->trigger(); }
void TMapper::PlayerView1Click() { playerViewAct_->trigger(); }

// Only moves the check mark to match a state changed elsewhere. Unlike trigger, it does not run
// the handler, so the host is not called back.
void TMapper::SetToolsChecked(bool on) { showToolsAct_->setChecked(on); }
void TMapper::SetPaletteChecked(bool on) { showPaletteAct_->setChecked(on); }

} // namespace tsy
