// The line commands of the map window: filter with its question and answer, smooth, fractal
// through the host's dialog, convert, break, extend, join and pack.
#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

#include "MapTestHost.h"
#include "lineops/Fractal.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/ToolState.h"
#include "platform/RecordingCanvas.h"
#include "platform/System.h"
#include "support/GuiDriver.h"
#include "support/ScriptedDialogs.h"

namespace tsy::test {
namespace {

// A host that answers the fractal dialog and the layer chooser, and counts repaints.
class LineHost : public TestHost {
public:
    // What the dialog returns: true accepts the settings, false cancels.
    bool fractalOK = true;
    int fractalShown = 0;
    // The number of points the dialog was opened with, kept to check what the window suggests.
    int proposed = 0;
    // The index the chooser returns; 0 takes the first entry and -1 cancels.
    int choose = 0;
    std::vector<std::string> chooserEntries;
    int repaints = 0;
    // Layer numbers in the order the window asked for their selections to be dropped.
    std::vector<int> dropped;
    // Leaves the settings as they came in, so an accepted dialog runs with the proposed values.
    bool ExecuteFractalDialog(TFractalSettings& s) override {
        ++fractalShown;
        proposed = s.FractalPoints;
        return fractalOK;
    }
    int ChooseFromList(const std::string&, const std::string&, const std::vector<std::string>& entries, int) override {
        chooserEntries = entries;
        return choose;
    }
    void RepaintMapWindows() override { ++repaints; }
    void DropSelectionsInLayer(int layer) override { dropped.push_back(layer); }
};

// Ten points: four corners with collinear points between them.
const std::vector<TLongPoint> kTen{{20, 20},  {40, 20},  {60, 20},   {80, 20},   {100, 20},
                                   {100, 50}, {100, 80}, {100, 100}, {140, 100}, {180, 100}};

// Works on real layer files in a temporary directory and calls the window's handlers directly,
// without Qt mouse events. Results are read back from the file with ReadLayerObjects, so a test
// can tell a stored change from one that is still pending in EditPoints.
class LineCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drawing state, fractal settings and tool state live outside the window and would
        // otherwise carry over from one test to the next.
        ResetDrawingState();
        ResetFractalSettings();
        tools::ResetToolState();
        SetCurrentTool(tcNode);
        host.world.SurfaceColour = 0xFFFFFF;
    }
    void TearDown() override { tools::ResetToolState(); }

    // Opening the database on a new name creates the layer file; it is closed again before the
    // window and the other helpers open it. Returns the full path, which those helpers take.
    std::string Layer(const std::string& name) {
        const std::string file = dir.File(name);
        TMapDatabase db(file);
        db.Close();
        host.world.AddLayer(file, std::make_unique<TMapLayer>());
        return file;
    }
    // Builds the object point by point and appends it, returning its index in the file, which
    // counts from 1. The canvas is there only because AddPoint asks for one; the test does not
    // look at what is drawn on it.
    static uint16_t AddLine(const std::string& file, const std::vector<TLongPoint>& pts, bool region = false) {
        std::unique_ptr<TMapObj> o;
        if (region) o = std::make_unique<TMapRegion>();
        else o = std::make_unique<TMapLine>();
        RecordingCanvas c;
        for (TLongPoint p : pts) o->AddPoint(p, c, TViewTransform{});
        TMapDatabase db(file);
        const uint16_t n = db.AddObject(*o);
        db.Close();
        return n;
    }
    std::unique_ptr<TMapper> Window() {
        auto m = NewMapper(host, 400, 300);
        // Same extent as the window's 400 pixels and origin (0, 0), so one world unit is one pixel
        // and world points can be used as mouse positions.
        m->View = {400, 400, 0, 0, 0};
        m->InvalidateAll();
        return m;
    }
    static void Press(TMapper& m, int x, int y, TShiftState s = ssLeft, TMouseButton b = TMouseButton::mbLeft) {
        // NodeMouseDown is called directly, so the anchor and last point are set here to the
        // pressed position first.
        m.AnchorPt = m.LastPt = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        m.NodeMouseDown(b, s, x, y);
    }
    // Passes world coordinates on as pixels, which holds only with the view that Window sets.
    static void Press(TMapper& m, TLongPoint p, TShiftState s = ssLeft) { Press(m, p.X, p.Y, s); }

    TempDir dir;
    LineHost host;
    ScriptedDialogs ui;
};

