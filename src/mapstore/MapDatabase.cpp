#include "mapstore/MapDatabase.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "mapstore/ChangeRecorder.h"
#include "mapstore/MapDatabaseRaw.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/System.h"

namespace tsy {

const std::array<uint8_t, MapFileMagicSize> MapFileMagic = {
    23, 'T', 'e', 's', 's', 'a', 'n', 'y', ' ', 'M', 'a', 'p', ' ',
    'L', 'a', 'y', 'e', 'r', ' ', 'v', '1', '.', '0', 0x1A,
};

static_assert(MapFileMagicSize + TMapFileHeader::Size == FirstBlockPos);
static_assert(IndexBlockSize == 2752);

void TMapFileHeader::Write(ByteWriter& w) const {
    w.I32(Count);
    w.I32(Extent.Left);
    w.I32(Extent.Top);
    w.I32(Extent.Right);
    w.I32(Extent.Bottom);
    for (int32_t p : BlockPos) w.I32(p);
    w.I32(MinZoom);
    w.I32(MaxZoom);
}

TMapFileHeader TMapFileHeader::Read(ByteReader& r) {
    TMapFileHeader h;
    h.Count = r.I32();
    h.Extent.Left = r.I32();
    h.Extent.Top = r.I32();
    h.Extent.Right = r.I32();
    h.Extent.Bottom = r.I32();
    for (int32_t& p : h.BlockPos) p = r.I32();
    h.MinZoom = r.I32();
    h.MaxZoom = r.I32();
    return h;
}

std::unique_ptr<TMapObj> ConstructByClass(uint8_t kind) {
    auto obj = CreateByKind(kind);
    if (!obj) throw EFilerError::InvalidFormat();
    return obj;
}

namespace {
constexpr int64_t MaxFilePos = std::numeric_limits<int32_t>::max();
using raw::kFullReadAhead;
using raw::kSmallReadAhead;
}

TMapDatabase::TMapDatabase(const std::string& fileName, OpenMode mode) : FileName(fileName), Mode(mode) {
    // A new layer appears whole, so a stop while it is made never leaves an empty file that
    // no longer opens; it is then read like any other (another program may have made it).
    if (mode == OpenMode::Edit && !files::Exists(fileName)) {
        try {
            ByteWriter w;
            w.Raw(MapFileMagic.data(), MapFileMagic.size());
            Header.Write(w);
            files::CreateWholeFile(fileName, w.bytes.data(), w.bytes.size());
        } catch (const EStreamError&) {
            WarnAndAbort("Cannot create this map file");
        }
    }
    // The whole name is opened: a name cut to fit would open some other file.
    if (files::Exists(fileName)) {
        Stream = std::make_unique<FileStream>(fileName, mode == OpenMode::ReadOnly ? FileStream::Mode::Read
                                                                                  : FileStream::Mode::ReadWrite);
        std::array<uint8_t, MapFileMagicSize> magic{};
        std::array<uint8_t, TMapFileHeader::Size> header{};
        try {
            Stream->SetReadAhead(FirstBlockPos);
            Stream->Seek(0);
            Stream->Read(magic.data(), magic.size());
            Stream->Read(header.data(), header.size());
        } catch (const EStreamError&) {
            Stream.reset();
            WarnAndAbort("Cannot read this Tessany map file");
        }
        if (magic != MapFileMagic) {
            Stream.reset();
            WarnAndAbort("This file is NOT a Tessany map file");
        }
        ByteReader r(header.data(), header.size());
        Header = TMapFileHeader::Read(r);
        // Entry numbers are 16-bit; a larger count can only come from a damaged header.
        if (Header.Count < 0 || Header.Count > MaxEntries) {
            Stream.reset();
            WarnAndAbort("Cannot read this Tessany map file");
        }
    }
    if (Stream && mode == OpenMode::Edit) recorder::Watch(*Stream, fileName);
    Dirty = false;
}

TMapDatabase::~TMapDatabase() {
    try {
        Close();
    } catch (...) {
        // Destruction may run while another error unwinds; that error is the one to report.
    }
}

void TMapDatabase::Close() {
    if (Stream && Dirty && Mode == OpenMode::Edit) WriteHeader();
    Dirty = false;
    Stream.reset();
}

void TMapDatabase::WriteHeader() {
    ByteWriter w;
    Header.Write(w);
    Stream->Seek(HeaderPos);
    Stream->Write(w);
}

FileStream& TMapDatabase::Writable() {
    if (!Stream || Mode != OpenMode::Edit) throw EStreamError::Write();
    return *Stream;
}

void TMapDatabase::SetMinZoom(int32_t z) {
    Header.MinZoom = z;
    Dirty = true;
}

void TMapDatabase::SetMaxZoom(int32_t z) {
    Header.MaxZoom = z;
    Dirty = true;
}

int64_t TMapDatabase::EntryPos(uint16_t n) const {
    if (n == 0 || n > Header.Count) return -1;
    const int b = (n - 1) / EntriesPerBlock, i = (n - 1) % EntriesPerBlock;
    if (Header.BlockPos[b] <= 0) return -1;
    return int64_t{Header.BlockPos[b]} + int64_t{i} * static_cast<int64_t>(TObjEntry::Size);
}

const uint8_t* TMapDatabase::EntryBytes(uint16_t n) {
    if (n == 0 || n > Header.Count || !Stream) return nullptr;
    const int b = (n - 1) / EntriesPerBlock;
    const size_t offset = static_cast<size_t>((n - 1) % EntriesPerBlock) * TObjEntry::Size;
    if (CachedBlockNo != b) {
        if (Header.BlockPos[b] <= 0) return nullptr;
        Stream->Seek(Header.BlockPos[b]);
        // During a pass through the records the block usually sits in the records' read-ahead;
        // otherwise the records are not wanted and only the block is read.
        CachedLen = ReadAhead >= kFullReadAhead ? Stream->ReadSome(CachedBlock.data(), CachedBlock.size())
                                                : Stream->ReadSomeDirect(CachedBlock.data(), CachedBlock.size());
        CachedBlockNo = b;
    }
    if (offset + TObjEntry::Size > CachedLen) {
        CachedBlockNo = -1;
        throw EStreamError::Read();
    }
    return CachedBlock.data() + offset;
}

bool TMapDatabase::ReadEntry(uint16_t n, TObjEntry& entry) {
    const uint8_t* p = EntryBytes(n);
    if (!p) return false;
    entry = raw::Decode(p);
    return true;
}

void TMapDatabase::WriteEntryAt(int64_t pos, uint16_t n, const TObjEntry& entry) {
    FileStream& s = Writable();
    ByteWriter w;
    entry.Write(w);
    s.Seek(pos);
    s.Write(w);
    const int b = (n - 1) / EntriesPerBlock;
    const size_t offset = static_cast<size_t>((n - 1) % EntriesPerBlock) * TObjEntry::Size;
    if (CachedBlockNo == b && offset + TObjEntry::Size <= CachedLen)
        std::memcpy(CachedBlock.data() + offset, w.bytes.data(), TObjEntry::Size);
    else if (CachedBlockNo == b)
        CachedBlockNo = -1;
}

void TMapDatabase::WriteEntry(uint16_t n, const TObjEntry& entry) {
    const int64_t pos = EntryPos(n);
    if (pos < 0) throw ERangeError();
    WriteEntryAt(pos, n, entry);
    GrowRect(Header.Extent, entry.Bounds);
}

uint16_t TMapDatabase::AppendEntry(TMapObj& obj, bool writeData) {
    FileStream& s = Writable();
    const int k = Header.Count;
    const int b = k / EntriesPerBlock, i = k % EntriesPerBlock;
    // A block missing in the middle of a damaged index is allocated rather than written at 0.
    if (i == 0 || Header.BlockPos[b] <= 0) {
        const int64_t end = s.Size();
        if (end + static_cast<int64_t>(IndexBlockSize) > MaxFilePos) throw EStreamError::Write();
        static const std::array<uint8_t, IndexBlockSize> zeros{};
        s.Seek(end);
        s.Write(zeros.data(), zeros.size());
        Header.BlockPos[b] = static_cast<int32_t>(end);
        if (CachedBlockNo == b) CachedBlockNo = -1;
        Dirty = true;
    }
    if (!obj.Normalized) obj.Normalize();
    if (writeData) {
        const int64_t end = s.Size();
        if (end >= MaxFilePos) throw EStreamError::Write();
        obj.Entry.DataPos = static_cast<int32_t>(end);
        CachedBlockNo = -1;
        obj.WriteData(s);
    }
    const uint16_t n = static_cast<uint16_t>(k + 1);
    Header.Count = k + 1;
    Dirty = true;
    try {
        WriteEntryAt(int64_t{Header.BlockPos[b]} + int64_t{i} * static_cast<int64_t>(TObjEntry::Size), n, obj.Entry);
    } catch (...) {
        Header.Count = k;
        throw;
    }
    return n;
}

uint16_t TMapDatabase::AddObject(TMapObj& obj) {
    if (Header.Count >= MaxEntries) return 0;
    const uint16_t n = AppendEntry(obj, true);
    GrowRect(Header.Extent, obj.Entry.Bounds);
    Dirty = true;
    return n;
}

void TMapDatabase::UpdateObject(uint16_t n, TMapObj& obj, bool append) {
    TObjEntry stored;
    if (EntryPos(n) < 0 || !ReadEntry(n, stored)) throw ERangeError();
    FileStream& s = Writable();
    if (!obj.Normalized) obj.Normalize();
    // A record is written over itself only when its entry stays as it is: a record and an
    // entry changed in place by two writes would be torn apart by a stop between them.
    // An object without a record of its own is never written over the header.
    if (append || obj.Entry.DataPos < FirstBlockPos || obj.Entry != stored) {
        const int64_t end = s.Size();
        if (end >= MaxFilePos) throw EStreamError::Write();
        obj.Entry.DataPos = static_cast<int32_t>(end);
    }
    // The record first: should it fail, the entry still names the old one.
    CachedBlockNo = -1;
    obj.WriteData(s);
    if (obj.Entry == stored) return;
    // A grown extent reaches the file before the entry that needs it.
    const TLongRect extent = Header.Extent;
    GrowRect(Header.Extent, obj.Entry.Bounds);
    if (Header.Extent != extent) WriteHeader();
    WriteEntry(n, obj.Entry);
    Dirty = true;
}

void TMapDatabase::ReadObjectData(TMapObj& obj) {
    if (!Stream) throw EStreamError::Read();
    // A dead entry still names its old record, negated.
    const int32_t stored = obj.Entry.DataPos;
    const int64_t pos = stored < 0 ? -int64_t{stored} : int64_t{stored};
    if (pos == 0 || pos > MaxFilePos) throw EStreamError::Read();
    obj.Entry.DataPos = static_cast<int32_t>(pos);
    // Records read one after another (an index block may lie between) are a pass through the
    // file: read ahead further each time. A record elsewhere is likely alone: fetch little more.
    const bool onwards = pos == LastRecordEnd || pos == LastRecordEnd + static_cast<int64_t>(IndexBlockSize);
    ReadAhead = onwards ? std::min(ReadAhead * 2, kFullReadAhead) : kSmallReadAhead;
    Stream->SetReadAhead(ReadAhead);
    try {
        obj.ReadData(*Stream);
        LastRecordEnd = Stream->Position();
    } catch (...) {
        obj.Entry.DataPos = stored;
        throw;
    }
    obj.Entry.DataPos = stored;
    obj.Normalized = true;
}

bool TMapDatabase::LoadObject(uint16_t n, std::unique_ptr<TMapObj>& obj) {
    TObjEntry e;
    if (!ReadEntry(n, e)) return false;
    auto o = ConstructByClass(e.Kind);
    o->Entry = e;
    ReadObjectData(*o);
    obj = std::move(o);
    return true;
}

void TMapDatabase::DeleteObject(uint16_t n) {
    const int64_t pos = EntryPos(n);
    TObjEntry e;
    if (pos < 0 || !ReadEntry(n, e)) throw ERangeError();
    // Only a live position is negated: deleting twice must not bring the object back.
    if (e.DataPos > 0) e.DataPos = -e.DataPos;
    WriteEntryAt(pos, n, e);
}

void TMapDatabase::BringToFront(uint16_t& n, TMapObj& obj) {
    if (Header.Count >= MaxEntries) {
        n = 0;
        return;
    }
    const int64_t pos = EntryPos(n);
    TObjEntry old;
    if (pos < 0 || !ReadEntry(n, old)) throw ERangeError();
    // The new entry goes in before the old one dies, so a failure never loses the object.
    const uint16_t front = AppendEntry(obj, false);
    if (old.DataPos > 0) old.DataPos = -old.DataPos;
    try {
        // The count that shows the new entry reaches the file before the old one dies: a stop
        // between them leaves the object twice, never lost.
        WriteHeader();
        WriteEntryAt(pos, n, old);
    } catch (...) {
        // The old entry still lives: the new one dies again, so the object is there once.
        TObjEntry dead = obj.Entry;
        if (dead.DataPos > 0) dead.DataPos = -dead.DataPos;
        WriteEntryAt(EntryPos(front), front, dead);
        throw;
    }
    n = front;
    Dirty = true;
}

int TMapDatabase::CopyAllTo(TMapDatabase& dest) {
    const int32_t count = Header.Count; // dest may be this very file
    int unreadable = 0;
    for (int32_t n = 1; n <= count; ++n) {
        std::unique_ptr<TMapObj> obj;
        // One damaged entry or record costs that object alone; the caller tells the user.
        try {
            TObjEntry e;
            if (!ReadEntry(static_cast<uint16_t>(n), e)) break;
            if (!e.Live()) continue;
            obj = ConstructByClass(e.Kind);
            obj->Entry = e;
            ReadObjectData(*obj);
        } catch (const EError&) {
            ++unreadable;
            continue;
        }
        // Dropping objects silently would pass a partial copy off as complete.
        if (dest.AddObject(*obj) == 0) throw ERangeError();
    }
    return unreadable;
}

} // namespace tsy
