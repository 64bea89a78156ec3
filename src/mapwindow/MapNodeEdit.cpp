// Node editing: selecting, dragging, inserting and extending nodes of one object, moving its
// name, the join mark, saving and abandoning the edits, and the node popup menu.
#include <QAction>
#include <QMenu>
#include <algorithm>
#include <cstdlib>

#include "history/History.h"
#include "lineops/EditOps.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/Map.h"
#include "mapwindow/MapHost.h"
#include "mapwindow/ToolState.h"
#include "platform/qt/Application.h"
#include "platform/qt/ImageCanvas.h"
#include "world/World.h"

namespace tsy {

namespace {

// Only these kinds have nodes that can be inserted, deleted or cut at; the other kinds are handled
// as boxes whose corners move together.
bool IsLineKind(const TMapObj& o) { return o.Kind() == okLine || o.Kind() == okRegion; }

// The highlight of a node or corner reaches a few pixels past the object's box.
ScreenRect Inflated(const ScreenRect& r) { return {r.Left - 3, r.Top - 3, r.Right + 3, r.Bottom + 3}; }

ScreenPoint Shifted(ScreenPoint p, int dx, int dy) {
    return {static_cast<int16_t>(p.x + dx), static_cast<int16_t>(p.y + dy)};
}

} // namespace

// Returns a reference, so an assignment through NodeMode() lands in the shared tool state when
// there is one and in the window's own field otherwise. Read and write the mode through this
// method, or the two can drift apart.
uint8_t& TMapper::NodeMode() { return tools::ToolVar ? tools::ToolVar->NodeMode : nodeMode_; }

bool TMapper::NodeToolChosen() const { return tools::Tool == tcNode; }

std::string TMapper::LayerFile(int layer) const { return World().MapLayers.Strings(layer); }

// Reads a fresh copy from the layer's file, opened read-only. Null means the object could not be
// loaded, and callers test for that before they replace what they hold.
std::unique_ptr<TMapObj> TMapper::LoadSelObject(int16_t layer, uint16_t index) {
    std::unique_ptr<TMapObj> obj;
    TMapDatabase db(LayerFile(layer), TMapDatabase::OpenMode::ReadOnly);
    if (!db.LoadObject(index, obj)) obj.reset();
    db.Close();
    return obj;
}

// WorldToScreen is given points relative to the view origin here, so the origin is subtracted from
// each corner first.
ScreenRect TMapper::BoundsOnScreen(const TLongRect& b) const {
    const ScreenPoint tl = WorldToScreen(b.Left - View.OriginX, b.Top - View.OriginY, View);
    const ScreenPoint br = WorldToScreen(b.Right - View.OriginX, b.Bottom - View.OriginY, View);
    return {tl.x, tl.y, br.x, br.y};
}

// The text has to be measured in the layer's own label font, so the canvas font is switched for
// the measurement and put back afterwards.
ScreenRect TMapper::NameBoxOf(const TMapObj& obj, int layer) {
    Canvas& c = WindowCanvas();
    const tsy::Font keep = c.Font;
    c.Font = LabelFontOf(static_cast<const TMapLayer&>(*World().MapLayers.Objects(layer)));
    const int w = c.TextWidth(obj.Name), h = c.TextHeight(obj.Name);
    c.Font = keep;
    return NameRect(obj.Entry, w, h, View);
}

// Rebuilds the outline from the object, discarding whatever the points held. EditPoints counts
// from 0 while node numbers count from 1, so node i is EditPoints[i - 1] throughout.
void TMapper::RefillEditOutline() {
    EditPoints.clear();
    if (!SelObject) return;
    std::vector<ScreenPoint> buffer(MaxNodes + 2);
    int count = 0;
    SelObject->GetScreenNodes(View, buffer.data(), count);
    // Nodes start at slot 1 of the buffer. With count at most MaxNodes + 1, the copy below ends at
    // slot MaxNodes + 2 at the latest, which is exactly the buffer's end.
    count = std::clamp(count, 0, MaxNodes + 1);
    EditPoints.assign(buffer.begin() + 1, buffer.begin() + 1 + count);
}

// Searches the displayed map layers for the node nearest to a window point and returns the
// object's index, or 0 for none. The output arguments are written only on a hit, so after a 0 they
// still hold the caller's values.
uint16_t TMapper::FindNode(int x, int y, int8_t level, int16_t& layer, TObjEntry& entry, TLongPoint& node,
                           uint16_t& nodeIndex) {
    // The distance to beat starts at View.ScaleDen and is carried from layer to layer, so a later
    // layer wins only with a closer node. The loop stops once it is down to 2.
    int32_t best = View.ScaleDen;
    // The scan box reaches five pixels to each side of the pointer: a press at x = 100 searches
    // from 95 to 105, converted to world units.
    const TLongPoint a = ScreenToWorld(x - 5, y - 5), b = ScreenToWorld(x + 5, y + 5);
    const TLongRect box{a.X, a.Y, b.X, b.Y};
    uint16_t found = 0;
    const Tworld& world = World();
    for (int i = 0; i < std::min(world.MapLayers.Count(), 256) && best > 2; ++i) {
        const TLayer* l = world.MapLayers.Objects(i);
        if (l->Kind != lkMap || !DisplayedLayers.Has(i)) continue;
        if (!static_cast<const TMapLayer&>(*l).ShownAtZoom(View.ScaleDen)) continue;
        TMapDatabase db(world.MapLayers.Strings(i), TMapDatabase::OpenMode::ReadOnly);
        db.BeginScan(box, View, level, PlayerViewOn, false, nullptr);
        uint16_t n = 0, ni = 0;
        TObjEntry e;
        TLongPoint p;
        db.NearestNode(View, true, best, n, e, p, ni);
        db.Close();
        // Copied only when this layer gave a result; otherwise a later layer without one would
        // wipe out the node found earlier.
        if (n != 0) {
            found = n;
            layer = static_cast<int16_t>(i);
            entry = e;
            node = p;
            nodeIndex = ni;
        }
    }
    return found;
}

// --- Mouse ---

void TMapper::NodeMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The other modes work on a node-edited object; without one a press selects again.
    if (NodeMode() != nmSelect && !(Selected && NodeEditing && SelObject)) {
        // This also protects the cases below, which use SelObject without testing it.
        NodeMode() = nmSelect;
        unsetCursor();
    }
    const ScreenPoint p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    switch (NodeMode()) {
    case nmInsert:
        // The highlight is drawn by inversion, so it is drawn once with the old points to remove
        // it and once more with the new points after the change.
        DrawSelection();
        if (EditCount() < MaxNodes && IsLineKind(*SelObject)) {
            // The new point takes the current node's number and pushes that node up by one. With
            // NodeIndex 3 it goes in before EditPoints[2], becomes node 3, and the old node 3
            // becomes 4. NodeIndex stays, so the next press inserts in front of this one. Outline
            // and object must receive the same position.
            EditPoints.insert(EditPoints.begin() + (std::clamp<int>(NodeIndex, 1, EditCount() + 1) - 1), p);
            SelObject->InsertNode(std::clamp<int>(NodeIndex, 1, SelObject->NodeCount + 1), ScreenToWorld(x, y));
            // A new node 1 of a ring is also where its closing copy stands.
            if (SelObject->Kind() == okRegion && EditCount() > SelObject->NodeCount) EditPoints.back() = EditPoints[0];
            EditsPending = true;
        }
        DrawSelection();
        return;
    case nmExtend: {
        LastPt = p;
        const bool dbl = shift & ssDouble;
        if (EditCount() < MaxNodes && !EditPoints.empty()) {
            const ScreenPoint last = EditPoints.back();
            // The second press of a double click often lands on the point the first one added. It
            // counts as a new point only when more than one pixel away, horizontal and vertical
            // distance summed: a shift of (1, 0) is dropped, (1, 1) is added.
            const bool differs = !(last == p) && (!dbl || std::abs(p.x - last.x) + std::abs(p.y - last.y) > 1);
            if (differs) ExtendOutline(p);
        }
        if (button == TMouseButton::mbRight || dbl) {
            // Extending ends; the rubber band goes with a repaint of the window.
            ToolActive = false;
            // Besides going back to nmSelect, this saves the pending edits, so the extended line
            // is written as soon as extending ends.
            NodeSelect1Click();
            InvalidateAll();
        }
        return;
    }
    case nmLabelPoint: {
        InvalidateScreenRect(SelNameRect, false);
        const int w = SelNameRect.Width(), h = SelNameRect.Height();
        SelNameRect = {x, y, x + w, y + h};
        TObjEntry& e = SelObject->Entry;
        const ScreenPoint n = NamePoint(e, View);
        // The stored offset is relative to an anchor, found by taking the old offset off the
        // present name point. If the name stands at 120 with NameDX 20, the anchor is 100, and a
        // press at 150 gives NameDX 50.
        e.NameDX = static_cast<int16_t>(x - (n.x - e.NameDX));
        e.NameDY = static_cast<int16_t>(y - (n.y - e.NameDY));
        const auto& layer = static_cast<const TMapLayer&>(*World().MapLayers.Objects(SelLayer));
        DrawName(LabelFontOf(layer), WindowCanvas(), x, y, SelObject->Name);
        update(QRect(0, 0, MapWidth(), MapHeight()));
        EditsPending = true;
        return;
    }
    default: break;
    }

