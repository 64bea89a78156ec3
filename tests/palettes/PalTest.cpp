// The style palette: pages following tools and selections, controls loading CurrentStyle, each
// change going into CurrentStyle and restyling the selected object in its layer file.
#include "palettes/Pal.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>
#include <filesystem>
#include <gtest/gtest.h>

#include "controls/Pgsctls.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/Map.h"
#include "mapwindow/ToolState.h"
#include "palettes/IconCtls.h"
#include "palettes/PaletteHost.h"
#include "palettes/Toolpal.h"
#include "palettes/ToolsHost.h"
#include "platform/RecordingCanvas.h"
#include "platform/System.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/ImageCanvas.h"
#include "platform/qt/QtServices.h"
#include "support/GuiDriver.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "mapwindow/MapTestHost.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;

// Stands in for the application around the palette: a world passed in by reference, one settable
// map window and the stored wish to have the palette shown. Both shown and closed are plain
// fields, so a test can see separately whether the palette was closed and whether the wish
// changed.
class PalHost final : public TPaletteHost {
  public:
    explicit PalHost(Tworld& w) : world(w) {}
    Tworld& world;
    TMapper* active = nullptr;
    bool shown = true;
    int closed = 0;
    Tworld& World() override { return world; }
    TMapper* ActiveMapWindow() override { return active; }
    // Follows active: a null pointer gives an empty list, so setting active to nullptr takes away
    // both the active window and the window list at once.
    std::vector<TMapper*> MapWindows() override { return active ? std::vector<TMapper*>{active} : std::vector<TMapper*>{}; }
    bool PaletteShown() const override { return shown; }
    void SetPaletteShown(bool on) override { shown = on; }
    void StylePaletteClosed() override { ++closed; }
    std::string WorldFileName() const override { return ""; }
    void SaveWorld() override {}
};

// Selects entry index of layer as the select tool does: the object read, its extent in world
// units for the view, its rectangle on screen.
void Select(TMapper& m, int16_t layer, uint16_t index) {
    // The layer's string is its file path, so the object comes from the same file that the palette
    // later rewrites. ASSERT_TRUE needs a function returning void, which is why the helper hands
    // nothing back; on failure it leaves the map's old selection untouched.
    TMapDatabase db(m.World().MapLayers.Strings(layer), TMapDatabase::OpenMode::ReadOnly);
    std::unique_ptr<TMapObj> obj;
    ASSERT_TRUE(db.LoadObject(index, obj));
    db.Close();
    // Must come before the rectangle is worked out, because SelRect is taken from the scaled
    // bounds. With the fixture's view of 1 to 100, a left edge at 2000 lands on screen x 20.
    obj->ScaleExtent(m.View);
    const TLongRect& b = obj->Entry.Bounds;
    const ScreenPoint tl = WorldToScreen(b.Left - m.View.OriginX, b.Top - m.View.OriginY, m.View);
    const ScreenPoint br = WorldToScreen(b.Right - m.View.OriginX, b.Bottom - m.View.OriginY, m.View);
    m.SelRect = {tl.x, tl.y, br.x, br.y};
    m.SelNameRect = {};
    m.SelLayer = layer;
    m.SelIndex = index;
    // The reference b points into the object, not into the pointer, so moving ownership to the map
    // leaves it valid. From here the map owns the object, and the palette may replace it with one
    // of another class.
    m.SelObject = std::move(obj);
    m.Selected = true;
}

// Reads the object afresh from the file, so a test sees what was really written and not the copy
// in SelObject. ScaleExtent is not called, so Bounds are as stored. It uses EXPECT_TRUE, not
// ASSERT_TRUE, because it returns a value; a failed load is reported and the caller goes on with
// whatever obj holds.
std::unique_ptr<TMapObj> Stored(const std::string& file, uint16_t index) {
    TMapDatabase db(file, TMapDatabase::OpenMode::ReadOnly);
    std::unique_ptr<TMapObj> obj;
    EXPECT_TRUE(db.LoadObject(index, obj));
    db.Close();
    return obj;
}

// Sends a press and a release to the middle of the cell. sendEvent delivers synchronously, so
// CurrentStyle and the layer file can be checked as soon as this returns, with no event loop
// running.
void ClickCell(TColourGrid& g, int cell) {
    const QPoint p = g.CellRect(cell).center();
    QMouseEvent press(QEvent::MouseButtonPress, p, g.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&g, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, g.mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&g, &release);
}

