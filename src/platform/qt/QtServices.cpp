/*
 * Provides desktop services through Qt: the wait cursor, the beep, icons from files and pictures
 * on the clipboard. The icon calls load the whole file and leave its parsing to the ico functions;
 * nothing is kept between calls, so counting and then extracting reads the file twice.
 */
#include "platform/qt/QtServices.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QImage>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/qt/IcoFile.h"

namespace tsy {

// Qt stacks override cursors, so each call with true needs its own call with false; after two with
// true, one with false still leaves the wait cursor.
void QtServices::SetBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtServices::Beep() {
    QApplication::beep();
}

namespace {
// Icon files are small; a larger one is not read at all.
constexpr std::streamoff MaxIconFileSize = 16 << 20;

// Opening at the end makes tellg give the size. A file that is missing, empty, too large or not
// fully read gives an empty vector.
std::vector<uint8_t> ReadIconFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > MaxIconFileSize) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
    return bytes;
}
} // namespace

int QtServices::IconCount(const std::string& path) {
    return ico::CountIcons(ReadIconFile(path), ico::IsLibraryName(path));
}

std::unique_ptr<Bitmap> QtServices::ExtractIcon(const std::string& path, int index) {
    return ico::ExtractIcon(ReadIconFile(path), ico::IsLibraryName(path), index, IconWidth, IconHeight);
}

void CopyBitmapToClipboard(const Bitmap& picture) {
    if (picture.Empty()) return;
    // The view borrows the bitmap's pixels, rows back to back at 4 bytes a pixel; copy gives the
    // clipboard an image that can outlive the bitmap.
    const QImage view(reinterpret_cast<const uchar*>(picture.ScanLine(0)), picture.Width(), picture.Height(),
                      picture.Width() * 4, QImage::Format_ARGB32);
    QGuiApplication::clipboard()->setImage(view.copy());
}

std::unique_ptr<Bitmap> BitmapFromClipboard() {
    const QImage image = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
    // A null image stays null through the conversion, so one test here is enough.
    if (image.isNull()) return nullptr;
    auto out = std::make_unique<Bitmap>(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out->ScanLine(y), image.constScanLine(y), static_cast<size_t>(image.width()) * 4);
    return out;
}

} // namespace tsy
