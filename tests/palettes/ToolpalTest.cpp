// The tool palette: its buttons, what choosing each tool does to the point buffer, the map
// windows and the style palette, enabling without a drawing layer, and closing.
#include <QApplication>
#include <QToolButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palettes/Toolpal.h"
#include "palettes/ToolsHost.h"

namespace tsy {
namespace {

// Keeps the calls as text in the order they came, so a test can compare a whole sequence at once:
// a missing, extra or swapped call fails. The two calls that show and hide also set visible, so
// the palette under test gets an answer from PaletteVisible that fits what it last ordered.
class StylesSpy : public TStylePaletteLink {
  public:
    std::vector<std::string> calls;
    void ShowPage(const std::string& caption) override { calls.push_back("page " + caption); }
    void ShowPalette() override { calls.push_back("show");
        visible = true;
    }
    void HidePalette() override { calls.push_back("hide");
        visible = false;
    }
    bool PaletteVisible() const override { return visible; }
    bool visible = false;
    void RefreshSynced() override { calls.push_back("refresh"); }
};

// Plays the main window. The two flags are the answers a test can switch, and the two counters
// show how often the palette called back. A host has to be declared before its TTools, so that it
// is destroyed after it.
class HostSpy : public TToolsHost {
  public:
    int endEdits = 0, closed = 0;
    bool drawingLayer = true, paletteShown = true;
    StylesSpy styles;
    void EndEditsInAllMapWindows() override { ++endEdits; }
    bool HasDrawingLayer() override { return drawingLayer; }
    bool PaletteShown() const override { return paletteShown; }
    void ToolPaletteClosed() override { ++closed; }
    TStylePaletteLink* StylePalette() override { return &styles; }
};

using Calls = std::vector<std::string>;

TEST(ToolpalTest, TwelveButtonsInTwoRowsWithTheirHints) {
    HostSpy host;
    TTools t(host);
    EXPECT_EQ(t.windowTitle(), "Tools");
    EXPECT_EQ(t.toolTip(), "Select tool to use");
    EXPECT_TRUE(t.windowFlags() & Qt::WindowStaysOnTopHint);
    // A click in the palette leaves the map window active.
    EXPECT_TRUE(t.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(t.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    // The positions below are read only after the window has been shown and its events handled,
    // which gives Qt the chance to lay the buttons out.
    t.show();
    QApplication::processEvents();
    // The place in this array is the expected place on screen, in steps of 25 pixels: tcNode is at
    // row 0, column 4, so it must lie at (100, 0), and tcMarker at (125, 25).
    const TToolCode rows[2][6] = {{tcSelect, tcZoomIn, tcZoomOut, tcCentre, tcNode, tcDistance},
                                  {tcLabel, tcSymbol, tcLine, tcPolygon, tcRectangle, tcMarker}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c) {
            const QToolButton* b = t.Button(rows[r][c]);
            EXPECT_EQ(b->size(), QSize(25, 25));
            EXPECT_EQ(b->pos(), QPoint(c * 25, r * 25)) << rows[r][c];
            EXPECT_FALSE(b->icon().isNull());
        }
    const struct {
        QToolButton* button;
        const char* hint;
    } hints[] = {
        {t.SelectButton, "Select objects"},  {t.ZoomInButton, "Zoom in"},
        {t.ZoomOutButton, "Zoom Out"},       {t.NodeButton, "Edit Object nodes"},
        {t.SymbolButton, "Draw Symbol"},     {t.LabelButton, "Draw text label"},
        {t.LineButton, "Draw Line"},         {t.PolygonButton, "Draw Polygon"},
        {t.CentreButton, "Move  window centre"}, {t.RectangleButton, "Draw Rectangle"},
        {t.DistanceButton, "Measure distance"},  {t.MarkerButton, "Draw marker"},
    };
    for (const auto& h : hints) EXPECT_EQ(h.button->toolTip(), h.hint);
    EXPECT_TRUE(t.SelectButton->isChecked());
    EXPECT_EQ(t.Tool(), tcSelect);
    // The buffer is a variable outside the palette, so this also fails if an earlier test left one
    // behind.
    EXPECT_FALSE(tools::ToolVar);
}

TEST(ToolpalTest, EachToolSetsItsBufferAndTheStylePalette) {
    // The rows run in turn on one palette, so each starts from the tool of the row before. Being a
    // point tool does not imply a buffer: tcSymbol takes points but has none, while tcLine has
    // one. tcCentre leaves the style palette as it is, and tcSelect shows it without turning its
    // page.
    const struct {
        TToolCode tool;
        bool pointTool;
        bool buffer;
        Calls styles;
    } table[] = {
        {tcZoomIn, false, false, {"hide"}},
        {tcZoomOut, false, false, {"hide"}},
        {tcNode, true, true, {"hide"}},
        {tcSymbol, true, false, {"page Symbol/Text", "show"}},
        {tcLabel, true, false, {"page Symbol/Text", "show"}},
        {tcLine, true, true, {"page Lines", "show"}},
        {tcPolygon, true, true, {"page Solids", "show"}},
        {tcCentre, false, false, {}},
        {tcRectangle, true, false, {"page Solids", "show"}},
        {tcDistance, true, true, {"hide"}},
        {tcMarker, true, false, {"page Markers", "show"}},
        {tcSelect, false, false, {"show"}},
    };
    HostSpy host;
    TTools t(host);
    for (const auto& row : table) {
        SCOPED_TRACE(row.tool);
        // Cleared for each row, so that only the calls made by this one click are compared.
        host.styles.calls.clear();
        t.Button(row.tool)->click();
        EXPECT_EQ(t.Tool(), row.tool);
        EXPECT_TRUE(t.Button(row.tool)->isChecked());
        EXPECT_EQ(t.PointTool(), row.pointTool);
        EXPECT_EQ(static_cast<bool>(tools::ToolVar), row.buffer);
        EXPECT_EQ(host.styles.calls, row.styles);
    }
    // Without the wish for the style palette it only turns its page.
    host.paletteShown = false;
    // tcSelect adds nothing here, since showing the palette was its only call in the table, so two
    // choices leave a single entry. The host's answer decides this, not whether the palette is
    // visible: the last row left it visible.
    host.styles.calls.clear();
    t.ChooseTool(tcLine);
    t.ChooseTool(tcSelect);
    EXPECT_EQ(host.styles.calls, (Calls{"page Lines"}));
}

TEST(ToolpalTest, TheLineToolChosenTwiceKeepsItsPoints) {
    HostSpy host;
    TTools t(host);
    t.ChooseTool(tcLine);
    // The count in this test goes 1, 2, 3, 3, 4. Line and symbol end the edits whether or not a
    // buffer exists; this first choice is made without one.
    EXPECT_EQ(host.endEdits, 1);
    // A borrowed pointer, kept to compare addresses. The same address together with a count of 1
    // shows that the second choice kept the buffer and did not make a new one.
    TToolVar* buffer = tools::ToolVar.get();
    ASSERT_NE(buffer, nullptr);
    buffer->Append({3, 4});
    t.ChooseTool(tcLine);
    EXPECT_EQ(tools::ToolVar.get(), buffer);
    EXPECT_EQ(tools::ToolVar->Count, 1);
    EXPECT_EQ(host.endEdits, 2);
    // Select ends the map windows' work only while a buffer exists, and frees it.
    t.ChooseTool(tcSelect);
    EXPECT_EQ(host.endEdits, 3);
    EXPECT_FALSE(tools::ToolVar);
    t.ChooseTool(tcSelect);
    EXPECT_EQ(host.endEdits, 3);
    t.ChooseTool(tcSymbol);
    EXPECT_EQ(host.endEdits, 4);
}

TEST(ToolpalTest, WithoutADrawingLayerOnlyTheViewToolsAndTheMarkerStayEnabled) {
    HostSpy host;
    host.drawingLayer = false;
    TTools t(host);
    t.show();
    QApplication::processEvents();
    // Walks the tool codes as plain numbers, which needs them to run from 0 to ToolCount - 1
    // without a gap.
    for (int i = 0; i < ToolCount; ++i) {
        const TToolCode tool = static_cast<TToolCode>(i);
        const bool drawing = tool == tcNode || tool == tcLabel || tool == tcSymbol || tool == tcLine ||
                             tool == tcPolygon || tool == tcRectangle;
        EXPECT_EQ(t.Button(tool)->isEnabled(), !drawing) << i;
    }
    // The argument outweighs the host, which still reports no drawing layer. It holds only until
    // the next showing, as the last lines check.
    t.ToolCheck(true);
    for (int i = 0; i < ToolCount; ++i) EXPECT_TRUE(t.Button(static_cast<TToolCode>(i))->isEnabled());
    t.hide();
    t.show(); // every showing asks again
    EXPECT_FALSE(t.LineButton->isEnabled());
}

TEST(ToolpalTest, TheCloseBoxEndsTheWorkAndTellsTheMainWindow) {
    HostSpy host;
    TTools t(host);
    t.show();
    QApplication::processEvents();
    // Takes the path of the close box directly, without a real click on the window frame.
    t.SysCommand(TSysCommand::scClose);
    QApplication::processEvents();
    EXPECT_FALSE(t.isVisible());
    // The tool is still tcSelect and no buffer exists, so closing ends the edits even where
    // choosing tcSelect would not.
    EXPECT_EQ(host.endEdits, 1);
    EXPECT_EQ(host.closed, 1);
    // Hiding it, as the main window does, is not closing.
    t.show();
    t.hide();
    EXPECT_EQ(host.closed, 1);
}

TEST(ToolpalTest, DestroyingThePaletteFreesTheBuffer) {
    HostSpy host;
    {
        // The inner scope runs the palette's destructor while the host still lives. Without the
        // freeing, the points would pass to whichever palette is made next.
        TTools t(host);
        t.ChooseTool(tcDistance);
        EXPECT_TRUE(tools::ToolVar);
    }
    EXPECT_FALSE(tools::ToolVar);
}

TEST(ToolpalTest, PicturesAreDrawn) {
    for (int i = 0; i < ToolCount; ++i) {
        const QImage img = TTools::PictureOf(static_cast<TToolCode>(i)).toImage();
        // Counts pixels that are not fully transparent. A blank picture, or one without any size,
        // leaves the count at 0 and fails.
        int inked = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) inked += qAlpha(img.pixel(x, y)) > 0;
        EXPECT_GT(inked, 20) << i;
    }
}

} // namespace
} // namespace tsy
