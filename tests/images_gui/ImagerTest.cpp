// The image window: pictures at their own size, menus, Copy, registration as a backdrop,
// closing, and its entry in the world file.
#include "images/Imager.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "PictureFiles.h"
#include "controls/numedit.h"
#include "images/ImageHost.h"
#include "images/Regdlg.h"
#include "mapstore/Types.h"
#include "platform/ByteOrder.h"
#include "platform/qt/QtServices.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "world/Backdrop.h"
#include "world/World.h"

namespace tsy {
namespace {

using test::TempDir;

// Fields in the backdrop file start at odd offsets such as 23, where a double is not aligned, so
// the bytes are copied out instead of read through a cast pointer. There is no range check:
// callers assert the size of the file first.
double DoubleAt(const std::string& bytes, size_t offset) {
    double d;
    std::memcpy(&d, bytes.data() + offset, 8);
    return d;
}
int32_t Int32At(const std::string& bytes, size_t offset) {
    int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

class ImagerTest : public ::testing::Test {
  protected:
    // Runs before each test, because settings such as CurrentLevel live outside the fixture and
    // outlast a test that changes them.
    void SetUp() override { ResetDrawingState(); }
    // The runner set by AnswerRegister captures this, so it has to be dropped before the fixture
    // is destroyed.
    void TearDown() override { TRegisterDlg::SetRunner(nullptr); }

    // Calls OpenPicture directly, without the handling of unreadable files that OpenImageWindow
    // adds. The caller owns the window and has to let it go before the fixture's host.
    std::unique_ptr<TImager> Open(const std::string& fileName) {
        auto w = std::make_unique<TImager>(host);
        w->OpenPicture(fileName);
        return w;
    }
    std::string Gif(const std::string& name, int w, int h) {
        const std::string path = dir.File(name);
        test::WriteFileBytes(path, test::GifBytes(w, h, test::Stripes));
        return path;
    }
    std::string Bmp(const std::string& name, int w, int h, uint32_t colour = 0x336699) {
        const std::string path = dir.File(name);
        test::WriteFileBytes(path, test::BmpBytes(w, h, [colour](int, int) { return colour; }));
        return path;
    }
    // Answers the registration dialog: records what it proposed, lets edit change it and
    // presses OK (or Cancel when ok is false).
    void AnswerRegister(std::function<void(TRegisterDlg&)> edit = {}, bool ok = true) {
        // The runner stays in place until the next call of AnswerRegister or TearDown, so one call
        // answers several dialogs in a row. edit and ok are copied into it, since they are gone by
        // the time a dialog opens.
        TRegisterDlg::SetRunner([this, edit, ok](TRegisterDlg& dlg) {
            ++dialogs;
            // Read before edit runs, so these are the dialog's own proposals and not what the test
            // typed.
            proposed = {
                static_cast<double>(dlg.TopLeftX->Value()), static_cast<double>(dlg.TopLeftY->Value()),
                static_cast<double>(dlg.BottomRightX->Value()),
                static_cast<double>(dlg.BottomRightY->Value()), static_cast<int16_t>(dlg.Level->Value())};
            // Same order as in proposed: index 1 is the top-left Y, 3 the bottom-right Y and 4 the
            // level.
            proposedTexts = {dlg.TopLeftX->text(), dlg.TopLeftY->text(), dlg.BottomRightX->text(),
                             dlg.BottomRightY->text(), dlg.Level->text()};
            if (edit) edit(dlg);
            (ok ? dlg.OKBtn : dlg.CancelBtn)->click();
            // click() runs the button's handler before it returns, so the result of OK or Cancel
            // is already set here.
            return dlg.result();
        });
    }
    // Setting the text of a line edit from code clears its modified flag. The flag is raised again
    // so that the dialog sees the text as typed by a user.
    static void Type(TNumberEdit* e, const QString& text) {
        e->setText(text);
        e->setModified(true);
    }

    // Declared first and so destroyed last: the folder outlives the host and the layers in its
    // world.
    TempDir dir;
    test::ScriptedDialogs ui;
    test::TestImageHost host;
    // Counts over the whole test; a second AnswerRegister does not set it back.
    int dialogs = 0;
    TRegistration proposed;
    QStringList proposedTexts;
};

TEST(DefaultBackdropCorners, LongerSideSpansTheWorldAspectKept) {
    struct Case {
        int W, H;
        TLongRect Expected;
    };
    // Rectangles read left, top, right, bottom. The longer side gets 250000000 and the other its
    // share: 3 x 1 gives 250000000 / 3 = 83333333.3, so 83333333, and 2 x 3 gives 166666666.7, so
    // 166666667. With 0 x 0 there is no ratio to take, and the result is the full square.
    const Case cases[] = {
        {400, 200, {0, 0, 250000000, 125000000}},
        {200, 400, {0, 0, 125000000, 250000000}},
        {300, 300, {0, 0, 250000000, 250000000}},
        {3, 1, {0, 0, 250000000, 83333333}},
        {2, 3, {0, 0, 166666667, 250000000}}, // half rounded up
        {1, 0, {0, 0, 250000000, 0}},
        {0, 0, {0, 0, 250000000, 250000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
        EXPECT_EQ(DefaultBackdropCorners(c.W, c.H), c.Expected);
    }
}

TEST_F(ImagerTest, ShowsBitmapsAndGifsAtTheirOwnSizeUnderTheirFileName) {
    const std::string bmp = Bmp("Tower.bmp", 30, 20, 0x112233);
    const std::string gif = Gif("Castle.GIF", 40, 25);
    auto b = Open(bmp);
    EXPECT_EQ(b->windowTitle().toStdString(), bmp);
    EXPECT_EQ(b->FileName(), bmp);
    ASSERT_EQ(b->Picture().Width(), 30);
    EXPECT_EQ(b->Picture().Height(), 20);
    // The three channels differ, so red and blue swapped by the decoder would show up as
    // 0xFF332211. The top byte is the alpha of an opaque pixel.
    EXPECT_EQ(b->Picture().Pixel(5, 5), 0xFF112233u);
    EXPECT_EQ(b->Image->size(), QSize(30, 20));

    auto g = Open(gif);
    ASSERT_EQ(g->Picture().Width(), 40);
    EXPECT_EQ(g->Picture().Height(), 25);
    EXPECT_EQ(g->Picture().Pixel(0, 0), 0xFF000000u | test::GifColours[0]);
    // x = 12 lies in another stripe than x = 0, which shows that the pixel data is decoded and not
    // just the size.
    EXPECT_EQ(g->Picture().Pixel(12, 0), 0xFF000000u | test::GifColours[1]);
    EXPECT_EQ(g->Image->size(), QSize(40, 25));

    // Any extension but ".BMP" is decoded as a GIF; ".bmp" in any case is a bitmap.
    const std::string oddName = dir.File("picture.img");
    // The same bytes under another name, so the extension alone decides which decoder runs.
    std::filesystem::copy_file(gif, oddName);
    EXPECT_EQ(Open(oddName)->Picture().Width(), 40);
    // Not "TOWER.BMP": where the file system ignores case, that would be the Tower.bmp written
    // above.
    const std::string upper = dir.File("TOWER2.BMP");
    std::filesystem::copy_file(bmp, upper);
    EXPECT_EQ(Open(upper)->Picture().Width(), 30);
}

TEST_F(ImagerTest, WindowShowsThePictureAndScrollsWhenItIsLarger) {
    const std::string path = dir.File("Big.bmp");
    test::WriteFileBytes(
        path, test::BmpBytes(300, 200, [](int x, int) { return x < 100 ? 0xCC0000u : 0x0000CCu; }));
    auto w = Open(path);
    // Smaller than the 300 x 200 picture in both directions, so both scroll bars are needed.
    w->resize(200, 150);
    w->show();
    // Layout and scroll ranges are settled by queued events; without this the grab and the scroll
    // bar checks could see the state before the resize.
    QApplication::processEvents();
    const QImage shot = w->grab().toImage();
    const int f = w->ScrollBox->frameWidth();
    // Samples start inside the frame of the scroll box, and the mask drops the alpha byte. The
    // picture changes from red to blue at x = 100, so 2 is red and 120 is blue while it is
    // scrolled to its left edge.
    EXPECT_EQ(shot.pixel(f + 2, f + 2) & 0xFFFFFFu, 0xCC0000u);
    EXPECT_EQ(shot.pixel(f + 120, f + 2) & 0xFFFFFFu, 0x0000CCu);
    EXPECT_TRUE(w->ScrollBox->horizontalScrollBar()->isVisible());
    // The range is what does not fit: with a viewport 180 wide it would be 300 - 180 = 120.
    EXPECT_EQ(w->ScrollBox->horizontalScrollBar()->maximum(), 300 - w->ScrollBox->viewport()->width());
    EXPECT_EQ(w->ScrollBox->verticalScrollBar()->maximum(), 200 - w->ScrollBox->viewport()->height());
    // Saves the grab for viewing when the variable names a folder; the outcome of the test does
    // not depend on it.
    if (const char* out = std::getenv("TSY_SCREENSHOTS")) shot.save(QString(out) + "/imager.png");
}

TEST_F(ImagerTest, UnreadablePictureLeavesAnEmptyWindowUnderItsName) {
    const std::string missing = dir.File("gone.bmp");
    // The factory reports the error as a message and still returns a window, which the caller
    // owns.
    std::unique_ptr<QWidget> w(OpenImageWindow(host, missing));
    ASSERT_TRUE(w);
    // Checks the real class by its Qt name, on which the static_cast below relies.
    EXPECT_TRUE(w->inherits("tsy::TImager"));
    EXPECT_EQ(w->windowTitle().toStdString(), missing);
    EXPECT_TRUE(static_cast<TImager*>(w.get())->Picture().Empty());
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Cannot open file " + missing);

    const std::string bad = dir.File("bad.BMP");
    test::WriteFileBytes(bad, "not a bitmap at all");
    std::unique_ptr<QWidget> w2(OpenImageWindow(host, bad));
    EXPECT_TRUE(static_cast<TImager*>(w2.get())->Picture().Empty());
    // Messages pile up over the test, so the second failure is entry 1.
    ASSERT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(ui.Messages[1].Text, "Bitmap image is not valid\n" + bad);
    // A name beyond ASCII shows as the file system has it (UTF-8).
    const std::string named = dir.File("Stra\xC3\x9F" "e.bmp");
    // This file does not exist either; the title alone matters. The literal above is in two pieces
    // because a hex escape takes in as many hex digits as follow, and the "e" would become part of
    // \x9F.
    std::unique_ptr<QWidget> other(OpenImageWindow(host, named));
    EXPECT_EQ(other->windowTitle(), QString::fromUtf8(named.c_str()));
}

TEST_F(ImagerTest, MenusForMergingEditAndLayer) {
    auto w = Open(Gif("a.gif", 4, 4));
    const auto menus = w->Menus();
    ASSERT_EQ(menus.size(), 2u);
    // The first of the pair is the group number that places the menu when it is merged: 1 for
    // Edit, 2 for Layer.
    EXPECT_EQ(menus[0].first, 1);
    EXPECT_EQ(menus[0].second->title(), "&Edit");
    EXPECT_EQ(menus[1].first, 2);
    EXPECT_EQ(menus[1].second->title(), "&Layer");

    const auto edit = menus[0].second->actions();
    ASSERT_EQ(edit.size(), 2);
    EXPECT_EQ(edit[0]->text(), "&Copy");
    EXPECT_EQ(edit[0]->shortcut(), QKeySequence("Ctrl+C"));
    EXPECT_TRUE(edit[0]->isEnabled());
    EXPECT_EQ(edit[1]->text(), "&Paste");
    EXPECT_EQ(edit[1]->shortcut(), QKeySequence("Ctrl+V"));
    EXPECT_FALSE(edit[1]->isEnabled());
    const auto layer = menus[1].second->actions();
    ASSERT_EQ(layer.size(), 1);
    EXPECT_EQ(layer[0]->text(), "&Register as backdrop...");

    // The main window finds them as direct children carrying their group number.
    int found = 0;
    for (QMenu* m : w->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        const QVariant g = m->property("GroupIndex");
        // A missing property has to fail here, since toInt() would turn it into a plain 0.
        ASSERT_TRUE(g.isValid());
        EXPECT_EQ(g.toInt(), m == menus[0].second ? 1 : 2);
        ++found;
    }
    EXPECT_EQ(found, 2);
}

TEST_F(ImagerTest, CopyPutsThePictureOnTheClipboard) {
    auto w = Open(Gif("c.gif", 25, 12));
    // The clipboard is shared by the whole process; emptied first, it cannot pass on a picture
    // left by something else.
    QGuiApplication::clipboard()->clear();
    w->CopyAction()->trigger();
    std::unique_ptr<Bitmap> clip = BitmapFromClipboard();
    ASSERT_TRUE(clip);
    EXPECT_EQ(*clip, w->Picture());
}

TEST_F(ImagerTest, RegisterProposesTheDefaultCornersInUserCoordinates) {
    struct Case {
        int W, H;
        TRegistration Expected; // with the default user coordinates (Y upwards)
        QString BottomRightY;
    };
    // User Y is 250000000 minus world Y here. A 400 x 200 picture ends at world Y 125000000, so at
    // user Y 125000000; a 200 x 400 one ends at world Y 250000000, so at user Y 0.
    const Case cases[] = {
        {400, 200, {0, 250000000, 250000000, 125000000, 0}, "125000000"},
        {200, 400, {0, 250000000, 125000000, 0, 0}, "0"},
        {64, 64, {0, 250000000, 250000000, 0, 0}, "0"},
    };
    AnswerRegister({}, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
        auto w = Open(Gif("p" + std::to_string(c.W) + "x" + std::to_string(c.H) + ".gif", c.W, c.H));
        w->RegisterAsBackdrop1Click();
        EXPECT_EQ(proposed.TopLeftX, c.Expected.TopLeftX);
        EXPECT_EQ(proposed.TopLeftY, c.Expected.TopLeftY);
        EXPECT_EQ(proposed.BottomRightX, c.Expected.BottomRightX);
        EXPECT_EQ(proposed.BottomRightY, c.Expected.BottomRightY);
        // The text is compared as well as the number, because a form like 2.5e+08 would have the
        // same value.
        EXPECT_EQ(proposedTexts[1], "250000000");
        EXPECT_EQ(proposedTexts[3], c.BottomRightY);
    }
    // Cancel writes nothing and adds nothing.
    EXPECT_EQ(dialogs, 3);
    EXPECT_EQ(host.world.MapLayers.Count(), 0);
    EXPECT_TRUE(files::Find(dir.Path(), "*.lyb").empty());

    // Other user coordinates: the corners follow them; the level starts at CurrentLevel.
    host.world.ScaleX = 0.001;
    host.world.OffsetX = 100;
    host.world.ScaleY = 0.002;
    host.world.OffsetY = -50;
    CurrentLevel = -3;
    auto w = Open(Gif("q.gif", 400, 200));
    w->RegisterAsBackdrop1Click();
    EXPECT_DOUBLE_EQ(proposed.TopLeftX, 100);
    EXPECT_DOUBLE_EQ(proposed.TopLeftY, -50);
    EXPECT_DOUBLE_EQ(proposed.BottomRightX, 250100);
    EXPECT_DOUBLE_EQ(proposed.BottomRightY, 249950);
    EXPECT_EQ(proposed.Level, -3);
    EXPECT_EQ(proposedTexts[4], "-3");
}

TEST_F(ImagerTest, RegisteringAGifWritesTheBackdropFileBesideItAndAddsTheLayer) {
    // Takes index 0 of the map layers and is the drawing layer, so the backdrop has to come in as
    // index 1 without moving it.
    host.world.AddLayer(dir.File("roads.lym"), std::make_unique<TMapLayer>());
    const std::string gif = Gif("Castle.gif", 400, 200);
    auto w = Open(gif);
    // The window does not add its own image layer, so the test does. It carries the file name of
    // the window, and it goes to OtherLayers, not MapLayers.
    host.world.AddLayer(gif, std::make_unique<TImageLayer>());
    // Changes two fields; the other three keep the proposed values, so the file must hold a mix of
    // both.
    AnswerRegister([](TRegisterDlg& dlg) {
        Type(dlg.BottomRightX, "200000000");
        Type(dlg.Level, "2");
    });
    w->RegisterAction()->trigger();
    ASSERT_EQ(dialogs, 1);
    EXPECT_TRUE(ui.Messages.empty());

    const std::string lyb = dir.File("Castle.LYB");
    const std::string bytes = test::ReadFileBytes(lyb);
    // Has to hold before the reads at fixed offsets below, which do not check the length.
    ASSERT_EQ(bytes.size(), BackdropFileSize);
    // The first byte, 0x16 = 22, counts what follows: 21 characters of text and the closing 0x1A.
    // Together that makes 23 bytes, where the first double begins.
    EXPECT_EQ(bytes.substr(0, 23), std::string("\x16Tessany Backdrop v1.0\x1A", 23));
    EXPECT_EQ(DoubleAt(bytes, 23), 250000000.0); // top-left Y first
    EXPECT_EQ(DoubleAt(bytes, 31), 0.0);
    EXPECT_EQ(DoubleAt(bytes, 39), 200000000.0);
    EXPECT_EQ(DoubleAt(bytes, 47), 125000000.0);
    // The zoom range, two 32-bit integers. A new file gets the widest one, 0 to WorldMax.
    EXPECT_EQ(Int32At(bytes, 55), 0);
    EXPECT_EQ(Int32At(bytes, 59), WorldMax);
    EXPECT_EQ(bytes[63], 2);

    // Appended to the map layers; the drawing layer stays; the header was read back.
    ASSERT_EQ(host.world.MapLayers.Count(), 2);
    EXPECT_EQ(host.world.MapLayers.Strings(1), lyb);
    EXPECT_EQ(host.world.DrawingLayer, 0);
    auto* b = dynamic_cast<TBackdropLayer*>(host.world.MapLayers.Objects(1));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Kind, lkBackdrop);
    // The file holds user coordinates and the layer world coordinates, so Y is turned round on
    // reading: 250000000 becomes 0, and 125000000 happens to stay 125000000.
    EXPECT_EQ(b->TopLeftX, 0);
    EXPECT_EQ(b->TopLeftY, 0);
    EXPECT_EQ(b->BottomRightX, 200000000);
    EXPECT_EQ(b->BottomRightY, 125000000);
    EXPECT_EQ(b->Level, 2);
    EXPECT_EQ(b->Bitmap->Width(), 400);
    EXPECT_EQ(b->Bitmap->Height(), 200);
    EXPECT_EQ(host.repaints, 1);

    // Closing the window takes the image layer out and keeps the backdrop.
    EXPECT_TRUE(w->close());
    ASSERT_EQ(host.closed, std::vector<std::string>{gif});
    EXPECT_EQ(host.world.OtherLayers.Count(), 0);
    EXPECT_EQ(host.world.MapLayers.Count(), 2);
    EXPECT_TRUE(w->Picture().Empty());
    // A second close must not report the file again, so the list keeps its one entry.
    w->close();
    EXPECT_EQ(host.closed.size(), 1u);
}

TEST_F(ImagerTest, ABitmapOfTheSameNameIsWhatTheBackdropDraws) {
    const std::string gif = Gif("keep.gif", 400, 200);
    // The name differs from keep.gif in case as well, so the search for a bitmap beside the
    // picture has to ignore case.
    Bmp("KEEP.bmp", 16, 8, 0x00FF00);
    auto w = Open(gif);
    AnswerRegister();
    w->RegisterAsBackdrop1Click();
    ASSERT_EQ(host.world.MapLayers.Count(), 1);
    EXPECT_EQ(host.world.MapLayers.Strings(0), dir.File("keep.LYB"));
    auto* b = static_cast<TBackdropLayer*>(host.world.MapLayers.Objects(0));
    // 16 is the width of the bitmap file; the picture in the window is 400 wide.
    EXPECT_EQ(b->Bitmap->Width(), 16);
    EXPECT_EQ(b->Bitmap->Pixel(0, 0), 0xFF00FF00u);
    // The registration is that of the picture in the window.
    EXPECT_EQ(b->BottomRightY, 125000000);
}

TEST_F(ImagerTest, AnExistingBackdropFileIsRewrittenAndKeepsItsZoomRange) {
    const std::string gif = Gif("old.gif", 100, 100);
    const std::string lyb = dir.File("old.lyb");
    // Corners 1 to 4, zoom range 1000 to 5000, level 7: values unlike those a fresh registration
    // would write, so kept and replaced fields can be told apart.
    WriteBackdropFile(lyb, 1, 2, 3, 4, 1000, 5000, 7);
    // Four extra bytes show whether the file is changed in place: they survive, and the size stays
    // BackdropFileSize + 4, where a newly created file would lose them.
    std::string longer = test::ReadFileBytes(lyb) + "tail";
    test::WriteFileBytes(lyb, longer);
    auto w = Open(gif);
    AnswerRegister();
    w->RegisterAsBackdrop1Click();
    EXPECT_EQ(files::Find(dir.Path(), "*.lyb").size(), 1u); // no second file beside it
    const std::string bytes = test::ReadFileBytes(lyb);
    ASSERT_EQ(bytes.size(), BackdropFileSize + 4);
    EXPECT_EQ(DoubleAt(bytes, 39), 250000000.0);
    EXPECT_EQ(Int32At(bytes, 55), 1000);
    EXPECT_EQ(Int32At(bytes, 59), 5000);
    EXPECT_EQ(bytes[63], 0); // the dialog's level
    ASSERT_EQ(host.world.MapLayers.Count(), 1);
    EXPECT_EQ(host.world.MapLayers.Strings(0), lyb);
}

TEST_F(ImagerTest, FailuresLeaveNoLayerBehind) {
    host.world.AddLayer(dir.File("roads.lym"), std::make_unique<TMapLayer>());
    host.world.AddLayer(dir.File("rivers.lym"), std::make_unique<TMapLayer>());
    // Not 0, so that a failed registration that resets or moves the drawing layer is noticed.
    host.world.DrawingLayer = 1;

    // The backdrop file cannot be written: its folder is gone.
    const std::string sub = dir.File("gone");
    std::filesystem::create_directory(sub);
    const std::string gif = sub + "/castle.gif";
    test::WriteFileBytes(gif, test::GifBytes(40, 20, test::Stripes));
    auto w = Open(gif);
    // The picture is already in memory, so the window can do without the folder; it is writing the
    // backdrop file that fails.
    std::filesystem::remove_all(sub);
    AnswerRegister();
    w->RegisterAction()->trigger(); // the error guard shows the error
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Cannot create file " + sub + "/castle.LYB"});
    EXPECT_EQ(host.world.MapLayers.Count(), 2);
    EXPECT_EQ(host.world.DrawingLayer, 1);
    EXPECT_EQ(host.repaints, 0);

    // A file of that name that is no backdrop file: its warning, nothing added or written.
    const std::string gif2 = Gif("fake.gif", 40, 20);
    const std::string lyb = dir.File("fake.LYB");
    // Fields of a backdrop file reach up to byte 63, so 64 bytes are enough and the file is
    // refused for its content, not for being short.
    test::WriteFileBytes(lyb, std::string(64, 'x'));
    auto w2 = Open(gif2);
    // The message of the first failure is still in the list.
    ui.Messages.clear();
    w2->RegisterAction()->trigger(); // the warning, then the operation is abandoned silently
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"This file is NOT a Tessany backdrop file"});
    EXPECT_EQ(test::ReadFileBytes(lyb), std::string(64, 'x'));
    EXPECT_EQ(host.world.MapLayers.Count(), 2);
}

TEST_F(ImagerTest, RegisteringTwiceKeepsTheFirstRegistration) {
    auto w = Open(Gif("twice.gif", 400, 200));
    AnswerRegister();
    w->RegisterAsBackdrop1Click();
    const std::string first = test::ReadFileBytes(dir.File("twice.LYB"));
    // Replaces the first runner. The new corner would alter the file if it were written again, so
    // the comparison with first below would fail.
    AnswerRegister([](TRegisterDlg& dlg) { Type(dlg.TopLeftX, "5"); });
    w->RegisterAsBackdrop1Click();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"This Layer already part of the world"});
    EXPECT_EQ(test::ReadFileBytes(dir.File("twice.LYB")), first);
    EXPECT_EQ(host.world.MapLayers.Count(), 1);
    // The one repaint belongs to the first registration; the refused one asks for none.
    EXPECT_EQ(host.repaints, 1);
}

