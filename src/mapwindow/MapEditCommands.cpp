// The Edit menu of the map window: cut, copy and paste through the shared object clipboard,
// the map as a bitmap on the system clipboard, bring to front, the game-master flag and the
// object's name; the menu's enabling; the items not yet implemented.
#include <QAction>
#include <QMenu>
#include <algorithm>

#include "history/History.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/Map.h"
#include "mapwindow/MapHost.h"
#include "platform/Dialogs.h"
#include "platform/System.h"
#include "platform/qt/Application.h"
#include "platform/qt/ImageCanvas.h"
#include "platform/qt/QtServices.h"
#include "world/World.h"

namespace tsy {

namespace {

// Widens the box by 3 pixels on each side, so that a repaint also takes in what is drawn just
// outside it: {10, 20, 50, 40} becomes {7, 17, 53, 43}.
ScreenRect Inflated(const ScreenRect& r) { return {r.Left - 3, r.Top - 3, r.Right + 3, r.Bottom + 3}; }

bool Among(TObjKind k, std::initializer_list<TObjKind> kinds) {
    return std::find(kinds.begin(), kinds.end(), k) != kinds.end();
}

} // namespace

// Needs the Edit, View and Layer menus, drawingGridAct_ and importAct_ to exist already. The
// closing Edit1Click uses nearly every action made here, so a new item whose enabling it sets has
// to be created above that call.
void TMapper::CreateCommandMenus() {
    QMenu* e = editMenu_;
    // Each item made here refreshes the menu state after its command. A shortcut works without the
    // menu being opened, and Qt ignores the shortcut of a disabled action, so after Ctrl+C the
    // Paste item has to be enabled at once for Ctrl+V to work.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, void (TMapper::*command)(),
                       const QKeySequence& key = {}) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, command] {
            Guarded([this, command] { (this->*command)(); });
            Edit1Click();
        });
        return a;
    };
    CreateUndoItems(e);
    abandonAct_ = item(e, "AbandonEdits1", "Abandon Edits", &TMapper::AbandonEdits1Click);
    e->addSeparator();
    cutAct_ = item(e, "Cut1", "Cu&t", &TMapper::Cut1Click, QKeySequence("Ctrl+X"));
    copyAct_ = item(e, "Copy1", "&Copy", &TMapper::Copy1Click, QKeySequence("Ctrl+C"));
    pasteAct_ = item(e, "Paste1", "&Paste", &TMapper::Paste1Click, QKeySequence("Ctrl+V"));
    e->addSeparator();
    gmOnlyAct_ = item(e, "GMonlytoggle1", "&GM only toggle", &TMapper::GMOnlyToggle1Click, QKeySequence("Ctrl+G"));
    copyBitmapAct_ = item(e, "CopyBitmap1", "Copy &Bitmap", &TMapper::CopyBitmap1Click);
    copyBitmapAct_->setStatusTip("Copies bitmap to clipboard");
    copyBitmapAct_->setToolTip("Copies bitmap to clipboard");
    e->setToolTipsVisible(true); // only items with a hint show a tip
    bringToFrontAct_ = item(e, "BringtoFront1", "Bring to F&ront", &TMapper::BringToFront1Click);
    e->addSeparator();
    // The link items go in before this one.
    editNameAct_ = item(e, "EditObjectName1", "Edit Object &Name...", &TMapper::EditObjectName1Click);
    e->addSeparator();
    filterAct_ = item(e, "Filter1", "&Filter...", &TMapper::Filter1Click);
    interpolateMenu_ = e->addMenu("&Interpolate");
    interpolateMenu_->menuAction()->setObjectName("Interpolate1");
    smoothAct_ = item(interpolateMenu_, "Smooth1", "Smooth...", &TMapper::Smooth1Click);
    fractalAct_ = item(interpolateMenu_, "Fractal1", "Fractal...", &TMapper::Fractal1Click);
    toLineAct_ = item(e, "ToLine", "Convert to &Line", &TMapper::ToLineClick);
    toPolygonAct_ = item(e, "ToPolygon", "Convert to &Polygon", &TMapper::ToPolygonClick);
    // The selection can change between two openings without any menu command, so the state is
    // worked out again each time the menu is about to show.
    connect(e, &QMenu::aboutToShow, this, [this] { Edit1Click(); });
    // The link items stand just before Edit Object Name, whenever they were made.
    for (QAction* a : e->actions())
        if (a->objectName() == "AddLink1" || a->objectName() == "DeleteLink1") e->insertAction(editNameAct_, a);

    // View and Layer items.
    QAction* changeView = new QAction("&Change View", viewMenu_);
    changeView->setObjectName("ChangeView1");
    viewMenu_->insertAction(drawingGridAct_, changeView);
    connect(changeView, &QAction::triggered, this, [this] { Guarded([this] { NotYetImplemented(); }); });
    importAct_->setObjectName("Import1");
    connect(importAct_, &QAction::triggered, this, [this] { Guarded([this] { Import1Click(); }); });
    item(layerMenu_, "Export1", "&Export...", &TMapper::Export1Click);
    item(layerMenu_, "Rescale1", "&Rescale...", &TMapper::Rescale1Click);
    item(layerMenu_, "Pack1", "&Pack...", &TMapper::Pack1Click);

    CreateNodePopup();
    Edit1Click();
}