    // Select a node.
    bool have = false, self = false;
    // From here on, have says that some node was hit, and self that it belongs to the object
    // already selected. An index of 0 means no object.
    uint16_t index = 0, nodeIdx = 0;
    int16_t layer = 0;
    TObjEntry entry;
    TLongPoint node;
    if (Selected) {
        // The highlight comes off here. Every way out below must either put it back or clear
        // Selected, or later inverted drawing would be out of step with the screen.
        DrawSelection();
        const ScreenRect& r = SelRect;
        // The edges are compared through min and max because the rectangle's sides may be in
        // either order.
        const bool inside = x >= std::min(r.Left, r.Right) && x <= std::max(r.Left, r.Right) &&
                            y >= std::min(r.Top, r.Bottom) && y <= std::max(r.Top, r.Bottom);
        if (inside && SelObject && !EditPoints.empty()) {
            // Inside the selected object's box its own nearest node wins at whatever distance, and
            // other objects are not searched. On a tie the lower number stays, so a ring's node 1
            // beats its closing copy.
            int best = 250000000;
            for (int i = 1; i <= EditCount(); ++i) {
                const ScreenPoint q = EditPoints[i - 1];
                const int d = std::abs(q.x - x) + std::abs(q.y - y);
                if (d < best) {
                    best = d;
                    nodeIdx = static_cast<uint16_t>(i);
                }
            }
            have = self = true;
            index = SelIndex;
            layer = SelLayer;
            entry = SelObject->Entry;
            node = SelObject->GetNode(nodeIdx);
        }
    }
    if (!have) {
        index = FindNode(x, y, View.Level, layer, entry, node, nodeIdx);
        have = index != 0;
        self = have && Selected && index == SelIndex && layer == SelLayer;
    }
    if (!have) {
        // A press on empty ground ends the selection. FinishNodeEdit writes what is pending, and
        // SelObject itself stays loaded.
        if (Selected && NodeEditing) {
            Selected = false;
            FinishNodeEdit();
        } else {
            Selected = false;
        }
        JoinMarked = false;
        PopupArmed = false;
        return;
    }

