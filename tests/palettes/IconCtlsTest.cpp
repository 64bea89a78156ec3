// The icon list and the marker chooser, over the shipped icons in a program folder of their own.
#include "palettes/IconCtls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <filesystem>
#include <gtest/gtest.h>

#include "mapstore/MapObj.h"
#include "platform/Dialogs.h"
#include "platform/System.h"
#include "platform/qt/IcoFile.h"
#include "platform/qt/ImageCanvas.h"
#include "platform/qt/QtServices.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;

// The Qt services, counting what the controls ask of them.
class CountingServices final : public Services {
  public:
    // The conditional picks a counter and the increment lands on it: SetBusy(true) raises BusyOn,
    // SetBusy(false) raises BusyOff. A busy period is therefore open exactly while BusyOn is the
    // larger of the two.
    void SetBusy(bool busy) override { (busy ? BusyOn : BusyOff)++; }
    int IconCount(const std::string& path) override {
        ++Counts;
        return qt.IconCount(path);
    }
    // Counts the read, then hands it to the real Qt services, so the controls work with real
    // pictures.
    std::unique_ptr<Bitmap> ExtractIcon(const std::string& path, int index) override {
        ++Extracts;
        // The comparison adds 1 or 0. With BusyOn 1 and BusyOff 0 an extraction counts; once
        // SetBusy(false) has made both 1 it no longer does.
        ExtractedWhileBusy += BusyOn > BusyOff;
        return qt.ExtractIcon(path, index);
    }
    // Public so that tests can ask for reference values here without moving the counters above.
    QtServices qt;
    int Counts = 0, Extracts = 0, ExtractedWhileBusy = 0, BusyOn = 0, BusyOff = 0;
};

// The program folder, the platform pointer and CurrentStyle are global state. SetUp points them at
// this fixture and TearDown puts them back, so tests do not see each other's markers or files.
class IconCtlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The slash has to be part of the string, because the tests build paths by plain
        // concatenation, as in program + "Keep.ico".
        program = dir.Path() + "/";
        files::SetProgramDir(program);
        SetPlatform(&services);
        ResetDrawingState();
    }
    // Runs before the members are destroyed, so the platform pointer is cleared while services
    // still exists and does not dangle between tests.
    void TearDown() override {
        ResetDrawingState();
        SetPlatform(nullptr);
        files::SetProgramDir("");
    }
    // Each test brings in just the files it needs, since the folder's contents decide what the
    // custom list shows. copy_file throws when the source is missing or the target already exists,
    // which fails the test at once.
    void CopyData(std::initializer_list<const char*> names) {
        for (const char* name : names) fs::copy_file(test::SourceDir() + "/data/" + name, program + name);
    }
    // The reference picture for comparisons. It goes straight to qt, so it does not count as a
    // read made by the controls.
    std::unique_ptr<Bitmap> Icon(const std::string& file, int index) { return services.qt.ExtractIcon(file, index); }

    test::TempDir dir;
    std::string program;
    CountingServices services;
    test::ScriptedDialogs dialogs;
};