// Sets the enabling from the selection, the join mark and the clipboard alone and changes none of
// them, so it can be called at any time once the menus exist.
void TMapper::Edit1Click() {
    UpdateUndoItems();
    abandonAct_->setEnabled(Selected && NodeEditing && EditsPending);
    for (QAction* a : {editNameAct_, filterAct_, interpolateMenu_->menuAction(), cutAct_, copyAct_})
        a->setEnabled(Selected);
    smoothAct_->setEnabled(Selected);
    // The join mark has to lie on the selected object itself, matched by both index and layer:
    // index 4 in another layer is a different object.
    fractalAct_->setEnabled(JoinMarked && JoinIndex == SelIndex && JoinLayer == SelLayer);
    pasteAct_->setEnabled(host_.ClipObject() != nullptr);
    const bool obj = Selected && SelObject;
    const TObjKind k = obj ? SelObject->Kind() : okSymbol;
    // A region can only become a line and a line only a polygon, while rectangles and both marker
    // kinds offer either. The okSymbol used when nothing is selected is in neither list.
    toLineAct_->setEnabled(obj && Among(k, {okRect, okRegion, okMarker, okMarkerScaled}));
    toPolygonAct_->setEnabled(obj && Among(k, {okRect, okLine, okMarker, okMarkerScaled}));
    // These stay enabled without a selection: the bitmap needs none, and the other two commands
    // return by themselves when there is nothing to work on.
    for (QAction* a : {gmOnlyAct_, copyBitmapAct_, bringToFrontAct_}) a->setEnabled(true);
}

void TMapper::RepaintSelection() {
    if (SelObject && !SelObject->Name.empty()) InvalidateScreenRect(SelNameRect, false);
    InvalidateScreenRect(Inflated(SelRect), true);
}

void TMapper::Cut1Click() {
    THistoryStep step(host_.History(), "Cut");
    // With the node tool chosen, Cut only copies, and the object stays in its layer.
    if (NodeToolChosen()) {
        Copy1Click();
        return;
    }
    if (!Selected || !SelObject) return;
    DrawSelection();
    // A reference to the host's own pointer, so whatever is stored through it is what Paste1Click
    // later finds.
    std::unique_ptr<TMapObj>& clip = host_.ClipObject();
    clip.reset();
    {
        TMapDatabase db(LayerFile(SelLayer));
        // Read before the deletion, while SelIndex still names this object in the file.
        if (!db.LoadObject(SelIndex, clip)) clip.reset();
        db.DeleteObject(SelIndex);
        db.Close();
    }
    host_.ClipObjectLayer() = LayerFile(SelLayer);
    Selected = false;
    // A mark left on the deleted object would later be compared by an index that no longer stands
    // for it.
    if (JoinMarked && JoinIndex == SelIndex && JoinLayer == SelLayer) JoinMarked = false;
    // SelObject outlives the selection flag here, and its name decides whether the name's
    // rectangle is repainted too.
    RepaintSelection();
}