    // Alt places the join mark and returns before the selection or its current node is changed.
    // The marked object is read again only when the mark moves to a different object.
    if (shift & ssAlt) {
        if (!JoinMarked || index != JoinIndex || layer != JoinLayer) {
            std::unique_ptr<TMapObj> obj = LoadSelObject(layer, index);
            if (!obj) {
                if (Selected) DrawSelection();
                return;
            }
            JoinObject = std::move(obj);
            JoinObject->ScaleExtent(View);
            JoinIndex = index;
            JoinLayer = layer;
        }
        JoinMarked = true;
        JoinNode = nodeIdx;
        // A node of the selected object is marked where the edited outline shows it, which can
        // differ from the position found in the file.
        const ScreenPoint s = self && nodeIdx >= 1 && nodeIdx <= EditCount() ? EditPoints[nodeIdx - 1]
                                                                            : WorldPointToScreen(node, View);
        JoinRect = {s.x - 2, s.y - 2, s.x + 2, s.y + 2};
        if (Selected) DrawSelection();
        return;
    }

    // A ring's closing copy of node 1 stands for node 1.
    if (self && SelObject->Kind() == okRegion && nodeIdx > SelObject->NodeCount) nodeIdx = 1;
    // Dragging needs two presses: the first makes a node current, and only a press on the node
    // that is already current sets ToolActive, which NodeMouseMove requires before it moves
    // anything.
    ToolActive = self && nodeIdx == NodeIndex;
    bool loaded = false;
    if (!self) {
        // Must come before SelObject is replaced: FinishNodeEdit saves to SelIndex and SelLayer,
        // which still describe the old object.
        if (Selected && NodeEditing) {
            Selected = false;
            JoinMarked = false;
            FinishNodeEdit();
        }
        std::unique_ptr<TMapObj> obj = LoadSelObject(layer, index);
        if (!obj) {
            Selected = false;
            return;
        }
        SelObject = std::move(obj);
        SelIndex = index;
        SelLayer = layer;
        WindowCanvas().Font = LabelFontOf(static_cast<const TMapLayer&>(*World().MapLayers.Objects(layer)));
        // The extent has to be in world units before SelRect is worked out from Entry.Bounds
        // below.
        SelObject->ScaleExtent(View);
        SelNameRect = NameBoxOf(*SelObject, layer);
        SelRect = BoundsOnScreen(SelObject->Entry.Bounds);
        NodeEditing = NodeToolChosen();
        // Cleared before NodeSelect1Click, which would otherwise write the object just loaded
        // straight back to the map.
        EditsPending = false;
        RefillEditOutline();
        PopupArmed = true;
        NodeSelect1Click();
        loaded = true;
    }
    if (SelObject->Kind() == okRegion && nodeIdx > SelObject->NodeCount) nodeIdx = 1;
    Selected = true;
    NodeIndex = nodeIdx;
    if (loaded) {
        // A newly loaded object gets its highlight from the repaint; one that was already selected
        // has its highlight drawn back directly.
        if (!SelObject->Name.empty()) InvalidateScreenRect(SelNameRect, false);
        InvalidateScreenRect(Inflated(SelRect), true);
    } else {
        DrawSelection();
    }
}

