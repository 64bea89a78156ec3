/*
 * Prints a document page by page: the caller draws on Page(), calls NewPage between pages and End
 * after the last. A picture job collects each page in memory and Flush scales it onto the printer;
 * a vector job's canvas paints on the printer directly. Jobs from Start and OnPrinter share one
 * printer and its settings, while ToPdf gives its job a printer of its own.
 */
#include "platform/qt/Printer.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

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

PrintJob::PrintJob(std::unique_ptr<QPrinter> own, QPrinter& printer, const std::string& title, bool vector)
    : own_(std::move(own)), printer_(printer), vector_(vector) {
    printer_.setDocName(FromCp1252(title));
    // Set before any painter begins, as Qt refuses to change the resolution of an active printer.
    printer_.setResolution(kDpi);
    device_ = printer_.pageLayout().paintRectPixels(printer_.resolution());
    if (!vector_) {
        // A picture page has a painter of its own on the printer from the start.
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(&printer_)) throw EError("Printing failed");
    }
    SetDpi(kDpi);
}

// Replaces the page canvas, so call it before drawing on the page; a vector job must call it
// before its first figure, while the printer is still idle.
void PrintJob::SetDpi(int dpi) {
    dpi_ = std::max(1, dpi);
    // A vector page is drawn in the printer's own units: its resolution is the page's.
    if (vector_) printer_.setResolution(dpi_);
    const QRect r = printer_.pageLayout().paintRectPixels(vector_ ? dpi_ : kDpi);
    // For a picture job, a 2400-pixel printable width at 300 dpi becomes 800 at 100 dpi. For a
    // vector job the factor is 1, since the rectangle is already in dpi_ units.
    width_ = std::max(1, static_cast<int>(std::lround(r.width() * double(dpi_) / (vector_ ? dpi_ : kDpi))));
    height_ = std::max(1, static_cast<int>(std::lround(r.height() * double(dpi_) / (vector_ ? dpi_ : kDpi))));
    MakePage();
}

void PrintJob::MakePage() {
    page_ = vector_ ? std::make_unique<ImageCanvas>(printer_, width_, height_) : std::make_unique<ImageCanvas>(width_, height_);
}

double PrintJob::PageWidthInches() const { return printer_.pageLayout().paintRect(QPageLayout::Inch).width(); }
double PrintJob::PageHeightInches() const { return printer_.pageLayout().paintRect(QPageLayout::Inch).height(); }

// Ends a job the caller left open, last page included. Exceptions stop here because one leaving a
// destructor would terminate the program.
PrintJob::~PrintJob() {
    try {
        End();
    } catch (...) {
    }
}

// Returns nullptr when the user cancels. With no printer installed it asks for a PDF file instead.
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

std::unique_ptr<PrintJob> PrintJob::ToPdf(const std::string& path, const std::string& title, bool vector) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromLocal8Bit(path.c_str()));
    // Taken before the move, which empties the local pointer; the printer itself stays where it
    // is.
    QPrinter& ref = *printer;
    return std::unique_ptr<PrintJob>(new PrintJob(std::move(printer), ref, title, vector));
}

std::unique_ptr<PrintJob> PrintJob::OnPrinter(const std::string& name, const std::string& title) {
    QPrinter& printer = ProgramPrinter();
    // Start may have left the shared printer set to PDF output.
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(FromCp1252(name));
    return std::unique_ptr<PrintJob>(new PrintJob(nullptr, printer, title, true));
}

std::vector<std::string> PrintJob::Printers() {
    std::vector<std::string> names;
    for (const QString& n : QPrinterInfo::availablePrinterNames()) names.push_back(ToCp1252(n));
    return names;
}

// Not to be called on a vector job after End, which destroys its canvas.
Canvas& PrintJob::Page() {
    return *page_;
}

void PrintJob::Flush() {
    if (vector_) return; // drawn on the printer as it went
    // Stretches the page over the printable area, whatever its dpi; the fresh canvas that follows
    // starts the next page blank.
    painter_->drawImage(QRect(0, 0, device_.width(), device_.height()), page_->Image());
    MakePage();
}

void PrintJob::NewPage() {
    if (ended_) return;
    // Must come before newPage, or the picture would land on the following sheet.
    Flush();
    printer_.newPage();
}

void PrintJob::End() {
    if (ended_) return;
    // Set first, so the destructor does not try again if Flush throws.
    ended_ = true;
    Flush();
    if (vector_) page_.reset(); // its painter ends the document
    else painter_->end();
}

bool PrintJob::Setup(QWidget* parent) {
    QPageSetupDialog dlg(&ProgramPrinter(), parent);
    return dlg.exec() == QDialog::Accepted;
}

} // namespace tsy
