/*
 * Checks a window that draws its own half-height caption: its geometry, its hit testing, its
 * painting and its reaction to mouse and keyboard. Most tests use a Recorder, which notes the
 * system commands the window issues and passes them to the base class only when passOn is set.
 * Events go in through sendEvent and are handled before it returns, so state and commands can be
 * checked at once. Painted results are read from a grabbed image, at positions taken mostly from
 * the window's own rectangles.
 */
#include "controls/Liltitle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <vector>

namespace tsy {
namespace {

// Records the system commands instead of asking the window system for them.
class Recorder : public TLilTitle {
public:
    // The default of 18 gives a caption of 10 pixels, the height that most of the fixed numbers in
    // the tests rest on.
    explicit Recorder(int systemCaption = 18) : TLilTitle(nullptr, systemCaption) {
        setWindowTitle("Tools");
        SetClientSize(150, 60);
    }
    // With passOn off, a command leaves the window as it is, so a test can send several in a row,
    // even a close.
    void SysCommand(TSysCommand c) override {
        commands.push_back(c);
        if (passOn) TLilTitle::SysCommand(c);
    }
    std::vector<TSysCommand> commands;
    bool passOn = false;
    int closes = 0;

protected:
    // Counts the close and lets the base class carry it out, so visibility can be checked as well.
    void closeEvent(QCloseEvent* e) override {
        ++closes;
        TLilTitle::closeEvent(e);
    }
};

// A global of (-1, -1) stands for "work it out from p". Tests give their own global position where
// the window moves under the pointer or where the event goes to the menu.
void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
           QPoint global = {-1, -1}) {
    if (global == QPoint(-1, -1)) global = w->mapToGlobal(p);
    QMouseEvent e(type, QPointF(p), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void Press(QWidget* w, QPoint p) { Mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
void Move(QWidget* w, QPoint p) { Mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
void Release(QWidget* w, QPoint p) { Mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }

TEST(LilTitleTest, CaptionIsHalfTheSystemCaption) {
    // The caption is half the system caption, rounded down, plus one: 19 gives 9 + 1 = 10, the
    // same as 18. The font is three pixels smaller than the caption. It is still plain at a
    // caption of 19 and bold at 20, which the cases 36 and 38 pin down.
    struct Case {
        int system;
        int caption;
        int fontPixels;
        bool bold;
    } cases[] = {{18, 10, 7, false}, {19, 10, 7, false}, {38, 20, 17, true}, {36, 19, 16, false}, {8, 5, 2, false}};
    for (const Case& c : cases) {
        TLilTitle w(nullptr, c.system);
        EXPECT_EQ(w.CaptionHeight(), c.caption) << c.system;
        EXPECT_EQ(w.TitleFont().pixelSize(), c.fontPixels) << c.system;
        EXPECT_EQ(w.TitleFont().bold(), c.bold) << c.system;
    }
    // Without an explicit system caption the constructor takes the height from
    // SystemCaptionHeight.
    TLilTitle fromStyle;
    EXPECT_EQ(fromStyle.CaptionHeight(), TLilTitle::SystemCaptionHeight() / 2 + 1);
}

TEST(LilTitleTest, ClientAreaStartsBelowTheBar) {
    // The frame lies on both sides, the bar only on top: with the thin frame the window is 150 + 2
    // = 152 wide and 60 + 2 + 10 = 72 high.
    struct Case {
        TFrameKind kind;
        int frame;
    } cases[] = {{TFrameKind::fkThin, 1}, {TFrameKind::fkDialog, 4}, {TFrameKind::fkSizing, 4}};
    for (const Case& c : cases) {
        Recorder w;
        w.SetFrameKind(c.kind);
        w.SetClientSize(150, 60);
        EXPECT_EQ(w.FrameWidth(), c.frame);
        EXPECT_EQ(w.size(), QSize(150 + 2 * c.frame, 60 + 2 * c.frame + 10));
        EXPECT_EQ(w.Client()->geometry(), QRect(c.frame, c.frame + 10, 150, 60));
        EXPECT_EQ(w.BarRect(), QRect(c.frame, c.frame, 150, 10));
        EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    }
    {
        // Drawn: the bar's bottom line on row 10, the client area from row 11.
        Recorder w;
        w.SetFrameKind(TFrameKind::fkThin);
        const QImage img = w.grab().toImage();
        EXPECT_EQ(img.pixel(60, 10), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(60, 11), w.palette().color(QPalette::Window).rgb());
        // The row above is not black, so the bottom line is one pixel thick.
        EXPECT_NE(img.pixel(20, 9), qRgb(0, 0, 0));
    }
    Recorder w;
    // With the normal caption the window system supplies the frame. No margins are reserved then,
    // and a point near the top edge counts as client area.
    w.SetSmallCaption(false);
    EXPECT_FALSE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.contentsMargins(), QMargins());
    EXPECT_EQ(w.HitTest({20, 3}), TCaptionHit::chClient);
}

// Boxes of a window 152 wide with a thin frame (bar from x 1 to 150, caption 10).
TEST(LilTitleTest, BoxesFollowTheWindowStyle) {
    // Boxes are squares of the caption height. Maximize takes the right end, 151 - 10 = 141, and
    // minimize sits left of it or moves into its place when it is missing. The title fills what
    // remains, 131 - 11 = 120 in the first case, and is one pixel lower than the bar to spare the
    // bottom line. An absent box is a null rectangle.
    struct Case {
        bool menu, minimize, maximize;
        QRect menuBox, minimizeBox, maximizeBox, title;
    } cases[] = {
        {true, true, true, {1, 1, 10, 10}, {131, 1, 10, 10}, {141, 1, 10, 10}, {11, 1, 120, 9}},
        {true, true, false, {1, 1, 10, 10}, {141, 1, 10, 10}, {}, {11, 1, 130, 9}},
        {true, false, true, {1, 1, 10, 10}, {}, {141, 1, 10, 10}, {11, 1, 130, 9}},
        {false, false, false, {}, {}, {}, {1, 1, 150, 9}},
    };
    for (const Case& c : cases) {
        Recorder w;
        w.SetFrameKind(TFrameKind::fkThin);
        w.SetBorderIcons(c.menu, c.minimize, c.maximize);
        EXPECT_EQ(w.MenuBoxRect(), c.menuBox);
        EXPECT_EQ(w.MinimizeBoxRect(), c.minimizeBox);
        EXPECT_EQ(w.MaximizeBoxRect(), c.maximizeBox);
        EXPECT_EQ(w.TitleRect(), c.title);
    }
}

TEST(LilTitleTest, HitTest) {
    Recorder w;
    w.SetFrameKind(TFrameKind::fkSizing);  // 158 x 78, bar y 4..13
    // The points sit on both sides of each boundary: x 13 is the last column of the menu box, 14
    // the first of the caption. Row 13 holds the bottom line and still belongs to the bar. Corners
    // reach along the edge beyond the 4-pixel frame, so (10, 1) is top left, not top.
    struct Case {
        QPoint p;
        TCaptionHit hit;
    } cases[] = {
        {{4, 4}, TCaptionHit::chSysMenu},     {{13, 13}, TCaptionHit::chSysMenu},
        {{14, 8}, TCaptionHit::chCaption},    {{80, 13}, TCaptionHit::chCaption},
        {{134, 8}, TCaptionHit::chMinimize},  {{143, 8}, TCaptionHit::chMinimize},
        {{144, 8}, TCaptionHit::chMaximize},  {{153, 13}, TCaptionHit::chMaximize},
        {{80, 14}, TCaptionHit::chClient},    {{80, 50}, TCaptionHit::chClient},
        {{0, 40}, TCaptionHit::chLeft},       {{157, 40}, TCaptionHit::chRight},
        {{80, 0}, TCaptionHit::chTop},        {{80, 77}, TCaptionHit::chBottom},
        {{0, 0}, TCaptionHit::chTopLeft},     {{10, 1}, TCaptionHit::chTopLeft},
        {{157, 77}, TCaptionHit::chBottomRight}, {{157, 2}, TCaptionHit::chTopRight},
        {{2, 70}, TCaptionHit::chBottomLeft},
    };
    for (const Case& c : cases) EXPECT_EQ(w.HitTest(c.p), c.hit) << c.p.x() << "," << c.p.y();
    w.SetFrameKind(TFrameKind::fkThin);
    // A thin frame can't be dragged to resize, so its edge reports a plain border instead of a
    // side.
    EXPECT_EQ(w.HitTest({0, 40}), TCaptionHit::chBorder);
}

TEST(LilTitleTest, PlainBarShowsTheTitleCentred) {
    // 30 / 2 + 1 = 16: the title takes rows 1 to 15 and the bottom line is row 16.
    Recorder w(30);  // caption 16
    w.SetFrameKind(TFrameKind::fkThin);
    w.SetBorderIcons(false, false, false);
    w.SetClientSize(200, 40);
    const QImage img = w.grab().toImage();
    const QRect title = w.TitleRect();
    ASSERT_EQ(title, QRect(1, 1, 200, 15));
    // Taken from the corner, which a centred short title doesn't reach.
    const QRgb background = img.pixel(title.left() + 1, title.top() + 1);
    // The columns the text covers lie symmetrically in the bar.
    int first = -1, last = -1;
    // Goes column by column, and one differing pixel is enough to count a column. That makes first
    // the leftmost and last the rightmost column of the text.
    for (int x = title.left(); x <= title.right(); ++x)
        for (int y = title.top(); y <= title.bottom(); ++y)
            if (img.pixel(x, y) != background) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    ASSERT_GE(first, 0);
    // The tolerance leaves room for rounding and for the blank space that glyphs carry at their
    // sides.
    EXPECT_NEAR((first + last) / 2.0, title.center().x(), 2.0);
    EXPECT_GT(last - first, 10);
    // Bottom line of the bar, outline of the window.
    for (int x : {1, 100, 200}) EXPECT_EQ(img.pixel(x, 16), qRgb(0, 0, 0)) << x;
    EXPECT_EQ(img.pixel(0, 30), qRgb(0, 0, 0));
}

TEST(LilTitleTest, BoxesAreDrawn) {
    // 40 / 2 + 1 = 21.
    Recorder w(40);  // caption 21: two-pixel edges
    w.SetFrameKind(TFrameKind::fkThin);
    w.SetBorderIcons(true, true, true);
    w.SetClientSize(200, 40);
    QImage img = w.grab().toImage();
    const QRect menu = w.MenuBoxRect();
    EXPECT_EQ(img.pixel(menu.left() + 2, menu.top() + 2), qRgb(0xC0, 0xC0, 0xC0));
    // The last column of the menu box is a black line that parts it from the title.
    EXPECT_EQ(img.pixel(menu.right(), menu.top() + 2), qRgb(0, 0, 0));
    // The last row of the box belongs to the bar's bottom line, so the middle is taken over 20
    // rows: 1 + 20 / 2 = 11. There lies a white bar with a black edge above it.
    const int mid = menu.top() + (menu.height() - 1) / 2;
    EXPECT_EQ(img.pixel(menu.center().x(), mid), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(menu.center().x(), mid - 1), qRgb(0, 0, 0));

    const QRect max = w.MaximizeBoxRect();
    EXPECT_EQ(img.pixel(max.left() + 1, max.top() + 5), qRgb(255, 255, 255));  // raised edge
    EXPECT_EQ(img.pixel(max.left() + 2, max.top() + 5), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(max.right(), max.top() + 5), qRgb(0x80, 0x80, 0x80));
    // Maximise points up: black above the middle; minimise points down: black below it.
    auto blackRows = [&](const QRect& box) {
        // Finds the first and last row with a black pixel, or -1 for both if there is none. The
        // scan skips the two-pixel edges at the sides and the last row, since the black bottom
        // line would otherwise pass for part of the arrow.
        int top = -1, bottom = -1;
        for (int y = box.top(); y < box.bottom(); ++y)
            for (int x = box.left() + 3; x < box.right() - 2; ++x)
                if (img.pixel(x, y) == qRgb(0, 0, 0)) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        return std::pair{top, bottom};
    };
    auto widthAt = [&](const QRect& box, int y) {
        // Counts the black pixels in one row, over the same columns as blackRows, so the two
        // results can be combined.
        int n = 0;
        for (int x = box.left() + 3; x < box.right() - 2; ++x) n += img.pixel(x, y) == qRgb(0, 0, 0);
        return n;
    };
    const auto [maxTop, maxBottom] = blackRows(max);
    ASSERT_GE(maxTop, 0);
    // An arrow pointing up is narrower in its first black row than in its last; for minimize the
    // comparison is reversed.
    EXPECT_LT(widthAt(max, maxTop), widthAt(max, maxBottom));
    const QRect min = w.MinimizeBoxRect();
    const auto [minTop, minBottom] = blackRows(min);
    ASSERT_GE(minTop, 0);
    EXPECT_GT(widthAt(min, minTop), widthAt(min, minBottom));
}

TEST(LilTitleTest, MenuBoxOpensAndClosesTheSystemMenu) {
    Recorder w;
    w.SetFrameKind(TFrameKind::fkSizing);
    w.SetBorderIcons(true, false, true);
    w.show();
    const QPoint box = w.MenuBoxRect().center();
    Press(&w, box);
    Release(&w, box);
    // The press opens the menu and the release that follows must not close it again.
    ASSERT_TRUE(w.SystemMenu()->isVisible());
    EXPECT_TRUE(w.MenuShown());
    // Opened below the box.
    EXPECT_EQ(w.SystemMenu()->pos(), w.mapToGlobal(w.MenuBoxRect().bottomLeft() + QPoint(0, 1)));
    // Shown inverted while open.
    const QImage img = w.grab().toImage();
    // The face colour 0xC0 inverted: 0xFF - 0xC0 = 0x3F.
    EXPECT_EQ(img.pixel(w.MenuBoxRect().topLeft() + QPoint(1, 1)), qRgb(0x3F, 0x3F, 0x3F));

    // The second click lands on the open menu, outside its items.
    QMenu* menu = w.SystemMenu();
    const QPoint global = w.mapToGlobal(box);
    // An open popup receives the mouse events of the whole application, so the click goes to the
    // menu, with a position outside it because the box lies above. It must close the menu without
    // the same click reopening it.
    Mouse(menu, QEvent::MouseButtonPress, menu->mapFromGlobal(global), Qt::LeftButton, Qt::LeftButton, global);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(w.MenuShown());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.commands.empty());
    // A third click opens it again.
    Press(&w, box);
    EXPECT_TRUE(menu->isVisible());
    // Closed by a click elsewhere, the menu opens with the next click on the box.
    const QPoint far = w.mapToGlobal(QPoint(80, 40));
    Mouse(menu, QEvent::MouseButtonPress, menu->mapFromGlobal(far) + QPoint(500, 500), Qt::LeftButton, Qt::LeftButton,
          far + QPoint(500, 500));
    EXPECT_FALSE(menu->isVisible());
    // A single press has to be enough: only a click on the box itself may close the menu without
    // opening it anew.
    Press(&w, box);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

TEST(LilTitleTest, SystemMenuItemsFollowTheStyle) {
    // The last five fields are the expected enabled states of items 0 to 4. Restore stays disabled
    // because the window is neither maximized nor minimized, and Size needs the sizing frame.
    // Minimize and Maximize follow their boxes.
    struct Case {
        TFrameKind kind;
        bool minimize, maximize;
        bool restore, move, size, minItem, maxItem;
    } cases[] = {
        {TFrameKind::fkSizing, true, true, false, true, true, true, true},
        {TFrameKind::fkThin, true, true, false, true, false, true, true},
        {TFrameKind::fkDialog, false, false, false, true, false, false, false},
        {TFrameKind::fkSizing, false, true, false, true, true, false, true},
    };
    for (const Case& c : cases) {
        Recorder w;
        w.SetFrameKind(c.kind);
        w.SetBorderIcons(true, c.minimize, c.maximize);
        w.show();
        w.ShowSystemMenu();
        const QList<QAction*> items = w.SystemMenu()->actions();
        // The items are addressed by position below, so a different count has to stop the test
        // here.
        ASSERT_EQ(items.size(), 7);
        EXPECT_EQ(items[0]->text(), "&Restore");
        EXPECT_EQ(items[0]->isEnabled(), c.restore);
        EXPECT_EQ(items[1]->isEnabled(), c.move);
        EXPECT_EQ(items[2]->isEnabled(), c.size);
        EXPECT_EQ(items[3]->isEnabled(), c.minItem);
        EXPECT_EQ(items[4]->isEnabled(), c.maxItem);
        EXPECT_TRUE(items[6]->isEnabled());
        w.SystemMenu()->hide();
    }
}

TEST(LilTitleTest, MenuItemsSendSystemCommands) {
    Recorder w;
    w.show();
    w.ShowSystemMenu();
    // Close can come first because the Recorder doesn't pass it on; the window is still there for
    // the second item.
    w.SystemMenu()->actions()[6]->trigger();
    w.SystemMenu()->actions()[3]->trigger();
    EXPECT_EQ(w.commands, (std::vector{TSysCommand::scClose, TSysCommand::scMinimize}));
}

TEST(LilTitleTest, DoubleClickOnTheMenuBoxCloses) {
    Recorder w;
    // Passed on, so that the close command really leads to a closeEvent.
    w.passOn = true;
    w.show();
    Mouse(&w, QEvent::MouseButtonDblClick, w.MenuBoxRect().center(), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(w.closes, 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.SystemMenu()->isVisible());

    // Also when the first click has opened the menu and the second reaches it.
    Recorder v;
    v.passOn = true;
    v.show();
    const QPoint box = v.MenuBoxRect().center();
    Press(&v, box);
    QMenu* menu = v.SystemMenu();
    const QPoint global = v.mapToGlobal(box);
    // The popup gets the double click in place of the window and has to forward it as a single
    // close, not only shut itself.
    Mouse(menu, QEvent::MouseButtonDblClick, menu->mapFromGlobal(global), Qt::LeftButton, Qt::LeftButton, global);
    EXPECT_EQ(v.closes, 1);
    EXPECT_FALSE(menu->isVisible());
}

TEST(LilTitleTest, BoxesActOnlyWhenReleasedInside) {
    // An empty command list means that the release outside cancelled the press. On a maximized
    // window the same box sends restore.
    struct Case {
        bool maximized;
        bool pressMinimize;
        bool releaseInside;
        std::vector<TSysCommand> commands;
    } cases[] = {
        {false, true, true, {TSysCommand::scMinimize}},
        {false, true, false, {}},
        {false, false, true, {TSysCommand::scMaximize}},
        {true, false, true, {TSysCommand::scRestore}},
        {false, false, false, {}},
    };
    for (const Case& c : cases) {
        Recorder w;
        w.SetBorderIcons(true, true, true);
        w.show();
        if (c.maximized) w.setWindowState(Qt::WindowMaximized);
        // Read only after the state change, since the boxes sit at the right end and move with the
        // window's width.
        const QRect box = c.pressMinimize ? w.MinimizeBoxRect() : w.MaximizeBoxRect();
        Press(&w, box.center());
        const QImage pressed = w.grab().toImage();
        // The face is shaded grey at its top left while held.
        EXPECT_EQ(pressed.pixel(box.left() + 1, box.top() + 4), qRgb(0x80, 0x80, 0x80));
        // Leaving the box while the button is held raises the face again but keeps the press
        // alive: moving back in and releasing still sends the command.
        Move(&w, QPoint(40, 40));
        const QImage outside = w.grab().toImage();
        EXPECT_EQ(outside.pixel(box.left() + 1, box.top() + 4), qRgb(255, 255, 255));
        if (c.releaseInside) Move(&w, box.center());
        Release(&w, c.releaseInside ? box.center() : QPoint(40, 40));
        EXPECT_EQ(w.commands, c.commands);
        EXPECT_TRUE(w.SystemMenu()->isHidden());
    }
}

TEST(LilTitleTest, DraggingTheBarMovesTheWindow) {
    Recorder w;
    w.move(100, 100);
    w.show();
    // Read back after show, because the window system may have placed the window elsewhere than
    // asked.
    const QPoint start = w.pos();
    const QPoint grip(60, 5);
    const QPoint g0 = w.mapToGlobal(grip);
    Mouse(&w, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton, g0);
    // The local position stays the same, as the window follows the pointer. Only the global one
    // moves, and each move counts from the press: the end is (45, 20), not the sum (75, 32).
    Mouse(&w, QEvent::MouseMove, grip, Qt::NoButton, Qt::LeftButton, g0 + QPoint(30, 12));
    Mouse(&w, QEvent::MouseMove, grip, Qt::NoButton, Qt::LeftButton, g0 + QPoint(45, 20));
    Mouse(&w, QEvent::MouseButtonRelease, grip, Qt::LeftButton, Qt::NoButton, g0 + QPoint(45, 20));
    EXPECT_EQ(w.pos(), start + QPoint(45, 20));
    // After the release the mouse no longer drags.
    Mouse(&w, QEvent::MouseMove, grip, Qt::NoButton, Qt::NoButton, g0 + QPoint(90, 90));
    EXPECT_EQ(w.pos(), start + QPoint(45, 20));
}

TEST(LilTitleTest, DraggingTheSizingFrameResizes) {
    Recorder w;
    w.SetFrameKind(TFrameKind::fkSizing);
    w.SetClientSize(150, 60);
    w.move(100, 100);
    w.show();
    const QSize start = w.size();
    // The last pixel inside the window, which is part of the bottom right corner.
    const QPoint corner(w.width() - 1, w.height() - 1);
    const QPoint g0 = w.mapToGlobal(corner);
    Mouse(&w, QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton, g0);
    Mouse(&w, QEvent::MouseMove, corner, Qt::NoButton, Qt::LeftButton, g0 + QPoint(20, 10));
    Mouse(&w, QEvent::MouseButtonRelease, corner, Qt::LeftButton, Qt::NoButton, g0 + QPoint(20, 10));
    EXPECT_EQ(w.size(), start + QSize(20, 10));
    // Frame and caption keep their size, so the client area takes the whole growth: 150 + 20 and
    // 60 + 10.
    EXPECT_EQ(w.Client()->size(), QSize(170, 70));
}

TEST(LilTitleTest, AltSpaceOpensTheSystemMenu) {
    Recorder w;
    w.show();
    // Space alone must not open the menu; it takes the Alt modifier.
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&w, &plain);
    EXPECT_FALSE(w.SystemMenu()->isVisible());
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier, " ");
    QApplication::sendEvent(&w, &alt);
    EXPECT_TRUE(w.SystemMenu()->isVisible());
    EXPECT_TRUE(w.MenuShown());
    w.SystemMenu()->hide();
}

TEST(LilTitleTest, KeyboardMoveAndSize) {
    // An arrow key moves or grows the window by 8 pixels, so two steps right and one down give
    // (16, 8). Return and Enter keep the result, while Escape puts the window back. Sizing moves
    // the right and bottom edges, so the position stays.
    struct Case {
        TSysCommand command;
        std::vector<int> keys;
        QPoint moved;
        QSize grown;
    } cases[] = {
        {TSysCommand::scMove, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return}, {16, 8}, {0, 0}},
        {TSysCommand::scMove, {Qt::Key_Left, Qt::Key_Up, Qt::Key_Escape}, {0, 0}, {0, 0}},
        {TSysCommand::scSize, {Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}, {0, 0}, {8, 16}},
    };
    for (const Case& c : cases) {
        Recorder w;
        // The base class runs the keyboard mode, so the command has to get through to it.
        w.passOn = true;
        w.move(200, 200);
        w.show();
        const QRect start = w.geometry();
        w.SysCommand(c.command);
        for (int key : c.keys) {
            QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(&w, &e);
        }
        EXPECT_EQ(w.pos(), start.topLeft() + c.moved);
        EXPECT_EQ(w.size(), start.size() + c.grown);
        // The mode has ended: arrows do nothing more.
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
        EXPECT_EQ(w.pos(), start.topLeft() + c.moved);
    }
}

TEST(LilTitleTest, ActiveLookFollowsActivation) {
    // Replaces the activation query, so the test doesn't depend on the window system giving the
    // window the focus.
    class Look : public Recorder {
    public:
        bool active = false;

    protected:
        bool CaptionActive() const override { return active; }
    };
    Look w;
    // Without boxes, pixel (3, 3) is bare bar background, left of the centred title.
    w.SetBorderIcons(false, false, false);
    w.SetFrameKind(TFrameKind::fkThin);
    const QRgb inactive = w.grab().toImage().pixel(3, 3);
    w.active = true;
    // grab paints the window afresh, so the changed flag takes effect without an update call.
    const QRgb active = w.grab().toImage().pixel(3, 3);
    EXPECT_NE(inactive, active);
    EXPECT_EQ(active, w.palette().color(QPalette::Active, QPalette::Highlight).rgb());
}

} // namespace
} // namespace tsy
