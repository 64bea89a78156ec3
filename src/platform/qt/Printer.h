#pragma once
// Printing: a document of pages, each drawn through a Canvas. A page is drawn onto an image at
// the print resolution and sent to the printer when it is complete, so every pen mode works
// on paper as on the screen.
#include <memory>
#include <string>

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
    // The same on the current printer without the print dialog; the PDF file is still asked
    // for when no printer is installed.
    static std::unique_ptr<PrintJob> StartOnCurrent(const std::string& title);
    // A document printed into a PDF file without asking.
    static std::unique_ptr<PrintJob> ToPdf(const std::string& path, const std::string& title);
    // Ends the document if End was not called: the document is always ended.
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // The current page, white at first; PageWidth x PageHeight pixels at Dpi.
    Canvas& Page();
    int PageWidth() const { return width_; }
    int PageHeight() const { return height_; }
    int Dpi() const { return dpi_; }
    void NewPage();
    void End();

    // The printer setup dialog for the program's printer; false when cancelled.
    static bool Setup(QWidget* parent = nullptr);

  private:
    PrintJob(std::unique_ptr<QPrinter> own, QPrinter& printer, const std::string& title);
    void Flush();

    std::unique_ptr<QPrinter> own_;
    QPrinter& printer_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<ImageCanvas> page_;
    int width_ = 0, height_ = 0, dpi_ = 0;
    bool ended_ = false;
};

} // namespace tsy
