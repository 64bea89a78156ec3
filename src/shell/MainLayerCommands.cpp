// The layer commands of the main window: add, new, remove and save-as, and keeping every map
// window's displayed layers in step with the world's MapLayers.
#include <algorithm>
#include <cctype>

#include "lineops/Pack.h"
#include "links/LinkDatabase.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/Map.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "shell/Layerdlg.h"
#include "shell/Main.h"
#include "shell/MainState.h"
#include "world/Backdrop.h"

namespace tsy {

namespace {
const char* const kLayerFilter =
    "Map Layers|*.lym|Note Layers|*.lyn|Backdrop Layers|*.lyb|Images|*.bmp;*.gif";

std::string UpperExt(const std::string& fileName) {
    std::string ext = files::FileExt(fileName);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    return ext;
}

FileDialogSpec LayerDialog(const char* title) {
    FileDialogSpec request;
    request.Title = title;
    request.Filter = kLayerFilter;
    request.DefaultExt = "lym";
    return request;
}

// Deletes a map layer file and its link file, so that a layer of that name starts empty
// (links of the old objects would otherwise attach to the new ones).
void DeleteMapLayerFile(const std::string& fileName) {
    const std::string links = LinkFileName(fileName);
    for (const std::string& name : {fileName, links})
        if (files::Exists(name) && !files::Delete(name)) throw EFOpenError::Create(name);
}
} // namespace

void TMainForm::AddLayertoWorld1Click() {
    FileDialogSpec request = LayerDialog("Open Layer");
    request.MustExist = true;
    if (!UI().OpenFile(request)) return;
    AddLayerFile(request.FileName);
}

void TMainForm::AddLayerFile(const std::string& fileName) {
    const std::string ext = UpperExt(fileName);
    if (ext == ".LYM" || ext == ".LYB") {
        std::unique_ptr<TLayer> layer;
        if (ext == ".LYM")
            layer = std::make_unique<TMapLayer>(); // AddLayer takes the zoom range from the file's header
        else
            layer = std::make_unique<TBackdropLayer>(fileName, world_);
        const int before = world_.MapLayers.Count();
        const int index = world_.AddLayer(fileName, std::move(layer));
        // A layer already in the world is refused with a warning; nothing moved then.
        if (world_.MapLayers.Count() > before) MapLayerInserted(index);
    } else if (ext == ".LYN") {
        world_.AddLayer(fileName, std::make_unique<TNoteLayer>());
        shell::NoteFileName = fileName;
        shell::NoteNumber = 0;
        shell::NewNoteMode = false;
        ShowNoteWindow();
    } else if (ext == ".BMP" || ext == ".GIF") {
        // An image layer without its window could never leave the world, so it joins
        // only with one.
        if (ShowImageWindow(fileName)) world_.AddLayer(fileName, std::make_unique<TImageLayer>());
    }
    UpdateDrawingTools();
}

void TMainForm::NewLayer1Click() {
    FileDialogSpec request = LayerDialog("New Layer");
    request.OverwritePrompt = true;
    request.RejectReadOnly = true;
    if (!UI().SaveFile(request)) return;
    NewLayerFile(request.FileName);
}

void TMainForm::NewLayerFile(const std::string& fileName) {
    const std::string ext = UpperExt(fileName);
    if (ext == ".LYM") {
        // The user agreed to replace a file that is no layer of the world; the new layer's
        // file comes into being when it is first drawn on. A layer of the world is refused
        // by AddLayer and keeps its objects.
        if (!world_.HasLayerFile(fileName)) DeleteMapLayerFile(fileName);
        const int before = world_.MapLayers.Count();
        world_.AddLayer(fileName, std::make_unique<TMapLayer>());
        if (world_.MapLayers.Count() > before) MapLayerInserted(0);
        UpdateDrawingTools();
    } else if (ext == ".LYN") {
        shell::NoteFileName = fileName;
        shell::NoteNumber = 0;
        shell::NewNoteMode = true;
        ShowNoteWindow();
    }
}

void TMainForm::RemoveLayer1Click() {
    const std::optional<std::string> chosen = TLayerSelect::Execute(
        "REMOVE LAYER", "Select layer to remove", world_, {lkMap, lkNote, lkBackdrop}, this);
    if (!chosen) return;
    RemoveLayerFile(*chosen);
}

void TMainForm::RemoveLayerFile(const std::string& fileName) {
    const bool mapEntry = world_.MapLayers.IndexOf(fileName) >= 0;
    if (mapEntry) EndEditsInAllMapWindows();
    const int index = world_.RemoveLayer(fileName);
    if (mapEntry && index >= 0) history_.ForgetLayer(fileName);
    UpdateDrawingTools();
    if (mapEntry && index >= 0) MapLayerRemoved(index);
}

void TMainForm::SaveLayerAs1Click() {
    const std::optional<std::string> chosen =
        TLayerSelect::Execute("Choose LAYER", "Select layer to save", world_, {lkMap}, this);
    if (!chosen) return;
    FileDialogSpec request;
    request.Title = "Save Layer As...";
    request.Filter = "Map Layer file|*.lym";
    request.DefaultExt = "lym";
    request.RejectReadOnly = true;
    if (!UI().SaveFile(request)) return;
    const std::string& target = request.FileName;
    if (files::Exists(target) && !files::SameFile(target, *chosen)) {
        switch (UI().MessageDlg(target + " already exists.\nReplace it with this layer (Yes), or add this "
                                "layer's objects to it (No)?",
                                MsgKind::Confirmation, mbYes | mbNo | mbCancel)) {
        case ModalResult::Yes:
            // Selections in a layer of the world name entries that are about to go.
            if (world_.HasLayerFile(target)) EndEditsInAllMapWindows();
            DeleteMapLayerFile(target);
            break;
        case ModalResult::No:
            break;
        default:
            return;
        }
    }
    SaveLayerCopy(*chosen, target);
    if (world_.HasLayerFile(target)) RepaintMapWindows();
}

void TMainForm::SaveLayerCopy(const std::string& layerFile, const std::string& newFile) {
    // Copying a file onto itself would append every object to its own index.
    if (files::SameFile(newFile, layerFile)) return;
    int unreadable = 0;
    {
        TMapDatabase dest(newFile);
        TMapDatabase source(layerFile, TMapDatabase::OpenMode::ReadOnly);
        unreadable = source.CopyAllTo(dest);
        source.Close();
        dest.Close();
    }
    if (unreadable > 0) Warn(NotCopiedText(unreadable));
}

void TMainForm::MapLayerInserted(int index) {
    // Selections name layers by index, which has just changed under them.
    EndEditsInAllMapWindows();
    const std::vector<TMapper*> maps = MapWindows();
    for (TMapper* map : maps) {
        map->DisplayedLayers.InsertAt(index);
        map->InvalidateAll();
        map->UpdateCaption();
    }
    if (maps.empty()) NewMapWindow();
}

void TMainForm::MapLayerRemoved(int index) {
    for (TMapper* map : MapWindows()) {
        map->DisplayedLayers.RemoveAt(index);
        map->InvalidateAll();
        map->UpdateCaption();
    }
}

void TMainForm::UpdateDrawingTools() {
    palettes_->EnableDrawingTools(world_.DrawingLayer >= 0);
}

void TMainForm::EndEditsInAllMapWindows() {
    std::vector<TMapper*> maps = MapWindows();
    std::reverse(maps.begin(), maps.end());
    // Pending node edits are saved on the way out.
    for (TMapper* map : maps)
        map->EndNodeEditing();
}

void TMainForm::ImageWindowClosed(const std::string& fileName) {
    RemoveLayerFile(fileName);
}

void TMainForm::RepaintMapWindows() {
    for (TMapper* map : MapWindows())
        map->InvalidateAll();
}

void TMainForm::ShowNoteWindow() {
    // Nothing to show until the note window is plugged into Factory.
    if (!Factory.NoteWindow) return;
    if (QWidget* w = Factory.NoteWindow(*this)) AddDocumentWindow(w);
}

bool TMainForm::ShowImageWindow(const std::string& fileName) {
    QWidget* w = Factory.ImageWindow ? Factory.ImageWindow(*this, fileName) : nullptr;
    if (w) AddDocumentWindow(w);
    return w != nullptr;
}

} // namespace tsy
