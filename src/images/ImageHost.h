#pragma once
// What an image window needs from the main window. The shell implements it; the image window
// never includes the shell's headers.
#include <string>

class QWidget;

namespace tsy {

class Tworld;

class TImageHost {
  public:
    virtual ~TImageHost() = default;

    // The one world of the program.
    virtual Tworld& World() = 0;
    // A backdrop was registered: every map window repaints (its displayed set stays).
    virtual void RepaintMapWindows() = 0;
    // The window is closing: the world's layer of fileName (the image layer) leaves the
    // world through the removal steps of Remove Layer, and the drawing tools follow the
    // world's drawing layer. Called once per window.
    virtual void ImageWindowClosed(const std::string& fileName) = 0;
    // The registration dialog's Help button.
    virtual void ShowHelpTopic(const std::string& /*id*/) {}
};

// An image window with fileName as caption and its picture loaded, not yet shown; the
// caller puts it into a document frame and adds the image layer to the world. A picture that
// cannot be read has its error shown and leaves the window empty. The widget is a TImager
// (QObject::inherits("tsy::TImager")) and a TWorldWindow; its menus are direct QMenu
// children carrying their group number in the property "GroupIndex".
QWidget* OpenImageWindow(TImageHost& host, const std::string& fileName, QWidget* parent = nullptr);

} // namespace tsy
