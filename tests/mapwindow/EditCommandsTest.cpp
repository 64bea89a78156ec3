// The map window's Edit menu: enabling, cut, copy (also of a piece between two marked nodes),
// paste, renaming in place or appended, bring to front, the game-master flag, copying the
// map as a bitmap and the items not yet implemented.
#include <QAction>
#include <QMenu>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

#include "MapTestHost.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/ToolState.h"
#include "platform/RecordingCanvas.h"
#include "platform/System.h"
#include "platform/qt/Printer.h"
#include "platform/qt/QtServices.h"
#include "support/GuiDriver.h"
#include "support/ScriptedDialogs.h"

namespace tsy::test {
namespace {

// Gives each test a folder, a host with its world, and scripted answers for dialogs. Tests change
// layer files and windows separately and then read the file back, so they check what was stored as
// well as what the window holds.
class EditCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drawing state and tool state are global and outlive a test, so both are reset before a
        // window is made.
        ResetDrawingState();
        tools::ResetToolState();
        // White is the background that the pixel checks expect where no object is drawn.
        host.world.SurfaceColour = 0xFFFFFF;
    }
    void TearDown() override { tools::ResetToolState(); }

    std::string Layer(const std::string& name) {
        const std::string file = dir.File(name);
        // Opening and closing a database on a new path leaves an empty layer file behind. AddLayer
        // puts the newest layer in front, so the last one added has index 0.
        TMapDatabase db(file);
        db.Close();
        host.world.AddLayer(file, std::make_unique<TMapLayer>());
        return file;
    }
    static uint16_t AddLine(const std::string& file, const std::vector<TLongPoint>& pts, const std::string& name = "",
                            int8_t level = 0) {
        TMapLine o;
        RecordingCanvas c;
        // Points go in through AddPoint, as when drawing, so the object builds up its own nodes
        // and extent.
        for (TLongPoint p : pts) o.AddPoint(p, c, TViewTransform{});
        o.Name = name;
        o.Entry.Level = level;
        // Opened and closed for this one object, so the data is in the file before a window or
        // ReadLayerObjects looks at it.
        TMapDatabase db(file);
        const uint16_t n = db.AddObject(o);
        db.Close();
        return n;
    }
    std::unique_ptr<TMapper> Window(int8_t level = 0) {
        auto m = NewMapper(host, 400, 300);
        // 400 to 400 is one pixel per unit and the origin is zero, so world coordinates can be
        // used directly as mouse and pixel positions.
        m->View = {400, 400, 0, 0, level};
        m->InvalidateAll();
        return m;
    }
    // What the select tool leaves behind after a click on entry n of MapLayers entry layer.
    static void SelectObject(TMapper& m, int16_t layer, uint16_t n) {
        TMapDatabase db(m.World().MapLayers.Strings(layer), TMapDatabase::OpenMode::ReadOnly);
        std::unique_ptr<TMapObj> obj;
        // A failed ASSERT leaves just this helper; the calling test goes on with whatever
        // selection the window had.
        ASSERT_TRUE(db.LoadObject(n, obj));
        // A pixel extent must become world units for this view before the corners below are turned
        // into screen points.
        obj->ScaleExtent(m.View);
        const TLongRect& b = obj->Entry.Bounds;
        const ScreenPoint tl = WorldToScreen(b.Left - m.View.OriginX, b.Top - m.View.OriginY, m.View);
        const ScreenPoint br = WorldToScreen(b.Right - m.View.OriginX, b.Bottom - m.View.OriginY, m.View);
        m.SelRect = {tl.x, tl.y, br.x, br.y};
        // An estimate of the name's box, 10 pixels per character and 12 high; an empty name gives
        // a box without width.
        m.SelNameRect = NameRect(obj->Entry, 10 * static_cast<int>(obj->Name.size()), 12, m.View);
        // The rectangles above read from obj, so ownership can pass to the window only after they
        // are computed.
        m.SelObject = std::move(obj);
        m.SelLayer = layer;
        m.SelIndex = n;
        m.Selected = true;
        m.NodeEditing = false;
        m.EditsPending = false;
        // Comes last because the selection is drawn from the fields set above.
        m.DrawSelection();
    }
    static void NodePress(TMapper& m, int x, int y, TShiftState s = ssLeft) {
        // The press is handed straight to the node tool, so the two points that mark where the
        // mouse went down have to be set by hand.
        m.AnchorPt = m.LastPt = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        m.NodeMouseDown(TMouseButton::mbLeft, s, x, y);
    }