TEST_F(LineCommandsTest, FilterAsksForAWidthAndReportsTheThinning) {
    const std::string file = Layer("a.lym");
    AddLine(file, kTen);
    auto m = Window();
    // Node 5, the corner at (100, 20). Its number will not exist once four points are left, which
    // is why NodeIndex is checked after the filter.
    Press(*m, kTen[4]);
    // Width 0 removes just the points lying exactly on a straight run: three on the first leg, two
    // on the second and one on the third, so 10 becomes 4.
    ui.Inputs.push_back("0");
    m->Filter1Click();
    ASSERT_EQ(ui.Prompts.size(), 1u);
    EXPECT_EQ(ui.Prompts[0], "Filter Width");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"No. points thinned from 10 to 4"});
    EXPECT_EQ(ui.Messages[0].Kind, MsgKind::Information);
    const std::vector<TLongPoint> corners{{20, 20}, {100, 20}, {100, 100}, {180, 100}};
    EXPECT_EQ(NodesOf(*ReadLayerObjects(file)[0]), corners);
    // The outline follows, the current node stays on the line.
    EXPECT_EQ(m->EditCount(), 4);
    EXPECT_LE(m->NodeIndex, 4);
    EXPECT_FALSE(m->EditsPending);

    // Cancel: no change, no message.
    m->Filter1Click();
    EXPECT_EQ(ui.Texts().size(), 1u);
    // A text that is no number is the platform's conversion error; nothing changes.
    ui.Inputs.push_back("wide");
    // The input is converted before the line is touched, so the file still holds the four corners.
    EXPECT_ANY_THROW(m->Filter1Click());
    EXPECT_EQ(NodesOf(*ReadLayerObjects(file)[0]), corners);
}

TEST_F(LineCommandsTest, SmoothPutsAMidpointBetweenTwoPoints) {
    const std::string file = Layer("a.lym");
    // The shortest possible line: the new point falls at (20 + 60) / 2 = 40 and both ends stay
    // where they were.
    AddLine(file, {{20, 20}, {60, 20}});
    auto m = Window();
    Press(*m, 20, 20);
    m->Smooth1Click();
    EXPECT_EQ(NodesOf(*ReadLayerObjects(file)[0]), (std::vector<TLongPoint>{{20, 20}, {40, 20}, {60, 20}}));
    EXPECT_EQ(m->EditCount(), 3);
}

TEST_F(LineCommandsTest, FractalRoughensTheMarkedRangeAsAPendingEdit) {
    const std::string file = Layer("a.lym");
    AddLine(file, {{20, 150}, {100, 150}, {180, 150}, {260, 150}, {340, 150}});
    auto m = Window();
    Press(*m, 100, 150);
    // Alt marks the other end of the range on the same line: node 2 is current and node 4 is
    // marked, a span of 4 - 2 = 2.
    Press(*m, 260, 150, ssLeft | ssAlt);
    m->Edit1Click();
    ASSERT_TRUE(m->FractalAction()->isEnabled());
    ASSERT_TRUE(files::Exists(FractalSeedFile()));

    host.fractalOK = false;
    m->Fractal1Click();
    EXPECT_EQ(host.proposed, 100); // a span of 2
    // A cancelled dialog leaves the outline at its five points.
    EXPECT_EQ(m->EditCount(), 5);

    host.fractalOK = true;
    // Stands for a total typed in the dialog, which the host's version does not change itself.
    FractalSettings.FractalPoints = 10;
    m->Fractal1Click();
    EXPECT_EQ(host.fractalShown, 2);
    EXPECT_EQ(host.proposed, 10); // the same span proposes the last total again
    // The exact count is left open; the test asks only that points were added.
    EXPECT_GT(m->EditCount(), 5);
    // The result stays in the outline until it is stored or abandoned.
    EXPECT_TRUE(m->EditsPending);
    // The range keeps its ends; the file has not changed yet.
    EXPECT_EQ(m->EditPoints[m->NodeIndex - 1], (ScreenPoint{100, 150}));
    // Points are inserted before the marked node, so JoinNode has to move up with it. Nodes count
    // from 1 and EditPoints from 0, hence the - 1.
    EXPECT_EQ(m->EditPoints[m->JoinNode - 1], (ScreenPoint{260, 150}));
    EXPECT_EQ(ReadLayerObjects(file)[0]->NodeCount, 5);
    // Abandoning goes back to the stored line, which still has its five points.
    m->AbandonEdits1Click();
    EXPECT_EQ(m->EditCount(), 5);
}

