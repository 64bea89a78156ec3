// Levels and window switches: up, down, go to and extra level with their prompts and range
// error, hot spots, the palettes' items, the grid dialog and the layer control.
#include <QAction>
#include <QMenu>

#include "ToolsFixture.h"
#include "platform/Errors.h"

namespace tsy::test {
namespace {

// Drives one map window through its level, view and palette commands and checks the effect on the
// window, on the shared CurrentLevel and on the calls the host records. A level change reaches
// several places at once: View.Level, CurrentLevel, ExtraLevel, the title and the selection, so
// the tests check these together. Prompts are answered from dialogs.Inputs, and an empty queue
// counts as a cancel. Drawing is checked by sampling single pixels after a repaint.
class LevelsTest : public ToolsFixture {};

TEST_F(LevelsTest, UpAndDownStopAtTheEnds) {
    // Set directly, one step below the limit, so the first click reaches 127 and the second has to
    // stay there.
    w->View.Level = 126;
    w->UpLevel1Click();
    EXPECT_EQ(w->View.Level, 127);
    EXPECT_EQ(CurrentLevel, 127);
    w->UpLevel1Click();
    EXPECT_EQ(w->View.Level, 127);
    w->View.Level = -126;
    w->DownLevel1Click();
    EXPECT_EQ(w->View.Level, -127);
    w->DownLevel1Click();
    EXPECT_EQ(w->View.Level, -127);
    // A level change pulls the extra level along with it, and the click that was stopped at the
    // limit leaves both equal.
    EXPECT_EQ(w->ExtraLevel, -127);
    EXPECT_TRUE(w->windowTitle().endsWith(", Level:-127"));
}

TEST_F(LevelsTest, TheSpeedButtonsFindTheCommandsByName) {
    auto find = [&](const QString& name) -> QAction* {
        // findChildren searches recursively, so an action inside a submenu is found as well as one
        // at the top of a menu.
        for (const auto& menu : w->Menus())
            for (QAction* a : menu.second->findChildren<QAction*>())
                if (a->objectName() == name) return a;
        return nullptr;
    };
    for (const char* name : {"UpLevel1", "DownLevel1", "GotoLevel1", "DisplayExtraLevel1", "LayerControl1", "Grid1",
                             "ShowTools1", "ShowPalette1", "ShowHotSpots1", "PlayerView1"})
        EXPECT_NE(find(name), nullptr) << name;
    // From level 0: up to 1, up to 2, down to 1.
    find("UpLevel1")->trigger();
    find("UpLevel1")->trigger();
    find("DownLevel1")->trigger();
    EXPECT_EQ(w->View.Level, 1);
    find("LayerControl1")->trigger();
    // The whole list is compared, so the three level commands before it must not have called any
    // recorded host function.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"layer control"}));
}

TEST_F(LevelsTest, GotoLevelReadsANumberAndRefusesOneOutOfRange) {
    // The rows run in order on one window, and a refused text must leave the level of the row
    // before: "abc" keeps -5 and the empty text keeps 7. Spaces around a number are accepted.
    const struct {
        const char* text;
        int level;
    } table[] = {{"-5", -5}, {"abc", -5}, {" 7 ", 7}, {"", 7}, {"0", 0}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.text);
        dialogs.Inputs = {row.text};
        w->GotoLevel1Click();
        EXPECT_EQ(w->View.Level, row.level);
    }
    // Returns to a known level other than 0, so that the failed and the cancelled prompt below can
    // be seen to leave it alone.
    dialogs.Inputs = {"-5"};
    w->GotoLevel1Click();
    EXPECT_TRUE(w->windowTitle().endsWith("Level:-5"));
    EXPECT_EQ(dialogs.Prompts.back(), "Enter new level");
    // A valid number but above 127, so it is an error and not ignored as "abc" is.
    dialogs.Inputs = {"200"};
    // Caught by hand because the message text is checked too, which EXPECT_THROW alone cannot do.
    try {
        w->GotoLevel1Click();
        ADD_FAILURE() << "no range error";
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "Range check error");
    }
    EXPECT_EQ(w->View.Level, -5);
    w->GotoLevel1Click(); // cancelled
    EXPECT_EQ(w->View.Level, -5);
}

TEST_F(LevelsTest, ExtraLevelIsDrawnAndTheLevelChangeResetsIt) {
    // The object lies on level 2 while the window shows level 0, so the pixel inside it stays
    // white until level 2 is shown as the extra level.
    AddRectObject(layer, {1000, 1000, 2000, 1500}, 0x00FF0000, 2);
    Repaint();
    EXPECT_EQ(gui->Color(150, 125), 0xFFFFFF);
    dialogs.Inputs = {"2"};
    w->DisplayExtraLevel1Click();
    EXPECT_EQ(dialogs.Prompts.back(), "Enter extra level to display");
    EXPECT_EQ(w->ExtraLevel, 2);
    EXPECT_EQ(w->View.Level, 0);
    EXPECT_EQ(gui->Color(150, 125), 0x00FF0000);
    // One below the lowest level; the error must come before ExtraLevel is changed.
    dialogs.Inputs = {"-128"};
    EXPECT_THROW(w->DisplayExtraLevel1Click(), ERangeError);
    EXPECT_EQ(w->ExtraLevel, 2);
    w->UpLevel1Click();
    // The window goes from level 0 to 1 and the extra level follows to 1; it is neither kept at 2
    // nor counted up to 3.
    EXPECT_EQ(w->ExtraLevel, 1);
}