    TempDir dir;
    TestHost host;
    // Dialogs take their answers from queues in here. A test pushes its answer before the command
    // that asks for it.
    ScriptedDialogs ui;
};

TEST_F(EditCommandsTest, CopyBetweenTwoMarkedNodesTakesThatPieceInEitherOrder) {
    const std::string file = Layer("a.lym");
    std::vector<TLongPoint> pts;
    // A zigzag with nodes 30 apart, so a press on one node cannot be taken for its neighbour.
    for (int i = 0; i < 10; ++i) pts.push_back({20 + 30 * i, 20 + (i % 2) * 10});
    AddLine(file, pts);
    auto m = Window();
    SetCurrentTool(tcNode);
    // Node numbers start at 1 and the vector at 0: node 3 is pts[2], at (80, 20).
    const auto at = [&](int node) { return pts[node - 1]; };

    NodePress(*m, at(3).X, at(3).Y);
    // A plain press picks the object and its first node; with Alt held, the press marks the second
    // node and keeps the first.
    NodePress(*m, at(7).X, at(7).Y, ssLeft | ssAlt);
    ASSERT_EQ(m->NodeIndex, 3);
    ASSERT_EQ(m->JoinNode, 7);
    m->Copy1Click();
    ASSERT_TRUE(host.ClipObject());
    EXPECT_EQ(host.ClipObject()->Kind(), okLine);
    EXPECT_EQ(NodesOf(*host.ClipObject()), (std::vector<TLongPoint>{at(3), at(4), at(5), at(6), at(7)}));

    NodePress(*m, at(7).X, at(7).Y);
    NodePress(*m, at(3).X, at(3).Y, ssLeft | ssAlt);
    ASSERT_EQ(m->NodeIndex, 7);
    // With the node tool, Cut copies.
    m->Cut1Click();
    // The piece runs from the first mark to the second, so marking 7 before 3 gives the nodes in
    // reverse.
    EXPECT_EQ(NodesOf(*host.ClipObject()), (std::vector<TLongPoint>{at(7), at(6), at(5), at(4), at(3)}));
    // The object must still be in the layer, because this Cut took nothing out.
    EXPECT_EQ(ReadLayerObjects(file).size(), 1u);

    // Without a second mark the stored object, not the pending edits.
    m->JoinMarked = false;
    // Changes the edit buffer and the selected object alike, so a copy taken from either would
    // start with (5, 5). EditPoints counts from 0, SetNode from 1.
    m->EditPoints[0] = {5, 5};
    m->SelObject->SetNode(1, {5, 5});
    m->EditsPending = true;
    m->Copy1Click();
    // The copy has the original nodes, so it was read from the stored object.
    EXPECT_EQ(NodesOf(*host.ClipObject()), pts);
}

TEST_F(EditCommandsTest, CutThenPasteInAnotherWindowPutsItBackOnThatLevel) {
    const std::string file = Layer("a.lym");
    AddLine(file, {{30, 30}, {90, 60}});
    const uint16_t keep = AddLine(file, {{200, 200}, {220, 220}});
    auto a = Window();
    // A second window on the same world, viewing level 2. The line was made on level 0, so the
    // level found after pasting comes from the window.
    auto b = Window(2);
    SelectObject(*a, 0, 1);
    a->Cut1Click();
    EXPECT_FALSE(a->Selected);
    ASSERT_TRUE(host.ClipObject());
    auto objs = ReadLayerObjects(file);
    ASSERT_EQ(objs.size(), 1u);
    // The entry that was not selected is the one that remains.
    EXPECT_EQ(NodesOf(*objs[0]), (std::vector<TLongPoint>{{200, 200}, {220, 220}}));
    (void)keep;

    b->Paste1Click();
    objs = ReadLayerObjects(file);
    ASSERT_EQ(objs.size(), 2u);
    // The pasted line gets a new entry after the existing one, so it reads back second.
    EXPECT_EQ(NodesOf(*objs[1]), (std::vector<TLongPoint>{{30, 30}, {90, 60}}));
    EXPECT_EQ(objs[1]->Entry.Level, 2);

    // The clipboard keeps it: a second paste adds another, identical copy.
    b->Paste1Click();
    objs = ReadLayerObjects(file);
    ASSERT_EQ(objs.size(), 3u);
    // Pasting must not alter the clip object, or the second copy would differ from the first.
    EXPECT_EQ(NodesOf(*objs[2]), NodesOf(*objs[1]));
    EXPECT_EQ(objs[2]->Entry.Level, 2);
    EXPECT_EQ(objs[2]->Entry.Bounds, objs[1]->Entry.Bounds);
}

