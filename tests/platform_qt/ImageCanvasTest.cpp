/*
 * Draws small figures on in-memory canvases and checks the resulting pixels, either one by one
 * with Pixel or as text rows through the Rows and StyledRow helpers. A test sets the public Pen,
 * Brush, Font and background state of its ImageCanvas, makes the drawing calls and reads the
 * surface back. That state persists between calls, and so does the position left by MoveTo and
 * LineTo, so the order of statements is part of what is tested. The later sections cover pen
 * styles: thin dashes first, then wide pens.
 */
#include "platform/qt/ImageCanvas.h"

#include <QFontInfo>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/qt/Colors.h"
#include "platform/qt/Fonts.h"

namespace tsy {
namespace {

// Two colour layouts are in play. These are pixels as read back, alpha in the top byte and then
// red, green, blue; the Color32 values below have red in the lowest byte, so cRed 0x0000FF comes
// back as kRed 0xFFFF0000. Passing a constant of one kind where the other is expected swaps red
// and blue.
constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kRed = 0xFFFF0000, kCyan = 0xFF00FFFF;
constexpr Color32 cRed = 0x0000FF, cBlue = 0xFF0000, cGreen = 0x008000;

// Rows of a canvas as text: '.' for `background`, '#' for anything else.
std::vector<std::string> Rows(ImageCanvas& c, uint32_t background = kWhite) {
    // The text keeps just the shape, not the colours, so a test that cares which colour was drawn
    // must ask Pixel as well.
    std::vector<std::string> rows;
    for (int y = 0; y < c.Height(); ++y) {
        std::string row;
        for (int x = 0; x < c.Width(); ++x)
            row += c.Pixel(x, y) == background ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

// A busy background, so that every pen mode has something to work on.
void Scribble(ImageCanvas& c) {
    // The shift by 8 leaves 24 bits, so the product fills the three colour channels and the alpha
    // stays FF.
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            c.Image().setPixel(x, y,
                               0xFF000000u | static_cast<uint32_t>((x * 37 + y * 101) * 2654435761u >> 8));
}

// The right and bottom edges are exclusive: Rectangle(1, 1, 6, 5) inks columns 1 to 5 and rows 1
// to 4. The outline lies inside that box, which leaves columns 2 to 4 of rows 2 and 3 for the
// brush.
TEST(ImageCanvas, RectangleCoversLeftToRightMinusOne) {
    ImageCanvas c(8, 6);
    c.Pen.Color = 0;
    c.Brush.Color = cRed;
    c.Rectangle(1, 1, 6, 5);
    EXPECT_EQ(Rows(c), (std::vector<std::string>{"........", ".#####..", ".#####..", ".#####..", ".#####..",
                                                 "........"}));
    EXPECT_EQ(c.Pixel(1, 1), kBlack);
    EXPECT_EQ(c.Pixel(5, 4), kBlack);
    EXPECT_EQ(c.Pixel(2, 2), kRed);
    EXPECT_EQ(c.Pixel(4, 3), kRed);

    // Without a pen the brush alone fills the same box; an inside-frame wide pen stays in it too.
    for (int style : {5, 6}) {
        // Style 5 draws no outline and style 6 keeps a wide one inside the box. Rows ignores
        // colour, so an all-red box compares equal to the black-edged one above.
        ImageCanvas d(8, 6);
        d.Pen.Style = style;
        d.Pen.Width = style == 6 ? 2 : 1;
        d.Brush.Color = cRed;
        d.Rectangle(1, 1, 6, 5);
        EXPECT_EQ(Rows(d), Rows(c)) << "pen style " << style;
    }
}

// The box follows the same exclusive rule, so (2, 3, 10, 9) allows columns 2 to 9 and rows 3 to 8.
// The loop catches ink outside it, and the four side checks catch an ellipse that comes out a
// pixel too small.
TEST(ImageCanvas, EllipseStaysInItsBox) {
    ImageCanvas c(12, 12);
    c.Brush.Color = cGreen;
    c.Ellipse(2, 3, 10, 9);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if (x < 2 || x >= 10 || y < 3 || y >= 9) {
                EXPECT_EQ(c.Pixel(x, y), kWhite) << x << "," << y;
            }
    EXPECT_NE(c.Pixel(2, 5), kWhite); // touches every side
    EXPECT_NE(c.Pixel(9, 6), kWhite);
    EXPECT_NE(c.Pixel(6, 3), kWhite);
    EXPECT_NE(c.Pixel(5, 8), kWhite);
    EXPECT_EQ(c.Pixel(2, 3), kWhite); // not the corners
    EXPECT_EQ(c.Pixel(6, 6), PixelOf(cGreen));
}

// From 1 to 5 the line inks columns 1 to 4. In the polyline the joint (3, 2) is still inked,
// because the second segment starts there; just the final point (3, 3) stays free. Joined segments
// therefore neither leave a gap nor ink a shared point twice.
TEST(ImageCanvas, ThinLinesLeaveOutTheirLastPixel) {
    ImageCanvas c(8, 4);
    c.MoveTo(1, 1);
    c.LineTo(5, 1);
    const ScreenPoint pts[3] = {{1, 2}, {3, 2}, {3, 3}};
    c.Polyline(pts, 3);
    EXPECT_EQ(Rows(c), (std::vector<std::string>{"........", ".####...", ".###....", "........"}));
}

TEST(ImageCanvas, SingleXorAndNotXorGiveTheInvertedColours) {
    ImageCanvas c(6, 3);
    c.Pen.Color = cRed;
    c.Brush.Style = 1;
    c.Pen.Mode = PenMode::Xor;
    c.MoveTo(0, 1);
    c.LineTo(3, 1);
    c.Pen.Mode = PenMode::NotXor;
    // LineTo moved the current position to (3, 1), so this segment carries on from there and inks
    // columns 3 to 5.
    c.LineTo(6, 1);
    EXPECT_EQ(c.Pixel(1, 1), kCyan); // white ^ red
    EXPECT_EQ(c.Pixel(4, 1), kRed);  // ~(white ^ red)
    EXPECT_EQ(c.Pixel(1, 0), kWhite);
}

// Every figure, in either inverting mode, drawn twice leaves the surface exactly as it was,
// and drawn once changes it. The wide polyline crosses itself; the filled figures overlap
// their own outlines.
TEST(ImageCanvas, InvertingModesDrawnTwiceRestoreThePixels) {
    // The segments cross one another, so a figure drawn piece by piece would invert the shared
    // pixels twice in a single call.
    const ScreenPoint zigzag[5] = {{2, 2}, {30, 20}, {2, 20}, {30, 2}, {16, 28}};
    struct Case {
        const char* name;
        void (*draw)(ImageCanvas&, const ScreenPoint*);
    };
    const Case cases[] = {
        {"rectangle", [](ImageCanvas& c, const ScreenPoint*) { c.Rectangle(3, 4, 25, 20); }},
        {"ellipse", [](ImageCanvas& c, const ScreenPoint*) { c.Ellipse(1, 2, 29, 27); }},
        {"polygon", [](ImageCanvas& c, const ScreenPoint* p) { c.Polygon(p, 5); }},
        {"polyline", [](ImageCanvas& c, const ScreenPoint* p) { c.Polyline(p, 5); }},
        {"line", [](ImageCanvas& c, const ScreenPoint*) { c.MoveTo(-5, 3), c.LineTo(40, 25); }},
    };
    for (PenMode mode : {PenMode::Xor, PenMode::NotXor})
        for (int width : {1, 3})
            for (int brush : {0, 1, 6})
                for (const Case& k : cases) {
                    ImageCanvas c(32, 30);
                    Scribble(c);
                    // A deep copy is needed here: the canvas goes on drawing into its own image,
                    // and the comparison needs pixels that stay as they were.
                    const QImage before = c.Image().copy();
                    // Width 1 is paired with the dotted style 2 and width 3 with the solid style
                    // 0, so dashed and wide outlines are both exercised.
                    c.Pen = {cRed, width, width == 1 ? 2 : 0, mode};
                    c.Brush.Style = brush;
                    c.Brush.Color = cGreen;
                    k.draw(c, zigzag);
                    // Without this check a figure that drew nothing would pass the restore test
                    // below.
                    EXPECT_NE(c.Image(), before) << k.name;
                    k.draw(c, zigzag);
                    EXPECT_EQ(c.Image(), before) << k.name << " width " << width << " brush " << brush
                                                 << (mode == PenMode::Xor ? " xor" : " not-xor");
                }
}

// A wide XOR line touches each pixel once: where it crosses itself the pixels are inverted,
// not put back.
TEST(ImageCanvas, XorInvertsEachPixelOnce) {
    // On black, inverting once with white gives white and inverting twice gives black again. The
    // first and third segments cross at about (9.5, 9.5), so both cover (10, 10) with their width
    // of 3, while (17, 10) lies on the middle segment alone.
    ImageCanvas c(20, 20, kBlack);
    c.Pen = {0xFFFFFF, 3, 0, PenMode::Xor};
    const ScreenPoint cross[4] = {{2, 2}, {17, 17}, {17, 2}, {2, 17}};
    c.Polyline(cross, 4);
    EXPECT_EQ(c.Pixel(10, 10), kWhite);
    EXPECT_EQ(c.Pixel(17, 10), kWhite);
}

TEST(ImageCanvas, HatchIsDrawnInTheBrushColourFromTheSurfaceOrigin) {
    ImageCanvas c(16, 16);
    c.Brush.Color = cBlue;
    c.Brush.Style = 2; // horizontal
    c.TransparentBackground = true;
    // The tile is 8 pixels high and is anchored at the surface, not at the rectangle, so its ink
    // falls on row 8. Anchored at the rectangle's top of 3 it would fall on rows 3 or 11 instead,
    // and areas filled separately would not line up.
    c.FillRect({3, 3, 16, 16});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool ink = x >= 3 && y == 8;
            EXPECT_EQ(c.Pixel(x, y), ink ? 0xFF0000FFu : kWhite) << x << "," << y;
        }

    // Opaque: the gaps take the background colour. Diagonal cross: both diagonals of each tile.
    ImageCanvas d(16, 8, kBlack);
    d.Brush.Color = cRed;
    d.Brush.Style = 7;
    d.BackgroundColor = 0x00FFFF; // yellow
    d.FillRect({0, 0, 16, 8});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            // Within a tile, row 2 has ink in columns 2 and 5, and the next tile repeats it in
            // columns 10 and 13.
            const int tx = x % 8;
            const bool ink = tx == y || tx == 7 - y;
            EXPECT_EQ(d.Pixel(x, y), ink ? kRed : 0xFFFFFF00u) << x << "," << y;
        }
}

TEST(ImageCanvas, PatternBrushTilesTheBitmapFromTheSurfaceOrigin) {
    // Red grows with the column and blue with the row, up to 7 * 30 = 210, which fits a byte. All
    // 64 pixels differ, so a shifted or mirrored tile cannot pass.
    auto pattern = std::make_shared<Bitmap>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern->SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x * 30 << 16 | y * 30));
    ImageCanvas c(24, 24);
    c.Pen.Style = 5;
    c.Brush.Pattern = pattern;
    // The corner at 5 is not a multiple of 8 on purpose: pixel (5, 5) must show pattern pixel (5,
    // 5), not (0, 0). With no pen, the right and bottom edges at 21 stay free, as with a
    // rectangle.
    const ScreenPoint square[4] = {{5, 5}, {21, 5}, {21, 21}, {5, 21}};
    c.Polygon(square, 4);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool inside = x >= 5 && x < 21 && y >= 5 && y < 21;
            EXPECT_EQ(c.Pixel(x, y), inside ? pattern->Pixel(x % 8, y % 8) : kWhite) << x << "," << y;
        }
}