// Handles the rubber band while extending and the dragging of a node. Dragging changes only
// EditPoints; the object itself receives the new position in NodeRelease.
void TMapper::NodeMouseMove(TShiftState shift, int x, int y) {
    if (!Selected || !SelObject) return;
    const ScreenPoint p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    Canvas& c = WindowCanvas();
    auto band = [&](ScreenPoint a, ScreenPoint b) {
        if (a == b) return;
        // Drawn inverted, so drawing the same line a second time removes it. That is why the old
        // end points must be kept until the band has been taken off.
        c.Pen = Pen{clBlack, 1, psSolid, PenMode::NotXor};
        c.MoveTo(a.x, a.y);
        c.LineTo(b.x, b.y);
    };
    if (NodeMode() == nmExtend) {
        // While extending, ToolActive means that a band is on the screen. The first move finds
        // none to remove and only sets the flag.
        if (ToolActive) band(AnchorPt, LastPt);
        else ToolActive = true;
        // With the left button held, each move adds a node and the anchor follows the pointer,
        // giving a freehand line. Without it, only the band to the pointer moves.
        if (shift & ssLeft) {
            LastPt = p;
            if (EditCount() < MaxNodes && ExtendOutline(p)) {
                band(AnchorPt, LastPt);
                if (EditCount() > 1) ShowDistance(true, EditPoints.data(), EditCount(), AnchorPt, LastPt);
            }
            AnchorPt = LastPt;
        } else {
            LastPt = p;
            band(AnchorPt, LastPt);
            ShowDistance(false, EditPoints.data(), EditCount(), AnchorPt, LastPt);
        }
        // The band leaves the shared canvas pen inverting, so it is set back to plain drawing for
        // whoever uses it next.
        c.Pen.Mode = PenMode::Copy;
        update(QRect(0, 0, MapWidth(), MapHeight()));
        return;
    }
    if (NodeMode() != nmSelect || !ToolActive || !(shift & ssLeft)) return;
    if (NodeIndex < 1 || NodeIndex > EditCount()) return;
    DrawSelection();
    int dx = x - LastPt.x, dy = y - LastPt.y;
    const TObjKind kind = SelObject->Kind();
    if (kind == okMarkerScaled) {
        // The box stays square: the corner moves along its diagonal.
        const bool cross = NodeIndex == 2 || NodeIndex == 4;
        // The larger movement decides both. For (10, 3), corner 1 moves by (10, 10), while corners
        // 2 and 4, on the other diagonal, move by (10, -10).
        if (std::abs(dx) > std::abs(dy)) dy = cross ? -dx : dx;
        else dx = cross ? -dy : dy;
    }
    EditPoints[NodeIndex - 1] = Shifted(EditPoints[NodeIndex - 1], dx, dy);
    if (!IsLineKind(*SelObject) && EditCount() >= 5) {
        // A box keeps its right angles: the neighbouring corners follow.
        if (NodeIndex == 5) {
            EditPoints[0] = EditPoints[4];
            NodeIndex = 1;
        }
        // Corners 1 and 2 share an x, as do 3 and 4; corners 2 and 3 share a y, as do 1 and 4. For
        // k = 2, corner 5 - 2 = 3 takes the new y and corner 3 - 2 = 1 the new x. For k = 3,
        // corner 2 takes the y and corner 7 - 3 = 4 the x. Point 5 repeats corner 1.
        const int k = NodeIndex;
        const ScreenPoint cur = EditPoints[k - 1];
        EditPoints[5 - k - 1].y = cur.y;
        EditPoints[(k <= 2 ? 3 - k : 7 - k) - 1].x = cur.x;
        EditPoints[4] = EditPoints[0];
    }
    if (kind == okRegion && NodeIndex == 1 && EditCount() > SelObject->NodeCount) EditPoints.back() = EditPoints[0];
    LastPt = p;
    DrawSelection();
    EditsPending = true;
}

