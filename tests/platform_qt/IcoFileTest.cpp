// Icon files: the directory, PNG and DIB entries, choosing the size, and damaged files.
#include "platform/qt/IcoFile.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include "platform/qt/QtServices.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

using ico::IcoEntry;

std::vector<uint8_t> PngOf(int w, int h, uint32_t argb) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(argb);
    image.setPixel(0, 0, 0x00000000); // one transparent corner
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

ico::PngImage Entry(int side, uint32_t argb) { return {side, side, PngOf(side, side, argb)}; }

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One DIB entry of w x h pixels: 4 bits per pixel, palette 0 black 1 red 2 green, the left half
// red and the right half green, bottom row green throughout; mask bit set on column 0.
std::vector<uint8_t> Dib4(int w, int h) {
    std::vector<uint8_t> dib;
    Put32(dib, 40);
    Put32(dib, static_cast<uint32_t>(w));
    Put32(dib, static_cast<uint32_t>(2 * h));
    dib.insert(dib.end(), {1, 0, 4, 0}); // planes, bit count
    for (int i = 0; i < 6; ++i) Put32(dib, 0);
    // Palette entries are stored blue, green, red, 0.
    Put32(dib, 0x00000000); // black
    Put32(dib, 0x00FF0000); // red
    Put32(dib, 0x0000FF00); // green
    for (int i = 3; i < 16; ++i) Put32(dib, 0);
    const int stride = ((w * 4 + 31) / 32) * 4;
    for (int row = 0; row < h; ++row) { // bottom-up: row 0 is the picture's last row
        std::vector<uint8_t> line(static_cast<size_t>(stride), 0);
        for (int x = 0; x < w; ++x) {
            const int index = (row == 0 || x >= w / 2) ? 2 : 1;
            line[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(x % 2 ? index : index << 4);
        }
        dib.insert(dib.end(), line.begin(), line.end());
    }
    const int maskStride = ((w + 31) / 32) * 4;
    for (int row = 0; row < h; ++row) {
        std::vector<uint8_t> line(static_cast<size_t>(maskStride), 0);
        line[0] = 0x80;
        dib.insert(dib.end(), line.begin(), line.end());
    }
    return dib;
}

// An icon file whose single entry is `image` (a DIB), with its directory written by hand.
std::vector<uint8_t> IcoWithDib(const std::vector<uint8_t>& image, int w, int h, int bits) {
    std::vector<uint8_t> file = {0, 0, 1, 0, 1, 0, static_cast<uint8_t>(w), static_cast<uint8_t>(h), 0, 0, 1, 0,
                                 static_cast<uint8_t>(bits), 0};
    Put32(file, static_cast<uint32_t>(image.size()));
    Put32(file, 22);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

TEST(IcoFile, TakesTheExactSizeElseTheNearestLargerAndScales) {
    const auto three = ico::WriteIco({Entry(16, 0xFFFF0000), Entry(32, 0xFF00FF00), Entry(48, 0xFF0000FF)});
    auto icon = ico::ExtractIcon(three, false, 0, 32, 32);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Width(), 32);
    EXPECT_EQ(icon->Pixel(10, 10), 0xFF00FF00u);
    EXPECT_EQ(icon->Pixel(0, 0) >> 24, 0u) << "alpha kept";

    // 16 and 48 are as far from 32; the larger scales down better.
    const auto apart = ico::WriteIco({Entry(16, 0xFFFF0000), Entry(48, 0xFF0000FF)});
    icon = ico::ExtractIcon(apart, false, 0, 32, 32);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Width(), 32);
    EXPECT_EQ(icon->Height(), 32);
    EXPECT_EQ(icon->Pixel(16, 16), 0xFF0000FFu);

    // A single icon file is one icon whatever its sizes; only icon 0 exists.
    EXPECT_EQ(ico::CountIcons(three, false), 1);
    EXPECT_FALSE(ico::ExtractIcon(three, false, 1, 32, 32));
}

TEST(IcoFile, LibraryEntriesAreIconsInOrder) {
    const auto lib = ico::WriteIco({Entry(32, 0xFFFF0000), Entry(32, 0xFF00FF00), Entry(16, 0xFF0000FF)});
    EXPECT_EQ(ico::CountIcons(lib, true), 3);
    const uint32_t expected[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int i = 0; i < 3; ++i) {
        auto icon = ico::ExtractIcon(lib, true, i, 32, 32);
        ASSERT_TRUE(icon) << i;
        EXPECT_EQ(icon->Width(), 32);
        EXPECT_EQ(icon->Pixel(20, 20), expected[i]) << i;
    }
    EXPECT_FALSE(ico::ExtractIcon(lib, true, 3, 32, 32));
    EXPECT_FALSE(ico::ExtractIcon(lib, true, -1, 32, 32));
}

