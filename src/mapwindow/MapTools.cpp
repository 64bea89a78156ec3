// Mouse and keys: what every gesture shares, each tool's part of it, the select tool's hit
// test, snapping, the crosshair, and the keys.
#include <QWidget>
#include <algorithm>
#include <functional>
#include <cstdlib>

#include "history/History.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/Map.h"
#include "mapwindow/MapExtension.h"
#include "mapwindow/MapHost.h"
#include "mapwindow/ToolState.h"
#include "platform/System.h"
#include "platform/qt/ImageCanvas.h"
#include "world/World.h"

namespace tsy {

namespace {

// Turns mouse and key events into tool gestures. A press sets AnchorPt and LastPt, moves carry
// LastPt along, and the release acts on the pair; line, polygon and distance instead gather points
// in the shared tools::ToolVar over several presses. Feedback is drawn with an inverting pen, so
// whatever was drawn must be drawn again with the same coordinates before they change. An active
// map extension is offered the events before the built-in tools.
ScreenPoint Pt(int x, int y) { return {static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

// These tools keep their gesture going after the button is released, so their points and rubber
// band must survive repaints and view changes.
bool CollectsPoints(TToolCode t) { return t == tcLine || t == tcPolygon || t == tcDistance; }

// A diagonal step of one pixel counts as 2, so it passes the tests for more than 1 that a straight
// one fails.
int Manhattan(ScreenPoint a, ScreenPoint b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

// Expects bounds in world units, which is why SelectAt runs ScaleExtent on a loaded object first.
ScreenRect ScreenBounds(const TLongRect& b, const TViewTransform& view) {
    const ScreenPoint tl = WorldToScreen(b.Left - view.OriginX, b.Top - view.OriginY, view);
    const ScreenPoint br = WorldToScreen(b.Right - view.OriginX, b.Bottom - view.OriginY, view);
    return {tl.x, tl.y, br.x, br.y};
}

} // namespace

// --- Drawing aids ---

void TMapper::SetCapture(bool on) {
    if (on == captured_) return;
    // Set even when a hidden window skips the grab, so captured_ tells what was asked for, not who
    // holds the mouse; the release below therefore checks the real grabber.
    captured_ = on;
    if (on) {
        if (isVisible()) grabMouse();
    } else if (QWidget::mouseGrabber() == this) {
        releaseMouse();
    }
}

void TMapper::DrawBand(ScreenPoint a, ScreenPoint b) {
    // Drawn and removed with the same ends, so skipping an empty one keeps them paired.
    if (a == b) return;
    Canvas& c = WindowCanvas();
    // The pen is still inverting on return; FormMouseUp and TakeBackLastPoint set it back to Copy.
    c.Pen = Pen{clBlack, 1, psSolid, PenMode::NotXor};
    c.MoveTo(a.x, a.y);
    c.LineTo(b.x, b.y);
    update();
}

void TMapper::DrawGestureOn(Canvas& canvas) {
    TToolVar* tv = tools::ToolVar.get();
    if (!ToolActive || !CollectsPoints(tools::Tool) || !tv) return;
    canvas.Pen = Pen{clBlack, 1, psSolid, PenMode::NotXor};
    const auto segment = [&](ScreenPoint a, ScreenPoint b) {
        if (a == b) return; // as DrawBand skips it
        canvas.MoveTo(a.x, a.y);
        canvas.LineTo(b.x, b.y);
    };
    // Points count from 1, so three of them give the segments 1-2 and 2-3; the live band from
    // AnchorPt to LastPt follows separately.
    for (int i = 2; i <= tv->Count; ++i) segment(tv->Point(i - 1), tv->Point(i));
    segment(AnchorPt, LastPt);
    canvas.Pen.Mode = PenMode::Copy;
}

// Changes the coordinates without drawing, so the band on screen no longer matches them until the
// window is repainted.
void TMapper::MoveGesture(const std::function<ScreenPoint(ScreenPoint)>& moved) {
    TToolVar* tv = tools::ToolVar.get();
    if (!ToolActive || !CollectsPoints(tools::Tool) || !tv) return;
    for (int i = 1; i <= tv->Count; ++i) tv->Point(i) = moved(tv->Point(i));
    AnchorPt = moved(AnchorPt);
    LastPt = moved(LastPt);
}

// View must already hold the new transform: each point goes to world units through the old view
// and back to pixels through the current one, and so stays on its place on the map.
void TMapper::MoveGesture(const TViewTransform& before) {
    MoveGesture([&](ScreenPoint p) {
        const TLongPoint w = tsy::ScreenToWorld(before, p.x, p.y);
        return WorldToScreen(w.X - View.OriginX, w.Y - View.OriginY, View);
    });
}

// Shifts by whole pixels with no trip through world units, so repeated shifts add up no rounding.
void TMapper::ShiftGesture(int dx, int dy) {
    MoveGesture([&](ScreenPoint p) { return Pt(p.x + dx, p.y + dy); });
}

void TMapper::DrawBox(ScreenPoint a, ScreenPoint b) {
    // Skipped alike when drawing and when removing, so the pairs stay even.
    if (a == b) return;
    Canvas& c = WindowCanvas();
    c.Pen = Pen{clBlack, 1, psDot, PenMode::NotXor};
    c.Brush = Brush{clBlack, bsClear, nullptr};
    c.Rectangle(a.x, a.y, b.x, b.y);
    update();
}

void TMapper::DrawCross() {
    if (tools::Tool == tcSelect) return;
    Canvas& c = WindowCanvas();
    // The cross is drawn in the middle of other handlers' work, so their pen is put back as it
    // was.
    const Pen keep = c.Pen;
    c.Pen = Pen{clBlack, 1, psSolid, PenMode::NotXor};
    c.MoveTo(CrossPt.x, 0);
    c.LineTo(CrossPt.x, ClientHeight());
    c.MoveTo(0, CrossPt.y);
    c.LineTo(ClientWidth(), CrossPt.y);
    c.Pen = keep;
    update();
}

void TMapper::CrossAt(TShiftState shift, int x, int y) {
    // The old cross has to go while CrossPt still holds its place.
    if (CrossShown) DrawCross();
    CrossShown = shift & ssShift;
    if (CrossShown) {
        CrossPt = Pt(x, y);
        DrawCross();
    }
}

void TMapper::SnapToGrid(int& x, int& y) {
    constexpr int g = 6; // the main window's DrawGridStep, fixed at start like the dots
    // Rounds to the nearest multiple of 6, half way going up: 14 gives 17 / 6 = 2 and so 12, 15
    // gives 18 / 6 = 3 and so 18.
    x = ((x + g / 2) / g) * g;
    y = ((y + g / 2) / g) * g;
}

// Leaves x and y as they were when no node is near, so the caller can go on with the raw position.
bool TMapper::SnapToNode(int& x, int& y) {
    int16_t layer = 0;
    TObjEntry entry;
    TLongPoint node;
    uint16_t nodeIndex = 0;
    if (FindNode(x, y, ExtraLevel, layer, entry, node, nodeIndex) == 0) return false;
    const ScreenPoint p = WorldPointToScreen(node, View);
    x = p.x;
    y = p.y;
    Beep();
    return true;
}

void TMapper::ShowGestureDistance(bool wholePath) {
    const TToolVar* tv = tools::ToolVar.get();
    if (!tv) return;
    // The distance tool gets the whole path whatever the caller passes; line and polygon get it
    // only on request.
    ShowDistance(wholePath || tools::Tool == tcDistance, tv->Points() + 1, tv->Count, AnchorPt, LastPt);
}

// --- Mouse ---

void TMapper::FormMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (TMapExtension* ext = ExtensionTool()) return ext->MouseDown(*this, button, shift, x, y);
    const TToolCode tool = tools::Tool;
    // A right button held down while another is pressed counts as well.
    const bool right = button == TMouseButton::mbRight || (shift & ssRight);
    if (PopupArmed && right && NodeMode() != nmExtend) {
        ShowNodePopup(x, y);
        return;
    }
    const bool toNode = (shift & ssCtrl) && (shift & ssLeft);
    if (toNode || (tools::PointTool && SnapsPoints())) {
        // The rubber band follows the press to where it snaps.
        const bool band = (tool == tcNode || CollectsPoints(tool)) && ToolActive;
        // Taken off with its old ends before x and y snap, then drawn again to the snapped place.
        if (band) DrawBand(AnchorPt, LastPt);
        // Ctrl asks for a node only: when none is found, the grid is not tried instead.
        if (toNode) SnapToNode(x, y);
        else SnapDrawingPoint(x, y);
        if (band) DrawBand(AnchorPt, Pt(x, y));
    }
    // With both points on the press, the band just drawn to it stays as a finished segment and the
    // next band starts empty.
    AnchorPt = Pt(x, y);
    CrossAt(shift, x, y);
    LastPt = AnchorPt;
    Canvas& c = WindowCanvas();
    c.Brush = Brush{clBlack, bsClear, nullptr};
    c.Pen = Pen{clBlack, 1, psSolid, c.Pen.Mode};

    switch (tool) {
    case tcSelect: SelectAt(x, y); break;
    case tcNode: NodeMouseDown(button, shift, x, y); break;
    case tcLine:
    case tcPolygon:
    case tcDistance: CollectPoint(button, shift); break;
    case tcCentre: break;
    default: ToolActive = true; break; // zoom, symbol, label, marker, rectangle
    }
    Edit1Click();
}

void TMapper::CollectPoint(TMouseButton button, TShiftState shift) {
    TToolVar* tv = tools::ToolVar.get();
    if (!tv) return;
    if (!ToolActive) {
        // Drops whatever an earlier gesture left in the shared list.
        tv->Count = 0;
        tv->Append(AnchorPt);
        ToolActive = true;
    } else {
        const bool dbl = shift & ssDouble;
        if (!tv->Full() && tv->Count > 0) {
            // For a double click, a press at (101, 100) after a point at (100, 100) is 1 away and
            // adds nothing, while (102, 100) is added.
            const ScreenPoint last = tv->Point(tv->Count);
            // The second press of a double click lands within a pixel of the first.
            const bool add = dbl ? Manhattan(LastPt, last) > 1 : !(LastPt == last);
            if (add) tv->Append(LastPt);
        }
        // Tested after the append, so the closing press can still supply the last point, and a
        // full list can still be finished.
        if (button == TMouseButton::mbRight || dbl) {
            EndTool();
            return;
        }
    }
    if (tools::Tool == tcDistance && tv->Count > 1) ShowGestureDistance(true);
}

void TMapper::FormMouseMove(TShiftState shift, int x, int y) {
    // Moves can arrive from outside the map area, for instance while the mouse is grabbed; those
    // leave the shown position alone.
    if (x >= 0 && y >= 0 && x < MapWidth() && y < MapHeight()) ShowCursor(x, y);
    CrossAt(shift, x, y);
    if (TMapExtension* ext = ExtensionTool()) return ext->MouseMove(*this, shift, x, y);
    const TToolCode tool = tools::Tool;
    // The node tool gets moves even with no gesture running; other tools get them only while
    // active.
    if (!ToolActive && tool != tcNode) return;
    switch (tool) {
    case tcSelect: DragSelection(shift, x, y); break;
    case tcZoomIn:
    case tcZoomOut: RubberBox(x, y, true); break;
    case tcNode: NodeMouseMove(shift, x, y); break;
    case tcLine:
    case tcPolygon:
    case tcDistance: CollectMove(shift, x, y); break;
    case tcRectangle: RubberBox(x, y, false); break;
    default: break;
    }
    // Dragging and extending make edits pending.
    if (tool == tcNode) Edit1Click();
}

void TMapper::DragSelection(TShiftState shift, int x, int y) {
    if (!Selected || !(shift & ssLeft)) return;
    // Only the highlight moves during the drag, first drawn off at the old rectangle. AnchorPt
    // stays at the press, so that FormMouseUp can measure the whole way.
    DrawSelection();
    const int dx = x - LastPt.x, dy = y - LastPt.y;
    SelRect = {SelRect.Left + dx, SelRect.Top + dy, SelRect.Right + dx, SelRect.Bottom + dy};
    LastPt = Pt(x, y);
    DrawSelection();
}

void TMapper::RubberBox(int x, int y, bool keepAspect) {
    DrawBox(AnchorPt, LastPt);
    LastPt = Pt(x, y);
    // The box takes the window's proportions from its width, and the mouse's height only chooses
    // up or down: 200 pixels across in an 800 by 600 window give 150. A width of 0 would divide by
    // zero.
    if (keepAspect && ClientWidth() > 0) {
        const int h = static_cast<int>(
            MulDivRound(static_cast<uint32_t>(std::abs(LastPt.x - AnchorPt.x)), ClientHeight(), ClientWidth()));
        LastPt.y = static_cast<int16_t>(LastPt.y > AnchorPt.y ? AnchorPt.y + h : AnchorPt.y - h);
    }
    DrawBox(AnchorPt, LastPt);
}

void TMapper::CollectMove(TShiftState shift, int x, int y) {
    TToolVar* tv = tools::ToolVar.get();
    if (!tv) return;
    if (shift & ssLeft) {
        // Freehand: every move is a point.
        LastPt = Pt(x, y);
        // A point that the list refuses draws nothing, yet the anchor still follows the mouse.
        if (tv->Append(LastPt)) {
            DrawBand(AnchorPt, LastPt);
            if (tv->Count > 1) ShowGestureDistance(true);
        }
        AnchorPt = LastPt;
    } else {
        // With no button held nothing is stored: the band only swings from the last point until a
        // press fixes it.
        DrawBand(AnchorPt, LastPt);
        LastPt = Pt(x, y);
        DrawBand(AnchorPt, LastPt);
        ShowGestureDistance(false);
    }
}

void TMapper::FormMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    CrossAt(shift, x, y);
    if (TMapExtension* ext = ExtensionTool()) return ext->MouseUp(*this, button, shift, x, y);
    switch (tools::Tool) {
    case tcSelect:
        // ToolActive is set only by a press on the object already selected, so the first click
        // selects and a second one drags.
        if (Selected && ToolActive && Manhattan(LastPt, AnchorPt) > 1) {
            EndTool();
        } else if (Selected && SelObject && !(LastPt == AnchorPt)) {
            // A drag too short to move leaves the highlight where the object is, so that a
            // later move is not carried that pixel further.
            DrawSelection();
            SelRect = ScreenBounds(SelObject->Entry.Bounds, View);
            DrawSelection();
        }
        ToolActive = false;
        break;
    case tcZoomIn:
    case tcZoomOut:
        if (ToolActive) {
            ToolActive = false;
            // Alt turns each zoom tool into the other: zoom in with Alt gives true != true, which
            // is false, and so zooms out.
            const bool in = (tools::Tool == tcZoomIn) != static_cast<bool>(shift & ssAlt);
            if (in) ZoomIn(AnchorPt, LastPt);
            else ZoomOut(AnchorPt, LastPt);
        }
        break;
    case tcNode:
        if (ToolActive) NodeRelease(x, y);
        ToolActive = false;
        break;
    case tcLine:
    case tcPolygon:
    case tcDistance:
        // The gesture outlives the release while it has points, and the grab keeps moves coming
        // between presses even from outside the window.
        ToolActive = tools::ToolVar && tools::ToolVar->Count > 0;
        SetCapture(ToolActive);
        break;
    case tcCentre: CentreAt(x, y); break;
    default: EndTool(); break; // symbol, label, marker, rectangle
    }
    // Bands and boxes leave the pen inverting, which would spoil ordinary drawing on the same
    // canvas.
    WindowCanvas().Pen.Mode = PenMode::Copy;
    Edit1Click();
}

// --- Selection ---

void TMapper::SelectAt(int x, int y) {
    const TLongPoint a = ScreenToWorld(x - 4, y - 4), b = ScreenToWorld(x + 4, y + 4);
    const TLongRect box{a.X, a.Y, b.X, b.Y};
    // Declared outside the loop, so one value runs through the hit tests of all the layers, and a
    // later layer that reports a hit replaces the one found before.
    int32_t best = View.ScaleDen;
    uint16_t found = 0;
    int foundLayer = -1;
    const Tworld& world = World();
    bool stop = false;
    for (int i = 0; i < std::min(world.MapLayers.Count(), 256) && !stop; ++i) {
        const TLayer* l = world.MapLayers.Objects(i);
        if (l->Kind != lkMap || !DisplayedLayers.Has(i)) continue;
        if (!static_cast<const TMapLayer&>(*l).ShownAtZoom(View.ScaleDen)) continue;
        TMapDatabase db(world.MapLayers.Strings(i), TMapDatabase::OpenMode::ReadOnly);
        // Only the view's own level: the extra level is shown, not selectable.
        db.BeginScan(box, View, View.Level, PlayerViewOn, false, nullptr);
        uint16_t n = 0;
        stop = db.HitTest(View, best, n);
        db.Close();
        if (n != 0) {
            found = n;
            foundLayer = i;
        }
    }
    // The old highlight comes off while SelRect and the edit points still describe it.
    if (Selected) DrawSelection();
    if (found == 0) {
        // SelObject may still hold the old object; Selected decides whether it counts.
        Selected = false;
        return;
    }
    ToolActive = Selected && SelLayer == foundLayer && SelIndex == found;
    if (!ToolActive) {
        std::unique_ptr<TMapObj> obj;
        {
            TMapDatabase db(world.MapLayers.Strings(foundLayer), TMapDatabase::OpenMode::ReadOnly);
            const bool ok = db.LoadObject(found, obj);
            db.Close();
            if (!ok || !obj) {
                Selected = false;
                return;
            }
        }
        SelObject = std::move(obj);
        // Must come before the rectangles below are worked out, as they read the entry's extent in
        // world units.
        SelObject->ScaleExtent(View);
        Canvas& c = WindowCanvas();
        const tsy::Font keep = c.Font;
        // The name is measured in its layer's label font, and the canvas then gets its own font
        // back.
        c.Font = LabelFontOf(static_cast<const TMapLayer&>(*world.MapLayers.Objects(foundLayer)));
        SelNameRect = NameRect(SelObject->Entry, c.TextWidth(SelObject->Name), c.TextHeight(SelObject->Name), View);
        c.Font = keep;
        SelIndex = found;
        SelLayer = static_cast<int16_t>(foundLayer);
        SelRect = ScreenBounds(SelObject->Entry.Bounds, View);
    }
    Selected = true;
    // Set before DrawSelection, which chooses between the edit outline and the box by it.
    NodeEditing = tools::Tool == tcNode;
    EditsPending = false;
    DrawSelection();
    if (tools::Tool == tcSelect && host_.PaletteShown()) {
        // The picked object's style becomes the current one before the palette is refreshed, so
        // the palette shows that style.
        SelObject->MakeStyleCurrent();
        if (TStylePaletteLink* styles = host_.StylePalette()) {
            styles->ShowPage(StylePageOfKind(SelObject->Kind()));
            styles->RefreshSynced();
        }
    }
}

// Does not take the highlight off itself: FormKeyDown does so beforehand, and the rectangles
// invalidated below are repainted without the object.
void TMapper::DeleteSelectedObject() {
    THistoryStep step(host_.History(), "Delete");
    if (!Selected || !SelObject) return;
    Selected = false;
    {
        TMapDatabase db(World().MapLayers.Strings(SelLayer));
        db.DeleteObject(SelIndex);
        db.Close();
    }
    // The object is gone: nothing of it is left to save or to join.
    NodeEditing = false;
    EditsPending = false;
    EditPoints.clear();
    PopupArmed = false;
    // A join marked on the deleted object would point at a record that is gone; one on another
    // object stays marked.
    if (JoinMarked && JoinLayer == SelLayer && JoinIndex == SelIndex) {
        JoinMarked = false;
        JoinObject.reset();
    }
    const bool named = !SelObject->Name.empty();
    if (named) tsy::InvalidateScreenRect(SelNameRect, *this, false);
    tsy::InvalidateScreenRect(SelRect, *this, true);
    // Released last, because its name is still read above.
    SelObject.reset();
}

void TMapper::TakeBackLastPoint() {
    TToolVar* tv = tools::ToolVar.get();
    if (!tv || tv->Count == 0) return;
    DrawBand(AnchorPt, LastPt);
    // Without its only point the gesture is over, so the mouse is let go as well.
    if (tv->Count == 1) {
        ToolActive = false;
        SetCapture(false);
        ShowZoom();
    } else {
        // With points 1, 2 and 3, the live band from 3 is already off; this takes off segment 2-3,
        // and the band then hangs from 2.
        DrawBand(tv->Point(tv->Count - 1), tv->Point(tv->Count));
        AnchorPt = tv->Point(tv->Count - 1);
        DrawBand(AnchorPt, LastPt);
    }
    // Lowered only now, since the lines above still read the last point through it.
    --tv->Count;
    WindowCanvas().Pen.Mode = PenMode::Copy;
    if (tv->Count > 0) ShowGestureDistance(false);
}

void TMapper::EndToolWork() {
    PopupArmed = false;
    // An object in node editing is left wholly to EndNodeEditing, and nothing below runs for it.
    if (NodeEditing && SelObject) {
        EndNodeEditing();
        return;
    }
    if (Selected) {
        // DrawSelection does not look at Selected itself, so it must run here just once, while the
        // highlight is still on screen.
        DrawSelection();
        Selected = false;
    }
    JoinMarked = false;
    Edit1Click();
}

// --- Keys ---

void TMapper::FormKeyDown(uint16_t& key, TShiftState) {
    const TToolCode tool = tools::Tool;
    if (TMapExtension* ext = ExtensionTool(); ext && ext->KeyDown(*this, key)) {
        // A key set to 0 counts as used up.
        key = 0;
        return;
    }
    switch (key) {
    case vkEscape:
        if (ToolActive) EndTool();
        key = 0;
        break;
    case vkHome:
    case vkLeft:
    case vkNumpad4:
    case vkEnd:
    case vkRight:
    case vkNumpad6: {
        // Worked out before the next line clears key.
        const bool previous = key == vkHome || key == vkLeft || key == vkNumpad4;
        key = 0;
        // During a point gesture these keys finish it instead of stepping through nodes.
        if (ToolActive && tools::PointTool) {
            EndTool();
        } else if (tool == tcNode && Selected && NodeMode() <= nmInsert) {
            // The highlight marks the current node, so it is drawn off before the index changes
            // and on again after. The index stops at 1 and at EditCount() and does not wrap round.
            DrawSelection();
            if (previous && NodeIndex > 1) --NodeIndex;
            if (!previous && NodeIndex < EditCount()) ++NodeIndex;
            DrawSelection();
        }
        break;
    }
    case vkDelete:
        key = 0;
        if ((tool == tcSelect || tool == tcNode) && Selected) {
            if (tool == tcNode && NodeEditing && NodeMode() == nmExtend) {
                // Extending: the point just added goes, not the line.
                TakeBackExtendPoint();
                break;
            }
            DrawSelection();
            // A single node goes only in select mode and while others remain; in every other case
            // that gets here the whole object is deleted.
            if (NodeEditing && EditNodeCount() > 1 && NodeMode() == nmSelect) DeleteCurrentNode();
            else DeleteSelectedObject();
        } else if (ToolActive && tools::ToolVar) {
            TakeBackLastPoint();
        }
        break;
    default: break;
    }
    Edit1Click();
}

} // namespace tsy
