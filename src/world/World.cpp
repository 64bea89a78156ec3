/*
 * Holds the layers of a world and its user coordinate system, and stores both in a world file and
 * reads them back. The search path is shared state: it has to be set for the world file before
 * Load, which resolves each stored layer name through it. Load makes a layer for each entry, lets
 * it read its settings and puts it in MapLayers or OtherLayers, while files that are missing or
 * unreadable go into a TOpenReport to be shown together. Save and Load must agree on the order and
 * encoding of every value. DrawingLayer is an index into MapLayers, so changes to that list have
 * to keep it in step.
 */
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mapstore/MapDatabase.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "world/Backdrop.h"
#include "world/MapLayerZoom.h"
#include "world/ValueStream.h"

namespace tsy {

// Indexed by UnitKind, as are the abbreviations. The kind is stored in world files as a number, so
// the order of both tables must stay.
const char* const UnitLongNames[9] = {"Metres", "kilometres", "centimetres", "feet",      "yards",
                                      "miles",  "leagues",    "parsecs",     "lightyears"};
const char* const UnitAbbreviations[9] = {"m", "km", "cm", "ft", "yards", "M", "Leagues", "parsecs", "ly"};

// Directories separated by semicolons, tried from left to right by ResolveLayerFile.
std::string LayerSearchPath;

void ResetLayerSearchPath() {
    LayerSearchPath.clear();
}

void SetLayerSearchPathFor(const std::string& worldFileName) {
    LayerSearchPath = files::FilePath(worldFileName);
    const std::string programDir = files::ProgramDir();
    // The program's directory comes second, so a file beside the world is found before one of the
    // same name there. It is left out when both are the same.
    if (programDir != LayerSearchPath) LayerSearchPath += ";" + programDir;
}

std::string ResolveLayerFile(const std::string& name) {
    if (name.empty()) return {};
    // A name that exists as it stands wins over the search path. Otherwise its directory is
    // dropped and only the bare file name is looked for.
    if (files::Exists(name)) return name;
    const std::string bare = files::FileName(name);
    if (bare.empty()) return {};
    size_t start = 0;
    // With the path "A;B" the first pass takes "A" and sets start to 2, the second takes "B" and
    // sets it to 4, past the size of 3, which ends the loop. An empty path gives one pass with an
    // empty directory, which is skipped.
    while (start <= LayerSearchPath.size()) {
        size_t end = LayerSearchPath.find(';', start);
        if (end == std::string::npos) end = LayerSearchPath.size();
        const std::string dir = LayerSearchPath.substr(start, end - start);
        if (!dir.empty()) {
            const std::string found = files::FindIgnoreCase(dir, bare);
            if (!found.empty()) return found;
        }
        start = end + 1;
    }
    return {};
}

// --- layers

TMapLayer::TMapLayer(TLayerKind kind) : TLayer(kind) {
    // A new layer starts with the text style current at this moment, except for the height.
    // LoadSettings replaces all of it for a layer from a world file.
    LabelFont.Name = CurrentStyle.Text.FontName;
    LabelFont.Style = CurrentStyle.Text.FontStyle;
    LabelFont.Color = CurrentStyle.Text.FontColor;
    LabelFont.Height = 10;
}

// LoadSettings reads the same sequence. The style is a raw byte without a tag, so an exchange with
// a neighbouring value would not be noticed as a wrong tag but would put the reader out of step.
void TMapLayer::SaveSettings(TValueWriter& w) const {
    w.WriteInteger(MinZoom);
    w.WriteInteger(MaxZoom);
    w.WriteBoolean(AutoLabel);
    w.WriteString(LabelFont.Name);
    w.WriteInteger(LabelFont.Height);
    w.WriteRawU8(LabelFont.Style);
    w.WriteInteger(LabelFont.Color);
}

void TMapLayer::LoadSettings(TValueReader& r) {
    MinZoom = r.ReadInteger();
    MaxZoom = r.ReadInteger();
    AutoLabel = r.ReadBoolean();
    LabelFont.Name = r.ReadString();
    // The range is checked before the cast, so a height that does not fit 16 bits is an error and
    // is not cut down.
    LabelFont.Height = static_cast<int16_t>(r.ReadInteger(-32768, 32767));
    LabelFont.Style = r.ReadRawU8();
    LabelFont.Color = r.ReadInteger();
}

int TLayerList::IndexOf(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (files::SameText(items_[i].first, name)) return i;
    return -1;
}

// Compares addresses, not names: it tells whether this very object is in the list.
int TLayerList::IndexOfObject(const TLayer* layer) const {
    for (int i = 0; i < Count(); ++i)
        if (items_[i].second.get() == layer) return i;
    return -1;
}

// The list takes ownership. An index equal to Count() appends; a larger one is not allowed.
void TLayerList::Insert(int i, std::string name, std::unique_ptr<TLayer> layer) {
    items_.emplace(items_.begin() + i, std::move(name), std::move(layer));
}

int TLayerList::Add(std::string name, std::unique_ptr<TLayer> layer) {
    items_.emplace_back(std::move(name), std::move(layer));
    return Count() - 1;
}

void TLayerList::Delete(int i) {
    items_.erase(items_.begin() + i);
}

// The target index counts after the removal. Moving 0 to 2 in A B C D first leaves B C D and then
// gives B C A D, so the item ends at index 2.
void TLayerList::Move(int from, int to) {
    auto item = std::move(items_.at(from));
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(item));
}

