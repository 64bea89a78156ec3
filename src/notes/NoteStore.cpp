#include "notes/NoteStore.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/System.h"

namespace tsy {

const char* const NoteFileDamaged = "This note file is damaged: a chain of text blocks is broken or loops";
const char* const NoteLayerFull = "This note layer is full";
const char* const NoteTextTooLong = "A note holds at most 32767 characters";
const char* const NotANoteLayer = "This file is NOT a Tessany note layer";

size_t NoteBlocksFor(size_t length) {
    if (length <= NoteFirstBlockText) return 1;
    return 1 + (length - NoteFirstBlockText + NoteBlockText - 1) / NoteBlockText;
}

std::string NoteContentsFile(const std::string& blockFile) {
    std::string found = files::FindSibling(blockFile, ".CNT");
    return found.empty() ? files::ChangeExt(blockFile, ".CNT") : found;
}

namespace {

using Block = std::array<uint8_t, NoteBlockSize>;
using BlockSet = std::bitset<NoteBlockLimit>;

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}
uint16_t NextOf(const Block& b) { return GetU16(b.data() + 126); }

[[noreturn]] void Damaged() { throw EError(NoteFileDamaged); }

// A file of fixed-size records whose failures come out as the platform's input/output errors.
// Records are read straight from the file: the stores' reads are scattered records and short
// runs, and every operation opens the files anew, so a large read-ahead would only cost.
class RecordFile {
public:
    enum class Open { Read, Update, UpdateOrCreate };

    RecordFile(const std::string& path, Open how, size_t recordSize) : recordSize_(recordSize) {
        if (!TryOpen(path, how)) throw EInOutError::NotFound();
    }
    // Open with TryOpen.
    explicit RecordFile(size_t recordSize) : recordSize_(recordSize) {}

    // Whole records in the file.
    uint32_t Count() const {
        const int64_t n = stream_->Size() / static_cast<int64_t>(recordSize_);
        return static_cast<uint32_t>(std::min<int64_t>(n, UINT32_MAX));
    }

    void Read(uint32_t record, void* out, size_t count = 1) {
        ReadAt(static_cast<int64_t>(record) * recordSize_, out, count * recordSize_);
    }
    void ReadAt(int64_t pos, void* out, size_t n) {
        stream_->Seek(pos);
        if (stream_->ReadSomeDirect(out, n) != n) throw EInOutError::ReadBeyondEnd();
    }
    // Writes count consecutive records starting at record.
    void Write(uint32_t record, const void* data, size_t count = 1) {
        WriteAt(static_cast<int64_t>(record) * recordSize_, data, count * recordSize_);
    }
    void WriteAt(int64_t pos, const void* data, size_t n) {
        stream_->Seek(pos);
        try {
            stream_->Write(data, n);
        } catch (const EStreamError&) {
            throw EInOutError::DiskFull();
        }
    }

    // False when the file does not exist (and how is not UpdateOrCreate).
    bool TryOpen(const std::string& path, Open how) {
        try {
            if (how == Open::Read) stream_.emplace(path, FileStream::Mode::Read);
            else if (how == Open::Update || files::Exists(path)) stream_.emplace(path, FileStream::Mode::ReadWrite);
            else stream_.emplace(path, FileStream::Mode::Create);
            return true;
        } catch (const EFileInUse&) {
            throw;
        } catch (const EFOpenError&) {
            if (how != Open::UpdateOrCreate && !files::Exists(path)) return false;
            // 3: the folder does not exist; 5: access denied (or the file is in use)
            const std::string dir = files::FilePath(path);
            throw EInOutError::Other(!dir.empty() && !files::DirectoryExists(dir) ? 3 : 5);
        }
    }

private:
    size_t recordSize_;
    std::optional<FileStream> stream_;
};

// Blocks of a chain, fetched in runs: the blocks of a note written in one go lie one after
// the other, so a run usually holds the rest of the chain.
class BlockReader {
public:
    BlockReader(RecordFile& f, uint32_t count) : f_(f), count_(count) {}
    // Block n (< count), reading up to ahead blocks from it when it is not at hand.
    const uint8_t* Get(uint32_t n, size_t ahead) {
        if (n < start_ || n >= start_ + len_) {
            len_ = 0; // nothing at hand should the read fail
            const uint32_t len = static_cast<uint32_t>(std::clamp<size_t>(ahead, 1, count_ - n));
            if (len > capacity_) {
                buf_.reset(new uint8_t[static_cast<size_t>(len) * NoteBlockSize]); // no need to clear it
                capacity_ = len;
            }
            f_.Read(n, buf_.get(), len);
            start_ = n;
            len_ = len;
        }
        return buf_.get() + static_cast<size_t>(n - start_) * NoteBlockSize;
    }
    void Get(uint32_t n, size_t ahead, Block& out) { std::memcpy(out.data(), Get(n, ahead), NoteBlockSize); }

private:
    RecordFile& f_;
    uint32_t count_;
    uint32_t start_ = 0, len_ = 0, capacity_ = 0;
    std::unique_ptr<uint8_t[]> buf_;
};

struct ContentsRecord {
    uint16_t FirstBlock = 0;
    std::string Topic;

