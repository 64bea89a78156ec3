/*
 * Hands the caller's draw function a Canvas and stores what it paints. PDF and SVG pages go
 * through PaintPage, which paints straight onto the Qt writer; any other extension is painted in
 * memory and saved as PNG.
 */
#include "platform/qt/PictureFile.h"

#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "platform/Errors.h"
#include "platform/System.h"
#include "platform/qt/ImageCanvas.h"
#include "platform/qt/Text.h"

namespace tsy {

namespace {
// Swaps red and blue and makes the pixel opaque: 0x00FF8000 becomes 0xFF0080FF.
uint32_t Argb(Color32 c) {
    const uint32_t u = static_cast<uint32_t>(c);
    return 0xFF000000u | (u & 0xFF) << 16 | (u & 0xFF00) | (u >> 16 & 0xFF);
}

void PaintPage(QPaintDevice& device, int width, int height, Color32 background,
               const std::function<void(Canvas&)>& draw) {
    // This canvas must go before the device does: its destructor ends the painter, which completes
    // the document.
    ImageCanvas canvas(device, width, height);
    canvas.Brush = Brush{};
    canvas.Brush.Color = background;
    canvas.FillRect({0, 0, width, height});
    draw(canvas);
}
} // namespace

bool IsPictureFile(const std::string& path) {
    const std::string ext = files::FileExt(path);
    return files::SameText(ext, ".png") || files::SameText(ext, ".pdf") || files::SameText(ext, ".svg");
}

void WritePictureFile(const std::string& path, int width, int height, int dpi, Color32 background,
                      const std::function<void(Canvas&)>& draw) {
    const QString file = FromCp1252(path);
    const std::string ext = files::FileExt(path);
    dpi = std::max(1, dpi);
    if (files::SameText(ext, ".pdf")) {
        QPdfWriter pdf(file);
        pdf.setResolution(dpi);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // A point is 1/72 inch, so 960 pixels at 96 dpi give 720 points and one canvas unit stays
        // one device pixel.
        pdf.setPageSize(QPageSize(QSizeF(width * 72.0 / dpi, height * 72.0 / dpi), QPageSize::Point));
        PaintPage(pdf, width, height, background, draw);
    } else if (files::SameText(ext, ".svg")) {
        QSvgGenerator svg;
        svg.setFileName(file);
        svg.setSize(QSize(width, height));
        svg.setViewBox(QRect(0, 0, width, height));
        svg.setResolution(dpi);
        PaintPage(svg, width, height, background, draw);
    } else {
        ImageCanvas canvas(width, height, Argb(background));
        draw(canvas);
        // Image() closes the canvas's painter first, so the figures are all in the saved picture.
        if (!canvas.Image().save(file, "PNG")) throw EFOpenError::Create(path);
        return;
    }
    if (!files::Exists(path)) throw EFOpenError::Create(path);
}

} // namespace tsy
