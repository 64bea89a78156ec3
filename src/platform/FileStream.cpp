/*
 * Gives positioned access to a file through one descriptor, with a read buffer and an advisory
 * lock for writers. The stream keeps its own position and size: transfers name their offset to the
 * system, reads stop at the recorded size, and writes and truncation update it. Writes go straight
 * to the file and are then patched into the buffer, so later buffered reads see them. Counters
 * shared by all streams can make a chosen transfer fail or simulate the program dying at a chosen
 * write.
 */
#include "platform/FileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"

namespace tsy {

namespace {
constexpr size_t kBufferSize = 64 * 1024;
int failReadAt = 0, failWriteAt = 0, killAt = 0;
bool killed = false;

// Counts a transfer against the injected fault; true when this one must fail.
bool InjectedFault(int& counter) {
    // Zero means switched off. Set to 3, the counter lets two transfers pass, fails the third and
    // is then off again.
    if (counter <= 0) return false;
    return --counter == 0;
}
} // namespace

void FileStream::FailNthRead(int n) { failReadAt = n; }
void FileStream::FailNthWrite(int n) { failWriteAt = n; }
void FileStream::KillAtNthWrite(int n) {
    killAt = n;
    killed = false;
}
bool FileStream::Killed() { return killed; }

void FileStream::BeforeDiskChange(bool counted) {
    // Only counted calls bring the kill nearer, but once it has struck, every later change throws
    // too, as a dead program would change nothing more. The throw comes before the disk is
    // touched.
    if (!killed && counted && killAt > 0 && --killAt == 0) killed = true;
    if (killed) throw SimulatedKill{};
}

FileStream::FileStream(const std::string& path, Mode mode) : path_(path) {
    if (mode != Mode::Read) BeforeDiskChange(false);
    const bool create = mode == Mode::Create;
    const int flags = mode == Mode::Read ? O_RDONLY : create ? (O_RDWR | O_CREAT) : O_RDWR;
    fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    // Readers take no lock. LOCK_NB makes a second writer fail at once instead of waiting for the
    // holder.
    if (fd_ >= 0 && mode != Mode::Read && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // Kept before close, which may change errno.
        const bool held = errno == EWOULDBLOCK;
        ::close(fd_);
        fd_ = -1;
        if (held) throw InFile(EFileInUse(path), path);
    }
    // Truncate only once the lock is ours, so a refused create leaves the holder's file whole.
    if (fd_ >= 0 && create && ::ftruncate(fd_, 0) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // A directory can be opened read-only without an error, so the type has to be checked here.
    // Each failure closes the descriptor itself, since the destructor doesn't run when a
    // constructor throws.
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) throw InFile(create ? EFOpenError::Create(path) : EFOpenError::Open(path), path);
    size_ = st.st_size;
}

FileStream::~FileStream() {
    if (fd_ >= 0) ::close(fd_);
}

FileStamp FileStream::Stamp() const {
    // Asks the open descriptor, not the path, so the stamp still describes this file after the
    // path was renamed or replaced.
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw EStreamError::Read();
    const auto ns = [](const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), st.st_size, ns(st.st_mtim),
            ns(st.st_ctim)};
}

void FileStream::SetReadAhead(size_t bytes) { readAhead_ = std::clamp<size_t>(bytes, 512, kBufferSize); }

void FileStream::FillBuffer(int64_t pos, size_t atLeast) {
    buf_.resize(kBufferSize);
    bufStart_ = pos;
    bufLen_ = 0;
    // Reads at least the read-ahead, more when the caller needs it, and never beyond the buffer's
    // 64 KiB. A failed read or the end of the file just leaves bufLen_ shorter, so callers must
    // check it.
    const size_t want = std::max(readAhead_, std::min(atLeast, kBufferSize));
    while (bufLen_ < want) {
        const ssize_t got = ::pread(fd_, buf_.data() + bufLen_, want - bufLen_, pos + bufLen_);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bufLen_ += static_cast<size_t>(got);
    }
}

size_t FileStream::ReadSome(void* out, size_t n) {
    if (InjectedFault(failReadAt)) return 0;
    auto* dst = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < n && pos_ < size_ && pos_ >= 0) {
        // With bufStart_ 1000 and bufLen_ 512 the buffer serves positions 1000 to 1511. A read of
        // 100 bytes at 1482 copies 30, refills at 1512 and copies the other 70.
        if (pos_ < bufStart_ || pos_ >= bufStart_ + static_cast<int64_t>(bufLen_)) {
            if (n - done >= kBufferSize) { // large reads bypass the buffer
                const ssize_t got = ::pread(fd_, dst + done, n - done, pos_);
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) break;
                done += static_cast<size_t>(got);
                pos_ += got;
                continue;
            }
            FillBuffer(pos_);
            if (bufLen_ == 0) break;
        }
        const size_t offset = static_cast<size_t>(pos_ - bufStart_);
        const size_t take = std::min(n - done, bufLen_ - offset);
        std::memcpy(dst + done, buf_.data() + offset, take);
        done += take;
        pos_ += static_cast<int64_t>(take);
    }
    return done;
}