    static ContentsRecord Read(RecordFile& f, uint32_t n) {
        uint8_t b[NoteContentsRecordSize];
        f.Read(n, b);
        ContentsRecord r;
        r.FirstBlock = GetU16(b);
        r.Topic.assign(reinterpret_cast<const char*>(b + 3), std::min<size_t>(b[2], NoteTopicMax));
        return r;
    }
    void Write(RecordFile& f, uint32_t n) const {
        uint8_t b[NoteContentsRecordSize] = {};
        PutU16(b, FirstBlock);
        const size_t len = std::min(Topic.size(), NoteTopicMax);
        b[2] = static_cast<uint8_t>(len);
        std::memcpy(b + 3, Topic.data(), len);
        f.Write(n, b);
    }
};

std::string CutTopic(std::string_view topic) { return std::string(topic.substr(0, NoteTopicMax)); }

bool NumberInside(int32_t n, uint32_t count) { return n >= 0 && static_cast<uint32_t>(n) < count; }

// The blocks a new text goes into. Allocation follows the free list as long as it lasts and
// then appends at the end of the file.
struct Allocation {
    std::vector<uint16_t> Blocks;
    BlockSet Used;
    bool ReachedEnd = false; // the last block lies past the old end of the file
    uint16_t Rest = 0;       // first block of the followed chain that was not used
};

Allocation Allocate(BlockReader& f, uint32_t blockCount, uint32_t start, size_t need) {
    Allocation a;
    a.Blocks.reserve(need);
    uint32_t cur = start;
    for (size_t i = 0;; ++i) {
        if (cur >= NoteBlockLimit) throw EError(NoteLayerFull);
        if (a.Used[cur]) Damaged(); // the followed chain loops back
        a.Used[cur] = true;
        a.Blocks.push_back(static_cast<uint16_t>(cur));
        const bool inside = cur < blockCount;
        uint32_t next = 0;
        if (inside) {
            next = GetU16(f.Get(cur, need - i) + 126);
            if (next >= blockCount) next = 0; // the chain leaves the file: treat as its end
        }
        if (i + 1 == need) {
            a.ReachedEnd = !inside;
            if (inside && next != 0) {
                if (a.Used[next]) Damaged();
                a.Rest = static_cast<uint16_t>(next);
            }
            return a;
        }
        cur = !inside ? cur + 1 : next != 0 ? next : blockCount;
    }
}

// Writes the text into the allocated blocks; runs of consecutive blocks go out in one write.
// The runs go out from the last to the first, so that no block already in the free list is
// made to point at one not yet written: a failure part way leaves every chain inside the file
// and no block in two of them.
void WriteText(RecordFile& f, const Allocation& a, std::string_view text) {
    const size_t k = a.Blocks.size();
    std::vector<uint8_t> buf(k * NoteBlockSize, 0);
    size_t offset = 0;
    for (size_t i = 0; i < k; ++i) {
        uint8_t* b = buf.data() + i * NoteBlockSize;
        if (i == 0) {
            PutU16(b, static_cast<uint16_t>(text.size()));
            const size_t n = std::min(text.size(), NoteFirstBlockText);
            std::memcpy(b + 2, text.data(), n);
            offset = n;
        } else {
            const size_t n = std::min(text.size() - offset, NoteBlockText);
            std::memcpy(b, text.data() + offset, n);
            offset += n;
        }
        PutU16(b + 126, i + 1 < k ? a.Blocks[i + 1] : 0);
    }
    for (size_t j = k; j > 0;) {
        size_t i = j - 1;
        while (i > 0 && a.Blocks[i - 1] + 1 == a.Blocks[i]) --i;
        f.Write(a.Blocks[i], buf.data() + i * NoteBlockSize, j - i);
        j = i;
    }
}

// The blocks of a note's text, walked before anything is written: as many as its length needs
// at most, so that a damaged tail running on into other chains is never taken for its own.
struct Chain {
    uint16_t First = 0;
    BlockSet Blocks;
    Block Last{}; // the last block as read
    uint16_t LastNo = 0;
};

// A chain that leaves the file fails (EInOutError::ReadBeyondEnd), or with endAtFileEnd ends
// at its last block inside the file.
Chain WalkChain(BlockReader& reader, uint32_t count, uint16_t first, bool endAtFileEnd) {
    Chain c;
    c.First = first;
    uint16_t cur = first;
    size_t need = 1;
    for (size_t walked = 1;; ++walked) {
        if (cur >= count) throw EInOutError::ReadBeyondEnd();
        if (c.Blocks[cur]) Damaged();
        c.Blocks[cur] = true;
        reader.Get(cur, need - walked + 1, c.Last);
        if (cur == first) need = NoteBlocksFor(static_cast<uint16_t>(GetU16(c.Last.data())));
        const uint16_t next = NextOf(c.Last);
        if (next == 0 || walked >= need || (endAtFileEnd && next >= count)) break;
        cur = next;
    }
    c.LastNo = cur;
    return c;
}

void WriteFreeHead(RecordFile& f, uint16_t head);

// Puts a chain that no note names any more in front of the free list that starts at head: its
// last block is linked to head before the header names its first, so a stop between the two
// writes loses the blocks to the free list but never puts one in two chains.
void FreeChain(RecordFile& f, Chain chain, uint16_t head) {
    PutU16(chain.Last.data() + 126, head);
    f.Write(chain.LastNo, chain.Last.data());
    WriteFreeHead(f, chain.First);
}

uint16_t ReadFreeHead(RecordFile& f) {
    uint8_t b[2];
    f.ReadAt(0, b, 2);
    return GetU16(b);
}
void WriteFreeHead(RecordFile& f, uint16_t head) {
    uint8_t b[2];
    PutU16(b, head);
    f.WriteAt(0, b, 2);
}

// Opens the contents file of an existing layer; false when there is none. The usual name is
// tried first, so that the common case costs no search of the folder.
bool OpenContents(RecordFile& f, const std::string& blockFile, RecordFile::Open how) {
    if (f.TryOpen(files::ChangeExt(blockFile, ".CNT"), how)) return true;
    const std::string other = files::FindSibling(blockFile, ".CNT");
    return !other.empty() && f.TryOpen(other, how);
}

// Opens both files of a layer for a change to note noteNumber; the number of blocks, or 0 when
// either file is missing, the note is not in the contents or the block file holds no blocks.
uint32_t OpenForChange(RecordFile& contents, RecordFile& blocks, const std::string& fileName, int32_t noteNumber) {
    if (!OpenContents(contents, fileName, RecordFile::Open::Update)) return 0;
    if (!NumberInside(noteNumber, contents.Count())) return 0;
    if (!blocks.TryOpen(fileName, RecordFile::Open::Update)) return 0;
    return blocks.Count();
}

void CheckTextLength(std::string_view text) {
    if (text.size() > NoteTextMax) throw EError(NoteTextTooLong);
}

} // namespace

