/*
 * Drives the colour grid control through its public setters and through synthetic Qt events. The
 * helpers build mouse and key events and hand them over with sendEvent, which returns only after
 * the widget has handled them, so a test can check the result on the next line. Watch hooks the
 * two callbacks to a Counts, which lets a test tell a selection that merely moved from a colour
 * that was picked. The painting tests grab the widget into an image and compare single pixels with
 * the value from ColorOf.
 */
#include "controls/Pgsctls.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <string>

namespace tsy {
namespace {

struct Counts {
    int changes = 0;
    int clicks = 0;
};

// The callbacks keep a reference to counts, so it must live until the last event has been sent to
// the grid.
void Watch(TColourGrid& grid, Counts& counts) {
    grid.OnChange = [&counts] { ++counts.changes; };
    grid.OnClick = [&counts] { ++counts.clicks; };
}

// Qt separates the button that caused an event from the buttons held after it. Press, Drag and
// Release follow that rule: a move has no causing button, and a release no longer lists the
// released one as held.
void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void Press(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) { Mouse(w, QEvent::MouseButtonPress, p, b, b); }
void Drag(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) { Mouse(w, QEvent::MouseMove, p, Qt::NoButton, b); }
void Release(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    Mouse(w, QEvent::MouseButtonRelease, p, b, Qt::NoButton);
}
void Key(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &e);
}

QPoint Centre(const TColourGrid& g, int cell) { return g.CellRect(cell).center(); }

TEST(ColourGridTest, SizeIsCutToWholeCells) {
    // Each side is cut to a multiple of its cell count: 50 x 25 at 4 x 4 gives cells of 12 x 6,
    // hence 48 x 24. A cell keeps at least one pixel, though: 7 pixels over 8 rows would give 0,
    // so the last case grows to a height of 8.
    struct Case {
        TGridOrdering ordering;
        int width, height;
        int wantWidth, wantHeight;
    } cases[] = {
        {go4x4, 52, 24, 52, 24}, {go4x4, 50, 25, 48, 24}, {go16x1, 100, 100, 96, 100},
        {go8x2, 100, 15, 96, 14}, {go1x16, 10, 50, 10, 48}, {go2x8, 7, 7, 6, 8},
    };
    QWidget window;
    window.resize(200, 200);
    window.show();
    for (const Case& c : cases) {
        TColourGrid grid(&window);
        grid.show();  // a hidden widget hears of its size only when shown
        grid.SetGridOrdering(c.ordering);
        grid.resize(c.width, c.height);
        EXPECT_EQ(grid.size(), QSize(c.wantWidth, c.wantHeight)) << c.width << "x" << c.height;
    }
    TColourGrid grid;
    EXPECT_EQ(grid.size(), QSize(100, 100));
    EXPECT_EQ(grid.GridOrdering(), go4x4);
    grid.resize(52, 24);
    EXPECT_EQ(grid.CellWidth(), 13);
    EXPECT_EQ(grid.CellHeight(), 6);
    // A new ordering cuts the present size again: 52 / 8 = 6 makes it 48 wide, and 24 / 2 = 12
    // keeps the height. Cells are numbered along the rows, so cell 9 is column 1 of row 1.
    grid.SetGridOrdering(go8x2);
    EXPECT_EQ(grid.size(), QSize(48, 24));
    EXPECT_EQ(grid.CellRect(9), QRect(6, 12, 6, 12));
}

TEST(ColourGridTest, ColoursOfTheCells) {
    const int32_t expected[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                  0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                  0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(TColourGrid::ColorOf(i), expected[i]) << i;
    // An index below the first cell is accepted and yields 0.
    EXPECT_EQ(TColourGrid::ColorOf(-1), 0);
}

// Keys on a 4 x 4 grid; each row starts at `from` and presses one key.
TEST(ColourGridTest, KeysMoveTheSelection) {
    // Up and Down wrap into the neighbouring column: Up from 2 reaches the bottom of column 1, 3 *
    // 4 + 1 = 13, and Down from 12 the top of column 1. The corners 0 and 15 lead to each other.
    // With a single row the same rule makes Up and Down step like Left and Right.
    struct Case {
        TGridOrdering ordering;
        int from;
        int key;
        int to;
    } cases[] = {
        {go4x4, 6, Qt::Key_Home, 0},   {go4x4, 6, Qt::Key_End, 15},   {go4x4, 6, Qt::Key_Left, 5},
        {go4x4, 0, Qt::Key_Left, 15},  {go4x4, 6, Qt::Key_Right, 7},  {go4x4, 15, Qt::Key_Right, 0},
        {go4x4, 15, Qt::Key_Space, 0}, {go4x4, 3, Qt::Key_Space, 4},  {go4x4, 6, Qt::Key_Up, 2},
        {go4x4, 2, Qt::Key_Up, 13},    {go4x4, 0, Qt::Key_Up, 15},    {go4x4, 6, Qt::Key_Down, 10},
        {go4x4, 12, Qt::Key_Down, 1},  {go4x4, 14, Qt::Key_Down, 3},  {go4x4, 15, Qt::Key_Down, 0},
        {go8x2, 3, Qt::Key_Up, 10},    {go8x2, 10, Qt::Key_Down, 3},  {go16x1, 5, Qt::Key_Up, 4},
        {go16x1, 5, Qt::Key_Down, 6},  {go1x16, 5, Qt::Key_Up, 4},    {go1x16, 0, Qt::Key_Up, 15},
        {go2x8, 1, Qt::Key_Up, 14},    {go2x8, 14, Qt::Key_Down, 1},
    };
    for (const Case& c : cases) {
        TColourGrid grid;
        grid.SetGridOrdering(c.ordering);
        grid.SetSelection(c.from);
        Counts counts;
        // Hooked up after SetSelection, so that only the key press can be counted.
        Watch(grid, counts);
        // Built here instead of through Key, because the accepted flag is read after delivery.
        QKeyEvent e(QEvent::KeyPress, c.key, Qt::NoModifier, c.key == Qt::Key_Space ? " " : "");
        QApplication::sendEvent(&grid, &e);
        EXPECT_TRUE(e.isAccepted());
        EXPECT_EQ(grid.Selection(), c.to) << "ordering " << int(c.ordering) << " from " << c.from << " key " << c.key;
        EXPECT_EQ(grid.ForegroundIndex(), 0);
        EXPECT_EQ(counts.changes, 0);
    }
}

TEST(ColourGridTest, OtherKeysGoToTheOwner) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
    } cases[] = {{Qt::Key_A, Qt::NoModifier, "a"}, {Qt::Key_Space, Qt::AltModifier, " "},
                 {Qt::Key_Right, Qt::ControlModifier, ""}, {Qt::Key_F, Qt::AltModifier, "f"}};
    for (const Case& c : cases) {
        TColourGrid grid;
        grid.SetSelection(3);
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods, c.text);
        QApplication::sendEvent(&grid, &e);
        // The grid has no parent that could take the key over, so the flag shows the grid's own
        // refusal.
        EXPECT_FALSE(e.isAccepted()) << c.key;
        EXPECT_EQ(grid.Selection(), 3);
        EXPECT_EQ(grid.ForegroundIndex(), 0);
    }
}