TEST_F(EditCommandsTest, AHotSpotPastedIntoAnotherLayerLeavesItsLinksBehind) {
    const std::string source = Layer("source.lym");
    const std::string drawing = Layer("drawing.lym"); // first, the drawing layer
    AddLine(source, {{30, 30}, {90, 60}});
    {
        TMapDatabase db(source);
        TObjEntry e;
        // Plants a link position straight into the entry, so the test needs no real link data.
        ASSERT_TRUE(db.ReadEntry(1, e));
        e.LinkPos = 1234;
        db.WriteEntry(1, e);
        db.Dirty = true;
        db.Close();
    }
    auto m = Window();
    // Index 1 is the source layer, since the layer added later went in front of it.
    SelectObject(*m, 1, 1);
    m->Cut1Click();
    m->Paste1Click();
    auto objs = ReadLayerObjects(drawing);
    ASSERT_EQ(objs.size(), 1u);
    // The link position belongs to the source layer's file and would mean nothing in this one.
    EXPECT_EQ(objs[0]->Entry.LinkPos, 0);
    // Back into its own layer it is the hot spot it was.
    host.world.DrawingLayer = 1;
    m->Paste1Click();
    objs = ReadLayerObjects(source);
    // The cut removed the original, so the one object here is the pasted copy.
    ASSERT_EQ(objs.size(), 1u);
    // The link number survived the earlier paste, so that paste cleared it in its own copy and not
    // in the clip object.
    EXPECT_EQ(objs[0]->Entry.LinkPos, 1234);
}

TEST_F(EditCommandsTest, PasteNeedsADrawingLayerAndAClipObject) {
    const std::string file = Layer("a.lym");
    auto m = Window();
    m->Paste1Click(); // nothing to paste
    // Now there is a clip object but no drawing layer: the two attempts fail for one missing
    // condition each.
    host.ClipObject() = std::make_unique<TMapLine>();
    host.world.DrawingLayer = -1;
    m->Paste1Click();
    EXPECT_TRUE(ReadLayerObjects(file).empty());
}

TEST_F(EditCommandsTest, RenamingRewritesInPlaceOrAppendsByLength) {
    const std::string file = Layer("a.lym");
    AddLine(file, {{30, 30}, {90, 60}}, "Mill");
    AddLine(file, {{100, 100}, {120, 130}});
    auto m = Window();
    SelectObject(*m, 0, 1);
    // The record's position and the file's size are noted before the first rename, to tell
    // rewriting from appending.
    const int32_t pos = m->SelObject->Entry.DataPos;
    const int64_t size = files::Size(file);

    ui.Inputs.push_back("Ford");
    m->EditObjectName1Click();
    ASSERT_EQ(ui.Prompts.size(), 1u);
    EXPECT_EQ(ui.Prompts[0], "Object Name");
    auto objs = ReadLayerObjects(file);
    EXPECT_EQ(objs[0]->Name, "Ford");
    // "Ford" is as long as "Mill", so the record fits where it was: same position, same file size.
    EXPECT_EQ(objs[0]->Entry.DataPos, pos);
    EXPECT_EQ(files::Size(file), size);

    ui.Inputs.push_back("Crossing");
    m->EditObjectName1Click();
    objs = ReadLayerObjects(file);
    EXPECT_EQ(objs[0]->Name, "Crossing");
    // "Crossing" has 8 characters where 4 were stored, so the record moves to the end of the file
    // and its position equals the old size. The entry keeps its number.
    EXPECT_EQ(objs[0]->Entry.DataPos, size);
    EXPECT_GT(files::Size(file), size);
    // The whole record moves with the name, so the nodes must come along unchanged.
    EXPECT_EQ(NodesOf(*objs[0]), (std::vector<TLongPoint>{{30, 30}, {90, 60}}));
    EXPECT_EQ(objs[1]->Name, "");

    // Cancel keeps the name.
    m->EditObjectName1Click();
    // No answer was queued this time, which the scripted dialog treats as Cancel.
    EXPECT_EQ(ReadLayerObjects(file)[0]->Name, "Crossing");
}