int ReadTopic(const std::string& fileName, int32_t noteNumber, std::string& topic) {
    topic.clear();
    RecordFile contents(NoteContentsRecordSize);
    if (!OpenContents(contents, fileName, RecordFile::Open::Read)) return 1;
    if (!NumberInside(noteNumber, contents.Count())) return 2;
    const ContentsRecord r = ContentsRecord::Read(contents, static_cast<uint32_t>(noteNumber));
    topic = r.Topic;
    return r.FirstBlock == 0 ? 3 : 0;
}

std::vector<NoteTopic> ReadTopics(const std::string& fileName) {
    std::vector<NoteTopic> topics;
    RecordFile contents(NoteContentsRecordSize);
    if (!OpenContents(contents, fileName, RecordFile::Open::Read)) return topics;
    const uint32_t count = std::min<uint32_t>(contents.Count(), NoteNumberLimit);
    for (uint32_t n = 0; n < count; ++n) {
        ContentsRecord r = ContentsRecord::Read(contents, n);
        if (r.FirstBlock != 0) topics.push_back({static_cast<uint16_t>(n), std::move(r.Topic)});
    }
    return topics;
}

int ReadNote(const std::string& fileName, int32_t noteNumber, std::string& topic, std::string& text) {
    topic.clear();
    text.clear();
    RecordFile contents(NoteContentsRecordSize), blocks(NoteBlockSize);
    if (!OpenContents(contents, fileName, RecordFile::Open::Read)) return 1;
    if (!blocks.TryOpen(fileName, RecordFile::Open::Read)) return 1;
    if (!NumberInside(noteNumber, contents.Count())) return 1;
    const uint32_t count = blocks.Count();
    if (count == 0) return 1;
    const ContentsRecord r = ContentsRecord::Read(contents, static_cast<uint32_t>(noteNumber));
    topic = r.Topic;
    if (r.FirstBlock == 0) return 2;
    if (r.FirstBlock >= count) throw EInOutError::ReadBeyondEnd();

    // Most notes fit in 8 KB; a run that long costs hardly more than one block.
    BlockReader reader(blocks, count);
    const uint8_t* b = reader.Get(r.FirstBlock, 64);
    const int16_t length = static_cast<int16_t>(GetU16(b));
    if (length < 0) Damaged();
    const size_t total = static_cast<size_t>(length);
    text.resize(total);
    size_t copied = std::min(total, NoteFirstBlockText);
    std::memcpy(text.data(), b + 2, copied);
    // The walk is bounded by the length; a chain that revisits a block is damaged.
    BlockSet seen;
    seen[r.FirstBlock] = true;
    uint16_t next = GetU16(b + 126);
    while (copied < total && next != 0 && next < count) {
        if (seen[next]) Damaged();
        seen[next] = true;
        b = reader.Get(next, (total - copied + NoteBlockText - 1) / NoteBlockText);
        const size_t n = std::min(total - copied, NoteBlockText);
        std::memcpy(text.data() + copied, b, n);
        copied += n;
        next = GetU16(b + 126);
    }
    text.resize(copied); // a chain shorter than its length gives what it holds
    return length == 0 ? 1 : 0;
}

