// Start-up: the application object with its error guard, the about box as splash screen,
// the main window, the event loop.
#include <memory>

#include "platform/qt/Application.h"
#include "shell/About1.h"
#include "shell/Main.h"
#include "shell/SpeedBar.h"

int main(int argc, char** argv) {
    tsy::TApplication app(argc, argv);
    tsy::TApplication::SetTitle("Tessany");
    app.SetHelpFile("TESSANY.HLP");
    QApplication::setWindowIcon(tsy::ProgramIcon());

    std::unique_ptr<tsy::TMainForm> form;
    {
        // The splash goes when the main window stands, also when making it failed.
        tsy::TAboutBox splash;
        splash.ShowAsSplash();
        if (!tsy::Guarded([&] {
                form = std::make_unique<tsy::TMainForm>();
                form->show();
            }))
            return 1;
    }
    // Every event handler runs inside the application's guard from here on.
    const int code = app.exec();
    form.reset(); // shutdown is the destruction of the main window, before the application's
    return code;
}