// Removes from the back, so the layers are destroyed in a fixed order, last to first.
void TLayerList::Clear() {
    while (!items_.empty())
        items_.pop_back();
}

// --- world

void Tworld::Clear() {
    // Only the layers go. Scales, offsets, unit, colours and grid keep their values.
    MapLayers.Clear();
    OtherLayers.Clear();
    DrawingLayer = -1;
}

// Backdrops share the list but cannot be drawn on, so they are passed over; -1 means that there is
// no map layer.
int16_t Tworld::FirstMapLayer() const {
    for (int i = 0; i < MapLayers.Count(); ++i)
        if (MapLayers.Objects(i)->Kind == lkMap) return static_cast<int16_t>(i);
    return -1;
}

// The names are compared first, then the files themselves, as one file can be reached by different
// names.
bool Tworld::HasLayerFile(const std::string& fileName) const {
    for (const TLayerList* list : {&MapLayers, &OtherLayers}) {
        if (list->IndexOf(fileName) >= 0) return true;
        for (int i = 0; i < list->Count(); ++i)
            if (files::SameFile(list->Strings(i), fileName)) return true;
    }
    return false;
}

int16_t Tworld::AddLayer(const std::string& fileName, std::unique_ptr<TLayer> layer) {
    const TLayer* raw = layer.get();
    if (MapLayers.IndexOfObject(raw) >= 0 || OtherLayers.IndexOfObject(raw) >= 0 || HasLayerFile(fileName)) {
        if (MapLayers.IndexOfObject(raw) >= 0 || OtherLayers.IndexOfObject(raw) >= 0)
            layer.release(); // already ours
        Warn("This Layer already part of the world");
        return 0;
    }
    switch (layer->Kind) {
    case lkMap: {
        auto* map = static_cast<TMapLayer*>(layer.get());
        // Read before the insertion: if the file is no map layer file, the operation is abandoned
        // with the lists and DrawingLayer unchanged.
        if (files::Exists(fileName)) ReadMapLayerZoom(fileName, map->MinZoom, map->MaxZoom);
        // A new map layer goes to the front and becomes the drawing layer. Every other entry moves
        // up by one, so the old index could not be kept.
        MapLayers.Insert(0, fileName, std::move(layer));
        DrawingLayer = 0;
        return 0;
    }
    case lkBackdrop:
        // Added at the end, so the existing indices and DrawingLayer still hold.
        return static_cast<int16_t>(MapLayers.Add(fileName, std::move(layer)));
    default:
        return static_cast<int16_t>(OtherLayers.Add(fileName, std::move(layer)));
    }
}