TEST_F(EditCommandsTest, RenamingToAShorterNameLeavesNothingOfTheOldOneOnScreen) {
    const std::string file = Layer("a.lym");
    // With automatic labels on, the layer draws object names, so leftovers of a longer name would
    // be visible.
    static_cast<TMapLayer&>(*host.world.MapLayers.Objects(0)).AutoLabel = true;
    AddLine(file, {{30, 30}, {90, 60}}, "Millbrook Crossing");
    // Both rounds work on the same file, so the name gets shorter twice: from "Millbrook Crossing"
    // to "Millbrook" and then to "Mill".
    for (TToolCode tool : {tcSelect, tcNode}) {
        SCOPED_TRACE(tool);
        SetCurrentTool(tool);
        auto m = Window();
        GuiDriver g(*m);
        g.Click(30, 30);
        ASSERT_TRUE(m->Selected);
        ui.Inputs.push_back(tool == tcSelect ? "Millbrook" : "Mill");
        m->EditObjectName1Click();
        // What the window shows is what a full repaint shows.
        const QImage shown = g.Surface().copy();
        // The picture before this is a copy, because the full repaint draws over the same surface.
        m->InvalidateAll();
        EXPECT_EQ(g.Surface(), shown);
    }
}

TEST_F(EditCommandsTest, ARenamedLabelsBoxFitsItsNewText) {
    const std::string file = Layer("a.lym");
    {
        TMapLabel label;
        label.Name = "Ash";
        RecordingCanvas c;
        // A label's extent comes from its text, so the name is set before the point is added.
        label.AddPoint({40, 40}, c, TViewTransform{});
        TMapDatabase db(file);
        db.AddObject(label);
        db.Close();
    }
    auto m = Window();
    SelectObject(*m, 0, 1);
    // Saved as a number because the rename replaces the selection rectangle.
    const int before = m->SelRect.Width();
    ui.Inputs.push_back("Ashford Crossing");
    m->EditObjectName1Click();
    EXPECT_GT(m->SelRect.Width(), before);
    auto objs = ReadLayerObjects(file);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0]->Name, "Ashford Crossing");
    // Stored in pixels: the box as the window shows it.
    EXPECT_EQ(objs[0]->Entry.Bounds.Right - objs[0]->Entry.Bounds.Left, m->SelRect.Width());
    // The window keeps world units for its view.
    EXPECT_EQ(m->SelObject->Entry.Bounds.Left, 40);
}

TEST_F(EditCommandsTest, GMOnlyWithPlayerViewMakesTheObjectVanish) {
    const std::string file = Layer("a.lym");
    AddRectObject(file, {50, 50, 150, 100}, 0x00FF00);
    auto m = Window();
    GuiDriver g(*m);
    // Player view is already on while the object is still open to players, so the first pixel
    // check finds it.
    m->PlayerViewOn = true;
    m->InvalidateAll();
    EXPECT_EQ(g.Color(100, 75), 0x00FF00);
    SelectObject(*m, 0, 1);
    m->GMOnlyToggle1Click();
    // An object hidden from this view cannot stay selected, so the toggle drops the selection
    // along with the picture.
    EXPECT_FALSE(m->Selected);
    EXPECT_EQ(g.Color(100, 75), 0xFFFFFF);
    auto objs = ReadLayerObjects(file);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0]->Entry.GMOnly, 1);
    // Rewriting the flag must leave the extent as it was stored.
    EXPECT_EQ(objs[0]->Entry.Bounds, (TLongRect{50, 50, 150, 100}));

    // Without player view the flag flips back and the selection stays.
    m->PlayerViewOn = false;
    m->InvalidateAll();
    // The earlier selection is gone, so the object is picked again; loading by entry number
    // ignores the flag.
    SelectObject(*m, 0, 1);
    m->GMOnlyToggle1Click();
    EXPECT_TRUE(m->Selected);
    EXPECT_EQ(ReadLayerObjects(file)[0]->Entry.GMOnly, 0);
}