TEST(ImageCanvas, PolygonFillsAlternately) {
    // A pentagram: its centre is crossed twice and stays empty.
    const ScreenPoint star[5] = {{20, 1}, {32, 38}, {1, 14}, {39, 14}, {8, 38}};
    ImageCanvas c(40, 40);
    c.Pen.Style = 5;
    c.Brush.Color = 0;
    c.Polygon(star, 5);
    // The centre is enclosed twice and so counts as outside, while (20, 6) lies in the top point,
    // enclosed once, and is filled.
    EXPECT_EQ(c.Pixel(20, 20), kWhite);
    EXPECT_EQ(c.Pixel(20, 6), kBlack);
}

// The clip is exclusive at the right and bottom too, so it leaves columns and rows 2 to 4. The
// first rectangle blackens them, and the two XOR ones cancel out, which shows that clipping works
// in the inverting modes as well.
TEST(ImageCanvas, ClipRectKeepsDrawingInside) {
    ImageCanvas c(10, 10);
    c.SetClipRect({2, 2, 5, 5});
    c.Brush.Color = 0;
    c.Rectangle(0, 0, 10, 10);
    c.Pen.Mode = PenMode::Xor;
    c.Rectangle(0, 0, 10, 10);
    c.Rectangle(0, 0, 10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(c.Pixel(x, y), (x >= 2 && x < 5 && y >= 2 && y < 5) ? kBlack : kWhite);
    EXPECT_EQ(c.ClipRect(), (ScreenRect{2, 2, 5, 5}));
    // A new clip replaces the old one instead of narrowing it, and is cut to the surface: the 10 x
    // 10 canvas turns (-5, -5, 50, 3) into (0, 0, 10, 3).
    c.SetClipRect({-5, -5, 50, 3});
    EXPECT_EQ(c.ClipRect(), (ScreenRect{0, 0, 10, 3}));
}

TEST(ImageCanvas, DrawsIntoABitmapsPixels) {
    Bitmap b(6, 6, 0xFFFFFFFFu);
    ImageCanvas c(b);
    // QImage copies share their pixels until one is written to, when the writer normally moves to
    // a copy of its own. Were the canvas to do so here, its drawing would no longer reach b, and
    // the checks on b below would fail.
    const QImage kept = c.Image(); // a copy held elsewhere must not cut the canvas off
    c.Brush.Color = cRed;
    c.Pen.Style = 5;
    c.Rectangle(1, 1, 3, 3);
    EXPECT_EQ(b.Pixel(1, 1), kRed);
    EXPECT_EQ(b.Pixel(2, 2), kRed);
    EXPECT_EQ(b.Pixel(3, 3), kWhite);
    EXPECT_EQ(c.Pixel(2, 1), kRed);
    (void)kept;
}

TEST(ImageCanvas, IconsBlendAndStretchesRepeatWholePixels) {
    // Starts fully transparent, so the two pixels left unset must let the canvas show through.
    Bitmap icon(2, 2, 0);
    icon.SetPixel(0, 0, kRed);
    icon.SetPixel(1, 1, 0xFF0000FFu);
    ImageCanvas c(8, 8);
    c.DrawIcon(3, 3, icon);
    EXPECT_EQ(c.Pixel(3, 3), kRed);
    EXPECT_EQ(c.Pixel(4, 3), kWhite); // transparent part
    EXPECT_EQ(c.Pixel(4, 4), 0xFF0000FFu);

    // The canvas rectangle comes first and the bitmap's last, both here and in CopyToBitmap. Each
    // source pixel becomes a 2 x 2 block without blending, so (0, 0) and (1, 1) are both red, and
    // blue now replaces the red that DrawIcon left at (3, 3).
    c.StretchDraw({0, 0, 4, 4}, icon, {0, 0, 2, 2});
    EXPECT_EQ(c.Pixel(0, 0), kRed);
    EXPECT_EQ(c.Pixel(1, 1), kRed);
    EXPECT_EQ(c.Pixel(3, 3), 0xFF0000FFu);

    Bitmap out(2, 2, 0);
    // Shrinking 4 x 4 to 2 x 2 takes whole pixels too, so the original colours return unmixed.
    c.CopyToBitmap({0, 0, 4, 4}, out, {0, 0, 2, 2});
    EXPECT_EQ(out.Pixel(0, 0), kRed);
    EXPECT_EQ(out.Pixel(1, 1), 0xFF0000FFu);
}

TEST(ImageCanvas, TextIsDrawnInItsCellInTheFontColour) {
    ImageCanvas c(120, 40);
    c.Font = {"MS Sans Serif", 10, fsBold, cRed};
    c.TransparentBackground = true;
    // The text is in single-byte Windows-1252, where B0 is the degree sign.
    const std::string text = "Keep \xB0";
    const int w = c.TextWidth(text), h = c.TextHeight(text);
    EXPECT_GT(w, c.TextWidth("Keep"));
    EXPECT_GE(h, 13);
    c.TextOut(5, 6, text);
    int ink = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            const uint32_t p = c.Pixel(x, y);
            if (p == kWhite) continue;
            EXPECT_EQ(p, kRed) << "aliased text has no blended pixels";
            EXPECT_TRUE(x >= 5 && x < 5 + w && y >= 6 && y < 6 + h) << x << "," << y;
            ++ink;
        }
    // Guards the loop above, which would also pass if no text were drawn at all.
    EXPECT_GT(ink, 20);

    // Opaque text fills its cell with the brush colour.
    ImageCanvas d(120, 40);
    d.Font = c.Font;
    // Opaque text takes its cell colour from the brush, unlike hatch gaps, which take
    // BackgroundColor. The cell ends at column 5 + w - 1, so the next column stays white.
    d.Brush.Color = 0;
    d.TextOut(5, 6, text);
    EXPECT_EQ(d.Pixel(5, 6), kBlack);
    EXPECT_EQ(d.Pixel(5 + w - 1, 6 + h - 1), kBlack);
    EXPECT_EQ(d.Pixel(5 + w, 6), kWhite);
}