// Sends characters as key events with key code 0, so the widget has only the text to go by. The
// press goes to the widget itself, the release to its focus proxy if it has one. No focus or
// active window is needed.
void Type(QWidget& w, const QString& text) {
    QWidget* target = w.focusProxy() ? w.focusProxy() : &w;
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

// The user picks entry i of a list.
void Choose(QComboBox& list, int i) {
    // Qt emits activated only when a user picks an entry, not when the index is set from code, so
    // the signal is emitted by hand. The index is set first so that a slot reading currentIndex
    // sees the new entry.
    list.setCurrentIndex(i);
    emit list.activated(i);
}

// Gives every test a fresh program folder, one empty layer file, a map window on it and a palette.
// The current style and the tool state are global, so they are reset both before and after a test;
// otherwise one test's style would leak into the next.
class PalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        program = dir.Path() + "/program/";
        fs::create_directories(program);
        // The icon library has to be in place, and the program folder set, before the palette is
        // built: its constructor already fills the icon list and picks the first icon as the
        // current marker.
        fs::copy_file(test::SourceDir() + "/data/Mapping.ilb", program + "Mapping.ilb");
        files::SetProgramDir(program);
        SetPlatform(&services);
        ResetDrawingState();
        tools::ResetToolState();
        layer = dir.File("a.lym");
        { TMapDatabase db(layer); db.Close(); }
        // The block above has just created the file by opening it for writing, so the layer added
        // here names a database that exists. It becomes layer 0, the number the tests pass to
        // Select.
        host.world.AddLayer(layer, std::make_unique<TMapLayer>());
        map = test::NewMapper(host, 300, 200);
        // One pixel stands for 100 world units with nothing shifted, so a test can turn
        // coordinates into pixels by dividing by 100.
        map->View = TViewTransform{1, 100, 0, 0, 0};
        map->InvalidateAll();
        palHost.active = map.get();
        palette = std::make_unique<TStylePalette>(&palHost);
    }
    void TearDown() override {
        // The palette goes first, while the map, the host and the platform services it may use
        // still exist. Its destructor calls back into palHost, which as a member outlives this
        // function.
        palette.reset();
        map.reset();
        ResetDrawingState();
        tools::ResetToolState();
        SetPlatform(nullptr);
        files::SetProgramDir("");
    }
    // Stores the object and returns its index in the layer. The object is passed by reference and
    // afterwards knows where its record lies, which the marker test relies on when it compares
    // DataPos.
    uint16_t Add(TMapObj& obj) {
        TMapDatabase db(layer);
        const uint16_t n = db.AddObject(obj);
        db.Close();
        return n;
    }
    // Adds a rectangle from (2000, 2000) to (8000, 7000) with the given fill. In the fixture's
    // view it covers pixels 20 to 80 across and 20 to 70 down, so pixel (50, 45) is its centre.
    // The recording canvas merely takes the drawing that AddPoint does.
    uint16_t AddRegion(TFillStyle fill) {
        TMapRegion r;
        RecordingCanvas c;
        for (TLongPoint p : {TLongPoint{2000, 2000}, TLongPoint{8000, 2000}, TLongPoint{8000, 7000}, TLongPoint{2000, 7000}})
            r.AddPoint(p, c, map->View);
        r.Normalize();
        r.Fill = fill;
        return Add(r);
    }

    test::TempDir dir;
    std::string program, layer;
    QtServices services;
    test::ScriptedDialogs dialogs;
    test::TestHost host;
    // Takes host.world by reference, so it must be declared after host: members are built in order
    // of declaration and destroyed in reverse.
    PalHost palHost{host.world};
    std::unique_ptr<TMapper> map;
    std::unique_ptr<TStylePalette> palette;
};