TEST(IcoFile, DecodesDibEntriesWithTheirMask) {
    const auto file = IcoWithDib(Dib4(32, 32), 32, 32, 4);
    auto icon = ico::ExtractIcon(file, false, 0, 32, 32);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Pixel(0, 5), 0u) << "masked column is transparent";
    EXPECT_EQ(icon->Pixel(5, 5), 0xFFFF0000u) << "left half red";
    EXPECT_EQ(icon->Pixel(20, 5), 0xFF00FF00u) << "right half green";
    EXPECT_EQ(icon->Pixel(5, 31), 0xFF00FF00u) << "rows are stored bottom-up";

    // A 32-bit entry with an alpha channel of its own ignores its mask.
    std::vector<uint8_t> dib;
    Put32(dib, 40);
    Put32(dib, 2);
    Put32(dib, 4);
    dib.insert(dib.end(), {1, 0, 32, 0});
    for (int i = 0; i < 6; ++i) Put32(dib, 0);
    dib.insert(dib.end(), {0x10, 0x20, 0x30, 0x80, 0x00, 0x00, 0xFF, 0xFF}); // bottom row
    dib.insert(dib.end(), {0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}); // top row
    dib.insert(dib.end(), {0xFF, 0, 0, 0, 0xFF, 0, 0, 0});                     // mask, all set
    const auto entries = ico::ReadDirectory(IcoWithDib(dib, 2, 2, 32).data(), 22 + dib.size());
    ASSERT_EQ(entries.size(), 1u);
    const auto bytes = IcoWithDib(dib, 2, 2, 32);
    auto image = ico::DecodeEntry(bytes.data(), bytes.size(), entries[0]);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(image->Pixel(1, 0), 0x00000000u);
    EXPECT_EQ(image->Pixel(0, 1), 0x80302010u);
    EXPECT_EQ(image->Pixel(1, 1), 0xFFFF0000u);
}

TEST(IcoFile, FilesWithoutIconsGiveNone) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File("notes.txt"), "This is no icon file at all.");
    test::WriteFileBytes(dir.File("empty.ico"), "");
    test::WriteFileBytes(dir.File("none.ilb"), std::string("\0\0\1\0\0\0", 6));
    QtServices services;
    for (const char* name : {"notes.txt", "empty.ico", "none.ilb", "missing.ico"}) {
        EXPECT_EQ(services.IconCount(dir.File(name)), 0) << name;
        EXPECT_FALSE(services.ExtractIcon(dir.File(name), 0)) << name;
    }
}

TEST(IcoFile, TheShippedLibrariesHoldIconsAtTheSystemSize) {
    QtServices services;
    const std::string data = test::SourceDir() + "/data/";
    for (const char* name : {"Mapping.ilb", "Building.ilb", "Interior.ilb", "Monsters.ilb", "Other.ilb"}) {
        const int count = services.IconCount(data + name);
        EXPECT_GE(count, 24) << name;
        for (int i = 0; i < count; ++i) {
            auto icon = services.ExtractIcon(data + name, i);
            ASSERT_TRUE(icon) << name << " " << i;
            ASSERT_EQ(icon->Width(), IconWidth);
            ASSERT_EQ(icon->Height(), IconHeight);
            // Each icon has a see-through background and an opaque picture.
            int opaque = 0, clear = 0;
            for (int y = 0; y < IconHeight; ++y)
                for (int x = 0; x < IconWidth; ++x) {
                    opaque += (icon->Pixel(x, y) >> 24) == 0xFF;
                    clear += (icon->Pixel(x, y) >> 24) == 0;
                }
            EXPECT_GT(opaque, 60) << name << " " << i;
            EXPECT_GT(clear, 0) << name << " " << i;
        }
        EXPECT_FALSE(services.ExtractIcon(data + name, count));
    }
    for (const char* name : {"Portal.ico", "Pirate.ico", "Keep.ico"}) {
        EXPECT_EQ(services.IconCount(data + name), 1) << name;
        auto icon = services.ExtractIcon(data + name, 0);
        ASSERT_TRUE(icon) << name;
        EXPECT_EQ(icon->Width(), IconWidth);
    }
}

