/*
 * Prints documents of one or more pages by drawing each page onto an image in memory and painting
 * that image to a printer or PDF file once the page is complete. The static starters pick the
 * target and build a job, whose constructor opens one painter for the whole document. Callers draw
 * on Page, call NewPage between pages and finish with End, or leave that to the destructor. Jobs
 * other than ToPdf share one printer with the setup dialog, so choices made there carry over.
 */
#include "platform/qt/Printer.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/qt/ImageCanvas.h"
#include "platform/qt/Text.h"

namespace tsy {

namespace {
// Fine enough for maps and notes; an A4 page is then about 2500 x 3500 pixels.
constexpr int kDpi = 300;

// The program's printer, as chosen in the printer setup dialog; lives until the program ends.
QPrinter& ProgramPrinter() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}
} // namespace

PrintJob::PrintJob(std::unique_ptr<QPrinter> own, QPrinter& printer, const std::string& title)
    : own_(std::move(own)), printer_(printer) {
    printer_.setResolution(kDpi);
    printer_.setDocName(FromCp1252(title));
    // Read back because the printer may only come near the requested resolution; the page size
    // below is in pixels at this value.
    dpi_ = printer_.resolution();
    const QRect r = printer_.pageLayout().paintRectPixels(dpi_);
    width_ = std::max(r.width(), 1);
    height_ = std::max(r.height(), 1);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&printer_)) throw EError("Printing failed");
    page_ = std::make_unique<ImageCanvas>(width_, height_);
}

PrintJob::~PrintJob() {
    try {
        End();
    } catch (...) {
    }
}

std::unique_ptr<PrintJob> PrintJob::Start(const std::string& title, QWidget* parent) {
    QPrinter& printer = ProgramPrinter();
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        FileDialogSpec request{"Print to File",
                            "PDF files|*.pdf",
                            "pdf",
                            "",
                            title.empty() ? std::string() : title + ".pdf",
                            false};
        if (!UI().SaveFile(request)) return nullptr;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromLocal8Bit(request.FileName.c_str()));
    } else {
        QPrintDialog dlg(&printer, parent);
        if (dlg.exec() != QDialog::Accepted) return nullptr;
    }
    return std::unique_ptr<PrintJob>(new PrintJob(nullptr, printer, title));
}

std::unique_ptr<PrintJob> PrintJob::StartOnCurrent(const std::string& title) {
    if (QPrinterInfo::availablePrinters().isEmpty()) return Start(title);
    return std::unique_ptr<PrintJob>(new PrintJob(nullptr, ProgramPrinter(), title));
}

std::unique_ptr<PrintJob> PrintJob::ToPdf(const std::string& path, const std::string& title) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromLocal8Bit(path.c_str()));
    // Taken before the move, which empties the local pointer; the printer itself stays where it
    // is.
    QPrinter& ref = *printer;
    return std::unique_ptr<PrintJob>(new PrintJob(std::move(printer), ref, title));
}

Canvas& PrintJob::Page() {
    return *page_;
}

void PrintJob::Flush() {
    painter_->drawImage(QRect(0, 0, width_, height_), page_->Image());
    // The old canvas is destroyed here, so a reference from Page must be fetched again after
    // NewPage.
    page_ = std::make_unique<ImageCanvas>(width_, height_);
}

// For use between pages only: End sends the current page whatever it holds, so a NewPage after the
// last drawing adds a blank sheet.
void PrintJob::NewPage() {
    if (ended_) return;
    Flush();
    printer_.newPage();
}

void PrintJob::End() {
    if (ended_) return;
    // Set before Flush, so that the destructor does not try again when Flush throws.
    ended_ = true;
    Flush();
    painter_->end();
}

bool PrintJob::Setup(QWidget* parent) {
    QPageSetupDialog dlg(&ProgramPrinter(), parent);
    return dlg.exec() == QDialog::Accepted;
}

} // namespace tsy
