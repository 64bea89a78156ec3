#pragma once
// A document window's placement in the world file is that of its multiple-document frame
// (the window itself when it has none).
#include "world/WorldFile.h"

#include <QSize>

class QWidget;

namespace tsy {

// A size held within the screen the widget is on: a larger one is no real window, and
// would ask for a surface of gigabytes.
QSize WithinScreen(QSize size, const QWidget* on);

TWindowPlacement FramePlacement(const QWidget* window);
// Sets the state, then the geometry with its size held within the screen.
void SetFramePlacement(QWidget* window, const TWindowPlacement& p);

} // namespace tsy
