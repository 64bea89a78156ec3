// The end of a gesture: a new object from the gesture's points and the current style, drawn at
// once and appended to the drawing layer; a dragged selection committed; a measured path
// cleared.
#include <QWidget>
#include <algorithm>

#include "history/History.h"
#include "mapstore/Geometry.h"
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

// The drawing layer when the world has one that holds map objects.
const TMapLayer* DrawingMapLayer(const Tworld& world) {
    const int d = world.DrawingLayer;
    if (d < 0 || d >= world.MapLayers.Count()) return nullptr;
    const TLayer* l = world.MapLayers.Objects(d);
    return l && l->Kind == lkMap ? static_cast<const TMapLayer*>(l) : nullptr;
}

ScreenRect ScreenBounds(const TLongRect& b, const TViewTransform& view) {
    const ScreenPoint tl = WorldToScreen(b.Left - view.OriginX, b.Top - view.OriginY, view);
    const ScreenPoint br = WorldToScreen(b.Right - view.OriginX, b.Bottom - view.OriginY, view);
    return {tl.x, tl.y, br.x, br.y};
}

} // namespace

bool TMapper::AskObjectName(TMapObj& obj) {
    std::string name = obj.Name.substr(0, MaxNameLength);
    if (!UI().InputQuery("Edit Object Name", "Object Name", name, static_cast<int>(MaxNameLength))) return false;
    obj.Name = name.substr(0, MaxNameLength);
    return true;
}

void TMapper::EndTool() {
    if (!ToolActive) return;
    // A prompt below takes the activation from the window, whose deactivation would end the
    // gesture a second time.
    ToolActive = false;
    TToolVar* tv = tools::ToolVar.get();
    const TToolCode tool = tools::Tool;
    // However it ends, also by an error of the layer file, the gesture is over.
    struct Over {
        TMapper& m;
        TToolVar* tv;
        bool clearPoints;
        ~Over() {
            m.ToolActive = false;
            m.WindowCanvas().Pen.Mode = PenMode::Copy;
            if (clearPoints && tv) tv->Count = 0;
        }
    } over{*this, tv, tool == tcLine || tool == tcPolygon || tool == tcDistance};
    WindowCanvas().Pen.Mode = PenMode::Copy;

    switch (tool) {
    case tcSymbol: CreateObject(std::make_unique<TMapSymbol>(), &AnchorPt, 1, true); break;
    case tcMarker:
        if (CurrentStyle.MarkerScaled) CreateObject(std::make_unique<TMapMarkerScaled>(), &AnchorPt, 1, true);
        else CreateObject(std::make_unique<TMapMarker>(), &AnchorPt, 1, true);
        break;
    case tcLabel: {
        if (!DrawingMapLayer(World())) {
            Beep();
            break;
        }
        std::string text;
        if (!UI().InputQuery("Label entry", "Enter label text", text, 255)) break;
        auto label = std::make_unique<TMapLabel>();
        label->Name = text.substr(0, MaxNameLength);
        // The label's text is its name: no name prompt.
        CreateObject(std::move(label), &AnchorPt, 1, false);
        break;
    }
    case tcRectangle: {
        DrawBox(AnchorPt, LastPt);
        if (SnapsPoints()) {
            int x = LastPt.x, y = LastPt.y;
            SnapDrawingPoint(x, y);
            LastPt = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        }
        const int16_t x1 = std::min(AnchorPt.x, LastPt.x), x2 = std::max(AnchorPt.x, LastPt.x);
        const int16_t y1 = std::min(AnchorPt.y, LastPt.y), y2 = std::max(AnchorPt.y, LastPt.y);
        if ((x2 - x1) + (y2 - y1) < 4) break;
        const ScreenPoint corners[2] = {{x1, y1}, {x2, y2}};
        CreateObject(std::make_unique<TMapRect>(), corners, 2, true);
        break;
    }
    case tcLine:
    case tcPolygon:
    case tcDistance: {
        SetCapture(false);
        DrawBand(AnchorPt, LastPt);
        const int count = tv ? tv->Count : 0;
        if (count >= 2) RemovePath();
        WindowCanvas().Pen.Mode = PenMode::Copy;
        if (count >= 2 && tool == tcLine) CreateObject(std::make_unique<TMapLine>(), tv->Points() + 1, count, true);
        if (count >= 2 && tool == tcPolygon) CreateObject(std::make_unique<TMapRegion>(), tv->Points() + 1, count, true);
        if (tv) tv->Count = 0;
        ShowZoom();
        break;
    }
    case tcSelect: CommitMove(); break;
    case tcZoomIn:
    case tcZoomOut: DrawBox(AnchorPt, LastPt); break; // cancelled: the release zooms no more
    default: break; // centre and node do their work on release
    }
}