// "F" picks the selected cell; with ClickEnablesColor every pick is a change.
TEST(ColourGridTest, FPicksTheSelection) {
    struct Case {
        bool clickEnables;
        const char* key;
        int changes;
        int clicks;
    } cases[] = {{false, "F", 1, 2}, {false, "f", 1, 2}, {true, "f", 2, 2}};
    for (const Case& c : cases) {
        TColourGrid grid;
        grid.SetClickEnablesColor(c.clickEnables);
        Counts counts;
        Watch(grid, counts);
        // Moving the selection from code fires neither callback; the counts below come from the
        // two key presses alone.
        grid.SetSelection(9);
        Key(&grid, Qt::Key_F, c.key);
        EXPECT_EQ(grid.ForegroundIndex(), 9);
        Key(&grid, Qt::Key_F, c.key);
        EXPECT_EQ(counts.changes, c.changes) << c.clickEnables;
        EXPECT_EQ(counts.clicks, c.clicks);
    }
}

TEST(ColourGridTest, ClickPicksACell) {
    for (bool clickEnables : {false, true}) {
        TColourGrid grid;
        grid.SetClickEnablesColor(clickEnables);
        Counts counts;
        Watch(grid, counts);
        Press(&grid, Centre(grid, 6));
        Release(&grid, Centre(grid, 6));
        EXPECT_EQ(grid.ForegroundIndex(), 6);
        EXPECT_EQ(grid.Selection(), 6);
        EXPECT_EQ(TColourGrid::ColorOf(grid.ForegroundIndex()), 0x808000);
        // Picking the current colour again still counts as a click, but as a change only with
        // ClickEnablesColor.
        Press(&grid, Centre(grid, 6));
        Release(&grid, Centre(grid, 6));
        EXPECT_EQ(counts.changes, clickEnables ? 2 : 1);
        EXPECT_EQ(counts.clicks, 2);
    }
}

