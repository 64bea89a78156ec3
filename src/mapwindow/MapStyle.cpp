// The selected object restyled with the current style, as the style palette changes it.
#include <memory>

#include "history/History.h"
#include "mapstore/Geometry.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/Map.h"
#include "mapwindow/MapHost.h"
#include "platform/qt/ImageCanvas.h"
#include "world/World.h"

namespace tsy {

namespace {

// The part of an object's data record whose length a new style can change: a label's face
// name, a custom marker's icon file. Equal values mean the record keeps its length.
size_t StyleTextLength(const TMapObj& obj) {
    switch (obj.Kind()) {
    case okLabel:
        return static_cast<const TMapLabel&>(obj).FontName.size() + 1;
    case okMarker:
    case okMarkerScaled: {
        const auto& m = static_cast<const TMapMarker&>(obj);
        return m.LibIndex == CustomIconLib ? m.IconFile.size() + 1 : 0;
    }
    default:
        return 0;
    }
}

ScreenRect ScreenBounds(const TLongRect& b, const TViewTransform& view) {
    const ScreenPoint tl = WorldToScreen(b.Left - view.OriginX, b.Top - view.OriginY, view);
    const ScreenPoint br = WorldToScreen(b.Right - view.OriginX, b.Bottom - view.OriginY, view);
    return {tl.x, tl.y, br.x, br.y};
}

// The screen rectangle of a restyled symbol, label or marker; other objects keep theirs.
ScreenRect RestyledRect(const TMapObj& obj, const ScreenRect& r, const TViewTransform& view, Canvas& canvas) {
    if (obj.Kind() == okMarker) {
        // The new style gave it the icon's box in pixels about the anchor.
        const TObjEntry& e = obj.Entry;
        const int hw = e.Bounds.Right - e.Anchor.X, hh = e.Bounds.Bottom - e.Anchor.Y;
        const ScreenPoint a = WorldPointToScreen(e.Anchor, view);
        return {a.x - hw, a.y - hh, a.x + hw, a.y + hh};
    }
    if (obj.Kind() == okSymbol) {
        const int s = static_cast<const TMapSymbol&>(obj).Size;
        const ScreenPoint a = WorldPointToScreen(obj.Entry.Anchor, view);
        return {a.x - s, a.y - s, a.x + s, a.y + s};
    }
    if (obj.Kind() == okLabel) {
        const auto& label = static_cast<const TMapLabel&>(obj);
        const Font keep = canvas.Font;
        canvas.Font.Name = label.FontName;
        canvas.Font.Size = label.FontSize;
        canvas.Font.Style = label.FontStyle;
        canvas.Font.Color = label.FontColor;
        const ScreenRect fitted{r.Left, r.Top, r.Left + canvas.TextWidth(label.Name),
                                r.Top + canvas.TextHeight(label.Name)};
        canvas.Font = keep;
        return fitted;
    }
    return r;
}

} // namespace

void TMapper::ApplyCurrentStyle() {
    THistoryStep step(host_.History(), "Restyle");
    if (!Selected || !SelObject) return;
    const Tworld& world = World();
    if (SelLayer < 0 || SelLayer >= world.MapLayers.Count()) return;
    // A marker changing kind is read back from the file, which must hold its edits by then.
    SavePendingEdits();
    const size_t textBefore = StyleTextLength(*SelObject);
    SelObject->TakeCurrentStyle(View);
    const bool named = !SelObject->Name.empty();

    TMapDatabase db(world.MapLayers.Strings(SelLayer));
    const TObjKind kind = SelObject->Kind();
    const bool toScaled = kind == okMarker && CurrentStyle.MarkerScaled;
    const bool toPlain = kind == okMarkerScaled && !CurrentStyle.MarkerScaled;
    if (toScaled || toPlain) {
        // Both marker kinds share one record layout, so only the entry changes.
        std::unique_ptr<TMapObj> other = CreateByKind(toScaled ? okMarkerScaled : okMarker);
        other->Entry = SelObject->Entry;
        other->Entry.Kind = toScaled ? okMarkerScaled : okMarker;
        // The name sits where the new kind puts it.
        other->TakeCurrentStyle(View);
        other->AddPoint(SelObject->Entry.Anchor, WindowCanvas(), View);
        db.WriteEntry(SelIndex, other->Entry);
        db.Dirty = true;
        SelObject.reset();
        std::unique_ptr<TMapObj> reloaded;
        db.LoadObject(SelIndex, reloaded);
        db.Close();
        if (named) tsy::InvalidateScreenRect(SelNameRect, *this, false);
        if (!reloaded) {
            // The entry is gone; nothing is left to show as selected.
            Selected = false;
            tsy::InvalidateScreenRect(SelRect, *this, true);
            return;
        }
        SelObject = std::move(reloaded);
        SelObject->ScaleExtent(View);
        tsy::InvalidateScreenRect(SelRect, *this, false);
        SelRect = ScreenBounds(SelObject->Entry.Bounds, View);
        SelNameRect = NameRect(SelObject->Entry, SelNameRect.Width(), SelNameRect.Height(), View);
    } else {
        // A symbol's size and a label's font decide how much of the screen they cover; the
        // stored extent, the highlight and the repaint follow the new style.
        const ScreenRect fitted = RestyledRect(*SelObject, SelRect, View, WindowCanvas());
        if (fitted != SelRect) {
            tsy::InvalidateScreenRect(SelRect, *this, false);
            SelRect = fitted;
        }
        SetPixelExtent(SelRect, SelObject->Entry);
        const bool append = StyleTextLength(*SelObject) != textBefore;
        db.UpdateObject(SelIndex, *SelObject, append);
        db.Close();
        // Back to world units for the view, keeping the record's position: it may have moved
        // to the end of the file, and a later rewrite in place must not land on the old room.
        SelObject->ScaleExtent(View);
    }
    if (named) tsy::InvalidateScreenRect(SelNameRect, *this, false);
    tsy::InvalidateScreenRect(SelRect, *this, true);
}

} // namespace tsy