void TMapper::RemovePath() {
    const TToolVar* tv = tools::ToolVar.get();
    if (!tv) return;
    // Segment by segment, as the path was drawn, so that every pixel flips back.
    for (int i = 2; i <= tv->Count; ++i) DrawBand(tv->Points()[i - 1], tv->Points()[i]);
}

void TMapper::CreateObject(std::unique_ptr<TMapObj> obj, const ScreenPoint* points, int count, bool askName) {
    THistoryStep step(host_.History(), "Create");
    const TMapLayer* layer = DrawingMapLayer(World());
    if (!layer) {
        // Nothing is written outside the world's layers.
        Beep();
        return;
    }
    const std::string file = World().MapLayers.Strings(World().DrawingLayer);
    Canvas& c = WindowCanvas();
    obj->TakeCurrentStyle(View);
    // Snapped points go on the grid exactly, not to the nearest world unit of their pixel.
    for (int i = 0; i < count; ++i) obj->AddPoint(SnapWorldPoint(ScreenToWorld(points[i].x, points[i].y)), c, View);
    if (askName && host_.NameObjectsOnCreate()) AskObjectName(*obj);
    c.Pen.Mode = PenMode::Copy;
    obj->Draw(c, View, false, layer->AutoLabel, LabelFontOf(*layer));
    update();
    TMapDatabase db(file);
    db.AddObject(*obj);
    db.Close();
}

void TMapper::CommitMove() {
    THistoryStep step(host_.History(), "Move");
    if (!Selected || !SelObject) return;
    DrawSelection();
    TObjEntry& e = SelObject->Entry;
    const ScreenRect r0 = ScreenBounds(e.Bounds, View);
    // Back from the screen the corner would land up to half a pixel away: no move, no change.
    if (SelRect.Left == r0.Left && SelRect.Top == r0.Top) {
        DrawSelection();
        return;
    }
    const TLongPoint to = ScreenToWorld(SelRect.Left, SelRect.Top);
    const int32_t dx = to.X - e.Bounds.Left, dy = to.Y - e.Bounds.Top;
    e.Anchor.X += dx;
    e.Anchor.Y += dy;
    e.Bounds = {e.Bounds.Left + dx, e.Bounds.Top + dy, e.Bounds.Right + dx, e.Bounds.Bottom + dy};
    {
        // Points of lines and regions are relative to the anchor: the entry alone moves them.
        TMapDatabase db(World().MapLayers.Strings(SelLayer));
        db.WriteEntry(SelIndex, SelObject->StoredEntry());
        db.Dirty = true;
        db.Close();
    }
    tsy::InvalidateScreenRect(r0, *this, false);
    if (!SelObject->Name.empty()) {
        tsy::InvalidateScreenRect(SelNameRect, *this, false);
        const int mx = SelRect.Left - r0.Left, my = SelRect.Top - r0.Top;
        SelNameRect = {SelNameRect.Left + mx, SelNameRect.Top + my, SelNameRect.Right + mx, SelNameRect.Bottom + my};
        tsy::InvalidateScreenRect(SelNameRect, *this, false);
    }
    tsy::InvalidateScreenRect(SelRect, *this, true);
}

} // namespace tsy