uint16_t AppendNote(const std::string& fileName, std::string_view topic, std::string_view text) {
    CheckTextLength(text);
    // Only an empty or missing block file becomes a note layer here: one with bytes in it
    // needs its header block and its contents file, or it is some other file.
    const std::string contentsFile = NoteContentsFile(fileName);
    const int64_t blockBytes = files::Size(fileName);
    if (blockBytes > 0 && (blockBytes < static_cast<int64_t>(NoteBlockSize) || !files::Exists(contentsFile)))
        throw EError(std::string(NotANoteLayer) + "\n" + fileName);
    RecordFile contents(contentsFile, RecordFile::Open::UpdateOrCreate, NoteContentsRecordSize);
    const uint32_t number = contents.Count();
    if (number >= NoteNumberLimit) throw EError(NoteLayerFull);
    RecordFile blocks(fileName, RecordFile::Open::UpdateOrCreate, NoteBlockSize);
    uint32_t count = blocks.Count();
    uint32_t start;
    if (count == 0) {
        const Block header{};
        blocks.Write(0, header.data());
        count = 1;
        start = 1;
    } else {
        const uint16_t head = ReadFreeHead(blocks);
        start = head == 0 || head >= count ? count : head;
    }
    BlockReader reader(blocks, count);
    const Allocation a = Allocate(reader, count, start, NoteBlocksFor(text.size()));
    // Blocks, then the header, then the contents record: a failure part way leaves unused
    // blocks behind, never a note that points at free blocks.
    WriteText(blocks, a, text);
    WriteFreeHead(blocks, a.ReachedEnd ? 0 : a.Rest);
    ContentsRecord{static_cast<uint16_t>(start), CutTopic(topic)}.Write(contents, number);
    return static_cast<uint16_t>(number);
}