TEST_F(EditCommandsTest, GMOnlyInPlayerViewKeepsPendingNodeEdits) {
    const std::string file = Layer("a.lym");
    AddLine(file, {{20, 20}, {60, 20}, {100, 20}});
    auto m = Window();
    m->PlayerViewOn = true;
    SetCurrentTool(tcNode);
    NodePress(*m, 60, 20);
    // The first press selects the line and its node, the second takes hold of the node so that the
    // following move drags it.
    NodePress(*m, 60, 20);
    m->NodeMouseMove(ssLeft, 60, 50);
    m->NodeRelease(60, 50);
    ASSERT_TRUE(m->EditsPending);
    m->GMOnlyToggle1Click();
    EXPECT_FALSE(m->Selected);
    const auto objs = ReadLayerObjects(file);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0]->Entry.GMOnly, 1);
    // Hiding the object ends the selection, so the moved node has to be stored first or it would
    // be lost.
    EXPECT_EQ(objs[0]->GetNode(2), (TLongPoint{60, 50}));
}

TEST_F(EditCommandsTest, BringToFrontGivesTheObjectTheLastEntry) {
    const std::string file = Layer("a.lym");
    AddRectObject(file, {50, 50, 150, 100}, 0x00FF00);
    AddRectObject(file, {100, 60, 200, 120}, 0xFF0000);
    auto m = Window();
    GuiDriver g(*m);
    // (120, 80) lies in both rectangles and shows the later entry, which is painted on top.
    EXPECT_EQ(g.Color(120, 80), 0xFF0000);
    SelectObject(*m, 0, 1);
    m->BringToFront1Click();
    // The object is added again as entry 3 and its old entry goes dead, which is why two objects
    // are still read below.
    EXPECT_EQ(m->SelIndex, 3);
    const auto objs = ReadLayerObjects(file);
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(objs[1]->Entry.Bounds, (TLongRect{50, 50, 150, 100}));
    // Clears the highlight so that the pixel is the fill colour alone.
    m->Selected = false;
    m->InvalidateAll();
    EXPECT_EQ(g.Color(120, 80), 0x00FF00);
}

TEST_F(EditCommandsTest, EveryCommandKeepsPendingNodeEditsAndMovesNothingElse) {
    struct Command {
        // The name is for the failure trace; run performs the command on the window with the
        // unsaved drag.
        const char* name;
        std::function<void(TMapper&)> run;
    };
    const std::string pdf = dir.File("map.pdf");
    const std::string world = dir.File("other.wld");
    // The link needs a file that exists; one newline is enough content.
    std::ofstream(world).put('\n');
    const Command commands[] = {
        {"Bring to Front", [](TMapper& m) { m.BringToFront1Click(); }},
        {"GM only toggle", [](TMapper& m) { m.GMOnlyToggle1Click(); }},
        {"Add Link", [&](TMapper& m) {
             // The answer is queued inside the command, so it is used up by that command and
             // leaves nothing for the next.
             ui.FileNames.push_back(world);
             m.LinkToWorld();
         }},
        {"Rename", [&](TMapper& m) {
             ui.Inputs.push_back("Causeway");
             m.EditObjectName1Click();
         }},
        {"Restyle", [](TMapper& m) { m.ApplyCurrentStyle(); }},
        {"Copy Bitmap", [](TMapper& m) { m.CopyBitmap1Click(); }},
        {"Print", [&](TMapper& m) { m.PrintMapTo(*PrintJob::ToPdf(pdf, "map"), TMapPrint{}); }},
        {"Cut", [](TMapper& m) { m.Cut1Click(); }},
        {"Copy", [](TMapper& m) { m.Copy1Click(); }},
    };
    const std::vector<TLongPoint> edited{{20, 20}, {60, 50}, {100, 20}};
    const std::vector<TLongPoint> other{{200, 200}, {220, 240}};
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        // A fresh folder and an emptied world per command, so no result carries over. Windows made
        // later in the loop body are destroyed before this folder.
        TempDir layers;
        const std::string file = layers.File("a.lym");
        { TMapDatabase db(file); db.Close(); }
        host.world.Clear();
        host.world.AddLayer(file, std::make_unique<TMapLayer>());
        AddLine(file, {{20, 20}, {60, 20}, {100, 20}}, "Road");
        AddLine(file, other);
        SetCurrentTool(tcNode);
        auto m = Window();
        GuiDriver g(*m);
        // The click selects the line, and the press, move and release then drag its middle node
        // from (60, 20) to (60, 50).
        g.Click(60, 20);
        g.Press(60, 20);
        g.Move(60, 50, Qt::LeftButton);
        g.Release(60, 50);
        ASSERT_TRUE(m->EditsPending);
        c.run(*m);
        // Some commands store the edits themselves and others leave them pending; ending node
        // editing writes what is left, so the same checks fit both.
        m->EndNodeEditing();
        const auto objs = ReadLayerObjects(file);
        // Holds for Cut too, since with the node tool it copies.
        ASSERT_EQ(objs.size(), 2u);
        // A command may move the object to the last entry. The edited line has three nodes and the
        // other two, so the count tells which is which.
        const bool front = objs[1]->NodeCount == 3;
        EXPECT_EQ(NodesOf(*objs[front ? 1 : 0]), edited);
        EXPECT_EQ(NodesOf(*objs[front ? 0 : 1]), other);
        // What a fresh window reads is what this one shows.
        const TLongRect b = objs[front ? 1 : 0]->Entry.Bounds;
        EXPECT_EQ(b, (TLongRect{20, 20, 100, 50}));
    }
}