// The clipboard is emptied first, so copying with nothing selected leaves it empty. With a join
// mark on another node of the selected object, the stretch between the two nodes is copied as a
// new line; otherwise the whole object is.
void TMapper::Copy1Click() {
    std::unique_ptr<TMapObj>& clip = host_.ClipObject();
    clip.reset();
    if (Selected && SelObject && JoinMarked && JoinIndex == SelIndex && JoinLayer == SelLayer &&
        JoinNode != NodeIndex) {
        // The piece of the line between the two marked nodes.
        auto line = std::make_unique<TMapLine>();
        const int step = JoinNode > NodeIndex ? 1 : -1;
        // The end test comes after the point is added, so both marked nodes are included, in
        // either direction: NodeIndex 5 and JoinNode 2 give nodes 5, 4, 3, 2.
        for (int i = NodeIndex;; i += step) {
            line->AddPoint(SelObject->GetNode(i), WindowCanvas(), View);
            if (i == JoinNode) break;
        }
        clip = std::move(line);
        host_.ClipObjectLayer().clear();
        return;
    }
    if (Selected) {
        // Loaded anew instead of handing over SelObject, so the clipboard owns its object and
        // later changes to the selection do not reach it.
        clip = LoadSelObject(SelLayer, SelIndex);
        host_.ClipObjectLayer() = LayerFile(SelLayer);
    }
}

void TMapper::Paste1Click() {
    THistoryStep step(host_.History(), "Paste");
    Tworld& world = World();
    std::unique_ptr<TMapObj>& clip = host_.ClipObject();
    if (world.DrawingLayer < 0 || !clip) return;
    // Paired with the DrawSelection near the end: the selection marks are taken off while the new
    // object is drawn and put back afterwards.
    if (Selected) DrawSelection();
    Canvas& c = WindowCanvas();
    c.Pen.Mode = PenMode::Copy;
    // The pasted object belongs to the level now in view, not the one it was copied from. Unlike
    // LinkPos, this stays changed on the clipboard object.
    clip->Entry.Level = View.Level;
    const auto& layer = static_cast<const TMapLayer&>(*world.MapLayers.Objects(world.DrawingLayer));
    // Links are offsets into the link file of the layer the object came from; in another
    // layer they would name someone else's links, so the copy there is no hot spot.
    const std::string target = LayerFile(world.DrawingLayer);
    // The clipboard object can be pasted again, so its link offset is only set aside. With an
    // offset of 120 copied from layer A, a paste into B stores 0, and a later paste into A stores
    // 120 again. The catch block restores it when the layer file raises an error.
    const int32_t links = clip->Entry.LinkPos;
    if (files::Absolute(target) != files::Absolute(host_.ClipObjectLayer())) clip->Entry.LinkPos = 0;
    uint16_t n = 0;
    try {
        TMapDatabase db(target);
        n = db.AddObject(*clip);
        db.Close();
    } catch (...) {
        clip->Entry.LinkPos = links;
        throw;
    }
    clip->Entry.LinkPos = links;
    // The clipboard keeps the stored form; what is drawn is the new object as the view
    // shows it. A full layer takes nothing, and nothing is drawn.
    if (n != 0) {
        if (std::unique_ptr<TMapObj> shown = LoadSelObject(world.DrawingLayer, n)) {
            shown->ScaleExtent(View);
            shown->Draw(c, View, HotSpotsOn, layer.AutoLabel, LabelFontOf(layer));
            c.Pen.Mode = PenMode::Copy;
        }
    }
    if (Selected) DrawSelection();
    update(QRect(0, 0, MapWidth(), MapHeight()));
}

void TMapper::CopyBitmap1Click() { CopyBitmapToClipboard(RenderMapArea()); }

void TMapper::BringToFront1Click() {
    THistoryStep step(host_.History(), "Bring to Front");
    if (!Selected || !SelObject) return;
    DrawSelection();
    // Pending edits are stored before the object is moved within the file and SelIndex changes.
    SavePendingEdits();
    {
        TMapDatabase db(LayerFile(SelLayer));
        const TObjEntry keep = SelObject->Entry;
        // The file takes the stored form of the entry, while the window works with its own. The
        // two are swapped just for this call, and keep puts the window's form back.
        SelObject->Entry = SelObject->StoredEntry();
        uint16_t n = SelIndex;
        // n goes in as the present index and comes back as the new one, or 0.
        db.BringToFront(n, *SelObject);
        SelObject->Entry = keep;
        db.Close();
        // A full index keeps the object where it was.
        if (n != 0) {
            // Compared while SelIndex still holds the old number. If object 7 moves to 12, a mark
            // on it follows to 12; with the two assignments swapped, the test would fail and the
            // mark would stay at 7.
            if (JoinMarked && JoinIndex == SelIndex && JoinLayer == SelLayer) JoinIndex = n;
            SelIndex = n;
        }
    }
    const auto& layer = static_cast<const TMapLayer&>(*World().MapLayers.Objects(SelLayer));
    if (!NodeEditing) SelObject->Draw(WindowCanvas(), View, HotSpotsOn, layer.AutoLabel, LabelFontOf(layer));
    DrawSelection();
}