TEST(ColourGridTest, OtherButtonsOnlyMoveTheSelection) {
    TColourGrid grid;
    Counts counts;
    Watch(grid, counts);
    Press(&grid, Centre(grid, 11), Qt::RightButton);
    Drag(&grid, Centre(grid, 12), Qt::RightButton);
    Release(&grid, Centre(grid, 12), Qt::RightButton);
    EXPECT_EQ(grid.Selection(), 12);
    EXPECT_EQ(grid.ForegroundIndex(), 0);
    EXPECT_EQ(counts.changes, 0);
    EXPECT_EQ(counts.clicks, 0);
}

TEST(ColourGridTest, DraggingPicksEachCellOnce) {
    TColourGrid grid;
    Counts counts;
    Watch(grid, counts);
    // The press itself picks cell 4, so cells 4 to 7 make four changes.
    Press(&grid, Centre(grid, 4));
    Drag(&grid, Centre(grid, 4) + QPoint(3, 0));  // same cell: no change
    Drag(&grid, Centre(grid, 5));
    Drag(&grid, Centre(grid, 6));
    Drag(&grid, Centre(grid, 7));
    EXPECT_EQ(counts.changes, 4);
    // Outside the control the nearest cell counts.
    Drag(&grid, QPoint(500, -40));
    // The point is clamped to the last column and the first row, which is cell 3 and the fifth
    // change.
    EXPECT_EQ(grid.ForegroundIndex(), 3);
    Release(&grid, QPoint(500, -40));
    EXPECT_EQ(counts.clicks, 0);  // released outside
    // This event still lists the left button as held, so it is the earlier release that must have
    // ended the drag.
    Drag(&grid, Centre(grid, 9));  // no button: nothing
    EXPECT_EQ(grid.ForegroundIndex(), 3);
    EXPECT_EQ(grid.Selection(), 3);
    EXPECT_EQ(counts.changes, 5);
}

TEST(ColourGridTest, ClickTakesTheFocusOnlyAsATabStop) {
    QWidget window;
    window.resize(200, 200);
    // Owned by the window, which deletes it as its child.
    auto* grid = new TColourGrid(&window);
    window.show();
    window.activateWindow();
    grid->SetTabStop(false);
    Press(grid, Centre(*grid, 1));
    // focusWidget names the child that last took the focus within this window, so the check
    // doesn't depend on the window system really activating the window.
    EXPECT_NE(window.focusWidget(), grid);
    grid->SetTabStop(true);
    Press(grid, Centre(*grid, 2));
    EXPECT_EQ(window.focusWidget(), grid);
}

