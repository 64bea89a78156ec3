// Start-up: the application object with its error guard, the about box as splash screen,
// the main window, the world named on the command line, the event loop.
#include <memory>
#include <string>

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
                form->CreatePalettes();
                form->RestoreFrameSettings();
                form->show();
            }))
            return 1;
    }
    // The one argument the program takes: a world to open, so that a world file can be opened
    // from the desktop. Qt has taken its own options out of argv by now. A world that cannot
    // be opened shows its message and leaves an empty world rather than a part of it.
    if (argc > 1) {
        const std::string world = argv[1];
        if (!tsy::Guarded([&] { form->OpenWorld(world); })) tsy::Guarded([&] { form->NewWorld1Click(); });
    }
    // Every event handler runs inside the application's guard from here on.
    const int code = app.exec();
    form.reset(); // shutdown is the destruction of the main window, before the application's
    return code;
}
