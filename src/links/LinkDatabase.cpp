#include "links/LinkDatabase.h"

#include <cstring>
#include <unordered_set>

#include "mapstore/ChangeRecorder.h"
#include "platform/ByteOrder.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "world/World.h"

namespace tsy {

const uint8_t LinkFileMagic[LinkMagicSize] = {0x12, 'T', 'e', 's', 's', 'a', 'n', 'y', ' ', 'L',
                                              'i',  'n', 'k', ' ', 'f', 'i', 'l', 'e', 0x1A};

const char* const LinkFileDamaged = "This link file is damaged: a chain of links loops or leaves the file";

namespace {

constexpr int32_t kFirstRecord = static_cast<int32_t>(LinkMagicSize);

// Remembers the positions a walk has visited, so that a chain that comes back to one of its
// records ends the walk instead of running for ever.
class Walk {
public:
    void Visit(int32_t pos) {
        if (!seen_.insert(pos).second) throw EError(LinkFileDamaged);
    }

private:
    std::unordered_set<int32_t> seen_;
};

// The name a view layer is recorded under: the whole name when it fits, else the bare name
// when the search path finds that same file by it.
std::string RecordedLayerName(const std::string& name) {
    if (name.size() <= LinkNameMax) return name;
    const std::string bare = files::FileName(name);
    if (bare.size() <= LinkNameMax) {
        const std::string found = ResolveLayerFile(bare);
        if (!found.empty() && files::Absolute(found) == files::Absolute(name)) return bare;
    }
    throw EError("File name too long: " + name);
}

// Tries the name as it is listed first, then compares absolute paths, so a layer listed under a
// relative path is still found. Returns -1 when the world does not hold the file.
int MapLayerIndex(const Tworld& world, const std::string& resolved) {
    const int i = world.MapLayers.IndexOf(resolved);
    if (i >= 0) return i;
    const std::string absolute = files::Absolute(resolved);
    for (int k = 0; k < world.MapLayers.Count(); ++k)
        if (files::SameText(files::Absolute(world.MapLayers.Strings(k)), absolute)) return k;
    return -1;
}

} // namespace

TLinkTarget NameTarget(const std::string& name) {
    if (name.size() > LinkNameMax) throw EError("File name too long: " + name);
    TLinkTarget t{};
    t[0] = static_cast<uint8_t>(name.size());
    std::memcpy(t.data() + 1, name.data(), name.size());
    return t;
}

std::string TargetName(const TLinkTarget& target) {
    // The length byte may come from a damaged file; capping it at 79 keeps the read inside the 80
    // bytes of the target.
    return std::string(reinterpret_cast<const char*>(target.data() + 1), std::min<size_t>(target[0], LinkNameMax));
}

// The placement takes 25 bytes: four 16-bit values, four 32-bit values and the level. The rest of
// the target stays zero. TargetView must read the fields in this same order.
TLinkTarget ViewTarget(const TViewPlacement& p) {
    ByteWriter w;
    w.I16(p.Top), w.I16(p.Left), w.I16(p.Width), w.I16(p.Height);
    w.I32(p.View.ScaleNum), w.I32(p.View.ScaleDen), w.I32(p.View.OriginX), w.I32(p.View.OriginY), w.I8(p.View.Level);
    TLinkTarget t{};
    std::memcpy(t.data(), w.bytes.data(), w.bytes.size());
    return t;
}

TViewPlacement TargetView(const TLinkTarget& target) {
    ByteReader r(target.data(), target.size());
    TViewPlacement p;
    p.Top = r.I16(), p.Left = r.I16(), p.Width = r.I16(), p.Height = r.I16();
    p.View.ScaleNum = r.I32(), p.View.ScaleDen = r.I32(), p.View.OriginX = r.I32(), p.View.OriginY = r.I32();
    p.View.Level = r.I8();
    return p;
}

std::string LinkFileName(const std::string& layerFile) {
    const std::string found = files::FindSibling(layerFile, ".LNK");
    return found.empty() ? files::ChangeExt(layerFile, ".LNK") : found;
}

TLinkDatabase::TLinkDatabase(const std::string& fileName) {
    // Our paths are not cut to 79 characters: a cut name would open some other file.
    // A new link file appears whole, so a stop while it is made never leaves one that cannot
    // be read; one another program made meanwhile is read like any other.
    if (!files::Exists(fileName)) {
        try {
            files::CreateWholeFile(fileName, LinkFileMagic, LinkMagicSize);
        } catch (const EStreamError&) {
            WarnAndAbort("Cannot create this link file");
        }
    }
    Stream = std::make_unique<FileStream>(fileName, FileStream::Mode::ReadWrite);
    uint8_t magic[LinkMagicSize];
    if (Stream->ReadSome(magic, LinkMagicSize) != LinkMagicSize) {
        Stream.reset();
        WarnAndAbort("Cannot read this Tessany link file");
    }
    if (std::memcmp(magic, LinkFileMagic, LinkMagicSize) != 0) {
        Stream.reset();
        WarnAndAbort("This file is NOT a Tessany link file");
    }
    recorder::Watch(*Stream, fileName);
}

TLinkDatabase::~TLinkDatabase() = default;

// The 87 bytes are the kind at offset 0, the target at 1, the value at 81 and the next position at
// 83. The kind is taken as it stands, even when it is none of the named ones.
TLinkObj DecodeLinkRecord(const uint8_t* bytes) {
    ByteReader r(bytes, LinkRecordSize);
    TLinkObj o;
    o.LinkKind = static_cast<TLinkKind>(r.U8());
    r.Raw(o.Target.data(), LinkTargetSize);
    o.Value = r.U16();
    o.Next = r.I32();
    return o;
}

// Leaves the stream just behind the record, which ReadLinks relies on to find a view link's layer
// count. The range check also stops negative positions and a 0 passed as a position.
TLinkObj TLinkDatabase::ReadRecord(int32_t pos) {
    if (pos < kFirstRecord) throw EError(LinkFileDamaged);
    uint8_t b[LinkRecordSize];
    Stream->Seek(pos);
    Stream->Read(b, LinkRecordSize);
    return DecodeLinkRecord(b);
}

// Works in three steps: walk the chain, build the whole record in memory, then write. A damaged
// chain or a layer name that is too long therefore throws before the file is touched. Deleted
// records are walked like the others, and the new one may hang from a deleted one.
void TLinkDatabase::AddLink(TLinkKind kind, const TLinkTarget& target, uint16_t value, const TMapLayerSet& layers,
                            int32_t& head, const Tworld& world) {
    // Find the end of the chain before anything is written, so that a damaged chain leaves
    // the file as it was.
    int32_t last = 0;
    if (head != 0) {
        Walk walk;
        for (int32_t pos = head;;) {
            walk.Visit(pos);
            const int32_t next = ReadRecord(pos).Next;
            if (next == 0) {
                last = pos;
                break;
            }
            pos = next;
        }
    }

    ByteWriter w;
    w.U8(kind);
    w.Raw(target.data(), LinkTargetSize);
    w.U16(value);
    // The new record ends the chain, so its next position is 0.
    w.I32(0);
    if (kind == lnkView) {
        // The names are collected apart because the count goes before them and is known only after
        // the loop.
        ByteWriter names;
        uint16_t count = 0;
        for (int i = 0; i < world.MapLayers.Count() && i < 256; ++i) {
            if (!LayerSetHas(layers, i)) continue;
            names.Str(RecordedLayerName(world.MapLayers.Strings(i)), LinkNameMax);
            ++count;
        }
        w.U16(count);
        w.Raw(names.bytes.data(), names.bytes.size());
    }
    const int64_t newPos = Stream->Size();
    // Positions are stored as signed 32-bit values, so the record together with its names must end
    // within that range.
    if (newPos + static_cast<int64_t>(w.bytes.size()) > INT32_MAX) throw EError("This link file is full");
    Stream->Seek(newPos);
    Stream->Write(w);

    if (last != 0) {
        // The old last record is pointed at the new one only after that has been written; if the
        // append fails, the chain still ends where it did. Next sits at 1 + 80 + 2 = 83.
        ByteWriter next;
        next.I32(static_cast<int32_t>(newPos));
        Stream->Seek(last + 83);
        Stream->Write(next);
    } else {
        head = static_cast<int32_t>(newPos);
    }
}

// The index counts from 0 over the links not yet deleted: in a chain of note, deleted, image,
// index 1 is the image. An index past the last link changes nothing.
void TLinkDatabase::DeleteLink(int32_t head, uint16_t index) {
    if (head == 0) return; // no links: nothing to delete, and the magic stays as it is
    Walk walk;
    int k = 0;
    for (int32_t pos = head;;) {
        walk.Visit(pos);
        TLinkObj o;
        try {
            o = ReadRecord(pos);
            if (o.LinkKind != lnkDeleted) {
                if (k == index) {
                    // Only the kind byte is overwritten. Next must survive, or the links behind
                    // this one would be lost.
                    const uint8_t deleted = lnkDeleted;
                    Stream->Seek(pos);
                    Stream->Write(&deleted, 1);
                    return;
                }
                ++k;
            }
        } catch (const EStreamError&) {
            WarnAndAbort("Cannot delete this link, File IO error");
        }
        if (o.Next == 0) return;
        pos = o.Next;
    }
}

// Links are added to list as they are read, so when a damaged chain throws, the ones before the
// damage are already in it.
void TLinkDatabase::ReadLinks(int32_t head, std::vector<std::unique_ptr<TLinkObj>>& list, const Tworld& world) {
    Walk walk;
    for (int32_t pos = head; pos != 0;) {
        walk.Visit(pos);
        auto o = std::make_unique<TLinkObj>(ReadRecord(pos));
        // Taken now, because o is moved into the list at the end of the pass. Reading the names
        // moves the stream, but ReadRecord seeks afresh for each record.
        pos = o->Next;
        if (o->LinkKind == lnkView) {
            // The list follows the record: the stream stands at its count.
            const uint16_t count = Stream->ReadU16();
            for (uint16_t n = 0; n < count; ++n) {
                const std::string name = Stream->ReadStr(255);
                const std::string resolved = ResolveLayerFile(name);
                // A name that cannot be resolved costs the link that layer only; the link itself
                // is still listed.
                if (resolved.empty()) continue;
                const int i = MapLayerIndex(world, resolved);
                if (i >= 0) LayerSetInclude(o->ViewLayers, i);
            }
        }
        if (o->LinkKind != lnkDeleted) list.push_back(std::move(o));
    }
}

} // namespace tsy