TEST_F(EditCommandsTest, CopyBitmapShowsNeitherHighlightNorDots) {
    const std::string file = Layer("a.lym");
    AddRectObject(file, {50, 50, 150, 100}, 0x00FF00);
    auto m = Window();
    GuiDriver g(*m);
    // Dots and a selection are put on screen first, so there is something for the copy to leave
    // out.
    m->SetDrawingGridShown(true);
    SelectObject(*m, 0, 1);
    const QImage shown = g.Surface().copy();
    m->CopyBitmap1Click();
    std::unique_ptr<Bitmap> picture = BitmapFromClipboard();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->Width(), 400 - 17);
    ASSERT_EQ(picture->Height(), 300 - 18);
    EXPECT_TRUE(m->Selected);
    // The picture is the map as it looks without the selection and the grid's dots.
    m->Selected = false;
    m->SetDrawingGridShown(false);
    m->InvalidateAll();
    const QImage plain = g.Surface().copy();
    // One counter compares the picture with the plain map, the other with the window as it was
    // when copied.
    int differ = 0, differShown = 0;
    for (int y = 0; y < picture->Height(); ++y) {
        for (int x = 0; x < picture->Width(); ++x) {
            const int32_t p = ColorFromPixel(picture->Pixel(x, y));
            const auto rgb = [](const QImage& img, int x, int y) {
                const QRgb c = img.pixel(x, y);
                // Puts red in the low byte, the order that ColorFromPixel returns, so the two
                // values can be compared as integers.
                return static_cast<int32_t>(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16);
            };
            differ += p != rgb(plain, x, y);
            differShown += p != rgb(shown, x, y);
        }
    }
    EXPECT_EQ(differ, 0);
    // Guards the check above: without visible dots and highlight, a match with the plain map would
    // prove nothing.
    EXPECT_GT(differShown, 100);
}