// Every cut and every changed byte of a file must decode or be refused, never read outside it.
TEST(IcoFile, DamagedFilesNeverReadOutsideTheirBytes) {
    // The PNG reader complains about every broken stream; that is expected here.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const std::vector<std::vector<uint8_t>> files = {
        ico::WriteIco({Entry(32, 0xFF00FF00), Entry(16, 0xFFFF0000)}),
        IcoWithDib(Dib4(32, 32), 32, 32, 4),
        IcoWithDib(Dib4(5, 3), 5, 3, 4),
    };
    for (const auto& file : files) {
        for (size_t cut = 0; cut < file.size(); ++cut) {
            // A copy of exactly `cut` bytes, so that a read past it is a heap overflow.
            const std::vector<uint8_t> part(file.begin(), file.begin() + static_cast<ptrdiff_t>(cut));
            (void)ico::ExtractIcon(part, false, 0, 32, 32);
            (void)ico::ExtractIcon(part, true, 1, 32, 32);
        }
        for (size_t at = 0; at < std::min<size_t>(file.size(), 200); ++at)
            for (uint8_t value : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0xFF}}) {
                std::vector<uint8_t> bad = file;
                bad[at] = value;
                auto icon = ico::ExtractIcon(bad, false, 0, 32, 32);
                if (icon) {
                    EXPECT_EQ(icon->Width(), 32);
                }
            }
    }

    struct Case {
        const char* What;
        uint32_t Offset, Size;
    };
    const auto good = ico::WriteIco({Entry(32, 0xFF00FF00)});
    for (const Case& c : {Case{"offset past the end", 100000, 10}, Case{"size past the end", 22, 0xFFFFFFF0u},
                          Case{"offset at the very end", static_cast<uint32_t>(good.size()), 1},
                          Case{"empty image", 22, 0}, Case{"offset wraps", 0xFFFFFFFFu, 2}}) {
        std::vector<uint8_t> bad = good;
        for (int i = 0; i < 4; ++i) {
            bad[14 + i] = static_cast<uint8_t>(c.Size >> (8 * i));
            bad[18 + i] = static_cast<uint8_t>(c.Offset >> (8 * i));
        }
        EXPECT_EQ(ico::CountIcons(bad, true), 1) << c.What << ": the numbering stays";
        EXPECT_FALSE(ico::ExtractIcon(bad, true, 0, 32, 32)) << c.What;
    }

    // A DIB that claims a huge size is refused before anything is allocated.
    auto huge = Dib4(32, 32);
    huge[4] = 0xFF, huge[5] = 0xFF, huge[6] = 0xFF, huge[7] = 0x7F;
    EXPECT_FALSE(ico::ExtractIcon(IcoWithDib(huge, 32, 32, 4), false, 0, 32, 32));
    // So does a PNG whose header claims more than an icon can be.
    auto png = PngOf(32, 32, 0xFF00FF00);
    png[16] = 0x7F;
    EXPECT_FALSE(ico::ExtractIcon(ico::WriteIco({{32, 32, png}}), false, 0, 32, 32));
    // The largest directory there can be, every image of it broken.
    std::vector<uint8_t> many = {0, 0, 1, 0, 0xFF, 0xFF};
    for (int i = 0; i < 0xFFFF; ++i) {
        const uint8_t entry[16] = {32, 32, 0, 0, 1, 0, 32, 0, 8, 0, 0, 0, 0, 0, 0, 0};
        many.insert(many.end(), entry, entry + 16);
    }
    many.resize(many.size() + 8, 0xEE);
    EXPECT_EQ(ico::CountIcons(many, true), 0xFFFF);
    EXPECT_FALSE(ico::ExtractIcon(many, false, 0, 32, 32));
    qInstallMessageHandler(previous);
}

TEST(IcoFile, ADamagedEntryGivesWayToTheNextBestSize) {
    auto file = ico::WriteIco({Entry(32, 0xFF00FF00), Entry(48, 0xFF0000FF)});
    // Break the PNG of the 32-pixel entry (first image, right after the 38-byte directory).
    for (size_t i = 38 + 16; i < 38 + 40; ++i) file[i] = 0xEE;
    auto icon = ico::ExtractIcon(file, false, 0, 32, 32);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Pixel(16, 16), 0xFF0000FFu);
}

} // namespace
} // namespace tsy
