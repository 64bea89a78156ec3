#pragma once
// A document window's placement in the world file is that of its multiple-document frame
// (the window itself when it has none).
#include "world/WorldFile.h"

class QWidget;

namespace tsy {

TWindowPlacement FramePlacement(const QWidget* window);
void SetFramePlacement(QWidget* window, const TWindowPlacement& p);

} // namespace tsy