void TMapper::NodeRelease(int, int) {
    ToolActive = false;
    if (NodeMode() != nmSelect || !Selected || !SelObject) return;
    if (NodeIndex < 1 || NodeIndex > EditCount()) return;
    const ScreenPoint at = EditPoints[NodeIndex - 1];
    // A press and release without a move leaves the node exactly where it was, rather than
    // rounding it to the pixel it lies on.
    if (at == WorldPointToScreen(SelObject->GetNode(NodeIndex), View)) return;
    // On the grid the node may land away from the pixel it was dropped on, so the outline is
    // rebuilt from the object between two draws of the highlight.
    if (SnapsToWorldGrid()) {
        // The outline follows the node onto the grid.
        DrawSelection();
        SelObject->SetNode(NodeIndex, SnapWorldPoint(ScreenToWorld(at.x, at.y)));
        RefillEditOutline();
        DrawSelection();
    } else {
        SelObject->SetNode(NodeIndex, ScreenToWorld(at.x, at.y));
    }
    EditsPending = true;
}

// Adds the point to object and outline together and returns false, with neither changed, when the
// node count shows that the object refused it.
bool TMapper::ExtendOutline(ScreenPoint p) {
    // The object refuses a repeat of its last node; the outline must then refuse it too, or
    // a later take-back would remove a real node.
    const int before = SelObject->NodeCount;
    SelObject->AddPoint(ScreenToWorld(p.x, p.y), WindowCanvas(), View);
    if (SelObject->NodeCount == before) return false;
    EditPoints.push_back(p);
    EditsPending = true;
    return true;
}

// --- Keys ---

int TMapper::EditNodeCount() const {
    // A ring's outline ends with a copy of node 1 that is not a node of its own: four nodes give
    // five points, and the result is 4.
    const bool ring = SelObject && SelObject->Kind() == okRegion && EditCount() > SelObject->NodeCount;
    return ring ? EditCount() - 1 : EditCount();
}

