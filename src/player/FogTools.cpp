// The fog tools in the map windows: rectangles and polygons revealed or hidden, the room
// under the pointer revealed with one click, and the box that shows an area to the players.
#include <algorithm>

#include "mapstore/MapDatabase.h"
#include "platform/System.h"
#include "platform/qt/ImageCanvas.h"
#include "player/PlayerControl.h"
#include "world/World.h"

namespace tsy {

namespace {

// tcShowArea is among them because it is dragged out as a box too, though it changes no fog.
bool RectTool(TToolCode t) {
    return t == tcRevealRect || t == tcHideRect || t == tcShowArea;
}
bool PolygonTool(TToolCode t) {
    return t == tcRevealPolygon || t == tcHidePolygon;
}

// The smallest polygon or rectangle of the displayed map layers that holds p, as a fog area.
bool RoomAt(TMapper& m, TLongPoint p, TFogArea& room) {
    const Tworld& world = m.World();
    const TLongRect box{p.X, p.Y, p.X, p.Y};
    double best = -1;
    for (int i = 0; i < std::min(world.MapLayers.Count(), 256); ++i) {
        const TLayer* l = world.MapLayers.Objects(i);
        if (l->Kind != lkMap || !m.DisplayedLayers.Has(i)) continue;
        if (!static_cast<const TMapLayer&>(*l).ShownAtZoom(m.View.ScaleDen)) continue;
        TMapDatabase db(world.MapLayers.Strings(i), TMapDatabase::OpenMode::ReadOnly);
        db.BeginScan(box, m.View, m.View.Level, m.PlayerViewOn, false, nullptr);
        uint16_t n = 0;
        std::unique_ptr<TMapObj> obj;
        while (db.NextPaintObject(m.View, n, obj)) {
            TFogArea a;
            if (obj->Kind() == okRect) {
                a = TFogArea::Rectangle(foReveal, obj->Entry.Bounds);
            } else if (obj->Kind() == okRegion && obj->NodeCount >= 3) {
                std::vector<TLongPoint> corners;
                // Nodes are numbered from 1.
                for (int k = 1; k <= obj->NodeCount; ++k)
                    corners.push_back(obj->GetNode(k));
                a = TFogArea::Polygon(foReveal, std::move(corners));
            } else {
                continue;
            }
            // Size is that of the bounds, not the true area: bounds of 10 by 20 count 200 whatever
            // the outline.
            const TLongRect b = a.Bounds();
            const double size = double(b.Right - b.Left) * double(b.Bottom - b.Top);
            // Contains decides, as p can lie in a region's bounds but outside its outline. Of
            // several the smallest wins, so a closet inside a hall is chosen over the hall; best
            // is -1 until the first hit.
            if (a.Contains(p) && (best < 0 || size < best)) {
                best = size;
                room = std::move(a);
            }
        }
        db.Close();
    }
    return best >= 0;
}

} // namespace

// Inverts the outline in the window, so a second call with the same points removes it. Drawn
// tracks which of the two holds; callers must erase before they change Points or drop the gesture.
void TPlayerControl::DrawGesture(TMapper& m) {
    const std::vector<ScreenPoint>& pts = gesture_.Points;
    if (pts.size() < 2) return;
    Canvas& c = m.WindowCanvas();
    c.Pen = Pen{clBlack, 1, psSolid, PenMode::NotXor};
    c.Brush = Brush{clBlack, bsClear, nullptr};
    if (RectTool(gesture_.Tool))
        c.Rectangle(pts[0].x, pts[0].y, pts[1].x, pts[1].y);
    else
        c.Polyline(pts.data(), static_cast<int>(pts.size()));
    // The canvas outlives this call; without this, later drawing with its pen would invert as
    // well.
    c.Pen.Mode = PenMode::Copy;
    gesture_.Drawn = !gesture_.Drawn;
    m.update();
}

void TPlayerControl::MouseDown(TMapper& m, TMouseButton b, TShiftState s, int x, int y) {
    const TToolCode tool = tools::Tool;
    const ScreenPoint p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    // A gesture left in another window or with another tool is dropped.
    if (gesture_.In != &m || gesture_.Tool != tool) {
        // Erased in the window it was drawn in, before that window is forgotten.
        if (gesture_.In && gesture_.Drawn) DrawGesture(*gesture_.In);
        gesture_ = Gesture{&m, tool, {}, false};
    }
    if (tool == tcRevealObject) {
        // The second press of a double click is not a second reveal.
        if (b != TMouseButton::mbLeft || (s & ssDouble)) return;
        TFogArea room;
        if (RoomAt(m, m.ScreenToWorld(x, y), room))
            ChangeFog(m.View.Level, room, "Reveal Room");
        else
            Beep();
        return;
    }
    if (gesture_.Drawn) DrawGesture(m);
    if (RectTool(tool)) {
        // The corner pressed, and the one that MouseMove drags along.
        gesture_.Points = {p, p};
    } else if (PolygonTool(tool)) {
        if (gesture_.Points.empty()) {
            gesture_.Points = {p, p};
        } else {
            // The last point follows the pointer; a press fixes it as a corner and adds a new one
            // to follow. After two presses there are three points: two corners and the pointer.
            gesture_.Points.back() = p;
            // The outline was erased above, so returning here leaves none behind. When a double
            // click puts two corners on the same spot, FinishPolygon drops the repeat.
            if (b == TMouseButton::mbRight || (s & ssDouble)) return FinishPolygon(m);
            gesture_.Points.push_back(p);
        }
    }
    DrawGesture(m);
}

void TPlayerControl::MouseMove(TMapper& m, TShiftState s, int x, int y) {
    if (gesture_.In != &m || gesture_.Tool != tools::Tool || gesture_.Points.size() < 2) return;
    // A box follows only while the left button is held; a polygon follows between presses too.
    if (RectTool(gesture_.Tool) && !(s & ssLeft)) return;
    if (gesture_.Drawn) DrawGesture(m);
    gesture_.Points.back() = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    DrawGesture(m);
}

void TPlayerControl::MouseUp(TMapper& m, TMouseButton, TShiftState, int x, int y) {
    if (!RectTool(gesture_.Tool) || gesture_.In != &m || gesture_.Tool != tools::Tool ||
        gesture_.Points.size() < 2)
        return;
    if (gesture_.Drawn) DrawGesture(m);
    // Copied first, as clearing the gesture discards its points.
    const ScreenPoint a = gesture_.Points[0];
    gesture_ = Gesture{};
    FinishRect(m, a, {static_cast<int16_t>(x), static_cast<int16_t>(y)});
}

// Nothing to do: MouseDown handles the second press through ssDouble.
void TPlayerControl::DoubleClick(TMapper&) {}

bool TPlayerControl::KeyDown(TMapper& m, uint16_t key) {
    if (gesture_.In != &m || gesture_.Points.empty()) return false;
    if (key == vkEscape) {
        if (gesture_.Drawn) DrawGesture(m);
        gesture_ = Gesture{};
        return true;
    }
    // Corners, then the point under the cursor: a polygon keeps its first corner.
    if ((key == vkDelete || key == vkBack) && PolygonTool(gesture_.Tool) && gesture_.Points.size() > 2) {
        if (gesture_.Drawn) DrawGesture(m);
        // Takes out the last fixed corner, the one before the pointer: A, B, C, pointer becomes A,
        // B, pointer.
        gesture_.Points.erase(gesture_.Points.end() - 2);
        DrawGesture(m);
        return true;
    }
    return false;
}

void TPlayerControl::FinishRect(TMapper& m, ScreenPoint a, ScreenPoint b) {
    // A click is not a box.
    if (std::abs(a.x - b.x) < 3 || std::abs(a.y - b.y) < 3) return;
    // Sorted, so a drag in any direction gives the top-left and bottom-right corners.
    const TLongPoint p = m.ScreenToWorld(std::min(a.x, b.x), std::min(a.y, b.y));
    const TLongPoint q = m.ScreenToWorld(std::max(a.x, b.x), std::max(a.y, b.y));
    const TLongRect r{p.X, p.Y, q.X, q.Y};
    switch (tools::Tool) {
    case tcRevealRect:
        ChangeFog(m.View.Level, TFogArea::Rectangle(foReveal, r), "Reveal Rectangle");
        break;
    case tcHideRect:
        ChangeFog(m.View.Level, TFogArea::Rectangle(foHide, r), "Hide Rectangle");
        break;
    case tcShowArea:
        ShowArea(r, m.View.Level);
        break;
    default:
        break;
    }
}

void TPlayerControl::FinishPolygon(TMapper& m) {
    std::vector<TLongPoint> corners;
    for (const ScreenPoint& p : gesture_.Points) {
        const TLongPoint w = m.ScreenToWorld(p.x, p.y);
        // Clamping can bring neighbouring corners onto one spot, as a double click does; repeats
        // are left out.
        const TLongPoint c{ClampToWorld(w.X), ClampToWorld(w.Y)};
        if (corners.empty() || !(corners.back() == c)) corners.push_back(c);
    }
    gesture_ = Gesture{};
    // The polygon closes itself, so a last corner equal to the first is one too many.
    if (corners.size() > 1 && corners.front() == corners.back()) corners.pop_back();
    // Too few or too many corners end the gesture with no change to the fog.
    if (corners.size() < 3 || corners.size() > size_t(TFog::MaxCorners)) return;
    const bool reveal = tools::Tool == tcRevealPolygon;
    ChangeFog(m.View.Level, TFogArea::Polygon(reveal ? foReveal : foHide, std::move(corners)),
              reveal ? "Reveal Polygon" : "Hide Polygon");
}

} // namespace tsy
