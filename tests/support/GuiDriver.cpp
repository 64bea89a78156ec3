/*
 * Turns a test's calls into Qt events along two routes. Press, Move, Release, Key and WheelAt hand
 * an event straight to the map window with sendEvent, so its handler has finished when the call
 * returns. The System and ActiveWindow methods go through QTest to a QWindow instead, which leaves
 * Qt to choose the receiving widget and to keep its own button and shortcut state. The functions
 * at the end work on layer files through TMapDatabase and need no window.
 */
#include "support/GuiDriver.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include "mapstore/MapDatabase.h"
#include "mapwindow/Map.h"
#include "platform/Bitmap.h"
#include "platform/RecordingCanvas.h"

namespace tsy::test {

namespace {
// b is the button that changed and held the state after the event: a press lists its own button in
// held, a release passes NoButton, and a move has no changed button.
void SendMouse(QWidget& w, QEvent::Type type, int x, int y, Qt::MouseButton b, Qt::MouseButtons held,
               Qt::KeyboardModifiers m) {
    const QPointF local(x, y);
    QMouseEvent e(type, local, w.mapToGlobal(local), b, held, m);
    QApplication::sendEvent(&w, &e);
}
} // namespace

void GuiDriver::Press(int x, int y, Qt::MouseButton b, Qt::KeyboardModifiers m) {
    SendMouse(w_, QEvent::MouseButtonPress, x, y, b, b, m);
}

void GuiDriver::Move(int x, int y, Qt::MouseButtons held, Qt::KeyboardModifiers m) {
    SendMouse(w_, QEvent::MouseMove, x, y, Qt::NoButton, held, m);
}

void GuiDriver::Release(int x, int y, Qt::MouseButton b, Qt::KeyboardModifiers m) {
    SendMouse(w_, QEvent::MouseButtonRelease, x, y, b, Qt::NoButton, m);
}

void GuiDriver::Click(int x, int y, Qt::MouseButton b, Qt::KeyboardModifiers m) {
    Press(x, y, b, m);
    Release(x, y, b, m);
}

void GuiDriver::DoubleClick(int x, int y, Qt::MouseButton b, Qt::KeyboardModifiers m) {
    Click(x, y, b, m);
    SendMouse(w_, QEvent::MouseButtonDblClick, x, y, b, b, m);
    Release(x, y, b, m);
}

// Sends the press alone and with no text, so a handler sees the key as held until KeyUp.
void GuiDriver::Key(int key, Qt::KeyboardModifiers m) {
    QKeyEvent e(QEvent::KeyPress, key, m);
    QApplication::sendEvent(&w_, &e);
}

void GuiDriver::KeyUp(int key, Qt::KeyboardModifiers m) {
    QKeyEvent e(QEvent::KeyRelease, key, m);
    QApplication::sendEvent(&w_, &e);
}

void GuiDriver::WheelAt(int x, int y, int dx, int dy, Qt::KeyboardModifiers m) {
    const QPointF at(x, y);
    // The pixel delta stays empty and the turn goes in the angle delta, as from a plain mouse
    // wheel.
    QWheelEvent e(at, w_.mapToGlobal(at), QPoint(), QPoint(dx, dy), Qt::NoButton, m, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w_, &e);
}

namespace {
// QTest takes positions in the top-level window, while callers give them in the control's own
// pixels.
QPoint InWindow(QWidget& control, int x, int y) { return control.mapTo(control.window(), QPoint(x, y)); }
} // namespace

void GuiDriver::SystemPress(QWidget& control, int x, int y) {
    QTest::mousePress(control.window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(control, x, y));
}

void GuiDriver::SystemRelease(QWidget& control, int x, int y) {
    QTest::mouseRelease(control.window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(control, x, y));
}

void GuiDriver::TypeToActiveWindow(const std::string& text) {
    // The focus window is looked up again for each character, because a key may open or close a
    // window; with none focused the character is dropped.
    for (const char ch : text)
        if (QWindow* active = QGuiApplication::focusWindow()) QTest::keyClick(active, ch);
}

void GuiDriver::KeyToActiveWindow(int key, Qt::KeyboardModifiers m) {
    if (QWindow* active = QGuiApplication::focusWindow()) QTest::keyClick(active, static_cast<Qt::Key>(key), m);
}

void GuiDriver::Wheel(QWidget& control, int dx, int dy) {
    const QPointF at(control.width() / 2.0, control.height() / 2.0);
    QWheelEvent e(at, control.mapToGlobal(at), QPoint(), QPoint(dx, dy), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&control, &e);
}

void GuiDriver::Resize(int width, int height) {
    // Taken before the resize, since the event sent below must carry the former size.
    const QSize old = w_.size();
    w_.resize(width, height);
    // A hidden widget gets its resize only when shown; deliver it now.
    if (!w_.isVisible()) {
        QResizeEvent e(QSize(width, height), old);
        QApplication::sendEvent(&w_, &e);
    }
}

// A deep copy, so a picture kept for comparison does not change when the window paints again.
QImage GuiDriver::Surface() { return w_.Surface().copy(); }

int32_t GuiDriver::Color(int x, int y) { return ColorFromPixel(w_.Surface().pixel(x, y)); }

// QImage picks the format from the path's extension, so the path should end in .png.
bool GuiDriver::SavePng(const std::string& path) { return w_.Surface().save(QString::fromStdString(path)); }

std::vector<std::unique_ptr<TMapObj>> ReadLayerObjects(const std::string& fileName) {
    std::vector<std::unique_ptr<TMapObj>> out;
    TMapDatabase db(fileName, TMapDatabase::OpenMode::ReadOnly);
    for (int n = 1; n <= db.Count(); ++n) {
        TObjEntry e;
        std::unique_ptr<TMapObj> obj;
        // Dead entries and those that fail to load are skipped, so a position in the result is not
        // an entry number: with entry 2 dead, entry 3 lands at index 1.
        if (db.ReadEntry(static_cast<uint16_t>(n), e) && e.Live() && db.LoadObject(static_cast<uint16_t>(n), obj))
            out.push_back(std::move(obj));
    }
    db.Close();
    return out;
}

std::vector<TLongPoint> NodesOf(const TMapObj& o) {
    std::vector<TLongPoint> v;
    for (int i = 1; i <= o.NodeCount; ++i) v.push_back(o.GetNode(i));
    return v;
}

uint16_t AddRectObject(const std::string& fileName, TLongRect r, TColorRef32 fill, int8_t level, TColorRef32 pen) {
    TMapRect rect;
    rect.Fill = TFillStyle{bsSolid, 0, fill};
    rect.Pen = TLineStyle{1, psSolid, pen};
    rect.Entry.Level = level;
    RecordingCanvas canvas;
    const TViewTransform view{1, 1, 0, 0, level};
    // Two opposite corners make the rectangle; whatever is drawn on the way goes to the recording
    // canvas, which is not looked at.
    rect.AddPoint({r.Left, r.Top}, canvas, view);
    rect.AddPoint({r.Right, r.Bottom}, canvas, view);
    TMapDatabase db(fileName);
    const uint16_t n = db.AddObject(rect);
    db.Close();
    return n;
}

} // namespace tsy::test