void TMapper::GMOnlyToggle1Click() {
    THistoryStep step(host_.History(), "GM Only");
    if (!Selected || !SelObject) return;
    SavePendingEdits();
    TObjEntry& e = SelObject->Entry;
    e.GMOnly = e.GMOnly ? 0 : 1;
    {
        TMapDatabase db(LayerFile(SelLayer));
        // Only the entry is rewritten, as the flag is part of it.
        db.WriteEntry(SelIndex, SelObject->StoredEntry());
        db.Dirty = true;
        db.Close();
    }
    // JoinObject can be a separate copy that does not have the new flag. When the mark is on the
    // selected object, the flag just set is therefore read from its own entry.
    const bool self = JoinIndex == SelIndex && JoinLayer == SelLayer;
    if (JoinMarked && PlayerViewOn && JoinObject && (self ? e.GMOnly : JoinObject->Entry.GMOnly)) JoinMarked = false;
    // In the player view an object that has just become GM only must vanish, so it cannot stay
    // selected. In the normal view the selection is kept.
    if (PlayerViewOn && e.GMOnly) {
        DrawSelection();
        Selected = false;
        if (NodeEditing) {
            // Edits not yet stored go to the file, not away with the selection.
            FinishNodeEdit();
            if (!SelObject->Name.empty()) InvalidateScreenRect(SelNameRect, true);
        } else {
            RepaintSelection();
        }
    }
}

void TMapper::EditObjectName1Click() {
    THistoryStep step(host_.History(), "Rename");
    if (!Selected || !SelObject) return;
    const std::string old = SelObject->Name;
    // Kept before the rectangle is resized for the new name, so that the area of the old one can
    // still be repainted at the end.
    const ScreenRect oldNameRect = SelNameRect;
    std::string name = old;
    if (!UI().InputQuery("Edit Object Name", "Object Name", name, static_cast<int>(MaxNameLength))) return;
    if (name.size() > MaxNameLength) name.resize(MaxNameLength);
    const auto& layer = static_cast<const TMapLayer&>(*World().MapLayers.Objects(SelLayer));
    // The name's top left corner stays put; only its right and bottom edges follow the new text.
    // An empty name leaves the rectangle as it was.
    if (!name.empty()) {
        Canvas& c = WindowCanvas();
        c.Font = LabelFontOf(layer);
        SelNameRect.Right = SelNameRect.Left + c.TextWidth(name);
        SelNameRect.Bottom = SelNameRect.Top + c.TextHeight(name);
    }
    if (name.size() != old.size()) SelObject->Modified = true;
    SelObject->Name = name;
    if (SelObject->Kind() == okLabel) {
        // A label's box is its text in its own font.
        const auto& label = static_cast<const TMapLabel&>(*SelObject);
        Canvas& c = WindowCanvas();
        const tsy::Font keep = c.Font;
        c.Font.Name = label.FontName;
        c.Font.Size = label.FontSize;
        c.Font.Style = label.FontStyle;
        c.Font.Color = label.FontColor;
        // Marks the old box before SelRect changes; after a shorter text, the rest of the longer
        // one would otherwise lie outside the repainted area.
        InvalidateScreenRect(Inflated(SelRect), false);
        SelRect.Right = SelRect.Left + c.TextWidth(name);
        SelRect.Bottom = SelRect.Top + c.TextHeight(name);
        SelObject->SetPixelSize(SelRect.Width(), SelRect.Height());
        c.Font = keep;
    }
    DrawSelection();
    // Has to come before the repaints below are carried out, since they read the name from the
    // file.
    SaveNodeEdits();
    if (NodeEditing) {
        InvalidateScreenRect(SelNameRect, false);
    } else {
        SelObject->Draw(WindowCanvas(), View, HotSpotsOn, layer.AutoLabel, LabelFontOf(layer));
    }
    DrawSelection();
    // Repainted from the file, which holds the new name by now: a longer old name leaves
    // nothing behind.
    if (old != " ") InvalidateScreenRect(oldNameRect, false);
    update(QRect(0, 0, MapWidth(), MapHeight()));
}

void TMapper::NotYetImplemented() { UI().ShowMessage("Not yet implemented"); }

} // namespace tsy