TEST_F(IconCtlsTest, CustomListsEveryIcoFileAndStoresTheChosenFileName) {
    CopyData({"Mapping.ilb", "Portal.ico", "Pirate.ico", "Keep.ico"});
    // With Mapping.ilb this makes two files that must not be listed: five files in the folder,
    // three entries expected below.
    test::WriteFileBytes(program + "notes.txt", "not an icon");
    TMarkerChooser chooser;
    int applied = 0;
    chooser.ApplyCurrentStyle = [&] { ++applied; };
    chooser.LoadFirstLibrary();

    // Qt does not treat an index set from code as a user's choice, so the tests follow it with a
    // direct call of the change handler.
    chooser.LibraryComboBox->setCurrentIndex(TMarkerChooser::CustomEntry);
    chooser.LibraryComboBoxChange();
    TIconComboBox& icons = *chooser.IconComboBox;
    EXPECT_EQ(icons.NumberOfIcons(), 3);
    EXPECT_TRUE(icons.IsDirectory());
    // Fatal on failure, because the loop below indexes the list up to 2.
    ASSERT_EQ(icons.FileList().size(), 3u);
    // The list is in name order, each entry's text its full path.
    const std::vector<std::string> names = {"Keep.ico", "Pirate.ico", "Portal.ico"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(icons.FileList()[static_cast<size_t>(i)], program + names[static_cast<size_t>(i)]);
        EXPECT_EQ(icons.EntryText(i), program + names[static_cast<size_t>(i)]);
    }
    // Choosing the library chose its first icon.
    EXPECT_EQ(CurrentStyle.Marker.LibIndex, CustomIconLib);
    EXPECT_EQ(CurrentStyle.Marker.IconFile, "Keep.ico");
    // The callback was already in place during LoadFirstLibrary, so a total of 1 also shows that
    // the initial load sets the style without applying it.
    EXPECT_EQ(applied, 1);

    icons.setCurrentIndex(1);
    chooser.IconComboBoxChange();
    EXPECT_EQ(CurrentStyle.Marker.LibIndex, 255);
    // For a custom marker the index is the position in the list, here 1 for the second file by
    // name. It says nothing about a position inside the file, which is why the file name is stored
    // too.
    EXPECT_EQ(CurrentStyle.Marker.IconIndex, 1);
    EXPECT_EQ(CurrentStyle.Marker.IconFile, "Pirate.ico");
    ASSERT_TRUE(CurrentStyle.MarkerIcon);
    // The picture is icon 0 of the chosen file, even though the stored IconIndex is 1.
    EXPECT_EQ(*CurrentStyle.MarkerIcon, *Icon(program + "Pirate.ico", 0));
    EXPECT_EQ(applied, 2);

    // While the palette follows a selection, the choice is not written back into it.
    chooser.Syncing = true;
    icons.setCurrentIndex(2);
    chooser.IconComboBoxChange();
    // Syncing holds back only the callback: the current style still moves on to Portal.ico while
    // applied stays at 2.
    EXPECT_EQ(CurrentStyle.Marker.IconFile, "Portal.ico");
    EXPECT_EQ(applied, 2);
}

TEST_F(IconCtlsTest, ALibraryListsItsIconsByNumberAndItsFirstBecomesCurrent) {
    CopyData({"Mapping.ilb", "Monsters.ilb"});
    TMarkerChooser chooser;
    chooser.LoadFirstLibrary();
    TIconComboBox& icons = *chooser.IconComboBox;
    // The expected count is read from the file itself, so the test does not depend on how many
    // icons the library ships with.
    const int mapping = services.qt.IconCount(program + "Mapping.ilb");
    EXPECT_EQ(icons.NumberOfIcons(), mapping);
    EXPECT_FALSE(icons.IsDirectory());
    EXPECT_TRUE(icons.FileList().empty());
    EXPECT_EQ(icons.EntryText(0), "0");
    EXPECT_EQ(icons.EntryText(mapping - 1), std::to_string(mapping - 1));
    // A library marker is identified by its two numbers and leaves the file name empty.
    EXPECT_EQ(CurrentStyle.Marker, (TMarkerStyle{0, 0, ""}));
    ASSERT_TRUE(CurrentStyle.MarkerIcon);
    EXPECT_EQ(*CurrentStyle.MarkerIcon, *Icon(program + "Mapping.ilb", 0));

    // The position in the library box is also the number stored in the marker: entry 3 is
    // Monsters.ilb, and LibIndex becomes 3 below.
    chooser.LibraryComboBox->setCurrentIndex(3);
    chooser.LibraryComboBoxChange();
    EXPECT_EQ(icons.IconSource(), program + "Monsters.ilb");
    EXPECT_EQ(icons.NumberOfIcons(), services.qt.IconCount(program + "Monsters.ilb"));
    icons.setCurrentIndex(7);
    chooser.IconComboBoxChange();
    EXPECT_EQ(CurrentStyle.Marker.LibIndex, 3);
    EXPECT_EQ(CurrentStyle.Marker.IconIndex, 7);
    EXPECT_EQ(*CurrentStyle.MarkerIcon, *Icon(program + "Monsters.ilb", 7));

    // Showing a marker of another library reloads the list but leaves the current style alone.
    chooser.ShowMarker({0, 4, ""});
    EXPECT_EQ(chooser.LibraryComboBox->currentIndex(), 0);
    EXPECT_EQ(icons.IconSource(), program + "Mapping.ilb");
    EXPECT_EQ(icons.currentIndex(), 4);
    EXPECT_EQ(CurrentStyle.Marker.LibIndex, 3);
    EXPECT_EQ(CurrentStyle.Marker.IconIndex, 7);
}