TEST_F(EditCommandsTest, MenuEnablingFollowsTheStateWhenItOpens) {
    const std::string file = Layer("a.lym");
    AddRectObject(file, {50, 50, 150, 100}, 0x00FF00);
    AddLine(file, {{200, 200}, {220, 220}});
    auto m = Window();
    // Opening the menu refreshes the items, so it is called again after each change of state.
    m->Edit1Click();
    EXPECT_FALSE(m->CutAction()->isEnabled());
    EXPECT_FALSE(m->PasteAction()->isEnabled());
    EXPECT_FALSE(m->ToLineAction()->isEnabled());
    EXPECT_FALSE(m->AbandonEditsAction()->isEnabled());
    SelectObject(*m, 0, 1);
    m->Edit1Click();
    EXPECT_TRUE(m->CutAction()->isEnabled());
    // A rectangle can become a line or a polygon, but it offers nothing to the fractal command.
    EXPECT_TRUE(m->ToLineAction()->isEnabled());
    EXPECT_TRUE(m->ToPolygonAction()->isEnabled());
    EXPECT_FALSE(m->FractalAction()->isEnabled());
    SelectObject(*m, 0, 2);
    m->Copy1Click();
    m->Edit1Click();
    // The selected object is already a line, so converting it to one is off while the polygon
    // stays available.
    EXPECT_FALSE(m->ToLineAction()->isEnabled());
    EXPECT_TRUE(m->ToPolygonAction()->isEnabled());
    EXPECT_TRUE(m->PasteAction()->isEnabled());

    // Captions and keys as the menu shows them; the link items stand before the name item.
    QStringList texts;
    for (QAction* a : m->EditMenu()->actions())
        if (!a->isSeparator()) texts << a->text();
    // The list must have three entries before the slice below is compared.
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts.mid(0, 3), QStringList({"&Undo", "&Redo", "Abandon Edits"}));
    EXPECT_EQ(m->UndoAction()->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(m->RedoAction()->shortcuts(), QList<QKeySequence>({QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}));
    EXPECT_TRUE(m->AbandonEditsAction()->shortcut().isEmpty());
    EXPECT_EQ(m->PasteAction()->shortcut(), QKeySequence("Ctrl+V"));
    EXPECT_TRUE(texts.contains("&GM only toggle"));
    EXPECT_TRUE(texts.contains("Convert to &Polygon"));
    const int name = texts.indexOf("Edit Object &Name...");
    // The link item is checked just when it is there; its place is then directly before the name
    // item.
    if (texts.contains("&Delete Link...")) {
        EXPECT_EQ(texts.indexOf("&Delete Link..."), name - 1);
    }
}

TEST_F(EditCommandsTest, EnablingFollowsEveryChangeWithoutTheMenuOpening) {
    const std::string file = Layer("a.lym");
    AddRectObject(file, {50, 50, 150, 100}, 0x00FF00);
    AddLine(file, {{200, 200}, {260, 200}, {320, 200}});
    auto m = Window();
    GuiDriver g(*m);
    // The keys Ctrl+X, Ctrl+C, Ctrl+Z and Ctrl+V act only while their items are enabled.
    struct Step {
        const char* name;
        std::function<void()> run;
        // Expected states after the step. Copy is checked against the same value as Cut, since
        // both need a selection.
        bool cut, abandon, paste;
    };
    // The steps build on each other in one window, so their order matters: Paste stays on once
    // Copy has filled the clipboard, and the drag starts with nothing selected.
    const Step steps[] = {
        {"a new window", [] {}, false, false, false},
        {"a click on the box", [&] { g.Click(100, 75); }, true, false, false},
        {"Copy", [&] { m->CopyAction()->trigger(); }, true, false, true},
        {"a click on nothing", [&] { g.Click(380, 20); }, false, false, true},
        {"a node dragged", [&] {
             SetCurrentTool(tcNode);
             g.Click(260, 200);
             g.Press(260, 200);
             // The button is still down after this move: the edits must count as pending during
             // the drag, before the release.
             g.Move(260, 230, Qt::LeftButton);
         }, true, true, true},
        {"the drag released", [&] { g.Release(260, 230); }, true, true, true},
        {"Ctrl+Z", [&] { m->AbandonEditsAction()->trigger(); }, true, false, true},
        {"another tool", [&] { m->EndToolWork(); }, false, false, true},
    };
    // Edit1Click is not called anywhere in this loop, so the states come from the changes
    // themselves.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.run();
        EXPECT_EQ(m->CutAction()->isEnabled(), s.cut);
        EXPECT_EQ(m->CopyAction()->isEnabled(), s.cut);
        EXPECT_EQ(m->AbandonEditsAction()->isEnabled(), s.abandon);
        EXPECT_EQ(m->PasteAction()->isEnabled(), s.paste);
    }
}

TEST_F(EditCommandsTest, ChangeViewIsNotYetImplemented) {
    Layer("a.lym");
    auto m = Window();
    int found = 0;
    // The item is found by its object name, so the test does not depend on its caption or on which
    // menu holds it.
    for (const auto& [group, menu] : m->Menus()) {
        (void)group;
        for (QAction* a : menu->actions()) {
            const QString n = a->objectName();
            if (n == "ChangeView1") {
                a->trigger();
                ++found;
            }
        }
    }
    // Without this count, a renamed item would simply be skipped; it also rules out a second item
    // with the same name.
    EXPECT_EQ(found, 1);
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>(1, "Not yet implemented")));
}

} // namespace
} // namespace tsy::test