TEST(ColourGridTest, SelectNearestMarksTheClosestCell) {
    // 0xA4A0A0 is a close call: it differs from light grey 0xC0C0C0 by 28, 32 and 32, but from
    // dark grey 0x808080 by 36, 32 and 32, so cell 7 wins over cell 8.
    struct Case {
        int32_t colour;
        int cell;
    } cases[] = {
        {0x00C0DCC0, 7},   // the light green of the extra reserved colours
        {0x00F0FBFF, 15},  // cream
        {0x00F0CAA6, 7},   // light blue
        {0x00A4A0A0, 7},   // medium grey
        {0x000000FE, 9},
        {0x00202020, 0},
        {0x00707070, 8},
        {0x00800000, 4},
    };
    for (const Case& c : cases) {
        TColourGrid grid;
        // Set before Watch to stay out of the counts, and not 0, so that a foreground reset to its
        // initial value would show.
        grid.SetForegroundIndex(2);
        Counts counts;
        Watch(grid, counts);
        grid.SelectNearest(c.colour);
        EXPECT_EQ(grid.Selection(), c.cell) << std::hex << c.colour;
        EXPECT_EQ(grid.ForegroundIndex(), 2);
        EXPECT_EQ(counts.changes, 0);
    }
}

// The grid's colours hold red in the low byte and blue in the third, the reverse of QRgb: 0x000080
// is dark red.
QRgb Rgb(int32_t c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

TEST(ColourGridTest, PaintsCellsOutlinesAndTheMark) {
    for (bool ctl3D : {true, false}) {
        TColourGrid grid;
        grid.SetCtl3D(ctl3D);
        grid.SetSelection(5);
        const QImage img = grid.grab().toImage();
        // The positions below come from widget coordinates and fit the image only if one widget
        // pixel is one image pixel.
        ASSERT_EQ(img.size(), QSize(100, 100));
        for (int i = 0; i < 16; ++i) {
            const QRect r = grid.CellRect(i);
            // Off the diagonals of the cross.
            const QPoint sample = r.topLeft() + QPoint(r.width() / 2, r.height() / 4 + 1);
            EXPECT_EQ(img.pixel(sample), Rgb(TColourGrid::ColorOf(i))) << i;
            EXPECT_EQ(img.pixel(r.topLeft()), qRgb(0, 0, 0)) << i;
            EXPECT_EQ(img.pixel(r.bottomRight()), qRgb(0, 0, 0)) << i;
        }
        const QRect mark = grid.CellRect(5).adjusted(1, 1, -1, -1);
        // Dark magenta is dark: the cross is drawn in white there.
        EXPECT_EQ(img.pixel(mark.center()), qRgb(255, 255, 255));
        // Two steps in from the corner along both axes lies on the falling stroke of the cross.
        EXPECT_EQ(img.pixel(mark.topLeft() + QPoint(2, 2)), qRgb(255, 255, 255));
        // The sunken edge runs just inside the black outline, grey at the top left and white at
        // the bottom right.
        if (ctl3D) {
            const QRect r = grid.CellRect(0);
            EXPECT_EQ(img.pixel(r.topLeft() + QPoint(1, 1)), qRgb(128, 128, 128));
            EXPECT_EQ(img.pixel(r.bottomRight() - QPoint(1, 1)), qRgb(255, 255, 255));
        }
    }
    TColourGrid grid;
    grid.SetSelection(7);
    const QImage img = grid.grab().toImage();
    const QRect mark = grid.CellRect(7).adjusted(1, 1, -1, -1);
    // One point on each stroke, so a mark with a single diagonal would fail.
    EXPECT_EQ(img.pixel(mark.topLeft() + QPoint(4, 4)), qRgb(0, 0, 0));  // black on light grey
    EXPECT_EQ(img.pixel(mark.bottomLeft() + QPoint(4, -4)), qRgb(0, 0, 0));
}

TEST(ColourGridTest, TinyCellsStillShowTheirColour) {
    TColourGrid grid;
    grid.resize(52, 24);  // cells 13 x 6
    // Puts the cross on the last cell, which the loop leaves out; in cells this small it could
    // cover the sampled pixel.
    grid.SetSelection(15);
    const QImage img = grid.grab().toImage();
    for (int i = 0; i < 15; ++i) {
        const QRect r = grid.CellRect(i);
        EXPECT_EQ(img.pixel(r.left() + 6, r.top() + 2), Rgb(TColourGrid::ColorOf(i))) << i;
    }
}

} // namespace
} // namespace tsy
