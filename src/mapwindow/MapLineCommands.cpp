// The line commands of the map window: filter, smooth and fractal interpolation, convert,
// break, extend and join, packing a layer and importing a MIF file into the drawing layer.
#include <QRect>
#include <algorithm>
#include <vector>

#include "history/History.h"
#include "lineops/EditOps.h"
#include "lineops/Filter.h"
#include "lineops/Fractal.h"
#include "lineops/Pack.h"
#include "lineops/Smooth.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/Map.h"
#include "mapwindow/MapHost.h"
#include "mapwindow/ToolState.h"
#include "platform/Dialogs.h"
#include "platform/System.h"
#include "platform/qt/ImageCanvas.h"
#include "world/World.h"

namespace tsy {

namespace {

// Three pixels wider on each side: {10, 10, 20, 20} becomes {7, 7, 23, 23}.
ScreenRect Inflated(const ScreenRect& r) { return {r.Left - 3, r.Top - 3, r.Right + 3, r.Bottom + 3}; }

} // namespace

// After the selected object was rewritten: its outline, node numbers and box anew.
void TMapper::ReshapedSelection() {
    if (NodeEditing) RefillEditOutline();
    // Taken after the outline is refilled, so the marks are held to the new node numbers: a mark
    // on node 9 of a line cut to 5 nodes moves to 5. The floor of 1 keeps the clamp's range valid
    // when there are no edit points.
    const int count = std::max(1, EditCount());
    NodeIndex = static_cast<uint16_t>(std::clamp<int>(NodeIndex, 1, count));
    // Object numbers count within one layer, so both number and layer must match before the join
    // mark is taken to lie on this object.
    if (JoinMarked && JoinIndex == SelIndex && JoinLayer == SelLayer)
        JoinNode = static_cast<uint16_t>(std::clamp<int>(JoinNode, 1, count));
    InvalidateScreenRect(Inflated(SelRect), true);
}

// The history step opens first so that the save further down falls inside it. DrawSelection is
// called in pairs around the change; after a failure the second call brings the marks back.
void TMapper::Filter1Click() {
    THistoryStep step(host_.History(), "Filter");
    if (!Selected || !SelObject) return;
    std::string text = "0";
    if (!UI().InputQuery("Enter Filter width", "Filter Width", text)) return;
    // Worked out before the first DrawSelection, so an exception from here leaves no marks to
    // restore.
    const double width2 = FilterWidth2(World(), ParseFilterWidth(text));
    DrawSelection();
    FilterResult r;
    try {
        r = FilterObject(*SelObject, width2);
        if (r.Changed()) SaveNodeEdits();
    } catch (...) {
        DrawSelection();
        throw;
    }
    // A changed object is repainted through its rectangle, which stands in for the second
    // DrawSelection; an unchanged one only gets its marks back.
    if (r.Changed()) ReshapedSelection();
    else DrawSelection();
    UI().MessageDlg(FilterMessage(r), MsgKind::Information, mbOK);
}

void TMapper::Smooth1Click() {
    THistoryStep step(host_.History(), "Smooth");
    if (!Selected || !SelObject) return;
    DrawSelection();
    bool changed = false;
    try {
        changed = SmoothObject(*SelObject);
        if (changed) {
            SelObject->Modified = true;
            SaveNodeEdits();
        }
    } catch (...) {
        DrawSelection();
        throw;
    }
    if (changed) {
        // The old box may be larger than the new one.
        InvalidateScreenRect(Inflated(SelRect), false);
        ReshapedSelection();
    } else {
        DrawSelection();
    }
}

void TMapper::Fractal1Click() {
    // The stretch to interpolate runs between the selected node and the join mark, so both must
    // lie on the same object of the same layer.
    if (!Selected || !SelObject || !NodeEditing || !JoinMarked || JoinIndex != SelIndex || JoinLayer != SelLayer)
        return;
    // A reference, so the proposed points and the dialog's choices stay in FractalSettings after
    // the command.
    TFractalSettings& s = FractalSettings;
    if (!ProposeFractalPoints(s, NodeIndex, JoinNode)) return;
    if (!host_.ExecuteFractalDialog(s)) return;
    // Reaching MaxNodes exactly is still allowed; only a sum above it is refused, before anything
    // is drawn or changed.
    if (s.FractalPoints + SelObject->NodeCount > MaxNodes) {
        Warn(FractalTooManyPointsText);
        return;
    }
    BusyCursor busy;
    DrawSelection();
    // Working copies: the two marks get new numbers only when the outcome is Done, and keep their
    // old ones otherwise.
    int a = NodeIndex, b = JoinNode;
    FractalOutcome outcome = FractalOutcome::Nothing;
    try {
        outcome = FractalInterpolate(*SelObject, a, b, s, FractalSeedFile(), Random());
    } catch (...) {
        DrawSelection();
        throw;
    }
    if (outcome == FractalOutcome::Done) {
        NodeIndex = static_cast<uint16_t>(a);
        JoinNode = static_cast<uint16_t>(b);
        RefillEditOutline();
        // Nothing is written to the layer here; the new points wait as a pending node edit.
        EditsPending = true;
    }
    DrawSelection();
}

void TMapper::ConvertSelection(TObjKind target) {
    THistoryStep step(host_.History(), "Convert");
    if (!Selected || !SelObject || !CanConvert(SelObject->Kind(), target)) return;
    DrawSelection();
    std::unique_ptr<TMapObj> obj;
    try {
        obj = ConvertInLayer(LayerFile(SelLayer), SelIndex, *SelObject, target, View);
    } catch (...) {
        DrawSelection();
        throw;
    }
    // No object back means nothing was converted, so the selection stays as it was.
    if (!obj) {
        DrawSelection();
        return;
    }
    if (!NodeEditing) InvalidateScreenRect(Inflated(SelRect), false);
    SelObject = std::move(obj);
    // The converted object took every edit made before.
    EditsPending = false;
    // Must follow the exchange of SelObject, since the outline and the node count are now those of
    // the converted object.
    if (NodeEditing) {
        RefillEditOutline();
        NodeIndex = static_cast<uint16_t>(std::clamp<int>(NodeIndex, 1, std::max(1, EditCount())));
    }
    DrawSelection();
}

void TMapper::ToLineClick() { ConvertSelection(okLine); }
void TMapper::ToPolygonClick() { ConvertSelection(okRegion); }

void TMapper::Break1Click() {
    THistoryStep step(host_.History(), "Break");
    if (!Selected || !NodeEditing || !SelObject || !CanBreakAt(NodeIndex, EditCount())) return;
    if (SelObject->Kind() != okLine && SelObject->Kind() != okRegion) return;
    DrawSelection();
    uint16_t added = 0;
    try {
        added = BreakAtNode(SelObject, NodeIndex, LayerFile(SelLayer), SelIndex, View);
    } catch (...) {
        // The outline is built anew from the object before the marks return, as the break may have
        // touched it before failing.
        RefillEditOutline();
        DrawSelection();
        throw;
    }
    if (added == 0) {
        // A full layer has no room for the second piece; the line stays whole.
        RefillEditOutline();
        DrawSelection();
        return;
    }
    // Node numbers from before the break need not fit the remaining piece, so both marks are given
    // up before node editing ends and the node tool is started again.
    Selected = false;
    JoinMarked = false;
    EditsPending = true;
    FinishNodeEdit();
    NodeSelect1Click();
}

void TMapper::Extend1Click() {
    if (!Selected || !NodeEditing || !SelObject || SelObject->Kind() != okLine || EditPoints.empty()) return;
    DrawSelection();
    const int count = EditCount();
    // Nodes are numbered from 1, so slot 0 stays unused and outline[n] is node n.
    std::vector<ScreenPoint> outline(count + 1);
    std::copy(EditPoints.begin(), EditPoints.end(), outline.begin() + 1);
    ScreenPoint anchor;
    const bool atEnd = PrepareExtend(*SelObject, NodeIndex, outline.data(), count, anchor);
    EditPoints.assign(outline.begin() + 1, outline.end());
    // Extending from the first node turns the line round, and node n becomes count + 1 - n: of 5
    // nodes, 1 becomes 5 and 4 becomes 2. The turned line differs from the stored one, hence the
    // pending edit.
    if (!atEnd) {
        // The same nodes stay marked under their new numbers.
        NodeIndex = static_cast<uint16_t>(count + 1 - NodeIndex);
        if (JoinMarked && JoinIndex == SelIndex && JoinLayer == SelLayer)
            JoinNode = static_cast<uint16_t>(std::clamp(count + 1 - JoinNode, 1, count));
        EditsPending = true;
    }
    if (tools::ToolVar) tools::ToolVar->ExtendAtEnd = atEnd;
    // Both points start at the anchor, so the new segment begins with no length.
    AnchorPt = anchor;
    LastPt = anchor;
    ToolActive = false;
    NodeMode() = nmExtend;
    DrawSelection();
}

void TMapper::Join1Click() {
    THistoryStep step(host_.History(), "Join");
    if (!Selected || !NodeEditing || !SelObject || SelObject->Kind() != okLine || !JoinMarked || !JoinObject)
        return;
    if (JoinIndex == SelIndex && JoinLayer == SelLayer) return;
    if (!JoinPoints(*SelObject, NodeIndex, EditCount(), *JoinObject, JoinNode)) return;
    // Set until the join is stored: should StoreJoin throw, the lengthened line still counts as
    // unsaved.
    EditsPending = true;
    DrawSelection();
    // Both old rectangles are taken now, because SelRect is overwritten and JoinObject released
    // before the repaint.
    const ScreenRect oldRect = Inflated(SelRect);
    const ScreenRect joinRect = Inflated(BoundsOnScreen(JoinObject->Entry.Bounds));
    StoreJoin(LayerFile(SelLayer), SelIndex, *SelObject, LayerFile(JoinLayer), JoinIndex);
    SelObject->Modified = false;
    EditsPending = false;
    SelRect = BoundsOnScreen(SelObject->Entry.Bounds);
    Selected = false;
    JoinMarked = false;
    JoinObject.reset();
    InvalidateScreenRect(oldRect, false);
    InvalidateScreenRect(joinRect, false);
    InvalidateScreenRect(Inflated(SelRect), true);
}

void TMapper::Pack1Click() {
    const Tworld& world = World();
    std::vector<std::string> entries;
    std::vector<int> layers;
    for (int i = 0; i < world.MapLayers.Count(); ++i) {
        if (world.MapLayers.Objects(i)->Kind != lkMap) continue;
        entries.push_back(world.MapLayers.Strings(i));
        // Layers of other kinds are skipped, so a row of the chooser is not a layer index: with a
        // map, an image and a map, layers holds 0 and 2, and row 1 means layer 2.
        layers.push_back(i);
    }
    const int k = host_.ChooseFromList("Choose LAYER", "Select layer to pack", entries, entries.empty() ? -1 : 0);
    if (k < 0 || k >= static_cast<int>(layers.size())) return;
    const int layer = layers[k];
    const std::string file = world.MapLayers.Strings(layer);
    THistory* history = host_.History();
    if (history && history->HasStepsOf(file) &&
        UI().MessageDlg("Packing " + files::FileName(file) + " clears the Undo and Redo steps of this layer. Pack it?",
                        MsgKind::Confirmation, mbYes | mbNo) != ModalResult::Yes)
        return;
    // Packing renumbers the layer's objects: selections in it go first, their edits saved.
    DropSelectionInLayer(layer);
    host_.DropSelectionsInLayer(layer);
    PackLayer(file);
    // Only after packing has succeeded; if PackLayer throws, the layer's steps are kept.
    if (history) history->ForgetLayer(file);
}

} // namespace tsy
