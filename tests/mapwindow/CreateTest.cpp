// Object creation at the end of a gesture: every kind, the name and label prompts, the
// rectangle's least size, levels, deactivation, and moves that rewrite only the index entry.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <functional>

#include "ToolsFixture.h"
#include "platform/FileStream.h"
#include "platform/qt/ImageCanvas.h"

namespace tsy::test {
namespace {

using Points = std::vector<TLongPoint>;

// The window, GUI driver, host and scripted dialogs come from the fixture. Its view shows ten
// world units per pixel, which is why pixel 96 appears as 960 in the bounds below.
class CreateTest : public ToolsFixture {};

// The first drag spans 2 by 1 pixels and is dropped. The second spans 4 by 0 and is kept, so one
// side of four pixels is enough and the other may be zero.
TEST_F(CreateTest, RectangleBelowFourPixelsIsRefused) {
    SetCurrentTool(tcRectangle);
    gui->Press(100, 100);
    gui->Move(98, 101, Qt::LeftButton);
    gui->Release(98, 101);
    EXPECT_TRUE(Objects().empty());
    EXPECT_FALSE(w->ToolActive);
    gui->Press(100, 100);
    gui->Move(96, 100, Qt::LeftButton);
    gui->Release(96, 100);
    const auto objs = Objects();
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0]->Kind(), okRect);
    // The drag ran from right to left, yet the stored bounds have Left below Right.
    EXPECT_EQ(objs[0]->Entry.Bounds, (TLongRect{960, 1000, 1000, 1000}));
}

TEST_F(CreateTest, RectangleCornersSnapToTheGrid) {
    SetCurrentTool(tcRectangle);
    w->SetDrawingGridShown(true);
    gui->Press(10, 10);
    gui->Move(50, 40, Qt::LeftButton);
    gui->Release(50, 40);
    const auto objs = Objects();
    ASSERT_EQ(objs.size(), 1u);
    // The corners go to the nearest multiple of 60 world units: 100 becomes 120, 500 becomes 480
    // and 400 becomes 420.
    EXPECT_EQ(objs[0]->Entry.Bounds, (TLongRect{120, 120, 480, 420}));
}

// Lines end with a right click that adds its own point, polygons with a double click. The objects
// are expected in the order they were drawn.
TEST_F(CreateTest, EveryKindIsStoredWithTheCurrentStyleAndLevel) {
    CurrentStyle.Symbol.Color = 0x00123456;
    CurrentStyle.Line.Color = 0x00654321;
    CurrentStyle.MarkerScaled = false;
    w->SetLevel(3);
    SetCurrentTool(tcSymbol);
    ClickAt(40, 40);
    SetCurrentTool(tcMarker);
    ClickAt(80, 40);
    // The tool stays the same; the flag is read at each click, so this alone turns the next object
    // into okMarkerScaled.
    CurrentStyle.MarkerScaled = true;
    ClickAt(120, 40);
    SetCurrentTool(tcLine);
    ClickAt(10, 100);
    ClickAt(60, 120, Qt::RightButton);
    SetCurrentTool(tcPolygon);
    ClickAt(100, 100);
    gui->Move(150, 150);
    gui->DoubleClick(150, 150); // a region of two nodes is stored
    const auto objs = Objects();
    ASSERT_EQ(objs.size(), 5u);
    const TObjKind kinds[] = {okSymbol, okMarker, okMarkerScaled, okLine, okRegion};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(objs[i]->Kind(), kinds[i]);
        EXPECT_EQ(objs[i]->Entry.Level, 3);
        EXPECT_TRUE(objs[i]->Name.empty());
    }
    EXPECT_EQ(static_cast<const TMapSymbol&>(*objs[0]).Color, 0x00123456u);
    EXPECT_EQ(objs[0]->Entry.Anchor, World(40, 40));
    EXPECT_EQ(static_cast<const TMapLine&>(*objs[3]).Pen.Color, 0x00654321u);
    // Exactly two nodes: the double click must not store its position twice.
    EXPECT_EQ(Nodes(*objs[4]), (Points{World(100, 100), World(150, 150)}));
    // The symbol is on screen at once.
    EXPECT_EQ(gui->Color(40, 40), 0x00123456);
}