TEST_F(LineCommandsTest, ConvertingARectangleGivesAClosedFivePointOutline) {
    const std::string file = Layer("a.lym");
    AddRectObject(file, {50, 50, 150, 100}, 0x00FF00, 0, 0x0000FF);
    AddRectObject(file, {200, 50, 300, 100}, 0x00FF00, 0, 0x0000FF);
    auto m = Window();
    // Differs from the rectangles' own fill 0x00FF00, so the test can tell which of the two the
    // polygon takes.
    CurrentStyle.Fill.Color = 0x123456;
    Press(*m, 50, 50);
    m->ToLineClick();
    Press(*m, 200, 50);
    m->ToPolygonClick();
    const auto objs = ReadLayerObjects(file);
    ASSERT_EQ(objs.size(), 2u);
    // The corners in drawing order, with the first one repeated at the end to close the line.
    const std::vector<TLongPoint> outline{{50, 50}, {50, 100}, {150, 100}, {150, 50}, {50, 50}};
    ASSERT_EQ(objs[0]->Kind(), okLine);
    EXPECT_EQ(NodesOf(*objs[0]), outline);
    // The line keeps the rectangle's pen colour; a line has no fill to carry over.
    EXPECT_EQ(static_cast<const TMapLine&>(*objs[0]).Pen.Color, 0x0000FFu);
    ASSERT_EQ(objs[1]->Kind(), okRegion);
    EXPECT_EQ(NodesOf(*objs[1])[2], (TLongPoint{300, 100}));
    // The polygon takes its fill from CurrentStyle and not from the rectangle it was made from.
    EXPECT_EQ(static_cast<const TMapRegion&>(*objs[1]).Fill.Color, 0x123456u);
    // The selection is the converted object.
    EXPECT_EQ(m->SelObject->Kind(), okRegion);
    EXPECT_EQ(m->EditCount(), m->SelObject->NodeCount + 1); // the ring's closing copy
}

TEST_F(LineCommandsTest, BreakCutsBeforeTheCurrentNode) {
    const std::string file = Layer("a.lym");
    AddLine(file, kTen);
    auto m = Window();
    // The point (80, 20), which is node 4.
    Press(*m, kTen[3]);
    ASSERT_EQ(m->NodeIndex, 4);
    // Visibility of the popup's items is worked out here, so it has to run before the item is
    // checked.
    m->UpdateNodePopup();
    EXPECT_TRUE(m->BreakAction()->isVisible());
    m->Break1Click();
    // The selected line is now two objects, so neither is kept as the selection.
    EXPECT_FALSE(m->Selected);
    const auto objs = ReadLayerObjects(file);
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(NodesOf(*objs[0]), (std::vector<TLongPoint>(kTen.begin(), kTen.begin() + 3)));
    // Points 1 to 3 go to the first line and 4 to 10 to the second: 3 + 7 = 10, so the cut point
    // is stored once and the stretch between nodes 3 and 4 disappears.
    EXPECT_EQ(NodesOf(*objs[1]), (std::vector<TLongPoint>(kTen.begin() + 3, kTen.end())));
}

TEST_F(LineCommandsTest, BreakingARegionMakesItALineFirst) {
    const std::string file = Layer("a.lym");
    // The last point differs from the first; the side from (20, 60) back to (20, 20) is implied by
    // the region.
    AddLine(file, {{20, 20}, {100, 20}, {100, 100}, {20, 100}, {20, 60}}, true);
    auto m = Window();
    Press(*m, 100, 100);
    ASSERT_EQ(m->NodeIndex, 3);
    m->Break1Click();
    const auto objs = ReadLayerObjects(file);
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(objs[0]->Kind(), okLine);
    EXPECT_EQ(NodesOf(*objs[0]), (std::vector<TLongPoint>{{20, 20}, {100, 20}}));
    // Cut before node 3, the points split 2 and 3. The region's implied closing side belongs to
    // neither line.
    EXPECT_EQ(NodesOf(*objs[1]), (std::vector<TLongPoint>{{100, 100}, {20, 100}, {20, 60}}));
}

TEST_F(LineCommandsTest, ExtendOnAnEarlyNodeReversesAndGrowsFromTheOldFirstPoint) {
    const std::string file = Layer("a.lym");
    AddLine(file, kTen);
    auto m = Window();
    Press(*m, kTen[1]);
    // Node 2 of ten is nearer the start, so the line is to grow from its first point.
    ASSERT_EQ(m->NodeIndex, 2);
    m->Extend1Click();
    EXPECT_EQ(m->NodeMode(), TMapper::nmExtend);
    EXPECT_FALSE(tools::ToolVar->ExtendAtEnd);
    EXPECT_EQ(m->AnchorPt, (ScreenPoint{20, 20}));
    // Reversing the line makes the old first point node 10, so new points can be appended in both
    // cases.
    EXPECT_EQ(m->SelObject->GetNode(10), (TLongPoint{20, 20}));
    Press(*m, 10, 40);
    EXPECT_EQ(m->EditCount(), 11);
    // A right-click ends extending and stores the line.
    Press(*m, 5, 60, ssRight, TMouseButton::mbRight);
    EXPECT_EQ(m->NodeMode(), TMapper::nmSelect);
    EXPECT_FALSE(m->EditsPending);
    auto nodes = NodesOf(*ReadLayerObjects(file)[0]);
    ASSERT_EQ(nodes.size(), 12u);
    EXPECT_EQ(nodes[0], kTen[9]);
    EXPECT_EQ(nodes[9], kTen[0]);
    EXPECT_EQ(nodes[10], (TLongPoint{10, 40}));
    EXPECT_EQ(nodes[11], (TLongPoint{5, 60}));

    // On node 6 of ten the line grows at its end, unreversed.
    Press(*m, nodes[4]);
    ASSERT_EQ(m->NodeIndex, 5);
    // Set by hand to node 7 of the twelve now stored, which is in the second half.
    m->NodeIndex = 7;
    m->Extend1Click();
    EXPECT_TRUE(tools::ToolVar->ExtendAtEnd);
    EXPECT_EQ(m->AnchorPt, (ScreenPoint{5, 60}));
    // Without a reversal the line has not changed yet, so there is nothing to store.
    EXPECT_FALSE(m->EditsPending);
}

