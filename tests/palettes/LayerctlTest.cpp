// The layer control dialog: the layer list, zoom fields through the user X mapping and into the
// layer file's header, auto-labels, display in the owner window, the drawing layer and the
// display order that keeps the drawing layer and every window's display bits.
#include "palettes/Layerctl.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <gtest/gtest.h>

#include "controls/numedit.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/Map.h"
#include "palettes/PaletteHost.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "mapwindow/BackdropLooks.h"
#include "world/Backdrop.h"
#include "mapwindow/MapTestHost.h"

namespace tsy {
namespace {

// Opens the layer control dialog on one of two map windows that share a world, works its controls
// and checks the world, the windows' display bits and the layer files. LayerHost hands the dialog
// that world and those windows, and counts saves instead of writing. SetUp builds three map layers
// with real files, Open loads the dialog, and SelectRow loads one layer's values, so a row has to
// be selected before its controls are used. Layers are known by index, so reordering them must
// carry the drawing layer and the display bits along.
class LayerHost final : public TPaletteHost {
  public:
    explicit LayerHost(Tworld& w) : world(w) {}
    Tworld& world;
    std::vector<TMapper*> maps;
    std::string worldFile;
    int saves = 0;
    Tworld& World() override { return world; }
    TMapper* ActiveMapWindow() override { return maps.empty() ? nullptr : maps.front(); }
    std::vector<TMapper*> MapWindows() override { return maps; }
    bool PaletteShown() const override { return true; }
    void SetPaletteShown(bool) override {}
    std::string WorldFileName() const override { return worldFile; }
    void SaveWorld() override { ++saves; }
};

// Leaving a field the way the user does, so that its exit handler runs.
void Leave(TNumberEdit& field, const QString& text) {
    field.setText(text);
    // The event goes straight to the field, so the field needs no real focus, and its exit handler
    // has run by the time sendEvent returns.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&field, &out);
}

// Reopens the file, so that the value comes from what was written to disk and not from the layer
// in memory.
int32_t HeaderMinZoom(const std::string& file) {
    TMapDatabase db(file, TMapDatabase::OpenMode::ReadOnly);
    return db.MinZoom();
}
int32_t HeaderMaxZoom(const std::string& file) {
    TMapDatabase db(file, TMapDatabase::OpenMode::ReadOnly);
    return db.MaxZoom();
}

class LayerctlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Added in reverse: each map layer goes first, so the list reads a, b, c.
        for (const char* name : {"c.lym", "b.lym", "a.lym"}) {
            // Each layer needs a real map file, because the zoom fields write to its header.
            const std::string file = dir.File(name);
            { TMapDatabase db(file); db.Close(); }
            world().AddLayer(file, std::make_unique<TMapLayer>());
        }
        a = world().MapLayers.Strings(0);
        b = world().MapLayers.Strings(1);
        c = world().MapLayers.Strings(2);
        map = test::NewMapper(host, 300, 200);
        other = test::NewMapper(host, 300, 200);
        // map comes first, so it is the active window as well as the dialog's owner; other shows
        // whether a change reaches a second window.
        layerHost.maps = {map.get(), other.get()};
    }
    Tworld& world() { return host.world; }
    std::unique_ptr<TLayerControl> Open() {
        auto dlg = std::make_unique<TLayerControl>(*map, layerHost);
        // FormShow fills the controls; a test may call it again to load them afresh after a change
        // to the host.
        dlg->FormShow();
        return dlg;
    }
    void SelectRow(TLayerControl& d, int row) {
        // Qt does not report setCurrentRow as a click, so the click handler is called by hand to
        // load the row.
        d.Layerlist->setCurrentRow(row);
        d.LayerlistClick();
    }

    // layerHost refers to host.world, so host comes before it; the map windows follow both and are
    // destroyed before them.
    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    test::TestHost host;
    LayerHost layerHost{host.world};
    std::unique_ptr<TMapper> map, other;
    std::string a, b, c;
};