// Escape ends the gesture with a single fixed point, which is too few to store. Pixel (60, 60)
// lies on the rubber band from (30, 30) to (90, 90), so it shows whether the band was erased.
TEST_F(CreateTest, OnePointLinesAndDistancesStoreNothing) {
    for (TToolCode tool : {tcLine, tcPolygon, tcDistance}) {
        SetCurrentTool(tool);
        ClickAt(30, 30);
        gui->Move(90, 90);
        gui->Key(Qt::Key_Escape);
        EXPECT_FALSE(w->ToolActive);
        EXPECT_EQ(gui->Color(60, 60), 0xFFFFFF); // the band is gone
    }
    EXPECT_TRUE(Objects().empty());
}

TEST_F(CreateTest, NamePromptWhenNameObjectsIsChecked) {
    host.nameObjects = true;
    // One answer is queued for two prompts. The second prompt finds none left and counts as
    // cancelled.
    dialogs.Inputs = {"Watch tower"};
    SetCurrentTool(tcSymbol);
    ClickAt(40, 40);
    ASSERT_EQ(dialogs.Prompts, (std::vector<std::string>{"Object Name"}));
    // Cancel keeps the empty name; the object is stored all the same.
    SetCurrentTool(tcRectangle);
    gui->Press(100, 100);
    gui->Move(150, 150, Qt::LeftButton);
    gui->Release(150, 150);
    const auto objs = Objects();
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(objs[0]->Name, "Watch tower");
    EXPECT_EQ(objs[1]->Name, "");
}

TEST_F(CreateTest, LabelsAskForTheirTextOnlyAndKeepEightyCharacters) {
    // With naming switched on, a label could be asked for twice. The prompt list below shows one
    // question per click, since the label's text is its name.
    host.nameObjects = true;
    const std::string text(100, 'x');
    dialogs.Inputs = {text};
    SetCurrentTool(tcLabel);
    ClickAt(50, 60);
    ClickAt(90, 90); // cancelled: nothing
    EXPECT_EQ(dialogs.Prompts, (std::vector<std::string>{"Enter label text", "Enter label text"}));
    const auto objs = Objects();
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0]->Kind(), okLabel);
    // The 100 characters typed are cut to the first 80.
    EXPECT_EQ(objs[0]->Name, std::string(80, 'x'));
    EXPECT_EQ(objs[0]->Entry.Bounds.Left, 500);
    EXPECT_EQ(objs[0]->Entry.Bounds.Top, 600);
}

// Index -1 means that no drawing layer is chosen. The click must end at once with a beep and must
// not even create the layer file.
TEST_F(CreateTest, WithoutADrawingLayerAMarkerWritesNothing) {
    host.world.DrawingLayer = -1;
    SetCurrentTool(tcMarker);
    ClickAt(40, 40);
    EXPECT_FALSE(w->ToolActive);
    EXPECT_EQ(services.beeps, 1);
    EXPECT_FALSE(files::Exists(layer));
}

TEST_F(CreateTest, MovingALineRewritesOnlyItsIndexEntry) {
    SetCurrentTool(tcLine);
    ClickAt(100, 100);
    ClickAt(150, 100);
    ClickAt(150, 140, Qt::RightButton);
    // The file is opened anew for each measurement and closed again when the lambda returns, so
    // the window can write to it in between.
    const auto size = [&] {
        FileStream f(layer, FileStream::Mode::Read);
        return f.Size();
    };
    const int64_t before = size();
    SetCurrentTool(tcSelect);
    // This point lies on the segment from (150, 100) to (150, 140). The click selects the line,
    // and the press that follows on the same spot starts the move.
    ClickAt(150, 120);
    ASSERT_TRUE(w->Selected);
    gui->Press(150, 120);
    gui->Move(160, 125, Qt::LeftButton);
    gui->Release(160, 125);
    // Storing the nodes again at the end of the file would have made it longer. All three nodes
    // still come back shifted by 10 and 5 pixels.
    EXPECT_EQ(size(), before);
    const auto objs = Objects();
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(Nodes(*objs[0]), (Points{World(110, 105), World(160, 105), World(160, 145)}));
}