TEST(ImageCanvas, MissingFacesFallBackToAnInstalledSans) {
    // QFontInfo reports the font that was actually matched, whereas the QFont itself would just
    // repeat the requested name.
    const QFontInfo info(ToQFont(Font{"MS Sans Serif", 8, 0, 0}));
    EXPECT_TRUE(info.family() == "Liberation Sans" || info.family() == "DejaVu Sans")
        << info.family().toStdString();
    // Sizes are points at 96 pixels per inch: 12 * 96 / 72 = 16.
    EXPECT_EQ(ToQFont(Font{"Arial", 12, 0, 0}).pixelSize(), 16);
}

// Non-negative values carry the colour in their low three bytes, and the top byte is ignored, as
// 0x020000FF shows. The negative values select system colours, and one that is unknown, such as
// -99, gives black.
TEST(Colors, SystemAndPaletteColoursHaveFixedPixels) {
    EXPECT_EQ(PixelOf(0x0000FF), kRed);
    EXPECT_EQ(PixelOf(0x020000FF), kRed);
    EXPECT_EQ(PixelOf(-6), kWhite);       // window
    EXPECT_EQ(PixelOf(-9), kBlack);       // window text
    EXPECT_EQ(PixelOf(-16), 0xFFC0C0C0u); // button face
    EXPECT_EQ(PixelOf(-99), kBlack);
}

} // namespace
} // namespace tsy

