/*
 * Rebuilds lines and regions node by node, and writes some of the results to layer files.
 * Converting, breaking and joining read absolute nodes with GetNode and feed them through Add,
 * numbered from 1. JoinPoints works in memory, and StoreJoin then writes its result. BreakAtNode
 * writes the new piece itself but leaves the shortened line for its caller to save.
 */
#include "lineops/EditOps.h"

#include <algorithm>

#include "mapstore/MapDatabase.h"
#include "platform/Dialogs.h"
#include "platform/RecordingCanvas.h"

namespace tsy {

namespace {

bool IsLine(const TMapObj& o) {
    return o.Kind() == okLine || o.Kind() == okRegion;
}

// Lines take their points with AddPoint, which needs a surface only for labels.
void Add(TMapObj& obj, TLongPoint p, const TViewTransform& view) {
    RecordingCanvas unused;
    obj.AddPoint(p, unused, view);
}

} // namespace

bool CanConvert(TObjKind from, TObjKind to) {
    // Labels and symbols fail both tests, and so does a conversion to the same kind.
    const bool common = from == okRect || from == okMarker || from == okMarkerScaled;
    if (to == okLine) return common || from == okRegion;
    if (to == okRegion) return common || from == okLine;
    return false;
}

std::unique_ptr<TMapObj> ConvertedObject(const TMapObj& src, TObjKind target, const TViewTransform& view) {
    if (!CanConvert(src.Kind(), target)) return nullptr;
    std::unique_ptr<TMapObj> obj = CreateByKind(target);
    auto& line = static_cast<TMapLine&>(*obj);
    line.Entry = src.Entry;
    // The copied entry still carries src's kind, so this has to follow the copy.
    line.Entry.Kind = target;
    // The name travels with the object like its links do.
    line.Name = src.Name;
    line.TakeCurrentStyle(view);
    line.Normalized = false;
    line.NodeCount = 0;
    if (IsLine(src)) {
        // Has to come after TakeCurrentStyle, whose pen it replaces.
        line.Pen = static_cast<const TMapLine&>(src).Pen;
        for (int i = 1; i <= src.NodeCount; ++i)
            Add(line, src.GetNode(i), view);
    } else if (src.Kind() == okRect) {
        line.Pen = static_cast<const TMapRect&>(src).Pen;
        for (int i = 1; i <= 5; ++i)
            Add(line, src.GetNode(i), view);
    } else { // markers keep the current pen and become one point at the anchor
        for (int i = 1; i <= 5; ++i)
            Add(line, src.GetNode(1), view);
    }
    return obj;
}

bool ConvertAppends(const TMapObj& src, TObjKind target) {
    // Only a region turned into a line writes a record no larger than the old one.
    return !(src.Kind() == okRegion && target == okLine);
}

std::unique_ptr<TMapObj> ConvertInLayer(const std::string& layerFile, uint16_t n, const TMapObj& src,
                                        TObjKind target, const TViewTransform& view) {
    std::unique_ptr<TMapObj> obj = ConvertedObject(src, target, view);
    if (!obj) return nullptr;
    TMapDatabase db(layerFile);
    db.UpdateObject(n, *obj, ConvertAppends(src, target));
    db.Close();
    return obj;
}

// With 5 points, nodes 3 and 4 qualify, which leaves both pieces at least two points. BreakAtNode
// itself accepts the wider range 2..NodeCount.
bool CanBreakAt(int k, int count) {
    return 2 < k && k < count;
}

uint16_t BreakAtNode(std::unique_ptr<TMapObj>& sel, int k, const std::string& layerFile, uint16_t n,
                     const TViewTransform& view) {
    if (!sel || !IsLine(*sel) || k < 2 || k > sel->NodeCount) return 0;
    // sel now owns a different object, so src may be bound only after this.
    if (sel->Kind() == okRegion) sel = ConvertInLayer(layerFile, n, *sel, okLine, view);

    auto& src = static_cast<TMapLine&>(*sel);
    auto piece = std::make_unique<TMapLine>();
    piece->Pen = src.Pen;
    piece->Entry.Level = src.Entry.Level;
    piece->Entry.GMOnly = src.Entry.GMOnly;
    // Node k opens the new piece: with 6 nodes and k = 4 it takes 4, 5 and 6, and sel keeps 1 to
    // 3.
    for (int i = k; i <= src.NodeCount; ++i)
        Add(*piece, src.GetNode(i), view);

    TMapDatabase db(layerFile);
    const uint16_t added = db.AddObject(*piece);
    db.Close();
    // With a full index the second piece has nowhere to go; cutting would lose it.
    if (added == 0) return 0;
    // Lowering the count is the whole cut. It waits until the piece above has been copied from
    // these nodes and stored.
    src.NodeCount = static_cast<int16_t>(k - 1);
    src.Modified = true;
    return added;
}

// Element 0 is unused, so the array holds count + 1 elements. With 5 points, 1 swaps with 5 and 2
// with 4, and the middle one stays.
void ReverseOutline(ScreenPoint* points, int count) {
    for (int i = 1; i <= count / 2; ++i)
        std::swap(points[i], points[count + 1 - i]);
}

void ReversePoints(TMapObj& obj) {
    if (!IsLine(obj)) return;
    auto& line = static_cast<TMapLine&>(obj);
    const int n = line.NodeCount;
    line.Points.Reserve(n + 1);
    for (int i = 1; i <= n / 2; ++i)
        std::swap(line.Points[i], line.Points[n + 1 - i]);
}

bool PrepareExtend(TMapObj& obj, int k, ScreenPoint* outline, int count, ScreenPoint& anchor) {
    // Of 5 points node 3 counts as the end (2 < 3); of 4 points node 2 counts as the start.
    const bool atEnd = count - k < k;
    if (atEnd) {
        anchor = outline[count];
    } else {
        // Read before the reversal, which moves this point to outline[count]. Either way the
        // anchor ends up last, where AddPoint appends.
        anchor = outline[1];
        ReverseOutline(outline, count);
        ReversePoints(obj);
    }
    return atEnd;
}

bool JoinPoints(TMapObj& a, int nodeA, int countA, const TMapObj& b, int nodeB) {
    if (!IsLine(a)) return false;
    const int n = a.NodeCount;
    const int m = b.NodeCount;
    if (n + m > MaxNodes) {
        Warn(JoinTooBigText);
        return false;
    }
    // Brings a's marked end last, where Add continues. With 10 points node 2 reverses (8 > 2),
    // while node 5, an exact tie, does not; PrepareExtend treats that tie the other way.
    if (countA - nodeA > nodeA) ReversePoints(a);
    const TViewTransform view;
    // b is read starting from its marked end: of 6 points, node 2 gives 1..6 and node 5 gives
    // 6..1.
    if (m - nodeB > nodeB) {
        for (int i = 1; i <= m; ++i)
            Add(a, b.GetNode(i), view);
    } else {
        for (int i = m; i >= 1; --i)
            Add(a, b.GetNode(i), view);
    }
    a.Modified = true;
    return true;
}

void StoreJoin(const std::string& aLayer, uint16_t aIndex, TMapObj& a, const std::string& bLayer,
               uint16_t bIndex) {
    {
        // The inner block finishes with this store before bLayer is opened, as both may name the
        // same file. The joined record has grown, hence the append.
        TMapDatabase db(aLayer);
        db.UpdateObject(aIndex, a, true);
        db.Close();
    }
    TMapDatabase db(bLayer);
    db.DeleteObject(bIndex);
    db.Close();
}

} // namespace tsy