// Shows the next bytes without moving the position. The pointer leads into the shared buffer, so
// the next refill overwrites what it shows. Fewer than n bytes may come back: the count is cut to
// 64 KiB and to what is left of the file.
size_t FileStream::Peek(const uint8_t*& data, size_t n) {
    data = nullptr;
    if (InjectedFault(failReadAt) || pos_ < 0 || pos_ >= size_) return 0;
    n = static_cast<size_t>(std::min<int64_t>({static_cast<int64_t>(n), static_cast<int64_t>(kBufferSize), size_ - pos_}));
    // Unlike in ReadSome, the whole range must be in the buffer, because the caller gets one
    // continuous piece.
    if (pos_ < bufStart_ || pos_ + static_cast<int64_t>(n) > bufStart_ + static_cast<int64_t>(bufLen_)) {
        FillBuffer(pos_, n);
        n = std::min(n, bufLen_);
    }
    data = buf_.data() + (pos_ - bufStart_);
    return n;
}

size_t FileStream::ReadSomeDirect(void* out, size_t n) {
    if (InjectedFault(failReadAt)) return 0;
    auto* dst = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < n && pos_ < size_ && pos_ >= 0) {
        // Neither uses nor refills the buffer, but moves the same position as the other reads.
        const ssize_t got = ::pread(fd_, dst + done, n - done, pos_);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
        pos_ += got;
    }
    return done;
}

void FileStream::Read(void* out, size_t n) {
    if (ReadSome(out, n) != n) throw InFile(EStreamError::Read(), path_);
}

void FileStream::ReportOverwrite(const uint8_t* src, size_t n) {
    // Only bytes that already exist are reported. With size 100, position 90 and n = 30, kept is
    // 10; a pure append reports a length of 0.
    const size_t kept = static_cast<size_t>(std::clamp<int64_t>(size_ - pos_, 0, static_cast<int64_t>(n)));
    std::vector<uint8_t> before(kept);
    size_t done = 0;
    while (done < kept) {
        const ssize_t got = ::pread(fd_, before.data() + done, kept - done, pos_ + static_cast<int64_t>(done));
        if (got < 0 && errno == EINTR) continue;
        // Bytes that cannot be read back could not be put back either: the write is refused.
        if (got <= 0) throw InFile(EStreamError::Write(), path_);
        done += static_cast<size_t>(got);
    }
    observer_(pos_, before.data(), src, kept);
}

void FileStream::Write(const void* data, size_t n) {
    BeforeDiskChange(true);
    if (InjectedFault(failWriteAt) || pos_ < 0) throw InFile(EStreamError::Write(), path_);
    const auto* src = static_cast<const uint8_t*>(data);
    // Has to run before the first pwrite, while the old bytes can still be read from the file.
    if (observer_ && n > 0) ReportOverwrite(src, n);
    size_t done = 0;
    while (done < n) {
        const ssize_t put = ::pwrite(fd_, src + done, n - done, pos_ + done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw InFile(EStreamError::Write(), path_);
        done += static_cast<size_t>(put);
    }
    // Keep the read buffer true to the file.
    const int64_t end = pos_ + static_cast<int64_t>(n);
    const int64_t bufEnd = bufStart_ + static_cast<int64_t>(bufLen_);
    if (pos_ < bufEnd && end > bufStart_) {
        // Copies just the overlap. If the buffer holds 1000 to 1511 and the write covers 1400 to
        // 1599, 112 bytes go to buffer offset 400.
        const int64_t from = std::max(pos_, bufStart_), to = std::min(end, bufEnd);
        std::memcpy(buf_.data() + (from - bufStart_), src + (from - pos_), static_cast<size_t>(to - from));
    }
    pos_ = end;
    size_ = std::max(size_, end);
}

void FileStream::Flush() {
    BeforeDiskChange(false);
    // EINVAL means the descriptor's file doesn't support syncing, which is accepted.
    if (::fsync(fd_) != 0 && errno != EINVAL) throw InFile(EStreamError::Write(), path_);
}

void FileStream::Truncate(int64_t size) {
    BeforeDiskChange(false);
    if (::ftruncate(fd_, size) != 0) throw InFile(EStreamError::Write(), path_);
    size_ = size;
    // The buffer may hold bytes beyond the new end, so it is dropped. The position stays, and past
    // the end reads return nothing.
    bufLen_ = 0;
}

uint8_t FileStream::ReadU8() {
    uint8_t v;
    Read(&v, 1);
    return v;
}
uint16_t FileStream::ReadU16() {
    uint8_t b[2];
    Read(b, 2);
    // Low byte first, whatever the machine's own order: 34 12 gives 0x1234.
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
int16_t FileStream::ReadI16() { return static_cast<int16_t>(ReadU16()); }
int32_t FileStream::ReadI32() {
    uint8_t b[4];
    Read(b, 4);
    return static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
}
std::string FileStream::ReadStr(size_t keep) {
    const size_t n = ReadU8();
    std::string s(n, '\0');
    Read(s.data(), n);
    // Cut only after the full length was read, so the position lands behind the string: length
    // byte 10 with keep 4 consumes 11 bytes and returns 4.
    if (s.size() > keep) s.resize(keep);
    return s;
}

} // namespace tsy