namespace tsy {
namespace {

// One row of a line, or of a box's top side, in a pen style: '#' for ink, 'o' for an opaque
// gap, '.' untouched.
std::string StyledRow(int style, bool transparent, int width = 1, bool box = false) {
    // Black surface, white pen and red background keep the three outcomes apart: ink, a filled
    // gap, and a pixel left alone.
    ImageCanvas c(40, 20, 0xFF000000u);
    c.Pen = {0xFFFFFF, width, style, PenMode::Copy};
    c.Brush.Style = 1;
    c.TransparentBackground = transparent;
    c.BackgroundColor = 0x0000FF; // red
    if (box) {
        // The box reaches past the bottom of the 20-pixel surface, so row 10 holds its top side.
        c.Rectangle(0, 10, 40, 30);
    } else {
        c.MoveTo(0, 10);
        c.LineTo(40, 10);
    }
    std::string row;
    for (int x = 0; x < 40; ++x) {
        const uint32_t p = c.Pixel(x, 10);
        row += p == 0xFFFFFFFFu ? '#' : p == 0xFFFF0000u ? 'o' : '.';
    }
    return row;
}

TEST(ImageCanvas, PenStylesDrawTheirDashes) {
    EXPECT_EQ(StyledRow(0, true), std::string(40, '#'));
    EXPECT_EQ(StyledRow(5, true), std::string(40, '.'));
    EXPECT_EQ(StyledRow(6, true), std::string(40, '#'));
    // Dots are 3 on and 3 off: six periods fill 36 columns and the last four show "###.". Style 1
    // is 18 on and 6 off; styles 3 and 4 repeat after 24 pixels.
    EXPECT_EQ(StyledRow(2, true), "###...###...###...###...###...###...###.");
    EXPECT_EQ(StyledRow(2, false), "###ooo###ooo###ooo###ooo###ooo###ooo###o");
    EXPECT_EQ(StyledRow(1, true).substr(0, 26), "##################......##");
    EXPECT_EQ(StyledRow(3, true).substr(0, 24), "#########......###......");
    EXPECT_EQ(StyledRow(4, true).substr(0, 24), "#########...###...###...");
}

} // namespace
} // namespace tsy