void TMapper::DeleteCurrentNode() {
    if (!Selected || !NodeEditing || !SelObject || EditNodeCount() <= 1 || NodeMode() != nmSelect) return;
    if (IsLineKind(*SelObject) && SelObject->NodeCount > 1 && NodeIndex >= 1 && NodeIndex <= SelObject->NodeCount) {
        SelObject->DeleteNode(NodeIndex);
        // For a ring drawn as A B C D A, deleting node 1 leaves B C D A here; the last point is
        // then set to B, which closes the ring again.
        EditPoints.erase(EditPoints.begin() + (NodeIndex - 1));
        // A ring's closing copy follows its first node.
        if (SelObject->Kind() == okRegion && !EditPoints.empty()) {
            if (SelObject->NodeCount == 0) EditPoints.clear();
            else EditPoints.back() = EditPoints[0];
        }
        // The following node inherits the number. Deleting node 5 of 5 leaves no such node, so the
        // current one becomes 4.
        NodeIndex = static_cast<uint16_t>(std::min<int>(NodeIndex, std::max(1, static_cast<int>(SelObject->NodeCount))));
        EditsPending = true;
    }
    DrawSelection();
}

void TMapper::TakeBackExtendPoint() {
    if (!Selected || !SelObject || NodeMode() != nmExtend || EditPoints.empty()) return;
    Canvas& c = WindowCanvas();
    c.Pen = Pen{clBlack, 1, psSolid, PenMode::NotXor};
    auto line = [&](ScreenPoint a, ScreenPoint b) {
        if (a == b) return;
        c.MoveTo(a.x, a.y);
        c.LineTo(b.x, b.y);
    };
    // Order matters: the old band is removed while AnchorPt still matches it, then the last
    // segment, and only then is the point dropped and a band drawn from the new last point. The
    // first point always stays.
    if (ToolActive) line(AnchorPt, LastPt);
    if (EditCount() > 1) {
        // The last segment is part of the highlight; only the points extended so far go.
        line(EditPoints[EditPoints.size() - 2], EditPoints.back());
        EditPoints.pop_back();
        if (SelObject->NodeCount > 1) SelObject->DeleteNode(SelObject->NodeCount);
        AnchorPt = EditPoints.back();
        if (ToolActive) line(AnchorPt, LastPt);
        EditsPending = true;
    }
    c.Pen.Mode = PenMode::Copy;
    update(QRect(0, 0, MapWidth(), MapHeight()));
}

// --- Saving ---

void TMapper::SaveNodeEdits() {
    THistoryStep step(host_.History(), "Node Edits");
    if (!SelObject) return;
    // The stored extent of symbols, labels and markers is in pixels; the window keeps world
    // units for its view.
    const TLongRect world = SelObject->Entry.Bounds;
    // The file gets the entry in its stored form. If writing throws, the world extent is put back
    // and EditsPending stays set, so the edits are still held and can be saved later.
    SelObject->Entry = SelObject->StoredEntry();
    try {
        TMapDatabase db(LayerFile(SelLayer));
        db.UpdateObject(SelIndex, *SelObject, SelObject->Modified);
        db.Close();
    } catch (...) {
        SelObject->Entry.Bounds = world;
        throw;
    }
    // Pixel extents back to world units for the view; other kinds kept theirs.
    SelObject->ScaleExtent(View);
    SelObject->Modified = false;
    EditsPending = false;
    SelRect = BoundsOnScreen(SelObject->Entry.Bounds);
}

void TMapper::FinishNodeEdit() {
    if (!SelObject) return;
    // Repaints the old place before saving, because SaveNodeEdits moves SelRect to the edited
    // bounds, which then need a repaint of their own.
    InvalidateScreenRect(Inflated(SelRect), !EditsPending);
    if (EditsPending) {
        SaveNodeEdits();
        InvalidateScreenRect(Inflated(SelRect), true);
        if (!SelObject->Name.empty()) InvalidateScreenRect(SelNameRect, true);
    }
}