TEST_F(ImagerTest, AnEmptyPictureCannotBeRegisteredOrCopied) {
    auto w = Open(Gif("empty.gif", 0, 0));
    EXPECT_TRUE(w->Picture().Empty());
    EXPECT_EQ(w->Image->size(), QSize(0, 0));
    // Set although no dialog should open: if one did, it would be counted in dialogs.
    AnswerRegister();
    w->RegisterAsBackdrop1Click();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(ui.Texts(),
              std::vector<std::string>{"The picture is empty and cannot be registered as a backdrop"});
    EXPECT_EQ(host.world.MapLayers.Count(), 0);
    EXPECT_TRUE(files::Find(dir.Path(), "*.lyb").empty());

    // Copying an empty picture has to leave the clipboard alone, which needs something there to be
    // lost.
    QGuiApplication::clipboard()->setText("kept");
    w->Copy1Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

// Document windows as the world file sees them, made by the image window's factory.
class ImageWindows : public TWorldWindowHost {
  public:
    // Keeps a reference, so the host has to outlive this object and its windows.
    explicit ImageWindows(TImageHost& host) : host_(host) {}
    // Pointers in order of creation, still owned by windows. The cast goes across from QWidget to
    // TWorldWindow and needs the runtime check.
    std::vector<TWorldWindow*> DocumentWindows() override {
        std::vector<TWorldWindow*> list;
        for (auto& w : windows)
            list.push_back(dynamic_cast<TWorldWindow*>(w.get()));
        return list;
    }
    // Closes before destroying, because deleting a widget sends no close event and the host would
    // not hear of the window. The windows must not delete themselves on close, since the list owns
    // them.
    void CloseDocumentWindows() override {
        for (auto& w : windows)
            w->close();
        windows.clear();
    }
    // Null means that the data is for another kind of window. Otherwise the new window belongs to
    // windows, and the caller borrows the pointer.
    TWorldWindow* CreateDocumentWindow(const TWindowData& data) override {
        const auto* image = std::get_if<TImageWindowData>(&data);
        if (!image) return nullptr;
        windows.emplace_back(OpenImageWindow(host_, image->FileName));
        return dynamic_cast<TWorldWindow*>(windows.back().get());
    }
    std::vector<std::unique_ptr<QWidget>> windows;

  private:
    TImageHost& host_;
};

TEST_F(ImagerTest, WorldFileKeepsTheWindowAndItsPicture) {
    const std::string gif = Gif("world.gif", 50, 40);
    ImageWindows saved(host);
    saved.CreateDocumentWindow(TImageWindowData{gif});
    host.world.AddLayer(gif, std::make_unique<TImageLayer>());
    auto* w = static_cast<TImager*>(saved.windows[0].get());
    EXPECT_STREQ(WindowClassName(w->SaveWindowData()), "TImager");
    EXPECT_EQ(std::get<TImageWindowData>(w->SaveWindowData()).FileName, gif);
    const std::string world = dir.File("w.wld");
    SaveWorldFile(world, host.world, &saved);

    // A fresh world: whatever is found in it below was read from the file. Declared before opened,
    // it also outlives the windows that report to it.
    test::TestImageHost other;
    ImageWindows opened(other);
    OpenWorldFile(world, other.world, &opened);
    ASSERT_EQ(opened.windows.size(), 1u);
    auto* back = static_cast<TImager*>(opened.windows[0].get());
    EXPECT_EQ(back->FileName(), gif);
    EXPECT_EQ(back->Picture().Width(), 50);
    EXPECT_EQ(back->Picture().Height(), 40);
    // The layer comes back from the world file too; opening the window alone would not add it.
    ASSERT_EQ(other.world.OtherLayers.Count(), 1);
    EXPECT_EQ(other.world.OtherLayers.Strings(0), gif);
}

TEST_F(ImagerTest, PlacementIsThatOfItsDocumentFrame) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    // Kept as a plain pointer because addSubWindow hands the window over to the frame.
    auto* w = static_cast<TImager*>(OpenImageWindow(host, Gif("frame.gif", 50, 40)));
    QMdiSubWindow* frame = area.addSubWindow(w);
    // Closing then deletes the frame together with the window inside it, so neither may be used
    // afterwards; the last check reads the host alone.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    // Order of the fields: state, height, width, left, top. That is why 150, 220, 30, 40 becomes
    // QRect(30, 40, 220, 150).
    const TWindowPlacement p{0, 150, 220, 30, 40};
    w->SetWindowPlacement(p);
    EXPECT_EQ(frame->geometry(), QRect(30, 40, 220, 150));
    EXPECT_EQ(w->WindowPlacement(), p);
    w->SetWindowPlacement({2, 150, 220, 30, 40});
    EXPECT_EQ(w->WindowPlacement().State, 2);

    // Closing the frame closes the window, which hands its file name back once.
    frame->close();
    EXPECT_EQ(host.closed.size(), 1u);
}

} // namespace
} // namespace tsy