TEST_F(LayerctlTest, ShowsTheLayersAndLoadsTheFirst) {
    auto d = Open();
    EXPECT_EQ(d->windowTitle(), "Layer Control");
    ASSERT_EQ(d->Layerlist->count(), 3);
    EXPECT_EQ(d->Layerlist->item(0)->text().toStdString(), a);
    EXPECT_EQ(d->Layerlist->item(2)->text().toStdString(), c);
    EXPECT_EQ(d->SelectedLayer(), 0);
    EXPECT_TRUE(d->DrawingCheck->isChecked());
    EXPECT_TRUE(d->DisplayCheck->isChecked());
    EXPECT_FALSE(d->AutolabelCheck->isChecked());
    EXPECT_EQ(d->ZoomLower->text(), "0");
    EXPECT_EQ(d->ZoomUpper->text(), "250000000");
    EXPECT_FALSE(d->Donesave->isEnabled()); // never saved
    // The save button depends on there being a world file name, which takes effect when FormShow
    // runs again.
    layerHost.worldFile = dir.File("w.wld");
    d->FormShow();
    EXPECT_TRUE(d->Donesave->isEnabled());

    struct Text {
        QWidget* w;
        const char* caption;
        const char* hint;
    };
    // The caption is read as a property because check boxes and buttons are held here as plain
    // QWidgets. Qt draws the "&&" in a caption as one &.
    for (const Text& t : {Text{d->AutolabelCheck, "Auto-label layer?", "Label all named objects?"},
                          Text{d->LabelBtn, "Label Font", "Setup font for auto-labels in this layer"},
                          Text{d->DisplayCheck, "Display in current mapper?", "Display this layer in mapper"},
                          Text{d->DrawingCheck, "Drawing Layer?", "Make this layer drawing layer"},
                          Text{d->OKBtn, "Done", "Exit, not saved to file."},
                          Text{d->Donesave, "Done && save", "Save the changes to current world file"}}) {
        EXPECT_EQ(t.w->property("text").toString(), t.caption);
        EXPECT_EQ(t.w->toolTip(), t.hint);
    }
    EXPECT_EQ(d->UpArrow->toolTip(), "Move selected layer up display order");
    EXPECT_EQ(d->DownArrow->toolTip(), "Move selected layer down display order");
    EXPECT_EQ(d->ZoomLower->toolTip(), "Enter lowest zoom at which layer becomes visible");
    EXPECT_EQ(d->ZoomUpper->toolTip(), "Enter highest zoom at which layer is visible");
    EXPECT_EQ(d->ZoomLower->DisplayFormat(), "0.;(0.)");
    EXPECT_EQ(d->ZoomUpper->EntryRequired(), TNumberEditType::floatingpointvalue);
}

TEST_F(LayerctlTest, ZoomFieldsGoThroughTheUserXMappingIntoTheFileHeader) {
    world().OffsetX = 100;
    auto d = Open();
    SelectRow(*d, 1);
    EXPECT_EQ(d->ZoomLower->Value(), 100); // a stored 0 shows with the offset
    // What is typed is mapped back before it is stored: 350 - 100 = 250, in memory and in the
    // header of b, while a keeps its 0.
    Leave(*d->ZoomLower, "350");
    auto* layer = static_cast<TMapLayer*>(world().MapLayers.Objects(1));
    EXPECT_EQ(layer->MinZoom, 250);
    EXPECT_EQ(HeaderMinZoom(b), 250);
    EXPECT_EQ(HeaderMinZoom(a), 0);

    world().OffsetX = 0;
    world().ScaleX = 2;
    Leave(*d->ZoomUpper, "5001"); // 2500.5 rounds to the even 2500
    EXPECT_EQ(layer->MaxZoom, 2500);
    EXPECT_EQ(HeaderMaxZoom(b), 2500);
    // Selecting the row again reloads the field from the stored 2500, which shows as 2500 * 2 =
    // 5000 and not as the 5001 typed.
    SelectRow(*d, 1);
    EXPECT_EQ(d->ZoomUpper->Value(), 5000);
}