TEST_F(LevelsTest, ALevelChangeDropsTheSelection) {
    AddRectObject(layer, {1000, 1000, 2000, 1500}, 0x00FF0000);
    Repaint();
    SetCurrentTool(tcSelect);
    ClickAt(150, 125);
    ASSERT_TRUE(w->Selected);
    // Setting the level already shown returns without the side effects of a change, so the
    // selection survives.
    w->SetLevel(0); // the same level: nothing happens
    EXPECT_TRUE(w->Selected);
    w->UpLevel1Click();
    EXPECT_FALSE(w->Selected);
    EXPECT_EQ(gui->Color(150, 125), 0xFFFFFF); // level 1 shows nothing
}

TEST_F(LevelsTest, AViewBroughtBackEntersItsLevelEverywhere) {
    // Both commands replace the whole view and so can change the level without a level command;
    // each must still bring the other level state into line.
    const struct {
        const char* command;
        QAction* (TMapper::*action)() const;
    } table[] = {{"Previous View", &TMapper::PreviousViewAction}, {"Restore Original", &TMapper::RestoreOriginalAction}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.command);
        // Starts the second pass from level 0 again, whatever the first one left.
        w->SetLevel(0);
        // Gives Restore Original a view on level 0 to go back to.
        w->OrigView = w->View;
        w->ZoomIn({200, 150}, {200, 150}); // the previous view is on level 0 too
        w->UpLevel1Click();
        w->UpLevel1Click();
        // An extra level different from both 0 and 2, so the later check for 0 shows a real reset.
        dialogs.Inputs = {"5"};
        w->DisplayExtraLevel1Click();
        const uint16_t high = AddRectObject(layer, {1000, 1000, 3000, 2500}, 0x00FF0000, 2);
        Repaint();
        SetCurrentTool(tcSelect);
        ClickAt(200, 150);
        ASSERT_TRUE(w->Selected);
        // In the second pass the rectangle of the first still lies under the click, so this also
        // requires that the newest object is picked.
        ASSERT_EQ(w->SelIndex, high);

        (w.get()->*row.action)()->trigger();
        EXPECT_EQ(w->View.Level, 0);
        EXPECT_EQ(CurrentLevel, 0);
        EXPECT_EQ(w->ExtraLevel, 0);
        EXPECT_TRUE(w->windowTitle().endsWith(", Level:0"));
        EXPECT_FALSE(w->Selected); // the selection was on level 2

        // What is drawn now lies on the level shown, so it can be selected.
        SetCurrentTool(tcRectangle);
        // Draws a rectangle from (20, 20) to (60, 60); the click at (40, 40) further down lands
        // inside it.
        gui->Press(20, 20);
        gui->Move(60, 60, Qt::LeftButton);
        gui->Release(60, 60);
        const auto objs = Objects();
        ASSERT_FALSE(objs.empty());
        EXPECT_EQ(objs.back()->Entry.Level, 0);
        SetCurrentTool(tcSelect);
        ClickAt(40, 40);
        EXPECT_TRUE(w->Selected);
        TMapDatabase db(layer, TMapDatabase::OpenMode::ReadOnly);
        EXPECT_EQ(w->SelIndex, db.Count()); // the newest entry
    }
}

TEST_F(LevelsTest, SwitchesAndThePalettesItems) {
    w->ShowHotSpots1Click();
    EXPECT_TRUE(w->HotSpotsOn);
    EXPECT_TRUE(w->ShowHotSpotsAction()->isChecked());
    w->ShowHotSpots1Click();
    EXPECT_FALSE(w->HotSpotsOn);

    EXPECT_TRUE(w->ShowToolsAction()->isChecked());
    w->ShowTools1Click();
    EXPECT_FALSE(host.toolsShown);
    w->ShowTools1Click();
    EXPECT_TRUE(host.toolsShown);
    // Each click flips the state, so the palette that was visible at the start is hidden first.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"hide tools", "show tools"}));

    // The style palette comes back when asked for, whatever the tool.
    SetCurrentTool(tcZoomIn);
    w->ShowPalette1Click();
    EXPECT_FALSE(host.paletteShown);
    w->ShowPalette1Click();
    EXPECT_TRUE(host.paletteShown);
    SetCurrentTool(tcMarker);
    w->ShowPalette1Click();
    w->ShowPalette1Click();
    // Two rounds, one with the zoom tool and one with the marker tool, give the same pair of
    // calls.
    EXPECT_EQ(host.styles.calls, (std::vector<std::string>{"hide", "show", "hide", "show"}));

    // Drops the tool palette calls recorded above, so the next comparison sees the two dialogs
    // only.
    host.calls.clear();
    w->Grid1Click();
    w->LayerControl1Click();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"grid", "layer control"}));
    w->SetToolsChecked(false);
    EXPECT_FALSE(w->ShowToolsAction()->isChecked());
    EXPECT_TRUE(host.toolsShown); // the check mark alone
}

} // namespace
} // namespace tsy::test