TEST_F(PalTest, CreatedOnSymbolTextWithEveryControlNamedAndHinted) {
    EXPECT_EQ(palette->windowTitle(), "Palette");
    EXPECT_TRUE(palette->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(palette->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(palette->HasSystemMenu());
    EXPECT_FALSE(palette->HasMinimizeBox());
    EXPECT_FALSE(palette->HasMaximizeBox());
    EXPECT_FALSE(palette->Syncing);
    EXPECT_EQ(palette->CurrentPage(), "Symbol/Text");
    EXPECT_EQ(palette->Notebook->currentIndex(), 2);
    ASSERT_EQ(palette->TabSet->count(), 4);
    const char* tabs[] = {"Solids", "Lines", "Symbol/Text", "Markers"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(palette->TabSet->tabText(i), tabs[i]);

    struct Hint {
        const char* name;
        const char* hint;
    };
    // findChild compares object names exactly, case included, so PLineColour and PlineWidth must
    // keep their differing spellings.
    for (const Hint& h : {Hint{"PLineColour", "Colour of border line"}, Hint{"PlineWidth", "Width of border line"},
                          Hint{"PlineStyle", "Select style of border line"}, Hint{"FillStyle", "Select type of polygon fill"},
                          Hint{"FillColour", "Colour of polygon fill"}, Hint{"LineColour", "Colour of lines"},
                          Hint{"LineWidth", "Width of lines"}, Hint{"LineStyle", "Select style of Line"},
                          Hint{"FontButton", "Press to select font"}, Hint{"Symbolbox", "Choose symbol type"},
                          Hint{"SymbolHeight", "Height of symbol"}, Hint{"SymbolColour", "Select symbol colour"}}) {
        auto* w = palette->findChild<QWidget*>(h.name);
        ASSERT_NE(w, nullptr) << h.name;
        EXPECT_EQ(w->toolTip(), h.hint) << h.name;
    }
    EXPECT_EQ(palette->PlineStyle->count(), 6);
    EXPECT_EQ(palette->LineStyle->count(), 6);
    EXPECT_EQ(palette->PlineStyle->maxVisibleItems(), 5);
    // Eight brush styles at their own numbers 0 to 7, then the Bitmap entry at index 8, which
    // hands the choice over to the bitmap list. That list is disabled until a pattern is in use.
    EXPECT_EQ(palette->FillStyle->count(), 9);
    EXPECT_EQ(palette->BitmapCombobox->count(), 10);
    EXPECT_EQ(palette->BitmapCombobox->currentIndex(), 0);
    EXPECT_FALSE(palette->BitmapCombobox->isEnabled());
    EXPECT_EQ(palette->PlineStyle->ItemHeight(), 12);
    EXPECT_EQ(palette->FillStyle->ItemHeight(), 24);
    EXPECT_EQ(palette->BitmapCombobox->ItemHeight(), 16);
    EXPECT_EQ(palette->Symbolbox->ItemHeight(), 16);
    QStringList symbols;
    for (int i = 0; i < palette->Symbolbox->count(); ++i) symbols << palette->Symbolbox->itemText(i);
    EXPECT_EQ(symbols, QStringList({"Circle", "square", "cross", "xcross", "flag"}));
    EXPECT_EQ(palette->FontButton->text(), "Font");
    EXPECT_EQ(palette->SymbolScaled->text(), "Scaled?");
    EXPECT_EQ(palette->Scaled->text(), "Scaled?");
    EXPECT_EQ(palette->LibraryComboBox->count(), 6);
    EXPECT_EQ(palette->LibraryComboBox->itemText(5), "Custom");
    EXPECT_EQ(palette->LibraryComboBox->currentIndex(), 0);
    EXPECT_EQ(palette->PlineWidth->maximum(), 9);
    EXPECT_EQ(palette->SymbolHeight->maximum(), 99);
    // The first library is loaded and its first icon is the current marker.
    EXPECT_GT(palette->IconComboBox->count(), 0);
    EXPECT_EQ(CurrentStyle.Marker.LibIndex, 0);
    EXPECT_EQ(CurrentStyle.Marker.IconIndex, 0);
    ASSERT_TRUE(CurrentStyle.MarkerIcon);
    EXPECT_FALSE(CurrentStyle.MarkerIcon->Empty());
}

TEST_F(PalTest, PagesFollowToolsAndTabs) {
    struct Case {
        TToolCode tool;
        const char* page;
    };
    for (const Case& c : {Case{tcLine, "Lines"}, Case{tcPolygon, "Solids"}, Case{tcSymbol, "Symbol/Text"},
                          Case{tcMarker, "Markers"}, Case{tcRectangle, "Solids"}, Case{tcLabel, "Symbol/Text"}}) {
        // Goes through the base class, the type by which the tool palette knows its partner, so
        // the test covers the call as TTools makes it.
        TStylePaletteLink& link = *palette;
        link.ShowPage(StylePageOfTool(c.tool));
        EXPECT_EQ(palette->CurrentPage(), c.page);
        // Notebook and TabSet each hold an index of their own; they must agree whichever way the
        // page was changed.
        EXPECT_EQ(palette->Notebook->currentIndex(), palette->TabSet->currentIndex());
    }
    // Tools without a page leave it as it was.
    palette->ShowPage(StylePageOfTool(tcCentre));
    EXPECT_EQ(palette->CurrentPage(), "Symbol/Text");
    // A click on a tab shows its page.
    palette->TabSet->setCurrentIndex(1);
    EXPECT_EQ(palette->Notebook->currentIndex(), 1);
    EXPECT_EQ(palette->CurrentPage(), "Lines");
}

// Runs one sequence of tools, each step building on the one before. A drawing tool sets its page;
// tools such as zoom, node and distance hide the palette but keep the page. The select tool brings
// it back on that same page, so after tcLine and tcZoomIn, tcSelect shows Lines again.
TEST_F(PalTest, ToolChoicesTurnShowAndHideThePalette) {
    class ToolsHost final : public TToolsHost {
      public:
        TStylePaletteLink* styles = nullptr;
        bool wanted = true;
        void EndEditsInAllMapWindows() override {}
        bool HasDrawingLayer() override { return true; }
        bool PaletteShown() const override { return wanted; }
        void ToolPaletteClosed() override {}
        TStylePaletteLink* StylePalette() override { return styles; }
    } toolsHost;
    toolsHost.styles = palette.get();
    TTools tools(toolsHost);
    struct Step {
        TToolCode tool;
        bool wanted;
        const char* page;
        bool visible;
    };
    for (const Step& s : {Step{tcLine, true, "Lines", true}, Step{tcZoomIn, true, "Lines", false},
                          Step{tcSelect, true, "Lines", true}, Step{tcCentre, true, "Lines", true},
                          Step{tcPolygon, true, "Solids", true}, Step{tcNode, true, "Solids", false},
                          Step{tcMarker, false, "Markers", false}, Step{tcSymbol, true, "Symbol/Text", true},
                          Step{tcDistance, true, "Symbol/Text", false}}) {
        // Set before the tool is chosen, since the wish is asked for during the choice. With
        // tcMarker the wish is off: the page still turns to Markers, but the palette stays hidden.
        toolsHost.wanted = s.wanted;
        tools.ChooseTool(s.tool);
        EXPECT_EQ(palette->CurrentPage(), s.page) << int(s.tool);
        EXPECT_EQ(palette->isVisible(), s.visible) << int(s.tool);
    }
}

TEST_F(PalTest, SelectedRegionWithPatternShowsBitmapAndIsNotRewritten) {
    // A pattern number other than 0 outranks the brush style: though the style is bsSolid, the
    // fill list must show Bitmap at index 8. The bitmap list counts from 601, so pattern 605 is
    // entry 605 - 601 = 4.
    const uint16_t n = AddRegion(TFillStyle{bsSolid, 605, 0x00008000});
    const std::string before = test::ReadFileBytes(layer);
    Select(*map, 0, n);
    palette->FollowSelection(*map->SelObject);
    EXPECT_EQ(palette->CurrentPage(), "Solids");
    EXPECT_EQ(CurrentStyle.Fill.Pattern, 605);
    EXPECT_EQ(palette->FillStyle->currentIndex(), 8);
    EXPECT_EQ(palette->BitmapCombobox->currentIndex(), 4);
    EXPECT_TRUE(palette->BitmapCombobox->isEnabled());
    EXPECT_FALSE(palette->Syncing);
    // Loading the controls changes their values, which could pass for a user's change. Comparing
    // the whole file byte for byte shows that following a selection writes nothing, not even an
    // identical record.
    EXPECT_EQ(test::ReadFileBytes(layer), before);
}

TEST_F(PalTest, BitmapThenHatchClearsThePatternInTheSelectedRegion) {
    const uint16_t n = AddRegion(TFillStyle{bsSolid, 0, 0x00008000});
    Select(*map, 0, n);
    palette->FollowSelection(*map->SelObject);
    // The bitmap is picked while the fill is still a plain one. Choosing Bitmap at index 8
    // afterwards must take up that entry: 2 + 601 = pattern 603.
    Choose(*palette->BitmapCombobox, 2);
    Choose(*palette->FillStyle, 8);
    EXPECT_TRUE(palette->BitmapCombobox->isEnabled());
    EXPECT_EQ(CurrentStyle.Fill.Pattern, 603);
    EXPECT_EQ(static_cast<TMapRegion&>(*Stored(layer, n)).Fill.Pattern, 603);
    // A hatch has to set Pattern back to 0 as well as set the style, because a pattern left behind
    // would still count as a bitmap fill.
    Choose(*palette->FillStyle, bsCross);
    EXPECT_EQ(CurrentStyle.Fill.Pattern, 0);
    EXPECT_EQ(CurrentStyle.Fill.Style, bsCross);
    EXPECT_FALSE(palette->BitmapCombobox->isEnabled());
    const auto stored = Stored(layer, n);
    EXPECT_EQ(static_cast<TMapRegion&>(*stored).Fill, (TFillStyle{bsCross, 0, 0x00008000}));
}

TEST_F(PalTest, TheRestyledObjectIsRepaintedAtOnce) {
    const uint16_t n = AddRegion(TFillStyle{bsSolid, 0, 0x00008000});
    test::GuiDriver drive(*map);
    // Checks the starting colour at the region's centre, so that the later check proves a change
    // and not merely a colour that was there already.
    EXPECT_EQ(drive.Color(50, 45), 0x00008000);
    Select(*map, 0, n);
    palette->FollowSelection(*map->SelObject);
    ClickCell(*palette->FillColour, 9);
    // Straight from the surface, with no repaint asked for.
    const QImage& surface = map->WindowCanvas().Image();
    // The image holds pixels as red, green, blue, while style colours keep red in the lowest byte.
    // The same red is therefore 0xFF0000 here and 0x000000FF in the next check.
    EXPECT_EQ(surface.pixel(50, 45) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(drive.Color(50, 45), 0x000000FF);
}

TEST_F(PalTest, ColourOutsideTheSixteenShowsNearestCellAndKeepsTheExactColour) {
    // The grid can only mark one of its sixteen cells, so it marks the closest, white at 15.
    // Refresh must not copy that cell's colour back, or merely showing a style would alter it.
    CurrentStyle.Line.Color = 0x00F0F0F8; // near white, none of the cells
    palette->Refresh();
    EXPECT_EQ(palette->LineColour->Selection(), 15);
    EXPECT_EQ(CurrentStyle.Line.Color, 0x00F0F0F8);
    // Any cell clicked then counts, even the one already picked.
    palette->LineColour->SetForegroundIndex(15);
    CurrentStyle.Line.Color = 0x00F0F0F8;
    // Cell 15 is already the marked one, yet the click has to replace 0x00F0F0F8 with pure white.
    // A grid that reported only changes of selection would miss this.
    ClickCell(*palette->LineColour, 15);
    EXPECT_EQ(CurrentStyle.Line.Color, 0x00FFFFFF);
    ClickCell(*palette->LineColour, 9);
    EXPECT_EQ(CurrentStyle.Line.Color, 0x000000FF);
}

TEST_F(PalTest, RefreshLoadsEveryControlWithoutWritingBack) {
    const uint16_t n = AddRegion(TFillStyle{bsSolid, 0, 0x00008000});
    // An object is selected on purpose: Qt's spin boxes and lists signal a change when set from
    // code too, so without a guard Refresh would write the loaded values into this region.
    Select(*map, 0, n);
    const std::string before = test::ReadFileBytes(layer);
    CurrentStyle.Border = TLineStyle{3, psDash, 0x00800000};
    CurrentStyle.Line = TLineStyle{7, psDashDot, 0x0000FF00};
    CurrentStyle.Fill = TFillStyle{bsVertical, 0, 0x0000FFFF};
    CurrentStyle.Symbol = TSymbolStyle{shFlag, 42, 0x00FF00FF, 0};
    CurrentStyle.Text = TLabelStyle{"Courier New", 14, fsItalic, 0x00FF0000};
    CurrentStyle.MarkerScaled = true;
    palette->Refresh();
    // Selections are cell numbers and list indexes are the style constants themselves, so the
    // border's 0x00800000 shows as cell 4 and psDash as its own value.
    EXPECT_EQ(palette->PLineColour->Selection(), 4);
    EXPECT_EQ(palette->LineColour->Selection(), 10);
    EXPECT_EQ(palette->FillColour->Selection(), 11);
    EXPECT_EQ(palette->SymbolColour->Selection(), 13);
    EXPECT_EQ(palette->PlineWidth->value(), 3);
    EXPECT_EQ(palette->PlineStyle->currentIndex(), psDash);
    EXPECT_EQ(palette->LineWidth->value(), 7);
    EXPECT_EQ(palette->LineStyle->currentIndex(), psDashDot);
    EXPECT_EQ(palette->FillStyle->currentIndex(), bsVertical);
    EXPECT_FALSE(palette->BitmapCombobox->isEnabled());
    EXPECT_EQ(palette->SymbolHeight->value(), 42);
    EXPECT_EQ(palette->Symbolbox->currentIndex(), shFlag);
    EXPECT_TRUE(palette->Scaled->isChecked());
    EXPECT_TRUE(palette->FontButton->font().italic());
    EXPECT_FALSE(palette->FontButton->font().bold());
    EXPECT_EQ(palette->FontButton->font(), ToQFont(Font{"Courier New", 14, fsItalic, 0x00FF0000}, false));
    // Loading the controls is no change of style.
    EXPECT_EQ(test::ReadFileBytes(layer), before);
    EXPECT_EQ(CurrentStyle.Border, (TLineStyle{3, psDash, 0x00800000}));
}

TEST_F(PalTest, ChangesWithoutSelectionOrWindowOnlySetTheCurrentStyle) {
    AddRegion(TFillStyle{bsSolid, 0, 0x00008000});
    const std::string before = test::ReadFileBytes(layer);
    // With no active window there is no selection to look up, and the change must still reach
    // CurrentStyle. The next step covers the other case, a window whose Selected flag is off.
    palHost.active = nullptr;
    palette->PlineWidth->setValue(4);
    EXPECT_EQ(CurrentStyle.Border.Width, 4);
    palHost.active = map.get(); // a window, nothing selected
    Choose(*palette->LineStyle, psDot);
    EXPECT_EQ(CurrentStyle.Line.Style, psDot);
    ClickCell(*palette->SymbolColour, 12);
    EXPECT_EQ(CurrentStyle.Symbol.Color, 0x00FF0000);
    EXPECT_EQ(test::ReadFileBytes(layer), before);
}

TEST_F(PalTest, SyncingKeepsChangesOutOfTheSelectedObject) {
    const uint16_t n = AddRegion(TFillStyle{bsSolid, 0, 0x00008000});
    Select(*map, 0, n);
    const std::string before = test::ReadFileBytes(layer);
    // Syncing stops the write to the selected object but not the change to CurrentStyle. The
    // palette sets this flag around its own loading, so it must be false again afterwards, or
    // later changes would never reach the file.
    palette->Syncing = true;
    ClickCell(*palette->FillColour, 9);
    EXPECT_EQ(CurrentStyle.Fill.Color, 0x000000FF);
    EXPECT_EQ(test::ReadFileBytes(layer), before);
    palette->Syncing = false;
    // The same cell is clicked a second time, with the colour already current. The object is still
    // written, because it missed the first change.
    ClickCell(*palette->FillColour, 9);
    EXPECT_EQ(static_cast<TMapRegion&>(*Stored(layer, n)).Fill.Color, 0x000000FF);
}

TEST_F(PalTest, EachControlRestylesTheSelectedObjectInItsFile) {
    TMapLine line;
    RecordingCanvas c;
    line.AddPoint({1000, 1000}, c, map->View);
    line.AddPoint({9000, 5000}, c, map->View);
    line.Normalize();
    const uint16_t ln = Add(line);
    TMapSymbol sym;
    sym.AddPoint({15000, 5000}, c, map->View);
    const uint16_t sn = Add(sym);

    Select(*map, 0, ln);
    // Takes the line's own style into CurrentStyle first. The three changes below then each write
    // the line again, and the stored pen must hold all of them together.
    palette->FollowSelection(*map->SelObject);
    EXPECT_EQ(palette->CurrentPage(), "Lines");
    palette->LineWidth->setValue(5);
    Choose(*palette->LineStyle, psDashDotDot);
    ClickCell(*palette->LineColour, 6);
    EXPECT_EQ(static_cast<TMapLine&>(*Stored(layer, ln)).Pen, (TLineStyle{5, psDashDotDot, 0x00808000}));

    // Moves the selection to the other object in the same file. From here the symbol controls must
    // write to sn and leave the line alone.
    Select(*map, 0, sn);
    palette->FollowSelection(*map->SelObject);
    EXPECT_EQ(palette->CurrentPage(), "Symbol/Text");
    Choose(*palette->Symbolbox, shXCross);
    palette->SymbolHeight->setValue(12);
    ClickCell(*palette->SymbolColour, 2);
    auto stored = Stored(layer, sn);
    const auto& s = static_cast<TMapSymbol&>(*stored);
    EXPECT_EQ(s.Shape, shXCross);
    EXPECT_EQ(s.Size, 12);
    EXPECT_EQ(s.Color, 0x00008000);
    // The stored extent and the highlight follow the new size.
    EXPECT_EQ(s.Entry.Bounds.Right - s.Entry.Anchor.X, 12);
    // The size counts as a radius: 12 to the right of the anchor in the stored extent, and 2 * 12
    // = 24 pixels across for the highlight on screen.
    EXPECT_EQ(map->SelRect.Width(), 24);
    // The symbol page's Scaled? box changes nothing.
    const std::string before = test::ReadFileBytes(layer);
    const bool scaled = CurrentStyle.MarkerScaled;
    palette->SymbolScaled->click();
    EXPECT_EQ(CurrentStyle.MarkerScaled, scaled);
    EXPECT_EQ(test::ReadFileBytes(layer), before);
}

TEST_F(PalTest, FontDialogSetsTheLabelFontWithTheNameCutTo31) {
    TMapLabel label;
    label.Name = "Ford";
    RecordingCanvas c;
    label.AddPoint({3000, 3000}, c, map->View);
    const uint16_t n = Add(label);
    TMapSymbol after; // a record behind the label's, which a stray rewrite would hit
    after.AddPoint({20000, 9000}, c, map->View);
    const uint16_t an = Add(after);
    Select(*map, 0, n);
    palette->FollowSelection(*map->SelObject);

    const std::string longName(40, 'Q');
    // The scripted dialog answers from this queue, one font for each opening. The name has 40
    // characters, of which 31 must survive both in CurrentStyle and in the stored label.
    dialogs.Fonts.push_back(Font{longName, 18, fsBold | fsUnderline, 0x00008080});
    palette->FontButtonClick();
    EXPECT_EQ(CurrentStyle.Text.FontName, std::string(31, 'Q'));
    EXPECT_EQ(CurrentStyle.Text.FontSize, 18);
    EXPECT_EQ(CurrentStyle.Text.FontStyle, fsBold | fsUnderline);
    EXPECT_EQ(CurrentStyle.Text.FontColor, 0x00008080);
    EXPECT_TRUE(palette->FontButton->font().underline());
    auto stored = Stored(layer, n);
    EXPECT_EQ(static_cast<TMapLabel&>(*stored).FontName, std::string(31, 'Q'));
    EXPECT_EQ(static_cast<TMapLabel&>(*stored).FontSize, 18);
    // The longer record went to the end of the file, and the selection knows where.
    EXPECT_EQ(map->SelObject->Entry.DataPos, stored->Entry.DataPos);
    // A second change of the same length is written in place, over the new record.
    ClickCell(*palette->SymbolColour, 3); // not a label's style: rewritten as it is
    dialogs.Fonts.push_back(Font{std::string(31, 'R'), 9, 0, 0});
    palette->FontButtonClick();
    // The new name is again 31 characters long, so the record keeps its length. The symbol behind
    // the label's first place must still load with its anchor unchanged.
    stored = Stored(layer, n);
    EXPECT_EQ(static_cast<TMapLabel&>(*stored).FontName, std::string(31, 'R'));
    EXPECT_EQ(static_cast<TMapSymbol&>(*Stored(layer, an)).Entry.Anchor, (TLongPoint{20000, 9000}));

    // Cancel changes nothing.
    const std::string before = test::ReadFileBytes(layer);
    // The queue of fonts is empty now, which the scripted dialog answers as a cancel.
    palette->FontButtonClick();
    EXPECT_EQ(CurrentStyle.Text.FontName, std::string(31, 'R'));
    EXPECT_EQ(test::ReadFileBytes(layer), before);
}

TEST_F(PalTest, MarkerChangesClassWithTheScaledBox) {
    TMapMarker marker;
    RecordingCanvas c;
    marker.AddPoint({40000, 9000}, c, map->View);
    const uint16_t n = Add(marker);
    Select(*map, 0, n);
    palette->FollowSelection(*map->SelObject);
    EXPECT_EQ(palette->CurrentPage(), "Markers");
    EXPECT_FALSE(palette->Scaled->isChecked());

    // Kind is part of the object's class, so the box cannot just set a field: the entry in the
    // file changes its kind, and SelObject is replaced by an object of the other class. Code
    // holding a pointer to the old SelObject must not use it after this.
    palette->Scaled->click();
    EXPECT_TRUE(CurrentStyle.MarkerScaled);
    auto stored = Stored(layer, n);
    EXPECT_EQ(stored->Kind(), okMarkerScaled);
    EXPECT_EQ(stored->Entry.Anchor, (TLongPoint{40000, 9000}));
    EXPECT_EQ(stored->Entry.DataPos, marker.Entry.DataPos); // one record serves both kinds
    ASSERT_TRUE(map->SelObject);
    EXPECT_EQ(map->SelObject->Kind(), okMarkerScaled);
    // A scaled marker is as wide in world units as it was in pixels at one unit per pixel.
    const TLongRect& b = map->SelObject->Entry.Bounds;
    // No origin is subtracted here, as Select does, because the fixture's view starts at the
    // world's zero point. The highlight must come from the new object's bounds, not from those of
    // the unscaled marker.
    EXPECT_EQ(map->SelRect, (ScreenRect{WorldToScreen(b.Left, b.Top, map->View).x, WorldToScreen(b.Left, b.Top, map->View).y,
                                        WorldToScreen(b.Right, b.Bottom, map->View).x,
                                        WorldToScreen(b.Right, b.Bottom, map->View).y}));

    // The way back has to work as well, and the selected object in memory must match the kind in
    // the file both times.
    palette->Scaled->click();
    EXPECT_FALSE(CurrentStyle.MarkerScaled);
    EXPECT_EQ(Stored(layer, n)->Kind(), okMarker);
    EXPECT_EQ(map->SelObject->Kind(), okMarker);
}

TEST_F(PalTest, CloseHidesAndKeepsTheWishDestructionClearsIt) {
    palette->ShowPalette();
    EXPECT_TRUE(palette->isVisible());
    // Closing by the user hides the window, tells the host once and leaves the wish as it was.
    // HidePalette below hides without telling the host, so the count stays at 1. Only destroying
    // the palette turns the wish off.
    palette->close();
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(palHost.closed, 1);
    EXPECT_TRUE(palHost.shown);
    palette->ShowPalette();
    palette->HidePalette();
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(palHost.closed, 1);
    palette.reset();
    EXPECT_FALSE(palHost.shown);
}

TEST_F(PalTest, SpinFieldsTakeOneTypedDigitAndArrowsReachTheMaximum) {
    TSpinField& h = *palette->SymbolHeight;
    h.setValue(0);
    h.selectAll();
    // The 7 replaces the selected 0, and the 3 is then refused because the field already holds its
    // one digit. Larger values come from the arrows: from 7 it takes 92 steps to reach 99, and the
    // rest of the 120 must stop there.
    Type(h, "73");
    EXPECT_EQ(h.value(), 7);
    for (int i = 0; i < 120; ++i) h.stepUp();
    EXPECT_EQ(h.value(), 99);
    EXPECT_EQ(CurrentStyle.Symbol.Size, 99);
    h.setValue(5);
    h.selectAll();
    // A character that is no digit is refused outright, so even the selected text is not replaced
    // and 5 remains.
    Type(h, "x");
    EXPECT_EQ(h.value(), 5);
    // An emptied field counts as its minimum once left.
    h.selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&h, &del);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return stands for leaving the field: it commits the empty text, and both the field and the
    // current style must then read 0.
    QApplication::sendEvent(&h, &enter);
    EXPECT_EQ(h.value(), 0);
    EXPECT_EQ(CurrentStyle.Symbol.Size, 0);
}

TEST_F(PalTest, OnlyAClickIntoASpinFieldTakesActivationFromTheMapWindow) {
    using test::GuiDriver;
    // The offscreen platform activates every window it shows, whatever it asks for; a real
    // display leaves the palette inactive (that part is checked on one).
    auto showBoth = [&] {
        map->show();
        palette->ShowPalette();
        map->activateWindow();
        // Window activation arrives through the event queue, so focusWindow is only meaningful
        // after the events have been handled.
        QApplication::processEvents();
        ASSERT_EQ(QGuiApplication::focusWindow(), map->windowHandle());
    };
    // Turned to before the clicks, since the line controls sit on this page. The tab clicked later
    // has index 1, the same page, so the line width field stays in reach.
    palette->ShowPage("Lines");
    showBoth();
    auto click = [](QWidget& w, QPoint p) {
        GuiDriver::SystemPress(w, p.x(), p.y());
        GuiDriver::SystemRelease(w, p.x(), p.y());
        QApplication::processEvents();
    };
    // A colour and a tab leave the keys with the map window.
    click(*palette->LineColour, palette->LineColour->CellRect(3).center());
    click(*palette->TabSet, palette->TabSet->tabRect(1).center());
    EXPECT_EQ(QGuiApplication::focusWindow(), map->windowHandle());
    EXPECT_EQ(CurrentStyle.Line.Color, TColourGrid::ColorOf(3));

    TSpinField& width = *palette->LineWidth;
    width.setValue(1);
    // The click has to land on the line edit inside the spin field, the part that takes text, not
    // on the arrows.
    QWidget& text = *width.findChild<QLineEdit*>();
    click(text, {3, text.height() / 2});
    EXPECT_EQ(QGuiApplication::focusWindow(), palette->windowHandle());
    width.selectAll();
    // Typed to whichever window is active, not to the field directly, so the digit arrives only if
    // the click really moved activation to the palette.
    GuiDriver::TypeToActiveWindow("4");
    EXPECT_EQ(width.value(), 4);
    EXPECT_EQ(CurrentStyle.Line.Width, 4);

    // Back in the map window, the palette refuses activation again.
    map->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QGuiApplication::focusWindow(), map->windowHandle());
    EXPECT_TRUE(palette->windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
    // Hiding and showing again must not bring back the permission that the spin field obtained;
    // the colour click that follows would otherwise take the keys from the map window.
    palette->HidePalette();
    showBoth();
    click(*palette->LineColour, palette->LineColour->CellRect(5).center());
    EXPECT_EQ(QGuiApplication::focusWindow(), map->windowHandle());
    palette->hide();
    map->hide();
}

TEST_F(PalTest, OwnerDrawnEntries) {
    RecordingCanvas c;
    DrawSymbolEntry(c, shFlag, ScreenRect{0, 0, 40, 16});
    // r = 16 / 2 - 1 = 7, centre (20, 8)
    ASSERT_EQ(c.Only("Polygon").size(), 1u);
    // The flag is a triangle from the centre (20, 8) out to x 20 + 7 = 27 and up to y 8 - 7 = 1.
    // Its staff runs the full height, from 1 to 8 + 7 = 15.
    EXPECT_EQ(c.Only("Polygon")[0].Args, (std::vector<int>{20, 8, 27, 5, 20, 1}));
    EXPECT_EQ(c.Only("Polygon")[0].Pen, (Pen{clRed, 2, psSolid, PenMode::Copy}));
    EXPECT_EQ(c.Only("MoveTo")[0].Args, (std::vector<int>{20, 1}));
    EXPECT_EQ(c.Only("LineTo")[0].Args, (std::vector<int>{20, 15}));
    EXPECT_EQ(c.Only("LineTo")[0].Brush.Color, clBlack);

    c.Calls.clear();
    DrawSymbolEntry(c, shCircle, ScreenRect{10, 16, 50, 32});
    // The entry does not start at zero, which shows that its offset is respected: centre (30, 24)
    // and radius 7 give 23 to 37 across and 17 to 31 down.
    EXPECT_EQ(c.Only("Ellipse")[0].Args, (std::vector<int>{23, 17, 37, 31}));

    c.Calls.clear();
    DrawPenStyleEntry(c, psDot, ScreenRect{0, 12, 60, 24});
    // The sample line runs at half height, (12 + 24) / 2 = 18, over the full width of the entry.
    EXPECT_EQ(c.Only("MoveTo")[0].Args, (std::vector<int>{0, 18}));
    EXPECT_EQ(c.Only("LineTo")[0].Args, (std::vector<int>{60, 18}));
    EXPECT_EQ(c.Only("LineTo")[0].Pen.Style, psDot);
    c.Calls.clear();
    DrawPenStyleEntry(c, psClear, ScreenRect{0, 12, 60, 24});
    EXPECT_EQ(c.Only("TextOut")[0].Text, "clear");
    EXPECT_EQ(c.Only("TextOut")[0].Args, (std::vector<int>{0, 12}));

    CurrentStyle.Fill.Color = 0x00FF0000;
    c.Calls.clear();
    DrawFillStyleEntry(c, bsClear, ScreenRect{0, 0, 60, 24});
    EXPECT_EQ(c.Only("Rectangle")[0].Args, (std::vector<int>{1, 1, 59, 23}));
    EXPECT_EQ(c.Only("Rectangle")[0].Pen.Style, psDot);
    EXPECT_EQ(c.Only("Rectangle")[0].Brush.Color, 0x00FF0000);
    c.Calls.clear();
    DrawFillStyleEntry(c, 8, ScreenRect{0, 24, 60, 48});
    EXPECT_EQ(c.Only("TextOut")[0].Text, "Bitmap");
    EXPECT_TRUE(c.Only("TextOut")[0].TransparentBackground);

    c.Calls.clear();
    DrawPatternEntry(c, 4, ScreenRect{0, 0, 60, 16});
    EXPECT_EQ(c.Only("Rectangle")[0].Brush.Pattern, PatternBitmap(605));
    // The brush must be given back without its pattern, or whatever is drawn next on the same
    // canvas would be filled with it.
    EXPECT_EQ(c.Brush.Pattern, nullptr);

    // Drawn for real: the pattern's pixels appear inside the entry.
    const QImage img = palette->BitmapCombobox->EntryImage(4, 40);
    // Pixel (10, 8) lies inside the sample and must show something other than white, while the
    // corner lies in the margin around it and stays white.
    EXPECT_NE(img.pixel(10, 8), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(0, 0), 0xFFFFFFFFu);
}

} // namespace
} // namespace tsy