namespace {
struct ReadNoteText {
    std::string_view Topic, Text;
};

int Rewrite(const std::string& fileName, int32_t noteNumber, const ReadNoteText* expected, std::string_view topic,
            std::string_view text) {
    RecordFile contents(NoteContentsRecordSize), blocks(NoteBlockSize);
    const uint32_t count = OpenForChange(contents, blocks, fileName, noteNumber);
    if (count == 0) return 1;
    CheckTextLength(text);
    if (expected) {
        // Read while both files are locked, so that nobody changes the note in between.
        std::string nowTopic, nowText;
        if (ReadNote(fileName, noteNumber, nowTopic, nowText) == 2 || nowTopic != expected->Topic ||
            nowText != expected->Text)
            return 3;
    }
    const uint32_t number = static_cast<uint32_t>(noteNumber);
    const ContentsRecord old = ContentsRecord::Read(contents, number);
    uint16_t head = ReadFreeHead(blocks);
    if (head >= count) head = 0;

    // The old chain stays whole until the contents record names the new one, so that a stop
    // at any write leaves the old note or the new one.
    BlockReader reader(blocks, count);
    std::optional<Chain> oldChain;
    if (old.FirstBlock != 0 && old.FirstBlock < count) oldChain = WalkChain(reader, count, old.FirstBlock, true);
    if (oldChain && head != 0 && oldChain->Blocks[head]) Damaged(); // the free list runs into this note
    const uint32_t start = head != 0 ? head : count;
    const Allocation a = Allocate(reader, count, start, NoteBlocksFor(text.size()));
    if (oldChain && (oldChain->Blocks & a.Used).any()) Damaged();

    const uint16_t newHead = a.ReachedEnd ? 0 : a.Rest;
    WriteText(blocks, a, text);
    WriteFreeHead(blocks, newHead);
    ContentsRecord{static_cast<uint16_t>(start), CutTopic(topic)}.Write(contents, number);
    if (oldChain) FreeChain(blocks, *oldChain, newHead);
    return 0;
}
} // namespace

int RewriteNote(const std::string& fileName, int32_t noteNumber, std::string_view topic, std::string_view text) {
    return Rewrite(fileName, noteNumber, nullptr, topic, text);
}

int RewriteNoteIfUnchanged(const std::string& fileName, int32_t noteNumber, std::string_view readTopic,
                           std::string_view readText, std::string_view topic, std::string_view text) {
    const ReadNoteText expected{readTopic, readText};
    return Rewrite(fileName, noteNumber, &expected, topic, text);
}

int DeleteNote(const std::string& fileName, int32_t noteNumber) {
    RecordFile contents(NoteContentsRecordSize), blocks(NoteBlockSize);
    const uint32_t count = OpenForChange(contents, blocks, fileName, noteNumber);
    if (count == 0) return 1;
    const uint32_t number = static_cast<uint32_t>(noteNumber);
    const ContentsRecord r = ContentsRecord::Read(contents, number);
    if (r.FirstBlock == 0) return 1;
    uint16_t head = ReadFreeHead(blocks);
    if (head >= count) head = 0;

    // Walk the whole chain before changing anything.
    BlockReader reader(blocks, count);
    const Chain chain = WalkChain(reader, count, r.FirstBlock, false);
    if (head != 0 && chain.Blocks[head]) Damaged(); // its blocks are already free

    // The record first: should a later write fail, the blocks are lost to the free list but
    // no live note points into it.
    ContentsRecord{}.Write(contents, number);
    FreeChain(blocks, chain, head);
    return 0;
}

NoteLayout InspectNotes(const std::string& fileName) {
    NoteLayout out;
    RecordFile blocks(fileName, RecordFile::Open::Read, NoteBlockSize);
    out.BlockCount = blocks.Count();
    out.BlockFileSize = files::Size(fileName);
    BlockReader reader(blocks, out.BlockCount);
    auto follow = [&](uint16_t first, std::vector<uint16_t>& chain, std::string& end, int16_t* length) {
        BlockSet seen;
        uint32_t cur = first;
        Block b;
        while (cur != 0) {
            if (cur >= out.BlockCount) {
                end = "leaves the file at block " + std::to_string(cur);
                return;
            }
            if (seen[cur]) {
                end = "loops back to block " + std::to_string(cur);
                return;
            }
            seen[cur] = true;
            chain.push_back(static_cast<uint16_t>(cur));
            reader.Get(cur, 64, b);
            if (length && chain.size() == 1) *length = static_cast<int16_t>(GetU16(b.data()));
            cur = NextOf(b);
        }
    };
    if (out.BlockCount > 0) {
        out.FreeHead = ReadFreeHead(blocks);
        follow(out.FreeHead, out.FreeList, out.FreeEnd, nullptr);
    }
    const std::string cnt = NoteContentsFile(fileName);
    RecordFile contents(NoteContentsRecordSize);
    if (!contents.TryOpen(cnt, RecordFile::Open::Read)) return out;
    out.ContentsSize = files::Size(cnt);
    const uint32_t n = contents.Count();
    out.Notes.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const ContentsRecord r = ContentsRecord::Read(contents, i);
        NoteLayout::Note note;
        note.FirstBlock = r.FirstBlock;
        note.Topic = r.Topic;
        if (r.FirstBlock != 0) follow(r.FirstBlock, note.Chain, note.ChainEnd, &note.TextLength);
        out.Notes.push_back(std::move(note));
    }
    return out;
}

} // namespace tsy