TEST_F(LayerctlTest, BackdropZoomStaysInTheWorldAndItsLabelsAndDrawingAreOff) {
    world().AddLayer(dir.File("pic.lyb"), std::make_unique<TBackdropLayer>());
    auto d = Open();
    // The backdrop is listed after the three map layers, so its row is 3.
    SelectRow(*d, 3);
    EXPECT_FALSE(d->AutolabelCheck->isEnabled());
    EXPECT_FALSE(d->LabelBtn->isEnabled());
    EXPECT_FALSE(d->DrawingCheck->isEnabled());
    Leave(*d->ZoomLower, "77");
    EXPECT_EQ(static_cast<TMapLayer*>(world().MapLayers.Objects(3))->MinZoom, 77);
    // A backdrop never receives objects.
    d->DrawingCheck->setChecked(true);
    // A disabled box ignores click(), so the state is set and the handler called directly; it must
    // refuse the layer and clear the box.
    d->DrawingCheckClick();
    EXPECT_EQ(world().DrawingLayer, 0);
    EXPECT_FALSE(d->DrawingCheck->isChecked());
    SelectRow(*d, 0);
    EXPECT_TRUE(d->AutolabelCheck->isEnabled());
}

TEST_F(LayerctlTest, SmoothingIsABackdropsSettingKeptInTheUsersSettings) {
    const std::string pic = dir.File("pic.lyb");
    world().AddLayer(pic, std::make_unique<TBackdropLayer>());
    auto d = Open();
    SelectRow(*d, 0);
    EXPECT_FALSE(d->SmoothCheck->isEnabled());
    SelectRow(*d, 3);
    ASSERT_TRUE(d->SmoothCheck->isEnabled());
    EXPECT_FALSE(d->SmoothCheck->isChecked());
    d->SmoothCheck->click();
    EXPECT_TRUE(SmoothBackdrop(pic));
    EXPECT_FALSE(std::filesystem::exists(pic)); // no layer file written for it
    // A second dialog has controls of its own, so a checked box in it shows that the setting was
    // kept outside the first.
    auto again = Open();
    SelectRow(*again, 3);
    EXPECT_TRUE(again->SmoothCheck->isChecked());
    again->SmoothCheck->click();
    EXPECT_FALSE(SmoothBackdrop(pic));
}

TEST_F(LayerctlTest, DrawingLayerRules) {
    auto d = Open();
    // Unchecking the first map layer leaves it the drawing layer.
    d->DrawingCheck->click();
    // click() toggles the box before its handler runs, so the box was unchecked for a moment;
    // layer 0 is itself the fallback, and the handler checks it again.
    EXPECT_EQ(world().DrawingLayer, 0);
    EXPECT_TRUE(d->DrawingCheck->isChecked());
    SelectRow(*d, 2);
    EXPECT_FALSE(d->DrawingCheck->isChecked());
    d->DrawingCheck->click();
    EXPECT_EQ(world().DrawingLayer, 2);
    SelectRow(*d, 1);
    d->DrawingCheck->click(); // checks b
    EXPECT_EQ(world().DrawingLayer, 1);
    SelectRow(*d, 2);
    // click() would check c here; setting the state by hand lets the handler run with the box
    // unchecked.
    d->DrawingCheck->setChecked(false);
    d->DrawingCheckClick(); // c is not the drawing layer: nothing changes
    EXPECT_EQ(world().DrawingLayer, 1);
    SelectRow(*d, 1);
    d->DrawingCheck->click(); // unchecking b: the first map layer takes over
    EXPECT_EQ(world().DrawingLayer, 0);
}

TEST_F(LayerctlTest, MovingTheDrawingLayerDownKeepsItTheDrawingLayer) {
    auto d = Open();
    // The order a, b, c becomes b, a, c. The drawing layer is an index, so it has to go from 0 to
    // 1 to stay on a.
    d->DownArrow->click();
    EXPECT_EQ(world().MapLayers.Strings(0), b);
    EXPECT_EQ(world().MapLayers.Strings(1), a);
    EXPECT_EQ(world().DrawingLayer, 1);
    EXPECT_EQ(d->Layerlist->item(1)->text().toStdString(), a);
    EXPECT_EQ(d->SelectedLayer(), 1); // the selection moved with it
    EXPECT_TRUE(d->DrawingCheck->isChecked());
    // This step gives b, c, a with a at 2; the next click finds no row below and must leave order
    // and index alone.
    d->DownArrow->click();
    d->DownArrow->click(); // already last
    EXPECT_EQ(world().MapLayers.Strings(2), a);
    EXPECT_EQ(world().DrawingLayer, 2);
    d->UpArrow->click();
    EXPECT_EQ(world().MapLayers.Strings(1), a);
    EXPECT_EQ(world().DrawingLayer, 1);
}

