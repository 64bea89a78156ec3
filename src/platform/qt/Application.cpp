/*
 * Connects the Qt application to the program's dialogs, services and error handling. Errors from
 * event handlers and from guarded commands meet in ShowException, which drops aborts, passes the
 * text to an active warning collector or shows a box.
 */
#include "platform/qt/Application.h"

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/qt/Text.h"

namespace tsy {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    SetDialogs(&dialogs_);
    SetPlatform(&services_);
}

TApplication::~TApplication() {
    // Withdrawn here because the members they point to are destroyed right after this body.
    SetDialogs(nullptr);
    SetPlatform(nullptr);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
    }
    return false;
}

void TApplication::SetTitle(const std::string& title) {
    QCoreApplication::setApplicationName(FromCp1252(title));
}
std::string TApplication::Title() {
    return ToCp1252(QCoreApplication::applicationName());
}

void ShowException(std::exception_ptr error) {
    static bool showing = false;
    std::string text;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        text = ErrorMessage(e);
    } catch (...) {
        text = "Unknown error";
    }
    // Tested before the showing flag, so warnings are still collected while a box is up.
    if (WarningCollector::Collecting()) {
        Warn(text);
        return;
    }
    if (showing) return;
    showing = true;
    try {
        UI().MessageDlg(text, MsgKind::Error, mbOK);
    } catch (...) {
    }
    // Reached even when the box throws; otherwise every later error would go unshown.
    showing = false;
}

bool Guarded(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (...) {
        ShowException(std::current_exception());
    }
    return false;
}

} // namespace tsy
