#pragma once
// A binary file opened for one operation. Reads are served from a buffer so that the many
// small records of the stores cost no system call each; writes go straight to the file.
// Read and Write transfer exactly the bytes asked for or throw.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"

namespace tsy {

// Thrown where an injected kill stops the program. Not a std::exception, so that no handler of
// the program takes it for an error to recover from; handlers that catch everything and clean
// up find every further change to the disk refused, as after a real kill.
struct SimulatedKill {};

// Which file an open stream reads and the state it is in: equal stamps of one file mean that
// nothing changed it, unless a change came so soon after the last that the clock had not
// moved on (callers trust a stamp only once its modification time is well past).
struct FileStamp {
    uint64_t Device = 0, Inode = 0;
    int64_t Size = 0, ModifiedNs = 0, ChangedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

class FileStream {
public:
    enum class Mode {
        Read,          // existing file, read only, shared
        ReadWrite,     // existing file, others denied write access (an advisory lock)
        Create,        // new or truncated file, read and write, others denied write access
    };

    // Throws EFOpenError ("Cannot open file %s" / "Cannot create file %s"), EFileInUse when
    // another program holds the file for writing.
    FileStream(const std::string& path, Mode mode);
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    const std::string& Path() const { return path_; }
    int64_t Size() const { return size_; }
    // The file's stamp as it is now; throws EStreamError::Read when it cannot be told.
    FileStamp Stamp() const;
    int64_t Position() const { return pos_; }
    void Seek(int64_t pos) { pos_ = pos; }

    // Throws EStreamError::Read on a short read.
    void Read(void* out, size_t n);
    // Reads up to n bytes; returns how many were read.
    size_t ReadSome(void* out, size_t n);
    // Up to n bytes (at most 64 KiB) at the position, left in the read buffer: fewer only at
    // the end of the file. The view lasts until the next read or write; the position does not
    // move. Counts as one read. For records parsed in place rather than copied field by field.
    size_t Peek(const uint8_t*& data, size_t n);
    // Reads up to n bytes at the position straight from the file, leaving the read buffer
    // alone: for scattered records whose neighbours are not wanted. Returns how many were read.
    size_t ReadSomeDirect(void* out, size_t n);
    // How much a buffered read fetches at once (512 bytes to 64 KiB, 64 KiB at first): small
    // for records read here and there, large for reading on from where the last one ended.
    void SetReadAhead(size_t bytes);
    // Throws EStreamError::Write when the bytes cannot all be written.
    void Write(const void* data, size_t n);
    void Write(const ByteWriter& w) { Write(w.bytes.data(), w.bytes.size()); }
    // Told before each write of the bytes it replaces among those the file already holds: their
    // position, the old and new bytes and their count (0 for a write that only appends).
    using OverwriteObserver = std::function<void(int64_t pos, const uint8_t* before, const uint8_t* after, size_t n)>;
    void ObserveOverwrites(OverwriteObserver observer) { observer_ = std::move(observer); }
    // Forces written data to the disk; throws EStreamError::Write on failure.
    void Flush();
    // Cuts or extends the file to size bytes.
    void Truncate(int64_t size);

    uint8_t ReadU8();
    int16_t ReadI16();
    uint16_t ReadU16();
    int32_t ReadI32();
    // A length byte and its characters, at most keep of them kept.
    std::string ReadStr(size_t keep);

    // Fault injection for tests: the n-th read or write (1-based, counted over all streams
    // from the call on) fails as a short transfer would. 0 turns it off.
    static void FailNthRead(int n);
    static void FailNthWrite(int n);
    // Fault injection for tests: the process is taken to die just before its n-th write
    // (1-based, counted from the call on; 0 turns it off). That write and every later change
    // to the disk through the platform (writes, truncation, sync, opening for writing, rename,
    // delete) do not happen: each throws SimulatedKill, except deletes, which fail.
    static void KillAtNthWrite(int n);
    // True once the injected kill was met.
    static bool Killed();
    // Called by the platform before it changes the disk; a counted change is one of the
    // writes KillAtNthWrite counts (renames count, so a kill can fall just before one).
    static void BeforeDiskChange(bool counted);

private:
    void FillBuffer(int64_t pos, size_t atLeast = 0);
    std::string path_;
    int fd_ = -1;
    int64_t size_ = 0;
    int64_t pos_ = 0;
    void ReportOverwrite(const uint8_t* src, size_t n);
    std::vector<uint8_t> buf_;
    int64_t bufStart_ = 0;
    size_t bufLen_ = 0;
    size_t readAhead_ = 64 * 1024;
    OverwriteObserver observer_;
};

} // namespace tsy