TEST_F(LayerctlTest, MovingADisplayedLayerPastAHiddenOneKeepsEachWindowsDisplay) {
    map->DisplayedLayers = {};
    map->DisplayedLayers.Include(0); // a shown, b hidden, c hidden
    other->DisplayedLayers = {};
    other->DisplayedLayers.Include(1); // only b
    auto d = Open();
    EXPECT_TRUE(d->DisplayCheck->isChecked());
    d->DownArrow->click();
    // Bits 0 and 1 trade places in each window: map goes from {0} to {1} and other from {1} to
    // {0}, so both still show the layer they showed before.
    EXPECT_FALSE(map->DisplayedLayers.Has(0));
    EXPECT_TRUE(map->DisplayedLayers.Has(1));
    EXPECT_TRUE(other->DisplayedLayers.Has(0));
    EXPECT_FALSE(other->DisplayedLayers.Has(1));
    EXPECT_FALSE(map->DisplayedLayers.Has(2));
    // Up at the top changes nothing.
    SelectRow(*d, 0);
    d->UpArrow->click();
    EXPECT_EQ(world().MapLayers.Strings(0), b);
}

TEST_F(LayerctlTest, DisplayAutoLabelAndLabelFont) {
    auto d = Open();
    SelectRow(*d, 1);
    d->DisplayCheck->click();
    EXPECT_FALSE(map->DisplayedLayers.Has(1));
    EXPECT_TRUE(other->DisplayedLayers.Has(1)); // only the owner window
    d->DisplayCheck->click();
    EXPECT_TRUE(map->DisplayedLayers.Has(1));

    d->AutolabelCheck->click();
    auto* layer = static_cast<TMapLayer*>(world().MapLayers.Objects(1));
    EXPECT_TRUE(layer->AutoLabel);

    // A single font is queued, so the second click on the button finds no answer and counts as
    // cancelled.
    dialogs.Fonts.push_back(Font{"Times New Roman", 12, fsItalic | fsStrikeOut, 0x00008000});
    d->LabelBtn->click();
    EXPECT_EQ(layer->LabelFont.Name, "Times New Roman");
    EXPECT_EQ(layer->LabelFont.Style, fsItalic | fsStrikeOut);
    EXPECT_EQ(layer->LabelFont.Color, 0x00008000);
    EXPECT_EQ(LabelFontOf(*layer).Size, 12);
    const TLayerFont kept = layer->LabelFont;
    d->LabelBtn->click(); // cancelled
    EXPECT_EQ(layer->LabelFont, kept);
}

TEST_F(LayerctlTest, AWorldWithoutMapLayersShowsAnEmptyList) {
    // Without layers the selected index is -1, and the handlers run below must notice that before
    // they use it for a layer or a display bit.
    host.world.Clear();
    auto d = Open();
    EXPECT_EQ(d->Layerlist->count(), 0);
    EXPECT_EQ(d->SelectedLayer(), -1);
    const TDisplayedLayers shown = map->DisplayedLayers;
    d->DisplayCheck->click();
    d->DrawingCheck->click();
    d->AutolabelCheck->click();
    d->UpArrow->click();
    d->DownArrow->click();
    Leave(*d->ZoomLower, "5");
    EXPECT_EQ(map->DisplayedLayers, shown);
    EXPECT_EQ(world().DrawingLayer, -1);
}

TEST_F(LayerctlTest, DoneAndDoneAndSave) {
    layerHost.worldFile = dir.File("w.wld");
    {
        auto d = Open();
        d->OKBtn->click();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(layerHost.saves, 0);
    }
    {
        auto d = Open();
        d->Donesave->click();
        EXPECT_EQ(layerHost.saves, 1);
    }
    // Run as the map window runs it: modal, then closed with Done.
    QTimer::singleShot(0, [] {
        // Execute blocks until the dialog closes, so this click is queued beforehand and runs
        // inside the dialog's own event loop. The test gets no pointer to that dialog and looks
        // for it among the visible top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<TLayerControl*>(w); dlg && dlg->isVisible()) dlg->OKBtn->click();
    });
    TLayerControl::Execute(*map, layerHost);
    // Still the one save made by Donesave above: closing with Done adds none.
    EXPECT_EQ(layerHost.saves, 1);
}

} // namespace
} // namespace tsy
