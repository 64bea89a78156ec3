#pragma once
// The map layer file: a fixed header, blocks of 64 index entries and data records, all
// appended at the end. TMapDatabase is opened for one operation and closed at its end; it is
// the only code that reads or writes the file, and it also runs the scans over the index.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "mapstore/Geometry.h"
#include "mapstore/LayerIndex.h"
#include "mapstore/MapObj.h"
#include "mapstore/Types.h"
#include "platform/Canvas.h"
#include "platform/FileStream.h"

namespace tsy {

namespace raw {
class ExtentScaler;
}

constexpr size_t MapFileMagicSize = 24;
// 23, "Tessany Map Layer v1.0", 0x1A.
extern const std::array<uint8_t, MapFileMagicSize> MapFileMagic;

constexpr int EntriesPerBlock = 64;
constexpr int MaxBlocks = 1024;
constexpr int MaxEntries = 65534;
constexpr int64_t HeaderPos = 24;
constexpr int64_t FirstBlockPos = 4148; // magic and header
constexpr size_t IndexBlockSize = EntriesPerBlock * TObjEntry::Size; // 2752

struct TMapFileHeader {
    int32_t Count = 0; // entries ever used, live and dead, numbered 1..Count
    TLongRect Extent = EmptyExtent(); // only grows
    std::array<int32_t, MaxBlocks> BlockPos{}; // 0 = block not allocated
    int32_t MinZoom = 0;
    int32_t MaxZoom = WorldMax;

    static constexpr size_t Size = 4124;
    void Write(ByteWriter& w) const;
    static TMapFileHeader Read(ByteReader& r);
    bool operator==(const TMapFileHeader&) const = default;
};

// A new object of the class of kind; throws EFilerError ("Invalid stream format") for a kind
// without a class (4, or above 7).
std::unique_ptr<TMapObj> ConstructByClass(uint8_t kind);
template <class T> std::unique_ptr<T> ConstructByClass() { return std::make_unique<T>(); }

class TMapDatabase {
public:
    enum class OpenMode {
        Edit,     // opens the file denying others write access, or creates an empty layer
        ReadOnly, // shares the file and never creates it; a missing file is an empty layer
    };

    // Shows "Cannot read this Tessany map file", "This file is NOT a Tessany map file" or
    // "Cannot create this map file" and throws EAbort when the file is unusable; a file that
    // cannot be opened or created at all throws the file layer's error.
    explicit TMapDatabase(const std::string& fileName, OpenMode mode = OpenMode::Edit);
    // Writes the header back when it changed; errors are swallowed here, so call Close
    // where they must be seen.
    ~TMapDatabase();
    TMapDatabase(const TMapDatabase&) = delete;
    TMapDatabase& operator=(const TMapDatabase&) = delete;

    // Writes the header back when it changed and closes the file; throws on a write error.
    void Close();

    // False for entry numbers outside 1..Count or in an unallocated block; a block that runs
    // past the end of the file throws EStreamError.
    bool ReadEntry(uint16_t n, TObjEntry& entry);
    // Entry n must exist (1..Count). Grows Extent; the caller sets Dirty.
    void WriteEntry(uint16_t n, const TObjEntry& entry);
    // The new entry number, or 0 when the index is full.
    uint16_t AddObject(TMapObj& obj);
    void UpdateObject(uint16_t n, TMapObj& obj, bool append);
    // False when entry n does not exist; throws on a damaged record or a kind without a class.
    bool LoadObject(uint16_t n, std::unique_ptr<TMapObj>& obj);
    void DeleteObject(uint16_t n);
    // Gives obj (the object of entry n) a new last entry sharing its record; n becomes the new
    // number, 0 when the index is full. After a failure the object lives under n alone.
    void BringToFront(uint16_t& n, TMapObj& obj);
    // Appends every live object that can be read to dest, in entry order; returns how many
    // objects were left out because their entry or record could not be read.
    [[nodiscard]] int CopyAllTo(TMapDatabase& dest);