TEST_F(IconCtlsTest, AMissingLibraryLeavesTheListEmpty) {
    // No library files at all; "Custom" finds nothing either.
    TMarkerChooser chooser;
    chooser.LoadFirstLibrary();
    EXPECT_EQ(chooser.IconComboBox->NumberOfIcons(), 0);
    EXPECT_EQ(chooser.IconComboBox->count(), 0);
    EXPECT_FALSE(chooser.IconComboBox->IsDirectory());
    EXPECT_FALSE(CurrentStyle.MarkerIcon);
    EXPECT_TRUE(chooser.IconComboBox->isEnabled()) << "the palette does not disable its list";

    // A recognisable value that no choice in this test could produce, so any write by the handler
    // would show up.
    CurrentStyle.Marker = {2, 9, ""};
    chooser.LibraryComboBox->setCurrentIndex(TMarkerChooser::CustomEntry);
    chooser.LibraryComboBoxChange();
    EXPECT_EQ(chooser.IconComboBox->NumberOfIcons(), 0);
    EXPECT_EQ(CurrentStyle.Marker, (TMarkerStyle{2, 9, ""})) << "nothing to choose, nothing changes";

    // On its own the list disables itself unless its source is a file.
    TIconComboBox list;
    // -1 means that no source has been set yet; 0, further down, means that a source was looked at
    // and gave no icons.
    EXPECT_EQ(list.NumberOfIcons(), -1);
    list.SetIconSource(program + "Mapping.ilb");
    EXPECT_FALSE(list.isEnabled());
    EXPECT_EQ(list.NumberOfIcons(), 0);
    // The file turns up after the list has already looked for it. Setting the same name again is
    // skipped, so the list stays at 0 until Reload forces a new look.
    CopyData({"Mapping.ilb"});
    list.SetIconSource(program + "Mapping.ilb"); // the same name: nothing happens
    EXPECT_EQ(list.NumberOfIcons(), 0);
    list.Reload();
    EXPECT_TRUE(list.isEnabled());
    EXPECT_GT(list.NumberOfIcons(), 0);
}

TEST_F(IconCtlsTest, CachingReadsIconsWhenDrawnOtherwiseAllAtOnceUnderTheBusyCursor) {
    // A library of 200 icons, each a different grey.
    std::vector<ico::PngImage> images;
    // The grey value equals the icon's number, so one pixel tells which icon was read. 200 icons
    // fit because a channel reaches 255.
    for (int i = 0; i < 200; ++i) {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(qRgb(i, i, i));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        images.push_back({32, 32, {bytes.begin(), bytes.end()}});
    }
    // The library is written in the ICO container format and merely carries the .ilb extension.
    const auto lib = ico::WriteIco(images);
    test::WriteFileBytes(program + "Big.ilb", std::string(lib.begin(), lib.end()));

    TIconComboBox cached;
    cached.SetIconSource(program + "Big.ilb");
    EXPECT_EQ(cached.NumberOfIcons(), 200);
    // With caching on, setting the source only counts the icons: 200 entries exist, yet no picture
    // has been read and no busy cursor was needed.
    EXPECT_EQ(services.Extracts, 0);
    EXPECT_EQ(services.BusyOn, 0);
    QImage surface(40, 40, QImage::Format_ARGB32);
    {
        // The block ends the painter before the surface's pixels are read. The second draw of
        // entry 150 must be served from the cache, which keeps the total at one read.
        QPainter painter(&surface);
        cached.DrawEntry(painter, 150, surface.rect(), false);
        cached.DrawEntry(painter, 150, surface.rect(), false);
    }
    EXPECT_EQ(services.Extracts, 1) << "read once, when first drawn";
    EXPECT_EQ(surface.pixel(20, 20), qRgb(150, 150, 150));

    services.Extracts = 0;
    TIconComboBox all;
    // Has to be set before the source, because SetIconSource is the call that loads the pictures.
    all.EnableCaching = false;
    all.SetIconSource(program + "Big.ilb");
    EXPECT_EQ(services.Extracts, 200);
    EXPECT_EQ(services.ExtractedWhileBusy, 200);
    // One busy period encloses the whole load, rather than one for each of the 200 icons.
    EXPECT_EQ(services.BusyOn, 1);
    EXPECT_EQ(services.BusyOff, 1);
    EXPECT_EQ(all.currentIndex(), 0);
    ASSERT_TRUE(all.EntryIcon(199));
    // Icon 199 is grey 199, which is C7 in hexadecimal, with full alpha in front. Asking for it
    // costs no further read, as the next line checks.
    EXPECT_EQ(all.EntryIcon(199)->Pixel(5, 5), 0xFFC7C7C7u);
    EXPECT_EQ(services.Extracts, 200);

    // The same source again does nothing; another one reloads.
    const int counts = services.Counts;
    all.SetIconSource(program + "Big.ilb");
    EXPECT_EQ(services.Counts, counts);
    // A folder as source lists .ico files. This one holds just Big.ilb, so the list is empty and
    // entry 0 has no picture.
    all.SetIconSource(program);
    EXPECT_EQ(all.NumberOfIcons(), 0);
    EXPECT_EQ(all.EntryIcon(0), nullptr);
}

