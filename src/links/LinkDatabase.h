#pragma once
// The link file of a map layer (the layer file's name with ".LNK"): after a 19-byte magic, the
// 87-byte link records of all hot spots of the layer, each object's links chained by file
// position from its index entry's LinkPos; a view link is followed by the names of the map
// layers it shows. A TLinkDatabase lives for one command.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapstore/Types.h"
#include "platform/FileStream.h"

namespace tsy {

class Tworld;

enum TLinkKind : uint8_t {
    lnkDeleted = 0,
    lnkNote = 1,
    lnkWorld = 2,
    lnkImage = 3,
    lnkView = 4,
};

constexpr size_t LinkMagicSize = 19;
constexpr size_t LinkRecordSize = 87;
constexpr size_t LinkTargetSize = 80;
constexpr size_t LinkNameMax = 79;
extern const uint8_t LinkFileMagic[LinkMagicSize];

extern const char* const LinkFileDamaged;

using TLinkTarget = std::array<uint8_t, LinkTargetSize>;

// A set of MapLayers indices 0..255: bit i of byte i div 8, least significant bit first.
using TMapLayerSet = std::array<uint8_t, 32>;
inline bool LayerSetHas(const TMapLayerSet& s, int i) { return i >= 0 && i < 256 && (s[i / 8] >> (i % 8)) & 1; }
inline void LayerSetInclude(TMapLayerSet& s, int i) {
    if (i >= 0 && i < 256) s[i / 8] |= static_cast<uint8_t>(1 << (i % 8));
}

// The target of a note, world or image link: a length byte and the name. Names longer than
// 79 characters do not fit and are refused (EError).
TLinkTarget NameTarget(const std::string& name);
// The name of a note, world or image target.
std::string TargetName(const TLinkTarget& target);

// The target of a view link: the map window's placement inside the main window's client
// area and its view.
struct TViewPlacement {
    int16_t Top = 0, Left = 0, Width = 0, Height = 0;
    TViewTransform View;
    bool operator==(const TViewPlacement&) const = default;
};
TLinkTarget ViewTarget(const TViewPlacement& placement);
TViewPlacement TargetView(const TLinkTarget& target);

// One link in memory: the record as read, and for view links the MapLayers entries it shows.
class TLinkObj {
public:
    TLinkKind LinkKind = lnkDeleted;
    TLinkTarget Target{};
    uint16_t Value = 0;
    int32_t Next = 0;
    TMapLayerSet ViewLayers{};
};

// The link record in the LinkRecordSize bytes at bytes (a view link's layers are not part of it).
TLinkObj DecodeLinkRecord(const uint8_t* bytes);

// The link file of a layer file: an existing sibling with ".LNK" in any case, else the name
// with its extension replaced by ".LNK".
std::string LinkFileName(const std::string& layerFile);

class TLinkDatabase {
public:
    // Opens the link file, creating it when it does not exist. A file that cannot be read,
    // is not a link file or cannot be created is reported and the command abandoned (EAbort).
    explicit TLinkDatabase(const std::string& fileName);
    ~TLinkDatabase();
    TLinkDatabase(const TLinkDatabase&) = delete;
    TLinkDatabase& operator=(const TLinkDatabase&) = delete;

    // Appends a link at the end of the chain that starts at head; head is set when the chain
    // was empty. A view link records the names of the entries of world.MapLayers in layers.
    void AddLink(TLinkKind kind, const TLinkTarget& target, uint16_t value, const TMapLayerSet& layers, int32_t& head,
                 const Tworld& world);
    // Marks link number index of the chain (counting only links that are not deleted) deleted.
    void DeleteLink(int32_t head, uint16_t index);
    // Appends every link of the chain that is not deleted, in chain order. View layers are
    // resolved with ResolveLayerFile and looked up in world.MapLayers; names no longer in
    // the world are dropped.
    void ReadLinks(int32_t head, std::vector<std::unique_ptr<TLinkObj>>& list, const Tworld& world);

    std::unique_ptr<FileStream> Stream;

private:
    // The record at pos; throws EStreamError::Read past the end, EError(LinkFileDamaged) for
    // a position inside the magic or before the file.
    TLinkObj ReadRecord(int32_t pos);
};

} // namespace tsy