int16_t Tworld::RemoveLayer(const std::string& fileName) {
    int i = MapLayers.IndexOf(fileName);
    if (i >= 0) {
        MapLayers.Delete(i);
        // Entries behind the removed one have moved down, so the drawing layer is chosen anew,
        // whichever map layer or backdrop was removed.
        DrawingLayer = FirstMapLayer();
        return static_cast<int16_t>(i);
    }
    i = OtherLayers.IndexOf(fileName);
    if (i >= 0) OtherLayers.Delete(i);
    // The index the layer had in its list, or -1 when neither list has the name.
    return static_cast<int16_t>(i);
}

std::pair<double, double> Tworld::UserFromWorld(int32_t worldX, int32_t worldY) const {
    return {worldX * ScaleX + OffsetX, worldY * ScaleY + OffsetY};
}

namespace {
// The inverse of value = world * scale + offset. With offset 100 and scale -0.5 the user value 40
// gives (40 - 100) / -0.5 = 120. A zero scale, from equal minimum and maximum, gives 0 instead of
// a division by zero.
int32_t ToWorld(double user, double offset, double scale) {
    if (scale == 0 || std::isnan(scale)) return 0;
    const double v = std::nearbyint((user - offset) / scale); // the default mode rounds ties to even
    // NaN is tested by itself, since the comparisons below are false for it. They limit the value
    // before the cast, because casting a double outside the range of int32_t is undefined.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The name a layer or window file is stored under: whole when the field holds it, else the
// bare name when the file lies beside the world (the search path finds it there).
std::string StoredName(const std::string& name, const std::string& worldDir) {
    if (name.size() <= 255) return name;
    // Only a file directly in the world's directory may be shortened. For any other the bare name
    // would not lead back to it, so saving stops with an error.
    if (!worldDir.empty() && files::FilePath(name) == worldDir) return files::FileName(name);
    throw EError("File name too long: " + name);
}
} // namespace

// The offset is the user value at world coordinate 0, the scale the user units for one world unit.
// With Y upwards from 0 to 100, OffsetY is 100 and ScaleY is -100 / WorldMax, so world Y 0 reads
// 100 and WorldMax reads 0.
void Tworld::SetUserCoordinates(double minX, double minY, double maxX, double maxY, bool yUp) {
    OffsetX = minX;
    ScaleX = (maxX - minX) / WorldMax;
    ScaleY = (maxY - minY) / WorldMax;
    if (yUp) {
        OffsetY = maxY;
        ScaleY = -ScaleY;
    } else {
        OffsetY = minY;
    }
}

std::pair<int32_t, int32_t> Tworld::WorldFromUser(double userX, double userY) const {
    return {ToWorld(userX, OffsetX, ScaleX), ToWorld(userY, OffsetY, ScaleY)};
}

std::string Tworld::UnitAbbreviation() const {
    if (UnitKind < 9) return UnitAbbreviations[UnitKind];
    if (UnitKind == 9) return UnitName;
    // A kind above 9 has neither a table entry nor a name of its own.
    return {};
}

void Tworld::Save(TValueWriter& w, const std::string& worldDir) const {
    w.WriteFloat(ScaleX);
    w.WriteFloat(ScaleY);
    w.WriteFloat(OffsetX);
    w.WriteFloat(OffsetY);
    w.WriteRawU8(UnitKind);
    // The name is present only for kind 9, and Load uses the same test to know whether to read it.
    if (UnitKind == 9) w.WriteString(UnitName.substr(0, 255));
    w.WriteRawI32(SurfaceColour);
    w.WriteRawI32(AboveColour);
    w.WriteRawI32(BelowColour);
    // An index into MapLayers. That list is written first below, so Load can find the entry again
    // by counting the map layers and backdrops it reads.
    w.WriteInteger(DrawingLayer);
    w.WriteRawI32(GridSize);
    w.WriteRawU8(GridType);
    w.WriteRawU8(GridOn ? 1 : 0);
    w.WriteListBegin();
    for (const TLayerList* list : {&MapLayers, &OtherLayers}) {
        for (int i = 0; i < list->Count(); ++i) {
            const TLayer* layer = list->Objects(i);
            // The kind stands before the settings because Load has to make the right sort of layer
            // before that layer can read them.
            w.WriteString(StoredName(list->Strings(i), worldDir));
            w.WriteInteger(layer->Kind);
            layer->SaveSettings(w);
        }
    }
    w.WriteListEnd();
}

namespace {
// A list of at most 20 lines of a long one, and how many more there were.
std::string Listed(const std::vector<std::string>& lines) {
    // For 23 lines the first 20 are listed, followed by "and 3 more". Each line brings its own
    // leading line break, so the result can be put straight behind a heading.
    constexpr size_t listed = 20;
    std::string text;
    for (size_t i = 0; i < std::min(lines.size(), listed); ++i)
        text += "\n" + lines[i];
    if (lines.size() > listed) text += "\nand " + std::to_string(lines.size() - listed) + " more";
    return text;
}

std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}
} // namespace

