#pragma once
// Printing: a document of pages, each drawn through a Canvas. A page is drawn onto an image at
// the print resolution and sent to the printer when it is complete, so every pen mode works
// on paper as on the screen.
#include <QRect>
#include <memory>
#include <string>
#include <vector>

#include "platform/Canvas.h"

class QPainter;
class QPrinter;
class QWidget;

namespace tsy {

class ImageCanvas;

class PrintJob {
  public:
    // Asks the user with the print dialog, or, when no printer is installed, for the name of
    // a PDF file; then starts the document. nullptr when the user cancels.
    static std::unique_ptr<PrintJob> Start(const std::string& title, QWidget* parent = nullptr);
    // A document printed into a PDF file without asking. A vector document draws its pages as
    // figures and text as text; the others draw them as pictures at the print resolution.
    static std::unique_ptr<PrintJob> ToPdf(const std::string& path, const std::string& title, bool vector = false);
    // A vector document on the named printer, without the print dialog.
    static std::unique_ptr<PrintJob> OnPrinter(const std::string& printer, const std::string& title);
    // The printers installed, by name.
    static std::vector<std::string> Printers();
    // Ends the document if End was not called: the document is always ended.
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // The current page, white at first; PageWidth x PageHeight units, Dpi of them an inch.
    Canvas& Page();
    int PageWidth() const { return width_; }
    int PageHeight() const { return height_; }
    int Dpi() const { return dpi_; }
    // Before anything is drawn: the page's units become 1/dpi inch.
    void SetDpi(int dpi);
    // The printable part of a page in inches.
    double PageWidthInches() const;
    double PageHeightInches() const;
    void NewPage();
    void End();

    // The printer setup dialog for the program's printer; false when cancelled.
    static bool Setup(QWidget* parent = nullptr);

  private:
    PrintJob(std::unique_ptr<QPrinter> own, QPrinter& printer, const std::string& title, bool vector = false);
    void Flush();
    void MakePage();

    std::unique_ptr<QPrinter> own_;
    QPrinter& printer_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<ImageCanvas> page_;
    int width_ = 0, height_ = 0, dpi_ = 0;
    QRect device_; // the printable part of the page in the printer's pixels
    bool vector_ = false;
    bool ended_ = false;
};

} // namespace tsy