namespace tsy {
namespace {

TEST(ImageCanvas, WidePensAreCentredOnTheLine) {
    ImageCanvas c(20, 20);
    c.Pen = {0, 3, 0, PenMode::Copy};
    c.MoveTo(5, 10);
    c.LineTo(15, 10);
    // A width of 3 covers rows 9 to 11, one on either side of the line. The ends at columns 5 and
    // 15 are left out, so this test does not fix how a wide line ends.
    for (int x = 6; x <= 14; ++x) {
        EXPECT_EQ(c.Pixel(x, 8), kWhite) << x;
        for (int y = 9; y <= 11; ++y)
            EXPECT_EQ(c.Pixel(x, y), kBlack) << x << "," << y;
        EXPECT_EQ(c.Pixel(x, 12), kWhite) << x;
    }
}

} // namespace
} // namespace tsy

namespace tsy {
namespace {

// Dots and their gaps grow with the pen: 3 pixels at width 3, 6 at width 6. The expected text
// begins at column 1 and covers as many columns as it has characters; what follows is not checked.
TEST(ImageCanvas, WidePensDrawTheirStylesInProportionToTheirWidth) {
    struct Case {
        const char* what;
        int style, width;
        bool transparent, box;
        std::string start;
    } cases[] = {
        {"a solid wide line stays solid", 0, 6, true, false, std::string(38, '#')},
        {"dots of width 3 are squares 3 apart", 2, 3, true, false, "###...###...###...###.."},
        {"dots of width 6 are squares 6 apart", 2, 6, true, false, "######......######....."},
        {"dashes of width 3 keep the thin 3:1 rhythm", 1, 3, true, false, std::string(18, '#') + "....."},
        {"gaps are filled with the background when it is opaque", 2, 6, false, false, "######oooooo######ooooo"},
        {"a box's wide dotted border is dotted", 2, 4, true, true, "####....####....####..."},
        {"inside-frame borders stay solid", 6, 4, true, true, std::string(24, '#')},
    };
    // From the second pixel on: whether a wide line inks its first depends on rounding at its edge.
    for (const Case& c : cases)
        EXPECT_EQ(StyledRow(c.style, c.transparent, c.width, c.box).substr(1, c.start.size()), c.start) << c.what;
}

} // namespace
} // namespace tsy