void TOpenReport::KeepWarnings() {
    // A picture refused by its backdrop and by its image window is told once.
    for (std::string& text : warnings_.Take())
        if (std::find(notes_.begin(), notes_.end(), text) == notes_.end()) notes_.push_back(std::move(text));
}

bool TOpenReport::Read(const std::string& fileName, const std::function<void()>& work) {
    // Warnings from before this work are moved to the notes first, so that those taken after an
    // EAbort belong to this file alone.
    KeepWarnings();
    std::string why;
    try {
        work();
        KeepWarnings();
        return true;
    } catch (const EAbort&) {
        // An abandoned operation has already given its reason as a warning, so the warnings become
        // the reason here and do not appear again as notes.
        for (const std::string& text : warnings_.Take())
            why += (why.empty() ? "" : " ") + OneLine(text);
    } catch (const EError& e) {
        // The error names its own file when that is another one (a note's contents file).
        why = OneLine(e.FileName().empty() || e.FileName() == fileName ? e.what() : ErrorMessage(e));
    }
    // Work abandoned without any warning still gets a reason, the general text of EAbort.
    leftOut_.emplace_back(fileName, why.empty() ? std::string(EAbort().what()) : why);
    return false;
}

// Puts missing files first, then those left out, then the notes, with a blank line between the
// parts. A single file is named in a sentence of its own; several are counted and listed.
std::string TOpenReport::Text() {
    KeepWarnings();
    std::vector<std::string> parts;
    if (missing_.size() == 1)
        parts.push_back("Couldnt find file " + missing_[0]);
    else if (!missing_.empty())
        parts.push_back("Couldnt find " + std::to_string(missing_.size()) + " files:" + Listed(missing_));
    if (leftOut_.size() == 1) {
        parts.push_back("Left out, as it cannot be read:\n" + leftOut_[0].first + "\n" + leftOut_[0].second);
    } else if (!leftOut_.empty()) {
        std::vector<std::string> lines;
        for (const auto& [file, why] : leftOut_)
            lines.push_back(file + ": " + why);
        parts.push_back("Left out " + std::to_string(leftOut_.size()) +
                        " files, as they cannot be read:" + Listed(lines));
    }
    parts.insert(parts.end(), notes_.begin(), notes_.end());
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : "\n\n") + part;
    return text;
}

void TOpenReport::Show() {
    // The text is made before the lists are cleared, and they are cleared before the message, so
    // the report is already empty while the message is shown.
    const std::string text = Text();
    missing_.clear();
    leftOut_.clear();
    notes_.clear();
    // Past Warn, which this report's own collector would keep.
    if (!text.empty()) UI().MessageDlg(text, MsgKind::Warning, mbOK);
}

namespace {
// A fresh layer of a world file's kind; a backdrop reads its file (none when name is "").
std::unique_ptr<TLayer> NewStoredLayer(int kind, const std::string& name, Tworld& world) {
    switch (kind) {
    case lkMap:
        return std::make_unique<TMapLayer>();
    case lkBackdrop:
        return std::make_unique<TBackdropLayer>(name, world);
    case lkImage:
        return std::make_unique<TImageLayer>();
    case lkNote:
        return std::make_unique<TNoteLayer>();
    default:
        // Load refuses such a kind before it calls this; the case keeps the function from
        // returning no layer.
        throw EFilerError::InvalidValue();
    }
}

// The same for a layer whose file exists; a map layer's header is read first, so that a
// file no store can read is found now, not by every paint of every map window.
std::unique_ptr<TLayer> NewReadableLayer(int kind, const std::string& name, Tworld& world) {
    // Opened and closed again only as a test. An error thrown here reaches TOpenReport::Read,
    // which leaves the file out.
    if (kind == lkMap) TMapDatabase(name, TMapDatabase::OpenMode::ReadOnly).Close();
    return NamingFile(name, [&] { return NewStoredLayer(kind, name, world); });
}
} // namespace