TEST_F(LineCommandsTest, JoinAppendsTheSecondLineAtTheMarkedEnd) {
    const std::vector<TLongPoint> a{{20, 20}, {60, 20}, {100, 20}, {140, 20}};
    const std::vector<TLongPoint> b{{140, 20}, {140, 60}, {140, 100}};
    struct Case {
        // The node of b that counts as marked, from 1 to 3; it decides which end of b is attached.
        uint16_t joinNode;
        std::vector<TLongPoint> expected;
    };
    const Case cases[] = {
        // Marked on the shared point: it is stored once, N + M - 1 points.
        {1, {{20, 20}, {60, 20}, {100, 20}, {140, 20}, {140, 60}, {140, 100}}},
        // Marked near b's far end: b goes on backwards from there.
        {3, {{20, 20}, {60, 20}, {100, 20}, {140, 20}, {140, 100}, {140, 60}, {140, 20}}},
    };
    int round = 0;
    for (const Case& c : cases) {
        // A fresh file for each case, because joining changes the lines it works on.
        const std::string file = Layer("j" + std::to_string(round++) + ".lym");
        AddLine(file, a);
        AddLine(file, b);
        auto m = Window();
        m->DisplayedLayers = {};
        m->DisplayedLayers.Include(0);
        Press(*m, 100, 20);
        // Alt-pressing b's middle point marks b as the second line while a stays selected.
        // JoinIndex is b's index in the file.
        Press(*m, 140, 60, ssLeft | ssAlt);
        ASSERT_EQ(m->JoinIndex, 2);
        // Replaces the node found by the press with the one this case is about.
        m->JoinNode = c.joinNode;
        m->UpdateNodePopup();
        ASSERT_TRUE(m->JoinAction()->isVisible());
        m->Join1Click();
        EXPECT_FALSE(m->Selected);
        EXPECT_FALSE(m->JoinMarked);
        const auto objs = ReadLayerObjects(file);
        // b's points now belong to the joined line and b itself is no longer listed.
        ASSERT_EQ(objs.size(), 1u);
        EXPECT_EQ(NodesOf(*objs[0]), c.expected);
    }
}

TEST_F(LineCommandsTest, PackKeepsTheOrderAndDropsSelectionsInTheLayer) {
    const std::string file = Layer("a.lym");
    AddLine(file, {{20, 20}, {60, 20}});
    AddLine(file, {{20, 60}, {60, 60}});
    AddLine(file, {{20, 100}, {60, 100}});
    {
        TMapDatabase db(file);
        // Leaves a gap in the middle, so packing has something to remove and an object behind it
        // to move up.
        db.DeleteObject(2);
        db.Close();
    }
    auto m = Window();
    Press(*m, 20, 100);
    // Deleting an object does not renumber the ones after it: the third line is still index 3.
    ASSERT_EQ(m->SelIndex, 3);
    host.choose = 0;
    m->Pack1Click();
    EXPECT_EQ(host.chooserEntries, std::vector<std::string>{file});
    // After packing, the third line has index 2, so a selection held by index would point to the
    // wrong place. The host is told the layer so that selections in it can be dropped.
    EXPECT_EQ(host.dropped, std::vector<int>{0});
    EXPECT_FALSE(m->Selected);
    // The count goes from three entries to two; the deleted one is really gone and not just
    // marked.
    TMapDatabase db(file, TMapDatabase::OpenMode::ReadOnly);
    EXPECT_EQ(db.Count(), 2);
    db.Close();
    const auto objs = ReadLayerObjects(file);
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(NodesOf(*objs[0])[0], (TLongPoint{20, 20}));
    EXPECT_EQ(NodesOf(*objs[1])[0], (TLongPoint{20, 100}));

    // Cancel packs nothing.
    host.choose = -1;
    m->Pack1Click();
    // Still the one entry from the first call, so a cancel comes back before selections are
    // dropped.
    EXPECT_EQ(host.dropped.size(), 1u);
}

} // namespace
} // namespace tsy::test