void TMapper::EndNodeEditing() {
    // Taken before the flags are cleared, since it decides whether the window needs a repaint at
    // the end.
    const bool had = Selected || NodeEditing || JoinMarked;
    PopupArmed = false;
    if (Selected) {
        DrawSelection();
        Selected = false;
    }
    if (NodeEditing && SelObject) {
        // Saves while SelObject is still loaded. If that throws, the lines below do not run and
        // the edited object is not released.
        NodeSelect1Click();
        FinishNodeEdit();
    }
    NodeMode() = nmSelect;
    ToolActive = false;
    NodeEditing = false;
    EditPoints.clear();
    JoinMarked = false;
    JoinObject.reset();
    SelObject.reset();
    if (had) InvalidateAll();
    Edit1Click();
}

void TMapper::SelectionViewChanged() {
    if (!Selected || !SelObject) return;
    // Pixel extents back to pixels, then world units again for the new view.
    SelObject->Entry = SelObject->StoredEntry();
    SelObject->ScaleExtent(View);
    SelRect = BoundsOnScreen(SelObject->Entry.Bounds);
    SelNameRect = NameBoxOf(*SelObject, SelLayer);
    // This reads the object, which does not yet know of a node in mid-drag. ZoomAbout refuses to
    // run while ToolActive is set, so zooming cannot lose such a move.
    if (NodeEditing) RefillEditOutline();
    if (JoinMarked) {
        const bool self = JoinIndex == SelIndex && JoinLayer == SelLayer;
        // When the mark lies on the selected object, SelObject is used because it carries the
        // edits; JoinObject is a separately loaded copy.
        const TMapObj* o = self ? SelObject.get() : JoinObject.get();
        if (o) {
            const ScreenPoint s = self && JoinNode >= 1 && JoinNode <= EditCount()
                                      ? EditPoints[JoinNode - 1]
                                      : WorldPointToScreen(o->GetNode(JoinNode), View);
            JoinRect = {s.x - 2, s.y - 2, s.x + 2, s.y + 2};
        }
    }
}

// --- Popup and its commands ---

