#pragma once
// Drives a map window the way a user does: presses, moves, releases, double clicks and keys
// at window pixels, delivered as the platform's events; reads the window's surface and the
// objects of layer files.
#include <QImage>
#include <Qt>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapstore/MapObj.h"
#include "mapstore/Types.h"

class QWidget;

namespace tsy {
class TMapper;
}

namespace tsy::test {

class GuiDriver {
public:
    explicit GuiDriver(TMapper& window) : w_(window) {}

    void Press(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier);
    // Buttons held while moving.
    void Move(int x, int y, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers m = Qt::NoModifier);
    void Release(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier);
    // Press, release, second press reported as a double click, release.
    void DoubleClick(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier);
    void Click(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier);
    void Key(int key, Qt::KeyboardModifiers m = Qt::NoModifier);
    void KeyUp(int key, Qt::KeyboardModifiers m = Qt::NoModifier);
    // The wheel turned over window pixel (x, y) with modifiers held: 120 a notch.
    void WheelAt(int x, int y, int dx, int dy, Qt::KeyboardModifiers m = Qt::NoModifier);
    // Press and release of the left button on a control of the window (at its own pixels)
    // as the window system reports them, so that the application's button state follows.
    // The window must be shown.
    static void SystemPress(QWidget& control, int x, int y);
    static void SystemRelease(QWidget& control, int x, int y);
    // Typed keys as the window system delivers them: to the active window, whichever it is.
    static void TypeToActiveWindow(const std::string& text);
    // A key with modifiers the same way, so that shortcuts see it.
    static void KeyToActiveWindow(int key, Qt::KeyboardModifiers m = Qt::NoModifier);
    // The wheel turned over the middle of a control: 120 a notch, y > 0 away from the user.
    static void Wheel(QWidget& control, int dx, int dy);
    // Resizes the window's client area and delivers the resize at once.
    void Resize(int width, int height);

    // The window's surface after every pending repaint.
    QImage Surface();
    // Pixel (x, y) of the surface as 0x00BBGGRR.
    int32_t Color(int x, int y);
    // Saves the surface (for looking at a failure).
    bool SavePng(const std::string& path);

private:
    TMapper& w_;
};

// Every live object of a map layer file, in entry order.
std::vector<std::unique_ptr<TMapObj>> ReadLayerObjects(const std::string& fileName);
// Nodes 1..NodeCount of an object, in world units.
std::vector<TLongPoint> NodesOf(const TMapObj& o);
// Appends a filled rectangle (world corners) on a level; returns its entry number.
uint16_t AddRectObject(const std::string& fileName, TLongRect r, TColorRef32 fill, int8_t level = 0,
                       TColorRef32 pen = 0);

} // namespace tsy::test
