// Snapping to the world grid: new points and moved nodes land on the grid's crossings (a
// hexagon's corners and centre) while View > Snap to Grid is checked and the grid is shown.
#include <QAction>
#include <QMenu>

#include "mapwindow/Map.h"
#include "world/World.h"
#include "world/WorldGrid.h"

namespace tsy {

void TMapper::CreateSnapItem() {
    snapAct_ = viewMenu_->addAction("S&nap to Grid");
    snapAct_->setObjectName("SnapToGrid1");
    snapAct_->setCheckable(true);
}

bool TMapper::SnapsToWorldGrid() const {
    const Tworld& world = World();
    return snapAct_->isChecked() && world.GridOn && GridShowsAt(GridStep(world), View.ScaleDen);
}

bool TMapper::SnapsPoints() const { return SnapsToWorldGrid() || DrawingGridShown(); }

TLongPoint TMapper::SnapWorldPoint(TLongPoint p) const {
    if (!SnapsToWorldGrid()) return p;
    const Tworld& world = World();
    return NearestGridPoint(p, GridStep(world), world.GridType);
}

void TMapper::SnapDrawingPoint(int& x, int& y) const {
    if (!SnapsToWorldGrid()) {
        SnapToGrid(x, y);
        return;
    }
    const ScreenPoint s = WorldPointToScreen(SnapWorldPoint(ScreenToWorld(x, y)), View);
    x = s.x;
    y = s.y;
}

} // namespace tsy
