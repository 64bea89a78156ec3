// The link commands of the map window: making the selected object a hot spot, choosing one of
// its links to follow and deleting links. Following itself is the main window's work.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <algorithm>
#include <optional>
#include <vector>

#include "history/History.h"
#include "links/LinkDatabase.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/Map.h"
#include "mapwindow/MapHost.h"
#include "mapwindow/ToolState.h"
#include "notes/NoteStore.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "platform/qt/Application.h"
#include "platform/qt/Text.h"
#include "world/World.h"

namespace tsy {

namespace {

// The links of the selected object with the chooser's items; each item names the link it
// stands for, since a note link whose topic cannot be read has none.
struct TLinkList {
    std::vector<std::unique_ptr<TLinkObj>> Links;
    std::vector<std::string> Items;
    std::vector<int> LinkOfItem;
};

std::string LinkFileOf(const TMapper& m) {
    return LinkFileName(m.World().MapLayers.Strings(m.SelLayer));
}

bool SelectionUsable(const TMapper& m) {
    return m.Selected && m.SelObject && m.SelLayer >= 0 && m.SelLayer < m.World().MapLayers.Count();
}

TLinkList ListLinks(const TMapper& m) {
    TLinkList list;
    if (!SelectionUsable(m) || m.SelObject->Entry.LinkPos <= 0) return list;
    const std::string file = LinkFileOf(m);
    // A hot spot whose link file has gone has nothing to offer; opening would make an empty one.
    if (!files::Exists(file)) return list;
    {
        TLinkDatabase db(file);
        db.ReadLinks(m.SelObject->Entry.LinkPos, list.Links, m.World());
    }
    for (size_t i = 0; i < list.Links.size(); ++i) {
        const TLinkObj& l = *list.Links[i];
        std::string item;
        switch (l.LinkKind) {
        case lnkWorld:
            item = "[World] " + TargetName(l.Target);
            break;
        case lnkImage:
            item = "[Image] " + TargetName(l.Target);
            break;
        case lnkNote: {
            std::string topic;
            const std::string noteFile = ResolveLayerFile(TargetName(l.Target));
            if (noteFile.empty() || ReadTopic(noteFile, l.Value, topic) != 0) continue;
            item = "[Note]  " + topic;
            break;
        }
        case lnkView:
            item = "[View]";
            break;
        default:
            continue;
        }
        list.Items.push_back(item);
        list.LinkOfItem.push_back(static_cast<int>(i));
    }
    return list;
}

// The target of a note, world or image link. A name too long for the record is stored bare
// when the search path finds the same file by it; otherwise it is refused.
TLinkTarget FileTarget(const std::string& name) {
    if (name.size() > LinkNameMax) {
        const std::string bare = files::FileName(name);
        const std::string found = bare.size() <= LinkNameMax ? ResolveLayerFile(bare) : std::string();
        if (!found.empty() && files::Absolute(found) == files::Absolute(name)) return NameTarget(bare);
    }
    return NameTarget(name);
}

// The selected object's entry back into its layer file, with its stored pixel extent.
void WriteSelectedEntry(TMapper& m) {
    const TObjEntry entry = m.SelObject->StoredEntry();
    TMapDatabase db(m.World().MapLayers.Strings(m.SelLayer));
    const TLongRect before = db.Extent();
    db.WriteEntry(m.SelIndex, entry);
    if (db.Extent() != before) db.Dirty = true;
    db.Close();
}

// The object's hot-spot frame lies just outside its rectangle.
void RepaintSelected(TMapper& m) {
    const ScreenRect& r = m.SelRect;
    m.InvalidateScreenRect({r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2}, true);
}

void CreateLink(TMapper& m, TLinkKind kind, const TLinkTarget& target, uint16_t value) {
    THistoryStep step(m.Host().History(), "Add Link");
    const bool had = m.SelObject->Entry.LinkPos != 0;
    {
        TLinkDatabase db(LinkFileOf(m));
        TMapLayerSet layers;
        std::copy(m.DisplayedLayers.Bits.begin(), m.DisplayedLayers.Bits.end(), layers.begin());
        db.AddLink(kind, target, value, layers, m.SelObject->Entry.LinkPos, m.World());
    }
    if (had) return;
    try {
        WriteSelectedEntry(m);
    } catch (...) {
        // The object is not a hot spot after all; the link record stays unreferenced.
        m.SelObject->Entry.LinkPos = 0;
        throw;
    }
    if (m.HotSpotsOn) RepaintSelected(m);
}

constexpr const char* kNewNoteEntry = "New Note...";

struct TNoteRef {
    std::string File;
    uint16_t Number = 0;
};

// "New Note..." of the note chooser: the layer (asked when there are several) and the topic
// (the object's name to start with), then the note stored; nothing when cancelled.
std::optional<TNoteRef> NewLinkedNote(TMapper& m, const std::vector<std::string>& layers) {
    int layer = 0;
    if (layers.size() > 1) {
        layer = m.Host().ChooseFromList("NEW NOTE", "Select note layer", layers, 0);
        if (layer < 0 || layer >= static_cast<int>(layers.size())) return std::nullopt;
    }
    std::string topic = m.SelObject->Name.substr(0, NoteTopicMax);
    if (!UI().InputQuery("New Note", "Topic of the new note:", topic, NoteTopicMax)) return std::nullopt;
    if (topic.find_first_not_of(' ') == std::string::npos) {
        UI().ShowMessage("A note needs a topic.");
        return std::nullopt;
    }
    // A note with an empty text reads as no note at all.
    const uint16_t number = AppendNote(layers[layer], topic, "\r\n");
    return TNoteRef{layers[layer], number};
}

} // namespace

void TMapper::CreateLinkItems(QMenu* edit) {
    // The link items stand before Edit Object Name when the menu has it already.
    QAction* before = nullptr;
    for (QAction* a : edit->actions())
        if (a->objectName() == "EditObjectName1") before = a;
    addLinkMenu_ = new QMenu("&Add Link to", edit);
    addLinkAct_ = edit->insertMenu(before, addLinkMenu_);
    addLinkAct_->setObjectName("AddLink1");
    auto item = [this](QMenu* menu, QAction* at, const char* name, const char* caption,
                       void (TMapper::*command)()) {
        auto* a = new QAction(caption, menu);
        a->setObjectName(name);
        menu->insertAction(at, a);
        connect(a, &QAction::triggered, this,
                [this, command] { Guarded([this, command] { (this->*command)(); }); });
        return a;
    };
    toNoteAct_ = item(addLinkMenu_, nullptr, "ToNote", "&Note...", &TMapper::LinkToNote);
    toImageAct_ = item(addLinkMenu_, nullptr, "ToImage", "&Image...", &TMapper::LinkToImage);
    toWorldAct_ = item(addLinkMenu_, nullptr, "ToWorld", "&World...", &TMapper::LinkToWorld);
    toViewAct_ = item(addLinkMenu_, nullptr, "ToView", "&View...", &TMapper::LinkToView);
    deleteLinkAct_ = item(edit, before, "DeleteLink1", "&Delete Link...", &TMapper::DeleteLink);
    connect(addLinkMenu_, &QMenu::aboutToShow, this, [this] { CheckLinks(); });
    connect(edit, &QMenu::aboutToShow, this, [this] { UpdateLinkItems(); });
    UpdateLinkItems();
}

void TMapper::UpdateLinkItems() {
    addLinkAct_->setEnabled(Selected);
    deleteLinkAct_->setEnabled(Selected);
}

void TMapper::CheckLinks() {
    toNoteAct_->setEnabled(!host_.NoteLayerFiles().empty());
    bool image = false;
    const TLayerList& others = World().OtherLayers;
    for (int i = 0; i < others.Count(); ++i)
        image = image || others.Objects(i)->Kind == lkImage;
    toImageAct_->setEnabled(image);
    toViewAct_->setEnabled(host_.OpenMapWindows().size() >= 2);
}

void TMapper::LinkToNote() {
    if (!SelectionUsable(*this)) return;
    const std::vector<std::string> layers = host_.NoteLayerFiles();
    if (layers.empty()) return;
    std::vector<TNoteRef> notes = {{}};
    std::vector<std::string> entries = {kNewNoteEntry};
    for (const std::string& layer : layers)
        for (NoteTopic& t : ReadTopics(layer)) {
            entries.push_back(t.Topic + "  (" + files::FileName(layer) + ")");
            notes.push_back({layer, t.Number});
        }
    // The note in the front note window is the likeliest choice.
    int selected = notes.size() > 1 ? 1 : 0;
    for (const TNoteWindowInfo& w : host_.OpenNoteWindows()) {
        if (w.NewNote) continue;
        for (size_t i = 1; i < notes.size(); ++i)
            if (notes[i].Number == w.NoteNumber && files::Absolute(notes[i].File) == files::Absolute(w.Caption))
                selected = static_cast<int>(i);
        break;
    }
    const int k = host_.ChooseNarrowing("CREATE LINK", "Select note to link to", entries, selected, 1);
    if (k < 0 || k >= static_cast<int>(notes.size())) return;
    const bool made = k == 0;
    const std::optional<TNoteRef> note = made ? NewLinkedNote(*this, layers) : notes[k];
    if (!note) return;
    CreateLink(*this, lnkNote, FileTarget(note->File), note->Number);
    if (made) host_.PresentNote(note->File, note->Number);
}

void TMapper::LinkToImage() {
    if (!SelectionUsable(*this)) return;
    std::vector<std::string> images;
    const TLayerList& others = World().OtherLayers;
    for (int i = 0; i < others.Count(); ++i)
        if (others.Objects(i)->Kind == lkImage) images.push_back(others.Strings(i));
    const int k =
        host_.ChooseFromList("CREATE LINK", "Select object to link to", images, images.empty() ? -1 : 0);
    if (k < 0 || k >= static_cast<int>(images.size())) return;
    CreateLink(*this, lnkImage, FileTarget(images[k]), 0);
}

void TMapper::LinkToWorld() {
    if (!SelectionUsable(*this)) return;
    FileDialogSpec Findworld;
    Findworld.DefaultExt = "wld";
    Findworld.FileName = "*.wld";
    Findworld.Filter = "World files|*.wld";
    Findworld.MustExist = true;
    if (!UI().OpenFile(Findworld)) return;
    CreateLink(*this, lnkWorld, FileTarget(Findworld.FileName), 0);
}

void TMapper::LinkToView() {
    if (!SelectionUsable(*this)) return;
    const std::vector<TMapper*> maps = host_.OpenMapWindows();
    const QString own = ZoomPanel->text();
    std::vector<std::string> readOuts;
    for (TMapper* m : maps)
        if (m != this && m->ZoomPanel->text() != own) readOuts.push_back(ToCp1252(m->ZoomPanel->text()));
    const int k = host_.ChooseFromList("CREATE VIEW LINK", "Select window to link to", readOuts,
                                       readOuts.empty() ? -1 : 0);
    if (k < 0 || k >= static_cast<int>(readOuts.size())) return;
    const QString chosen = FromCp1252(readOuts[k]);
    auto it =
        std::find_if(maps.begin(), maps.end(), [&](TMapper* m) { return m->ZoomPanel->text() == chosen; });
    if (it == maps.end()) return;
    const TWindowPlacement p = (*it)->WindowPlacement();
    TViewPlacement target;
    target.Top = p.Top;
    target.Left = p.Left;
    target.Width = p.Width;
    target.Height = p.Height;
    target.View = (*it)->View;
    CreateLink(*this, lnkView, ViewTarget(target), 0);
}

void TMapper::FollowLinks() {
    // The double click's second press is no drag: the chooser taking the activation must not
    // end it as a move.
    if (tools::Tool == tcSelect) ToolActive = false;
    TLinkList list = ListLinks(*this);
    if (list.Links.empty()) return;
    int taken = 0;
    if (list.Links.size() > 1) {
        // Links without an item (a note that is gone) cannot be chosen.
        if (list.Items.empty()) return;
        const int k = host_.ChooseFromList("CHOOSE LINK", "Select the link to activate", list.Items, 0);
        if (k < 0 || k >= static_cast<int>(list.Items.size())) return;
        taken = list.LinkOfItem[k];
    }
    host_.PostFollowLink(*list.Links[taken]);
}

void TMapper::DeleteLink() {
    THistoryStep step(host_.History(), "Delete Link");
    TLinkList list = ListLinks(*this);
    if (list.Links.empty()) return;
    const int k = host_.ChooseFromList("DELETE LINK", "Select the link to delete", list.Items,
                                       list.Items.empty() ? -1 : 0);
    if (k < 0 || k >= static_cast<int>(list.Items.size())) return;
    {
        TLinkDatabase db(LinkFileOf(*this));
        db.DeleteLink(SelObject->Entry.LinkPos, static_cast<uint16_t>(list.LinkOfItem[k]));
    }
    if (list.Links.size() > 1) return;
    const int32_t head = SelObject->Entry.LinkPos;
    SelObject->Entry.LinkPos = 0;
    try {
        WriteSelectedEntry(*this);
    } catch (...) {
        SelObject->Entry.LinkPos = head;
        throw;
    }
    if (HotSpotsOn) RepaintSelected(*this);
}

} // namespace tsy