void TMapper::CreateNodePopup() {
    // Sets the action pointers that UpdateNodePopup uses without testing, so it must run before
    // the menu is first shown.
    nodePopup_ = new QMenu(this);
    auto add = [this](const QString& text, void (TMapper::*cmd)(), const QKeySequence& key = {}) {
        QAction* a = nodePopup_->addAction(text);
        connect(a, &QAction::triggered, this, [this, cmd] {
            // Every command runs inside Guarded, with Edit1Click called after it, so a command
            // added here needs neither of its own.
            Guarded([this, cmd] { (this->*cmd)(); });
            Edit1Click();
        });
        if (!key.isEmpty()) {
            // The keys work while the window has the focus, also with the menu closed.
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        return a;
    };
    nodeSelectAct_ = add("Node Select", &TMapper::NodeSelect1Click);
    saveEditsAct_ = add("Save Edits", &TMapper::SaveEdits1Click);
    insertAct_ = add("Insert", &TMapper::Insert1Click, QKeySequence(Qt::Key_Insert));
    labelPointAct_ = add("Set Label Point", &TMapper::SetLabelPoint1Click);
    nodePopup_->addSeparator();
    breakAct_ = add("Break", &TMapper::Break1Click, QKeySequence(Qt::ALT | Qt::Key_Backspace));
    extendAct_ = add("Extend", &TMapper::Extend1Click);
    joinAct_ = add("Join", &TMapper::Join1Click);
    // The program's own key names.
    insertAct_->setText("Insert\tIns");
    breakAct_->setText("Break\tAlt+BkSp");
}

void TMapper::UpdateNodePopup() {
    if (!SelObject) return;
    // Only lines and regions can be cut in two.
    breakAct_->setVisible(IsLineKind(*SelObject) && CanBreakAt(NodeIndex, EditCount()));
    labelPointAct_->setVisible(!SelObject->Name.empty());
    switch (SelObject->Kind()) {
    case okRegion:
        insertAct_->setVisible(true);
        joinAct_->setVisible(false);
        extendAct_->setVisible(false);
        break;
    case okLine:
        insertAct_->setVisible(true);
        extendAct_->setVisible(true);
        // Object numbers count within a layer, so both number and layer are compared. A line is
        // not offered a join with itself.
        joinAct_->setVisible(JoinMarked && (JoinIndex != SelIndex || JoinLayer != SelLayer));
        break;
    default:
        // Boxes, labels, symbols and markers have no nodes to add or lines to join.
        insertAct_->setVisible(false);
        joinAct_->setVisible(false);
        extendAct_->setVisible(false);
        break;
    }
}

void TMapper::ShowNodePopup(int x, int y) {
    UpdateNodePopup();
    nodePopup_->popup(mapToGlobal(QPoint(x, y)));
}

// Does nothing when no edit is pending, which lets NodeSelect1Click be called freely just to reset
// the mode.
void TMapper::SavePendingEdits() {
    if (!EditsPending || !SelObject) return;
    SelRect = BoundsOnScreen(SelObject->Entry.Bounds);
    SaveNodeEdits();
}

void TMapper::NodeSelect1Click() {
    // Saving comes first: if it throws, the mode and cursor stay as they were.
    SavePendingEdits();
    unsetCursor();
    NodeMode() = nmSelect;
}

// Also ends the selection; FinishNodeEdit then writes the edits and repaints the object without
// its highlight.
void TMapper::SaveEdits1Click() {
    if (!SelObject) return;
    if (Selected) DrawSelection();
    Selected = false;
    JoinMarked = false;
    FinishNodeEdit();
}

void TMapper::Insert1Click() {
    // The Insert key reaches this with the menu closed, so the state is tested here rather than
    // left to the menu.
    if (!Selected || !NodeEditing) return;
    NodeMode() = nmInsert;
    setCursor(Qt::CrossCursor);
}

void TMapper::SetLabelPoint1Click() {
    if (!Selected || !NodeEditing) return;
    unsetCursor();
    NodeMode() = nmLabelPoint;
}

void TMapper::AbandonEdits1Click() {
    if (!Selected || !NodeEditing || !EditsPending || !SelObject) return;
    DrawSelection();
    // Brings back what the map file holds. Edits already written, for instance by
    // NodeSelect1Click, are therefore not undone.
    std::unique_ptr<TMapObj> obj = LoadSelObject(SelLayer, SelIndex);
    if (obj) {
        SelObject = std::move(obj);
        SelObject->ScaleExtent(View);
    }
    RefillEditOutline();
    if (JoinMarked) {
        const bool self = JoinIndex == SelIndex && JoinLayer == SelLayer;
        const int count = self ? EditCount() : JoinObject ? std::max<int>(1, JoinObject->NodeCount) : 1;
        // The reloaded object can have fewer nodes than the edited one. A mark on an added node 6
        // falls back to 5 when the file has five; NodeIndex is limited the same way below.
        JoinNode = static_cast<uint16_t>(std::min<int>(JoinNode, count));
    }
    EditsPending = false;
    NodeIndex = static_cast<uint16_t>(std::clamp<int>(NodeIndex, 1, std::max(1, EditCount())));
    DrawSelection();
}

void TMapper::DropSelectionInLayer(int layer) {
    // Pending edits are written first, while the object and its flags are intact; everything
    // belonging to the layer is dropped after that.
    if (SelObject && SelLayer == layer && NodeEditing && EditsPending) SaveNodeEdits();
    // The mark is tested apart from the selection, because the two can lie in different layers.
    if (JoinMarked && JoinLayer == layer) {
        JoinMarked = false;
        JoinObject.reset();
    }
    if (SelObject && SelLayer == layer) {
        if (Selected) DrawSelection();
        // The rectangle is kept in a local so that the area can be repainted after the object is
        // gone.
        const ScreenRect r = Inflated(SelRect);
        Selected = false;
        NodeEditing = false;
        EditsPending = false;
        EditPoints.clear();
        NodeMode() = nmSelect;
        PopupArmed = false;
        ToolActive = false;
        SelObject.reset();
        InvalidateScreenRect(r, false);
    }
    Edit1Click();
}

} // namespace tsy