void Tworld::Load(TValueReader& r, TOpenReport& report) {
    // Scales and offsets have to be in place before the layer list, because a backdrop's header
    // converts its user coordinates with them while its layer is being made.
    ScaleX = r.ReadFloat();
    ScaleY = r.ReadFloat();
    OffsetX = r.ReadFloat();
    OffsetY = r.ReadFloat();
    UnitKind = r.ReadRawU8();
    if (UnitKind == 9) UnitName = r.ReadString();
    SurfaceColour = r.ReadRawI32();
    AboveColour = r.ReadRawI32();
    BelowColour = r.ReadRawI32();
    // The limits are those of int16_t, the type DrawingLayer is cast to.
    const int storedDrawing = r.ReadInteger(-32768, 32767);
    GridSize = r.ReadRawI32();
    GridType = r.ReadRawU8();
    GridOn = r.ReadRawU8() != 0;

    // Layers left out shift the indices after them; the drawing layer follows its entry and
    // falls back to the first map layer when its own entry is gone or is no map layer.
    int storedMapIndex = 0;
    // The index of the drawing layer in the list as loaded, -1 until it is met. If the stored
    // index is 2 and entry 0 is missing, entry 2 ends at index 1 and this becomes 1.
    int drawing = -1;
    r.ReadListBegin();
    while (!r.EndOfList()) {
        const std::string stored = r.ReadString();
        // An empty result does not end the entry: its kind and settings still follow in the stream
        // and must be read.
        std::string resolved = ResolveLayerFile(stored);
        if (resolved.empty()) report.Missing(stored);
        const int kind = r.ReadInteger(0, 255);
        if (kind != lkMap && kind != lkBackdrop && kind != lkImage && kind != lkNote)
            throw EFilerError::InvalidValue();
        // A layer whose file cannot be read is read as one without a file (so the world file
        // stays in step) and then left out.
        std::unique_ptr<TLayer> layer;
        if (!resolved.empty() &&
            !report.Read(resolved, [&] { layer = NewReadableLayer(kind, resolved, *this); }))
            resolved.clear();
        // Reached without a layer both when the file was not found and when reading it failed.
        if (!layer) layer = NewStoredLayer(kind, "", *this);
        // Outside the report's guard: an error here means that the world file itself is damaged,
        // and it ends the whole load.
        layer->LoadSettings(r);
        const bool onMap = kind == lkMap || kind == lkBackdrop;
        const bool isDrawing = onMap && storedMapIndex == storedDrawing && kind == lkMap;
        // Counts the entries left out as well, since the stored index was counted over the full
        // list.
        if (onMap) ++storedMapIndex;
        if (resolved.empty()) continue;
        if (onMap) {
            // Listed under the path that was found, not the stored name, so the next Save starts
            // from the file's present place.
            MapLayers.Add(resolved, std::move(layer));
            if (isDrawing) drawing = MapLayers.Count() - 1;
        } else {
            OtherLayers.Add(resolved, std::move(layer));
        }
        // Kept up to date after each layer, so that DrawingLayer fits the layers already added if
        // an error ends the loop early.
        DrawingLayer = storedDrawing < 0 ? int16_t{-1}
                       : drawing >= 0    ? static_cast<int16_t>(drawing)
                                         : FirstMapLayer();
    }
    r.ReadListEnd();
    // Set once more for a world without any layer added, where the loop never got as far. A
    // negative stored index stays -1 and does not fall back to the first map layer.
    DrawingLayer = storedDrawing < 0 ? int16_t{-1}
                   : drawing >= 0    ? static_cast<int16_t>(drawing)
                                     : FirstMapLayer();
}

} // namespace tsy