TEST_F(IconCtlsTest, EntriesAreIconsCentredOnTheBackgroundAndTheListHasTheIconsSize) {
    CopyData({"Other.ilb"});
    TIconComboBox list;
    list.SetIconSource(program + "Other.ilb");
    const auto icon = Icon(program + "Other.ilb", 2);
    ASSERT_TRUE(icon);

    QImage surface(60, 50, QImage::Format_ARGB32);
    // Magenta marks the pixels that drawing must leave alone: the comparison covers the whole
    // surface, including the margin outside r.
    surface.fill(Qt::magenta);
    const QRect r(4, 2, 50, 44);
    {
        QPainter painter(&surface);
        list.DrawEntry(painter, 2, r, false);
    }
    // The spare room is halved on each side. For a 32-pixel icon in this 50 by 44 rectangle that
    // gives x = 4 + 9 = 13 and y = 2 + 6 = 8.
    const int x0 = r.left() + (r.width() - IconWidth) / 2, y0 = r.top() + (r.height() - IconHeight) / 2;
    QImage expected(surface.size(), QImage::Format_ARGB32);
    expected.fill(Qt::magenta);
    {
        QPainter painter(&expected);
        painter.fillRect(r, list.palette().base());
        // The QImage wraps the icon's own pixel memory without copying it, at four bytes a pixel,
        // so icon must stay alive until the draw is done.
        painter.drawImage(x0, y0,
                          QImage(reinterpret_cast<const uchar*>(icon->ScanLine(0)), IconWidth, IconHeight,
                                 IconWidth * 4, QImage::Format_ARGB32));
    }
    EXPECT_EQ(surface, expected);

    // An entry without a picture is only its background.
    test::WriteFileBytes(program + "Broken.ico", "\0\0\1\0\1\0 junk");
    TIconComboBox custom;
    custom.SetIconSource(program);
    // The file is listed because of its name; that it holds no usable picture shows only when the
    // entry's icon is asked for.
    ASSERT_EQ(custom.NumberOfIcons(), 1);
    EXPECT_EQ(custom.EntryIcon(0), nullptr);
    {
        QPainter painter(&surface);
        custom.DrawEntry(painter, 0, r, true);
    }
    // This pixel lies where the first list drew its icon on the same surface, so finding the
    // highlight colour proves that the background was repainted over it.
    EXPECT_EQ(QColor(surface.pixel(x0 + 16, y0 + 16)), custom.palette().color(QPalette::Highlight));

    // The scroll bar's width depends on the style in use, so it is asked for instead of being
    // written as a number.
    const int scrollBar = list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
    EXPECT_EQ(list.sizeHint(), QSize(IconWidth + scrollBar + 10, IconHeight + 6));
    EXPECT_EQ(list.itemDelegate()->sizeHint({}, list.model()->index(0, 0)).height(), IconHeight + 6);
    EXPECT_EQ(list.maxVisibleItems(), 5);
    // Dropped down, the list shows five entries whatever the style's habit.
    list.showPopup();
    const int shown = list.view()->viewport()->height();
    // The bounds allow for a few pixels of frame or spacing but not for a sixth entry: with
    // 32-pixel icons, from 190 up to but not including 228.
    EXPECT_GE(shown, 5 * (IconHeight + 6));
    EXPECT_LT(shown, 6 * (IconHeight + 6));
    list.hidePopup();
}

