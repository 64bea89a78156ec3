#pragma once
// The application object and the error guard around every command and event handler:
// EAbort ends the operation silently, any other error shows its text and the program goes on.
#include <QApplication>
#include <exception>
#include <functional>
#include <string>

#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtServices.h"

namespace tsy {

class TApplication : public QApplication {
  public:
    // Installs the Qt dialogs and services for its lifetime. argc must outlive the object.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Every event passes here; errors that escape a handler end at the guard.
    bool notify(QObject* receiver, QEvent* event) override;

    // The title shown in message boxes (Windows-1252).
    static void SetTitle(const std::string& title);
    static std::string Title();
    void SetHelpFile(const std::string& name) { helpFile_ = name; }
    const std::string& HelpFile() const { return helpFile_; }

  private:
    QtDialogs dialogs_;
    QtServices services_;
    std::string helpFile_;
};

// What the guard does with the error in flight: nothing for EAbort, its text in an error box
// for anything else. An error raised while such a box is up is not shown again, so that a
// failing repaint cannot pile up boxes.
void ShowException(std::exception_ptr error);

// Runs a command inside the guard; true when it ran to its end.
bool Guarded(const std::function<void()>& command);

} // namespace tsy