    int32_t Count() const { return Header.Count; }
    const TLongRect& Extent() const { return Header.Extent; }
    int32_t MinZoom() const { return Header.MinZoom; }
    int32_t MaxZoom() const { return Header.MaxZoom; }
    // Set Dirty; a read-only open never writes them back.
    void SetMinZoom(int32_t z);
    void SetMaxZoom(int32_t z);
    const TMapFileHeader& FileHeader() const { return Header; }
    bool IsReadOnly() const { return Mode == OpenMode::ReadOnly; }
    // False for a read-only open of a missing file.
    bool HasFile() const { return Stream != nullptr; }

    // Scans. BeginScan precedes each one; canvas measures the name box and may be null
    // when showNames is false.
    void BeginScan(const TLongRect& queryRect, const TViewTransform& view, int8_t otherLevel,
                   bool playerView, bool showNames, Canvas* canvas);
    // The next eligible object meeting the query, in increasing entry order; false at the end
    // of the pass (and ready for a new one).
    bool NextPaintObject(const TViewTransform& view, uint16_t& n, std::unique_ptr<TMapObj>& obj);
    // Newest first: a symbol, label or marker under the query wins at once (true); otherwise
    // n may name the nearest rectangle, scaled marker, line or region closer than bestDist.
    bool HitTest(const TViewTransform& view, int32_t& bestDist, uint16_t& n);
    // The node nearest the query's centre closer than bestDist; n stays as it was when none.
    void NearestNode(const TViewTransform& view, bool includePoints, int32_t& bestDist, uint16_t& n,
                     TObjEntry& entry, TLongPoint& node, uint16_t& nodeIndex);

    // Scan state.
    uint16_t Cursor = 1;
    TLongRect QueryRect;
    TViewTransform ScanView;
    ScreenRect QueryScreen;
    TLevelSet Levels;
    bool PlayerView = false;
    bool ShowNames = false;
    int16_t NameW = 0, NameH = 0;

    bool Dirty = false;

private:
    bool Eligible(const uint8_t* entryBytes) const;
    // The bytes of entry n in the block cache (valid until the next read), null when entry n
    // does not exist; throws EStreamError when its block runs past the end of the file.
    const uint8_t* EntryBytes(uint16_t n);
    // Starts a scan's pass: the entries add puts in Candidates when the layer's kept index
    // can be had (true), else every entry, read from the file (false, Index null).
    template <class Add> bool UseIndex(Add&& add);
    // The bytes of the pass's next entry from k on (forwards) or back (backwards), k moved onto
    // it; null at the end of the pass.
    const uint8_t* ScanEntry(uint16_t& k, bool forwards);
    // Reads an object's record into a new object of the entry's kind (no check of the kind).
    void ReadObjectData(TMapObj& obj);
    // Position of entry n, or -1 when it does not exist.
    int64_t EntryPos(uint16_t n) const;
    void WriteEntryAt(int64_t pos, uint16_t n, const TObjEntry& entry);
    // Appends a new entry for entry (and a block when needed); returns its number.
    uint16_t AppendEntry(TMapObj& obj, bool writeData);
    FileStream& Writable();
    raw::ExtentScaler& ScalerFor(const TViewTransform& view);
    void WriteHeader();

    std::string FileName;
    OpenMode Mode;
    std::unique_ptr<FileStream> Stream;
    TMapFileHeader Header;

    // The one index block last read, so a pass over the index costs one read per block.
    std::array<uint8_t, IndexBlockSize> CachedBlock{};
    int CachedBlockNo = -1;
    size_t CachedLen = 0;
    int64_t LastRecordEnd = -1; // where the last data record read ended
    size_t ReadAhead = 1024;
    std::unique_ptr<raw::ExtentScaler> Scaler;
    std::shared_ptr<const TLayerIndex> Index; // of the pass under way
    std::unique_ptr<TEntrySet> Candidates;
    bool PassStarted = false;
};

} // namespace tsy