// Markers draw through the one-entry icon cache; custom ones are told apart by their file.
TEST_F(IconCtlsTest, CustomMarkersWithTheSameNumberDrawTheirOwnIcons) {
    CopyData({"Mapping.ilb", "Portal.ico", "Pirate.ico"});
    TMarkerChooser chooser;
    chooser.LoadFirstLibrary();

    TMapMarker portal, pirate;
    for (auto [marker, file] : {std::pair{&portal, "Portal.ico"}, std::pair{&pirate, "Pirate.ico"}}) {
        marker->LibIndex = CustomIconLib;
        // Library and index are the same for both markers, so only IconFile differs. A cache that
        // compared just the two numbers would draw the portal twice.
        marker->IconIndex = 0;
        marker->IconFile = file;
    }
    portal.Entry.Anchor = {40, 40};
    pirate.Entry.Anchor = {120, 40};
    // Map coordinates equal canvas pixels under this transform; the check below relies on it when
    // it uses Anchor as a pixel position.
    const TViewTransform view{1, 1, 0, 0, 0};
    ImageCanvas canvas(200, 100, 0xFF0000FFu);
    const Font nameFont;
    portal.Draw(canvas, view, false, false, nameFont);
    pirate.Draw(canvas, view, false, false, nameFont);

    // Each icon over the blue surface, where its marker stands.
    for (auto [marker, file] : {std::pair{&portal, "Portal.ico"}, std::pair{&pirate, "Pirate.ico"}}) {
        // The reference is blended over the same blue as the canvas, so transparent and
        // half-transparent pixels can be compared exactly.
        Bitmap expected(IconWidth, IconHeight, 0xFF0000FFu);
        expected.BlendIcon(0, 0, *Icon(program + file, 0));
        const int left = marker->Entry.Anchor.X - IconWidth / 2, top = marker->Entry.Anchor.Y - IconHeight / 2;
        // Differences are summed so that a wrong icon gives one failure naming its file, not one
        // for each pixel.
        int differ = 0;
        for (int y = 0; y < IconHeight; ++y)
            for (int x = 0; x < IconWidth; ++x) differ += canvas.Pixel(left + x, top + y) != expected.Pixel(x, y);
        EXPECT_EQ(differ, 0) << file;
    }
    // The last marker drawn is the current one: the next marker placed gets its icon.
    EXPECT_EQ(CurrentStyle.Marker, (TMarkerStyle{CustomIconLib, 0, "Pirate.ico"}));
    EXPECT_EQ(*CurrentStyle.MarkerIcon, *Icon(program + "Pirate.ico", 0));
    chooser.ShowMarker(CurrentStyle.Marker);
    EXPECT_EQ(chooser.LibraryComboBox->currentIndex(), TMarkerChooser::CustomEntry);
    EXPECT_EQ(chooser.IconComboBox->currentIndex(), 0) << "Pirate.ico is the first file by name";
}

TEST_F(IconCtlsTest, AnIconFileNameTooLongForAMarkerIsRefused) {
    // 80 letters plus ".ico" make 84 characters, above the limit of 79 that the message names.
    const std::string longName = std::string(80, 'k') + ".ico";
    fs::copy_file(test::SourceDir() + "/data/Keep.ico", program + longName);
    TMarkerChooser chooser;
    chooser.LibraryComboBox->setCurrentIndex(TMarkerChooser::CustomEntry);
    chooser.LibraryComboBoxChange();
    EXPECT_EQ(chooser.IconComboBox->NumberOfIcons(), 1);
    // The file is still listed, but choosing it is refused as a whole: the marker keeps its
    // default value, with neither the library nor a shortened name stored.
    EXPECT_EQ(CurrentStyle.Marker, TMarkerStyle{});
    ASSERT_EQ(dialogs.Texts().size(), 1u);
    EXPECT_NE(dialogs.Texts()[0].find("longer than 79 characters"), std::string::npos);
}

} // namespace
} // namespace tsy