TEST_F(CreateTest, APolygonSurvivesTheWindowBeingDeactivated) {
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    // The MDI subwindow takes ownership of the widget, so the fixture must let go of it or it
    // would be deleted twice.
    TMapper* a = w.release();
    auto* b = NewMapper(host, 400, 300).release();
    QMdiSubWindow* fa = area.addSubWindow(a);
    QMdiSubWindow* fb = area.addSubWindow(b);
    fa->show();
    fb->show();
    area.setActiveSubWindow(fa);
    gui = std::make_unique<GuiDriver>(*a);
    SetCurrentTool(tcPolygon);
    a->SetLevel(2);
    ClickAt(20, 20);
    ClickAt(80, 20);
    ClickAt(80, 70);
    // A pending fourth position that is never clicked. It must not become a node, hence the count
    // of 3 below.
    gui->Move(30, 60);
    area.setActiveSubWindow(fb);
    // Lets queued activation events arrive before the results are checked.
    QApplication::processEvents();
    EXPECT_FALSE(a->ToolActive);
    EXPECT_EQ(CurrentLevel, 0); // the window now active is on level 0
    auto objs = Objects();
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0]->Kind(), okRegion);
    EXPECT_EQ(objs[0]->NodeCount, 3);
    // The polygon keeps the level of the window it was drawn in, although CurrentLevel already
    // belongs to the other window.
    EXPECT_EQ(objs[0]->Entry.Level, 2);
    // Drawing in the other window gives its level.
    GuiDriver other(*b);
    SetCurrentTool(tcSymbol);
    other.Move(50, 50);
    other.Click(50, 50);
    objs = Objects();
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(objs[1]->Entry.Level, 0);
    // The driver refers to a window that dies with the local area, so it has to go first.
    gui.reset();
}

// A prompt that takes the activation to another window while it is open, as a real dialog does.
class StealingPrompt final : public Dialogs {
public:
    // Called while the prompt is open. It must be set beforehand, because calling an empty
    // std::function throws.
    std::function<void()> steal;
    int prompts = 0;
    ModalResult MessageDlg(const std::string&, MsgKind, unsigned) override { return ModalResult::OK; }
    void ShowMessage(const std::string&) override {}
    bool InputQuery(const std::string&, const std::string&, std::string& text, int) override {
        // Counted so that a test can tell whether the deactivation caused by steal() opened a
        // second prompt.
        ++prompts;
        steal();
        text = "Ford";
        return true;
    }
    bool OpenFile(FileDialogSpec&) override { return false; }
    bool SaveFile(FileDialogSpec&) override { return false; }
    bool ChooseFont(Font&) override { return false; }
};

// The window is deactivated while its own label prompt is still waiting. The deactivation would
// normally finish the gesture, and so would the prompt's return; together they must store one
// label, not two or none.
TEST_F(CreateTest, APromptThatTakesTheActivationEndsTheGestureOnce) {
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    TMapper* a = w.release();
    auto* b = NewMapper(host, 400, 300).release();
    QMdiSubWindow* fa = area.addSubWindow(a);
    QMdiSubWindow* fb = area.addSubWindow(b);
    fa->show();
    fb->show();
    area.setActiveSubWindow(fa);
    StealingPrompt prompt;
    prompt.steal = [&] {
        area.setActiveSubWindow(fb);
        QApplication::processEvents();
    };
    SetDialogs(&prompt);
    gui = std::make_unique<GuiDriver>(*a);
    SetCurrentTool(tcLabel);
    ClickAt(40, 40);
    // The prompt is a local object, so the fixture's dialogs are put back before it goes out of
    // scope.
    SetDialogs(&dialogs);
    EXPECT_EQ(prompt.prompts, 1);
    const auto objs = Objects();
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0]->Name, "Ford");
    gui.reset();
}

} // namespace
} // namespace tsy::test
