#include "platform/qt/QtServices.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QImage>
#include <cstring>

namespace tsy {

void QtServices::SetBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtServices::Beep() {
    QApplication::beep();
}

void CopyBitmapToClipboard(const Bitmap& picture) {
    if (picture.Empty()) return;
    const QImage view(reinterpret_cast<const uchar*>(picture.ScanLine(0)), picture.Width(), picture.Height(),
                      picture.Width() * 4, QImage::Format_ARGB32);
    QGuiApplication::clipboard()->setImage(view.copy());
}

std::unique_ptr<Bitmap> BitmapFromClipboard() {
    const QImage image = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return nullptr;
    auto out = std::make_unique<Bitmap>(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out->ScanLine(y), image.constScanLine(y), static_cast<size_t>(image.width()) * 4);
    return out;
}

} // namespace tsy
