/*
 * Implements the replaceable GUI services and the path and file helpers on top of POSIX calls. The
 * services, the random source and the program folder each sit behind a file-level variable that
 * tests or the GUI can set and that falls back to a default. Whole-file writes share one path:
 * MakeTemp makes a file beside the target, a FileStream fills it, and a rename or hard link gives
 * it its final name. Steps that change the disk consult FileStream first, so that after an
 * injected kill they throw or, for deletes, fail.
 */
#include "platform/System.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"
#include "platform/FileStream.h"

namespace tsy {

void Services::SetBusy(bool) {}
void Services::Beep() {}
int Services::IconCount(const std::string&) { return 0; }
std::unique_ptr<Bitmap> Services::ExtractIcon(const std::string&, int) { return nullptr; }

namespace {
Services defaultServices;
// Never null, since SetPlatform swaps null for the defaults; Platform() relies on this.
Services* services = &defaultServices;
// Number of live BusyCursor objects. Only the steps 0 to 1 and 1 to 0 reach SetBusy, so two nested
// cursors switch it on once and off once.
int busyDepth = 0;

class ClockRandom final : public RandomSource {
public:
    ClockRandom() : gen_(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {}
    double Next() override { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_); }

private:
    std::mt19937_64 gen_;
};
ClockRandom clockRandom;
RandomSource* randomSource = &clockRandom;

std::string programDirOverride;

bool IsSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }
} // namespace

Services& Platform() { return *services; }
void SetPlatform(Services* s) { services = s ? s : &defaultServices; }

BusyCursor::BusyCursor() {
    if (busyDepth++ == 0) Platform().SetBusy(true);
}
BusyCursor::~BusyCursor() {
    if (--busyDepth == 0) Platform().SetBusy(false);
}

void Beep() { Platform().Beep(); }

RandomSource& Random() { return *randomSource; }
void SetRandom(RandomSource* r) { randomSource = r ? r : &clockRandom; }

namespace files {

bool Exists(const std::string& path) {
    struct stat st {};
    // stat follows links: a link to a regular file counts, a dangling link or a folder does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsReadOnly(const std::string& path) { return Exists(path) && ::access(path.c_str(), W_OK) != 0; }

// After an injected kill nothing reaches the disk any more.
bool Delete(const std::string& path) { return !FileStream::Killed() && ::unlink(path.c_str()) == 0; }

bool Rename(const std::string& from, const std::string& to) {
    FileStream::BeforeDiskChange(true);
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::string ReplaceTarget(const std::string& path) {
    std::string cur = path;
    // A bounded walk: a loop of links ends here and the rename then fails on it.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return cur;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(cur.c_str(), link.data(), link.size());
        if (n <= 0) return cur;
        // readlink writes no terminator; its count alone gives the length.
        link.resize(static_cast<size_t>(n));
        // A relative link is meant from the folder of the link itself, not the current one: /a/x
        // linking to b/y becomes /a/b/y.
        cur = link[0] == '/' ? link : FilePath(cur) + link;
    }
    return cur;
}

namespace {
// Forces a file's or folder's contents (a folder's: its entries) to the disk.
bool SyncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    // EINVAL means that this kind of file cannot be synced, which is no failure to write. The
    // result is taken before close can change errno.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

void CopyMode(const std::string& from, const std::string& to) {
    struct stat st {};
    mode_t mode;
    if (::stat(from.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // a new file 0644 instead of the 0600 that mkstemp chose.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(to.c_str(), mode);
}
} // namespace

bool ReplaceFile(const std::string& temp, const std::string& target) {
    FileStream::BeforeDiskChange(false);
    CopyMode(target, temp);
    // The contents must reach the disk before the rename does, or a power loss could leave target
    // naming an incomplete file.
    if (!SyncPath(temp, O_RDONLY)) return false;
    if (!Rename(temp, target)) return false;
    const std::string dir = FilePath(target);
    // The result is ignored because target is already replaced, and false would promise the caller
    // that it is unchanged.
    SyncPath(dir.empty() ? "." : dir, O_RDONLY | O_DIRECTORY);
    return true;
}

namespace {
// Two names of one existing file or folder.
bool SameEntry(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}
} // namespace

bool SameFile(const std::string& a, const std::string& b) { return a == b || SameEntry(a, b); }

void WriteWholeFile(const std::string& path, const void* data, size_t n) {
    const std::string target = ReplaceTarget(path);
    // The folder of the link's target, not of the link: a rename works only within one file
    // system.
    const std::string dir = FilePath(target);
    std::string temp;
    try {
        temp = MakeTemp("TSY", dir.empty() ? "." : dir);
    } catch (const EFOpenError&) {
        // Names the file the caller asked for rather than the temporary one.
        throw EFOpenError::Create(path);
    }
    try {
        {
            // The inner block closes the stream before the file is synced and renamed.
            FileStream f(temp, FileStream::Mode::Create);
            f.Write(data, n);
        }
        if (!ReplaceFile(temp, target)) throw EStreamError::Write();
    } catch (...) {
        // After an injected kill this does nothing, so the temporary file stays behind as it would
        // after a real one.
        Delete(temp);
        throw;
    }
}

bool CreateWholeFile(const std::string& path, const void* data, size_t n) {
    const std::string dir = FilePath(path);
    std::string temp;
    try {
        temp = MakeTemp("TSY", dir.empty() ? "." : dir);
    } catch (const EFOpenError&) {
        throw EFOpenError::Create(path);
    }
    bool placed = false;
    try {
        {
            FileStream f(temp, FileStream::Mode::Create);
            f.Write(data, n);
            // Flushed before linking, so that path never names contents still on their way to the
            // disk.
            f.Flush();
        }
        CopyMode(path, temp);
        FileStream::BeforeDiskChange(true);
        // A hard link never replaces a file; where the volume has none, a rename of a name
        // still free does nearly as well.
        if (::link(temp.c_str(), path.c_str()) == 0) {
            placed = true;
        } else if (errno == EEXIST) {
            placed = false;
        } else if (!Exists(path) && ::rename(temp.c_str(), path.c_str()) == 0) {
            placed = true;
        } else if (!Exists(path)) {
            // If the link failed for another reason but path exists by now, nothing is thrown and
            // placed stays false.
            throw EFOpenError::Create(path);
        }
    } catch (...) {
        Delete(temp);
        throw;
    }
    // After a link both names share one file and this drops the spare; after a rename temp is gone
    // and the delete merely fails.
    Delete(temp);
    if (placed) SyncPath(dir.empty() ? "." : dir, O_RDONLY | O_DIRECTORY);
    return placed;
}

int64_t Size(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

std::string FileName(const std::string& path) {
    size_t i = path.size();
    while (i > 0 && !IsSeparator(path[i - 1])) --i;
    return path.substr(i);
}

std::string FilePath(const std::string& path) { return path.substr(0, path.size() - FileName(path).size()); }

std::string FileExt(const std::string& path) {
    const std::string name = FileName(path);
    const size_t dot = name.rfind('.');
    // Only the last dot of the name counts: a.tar.gz gives .gz, v1.2/map gives nothing, and
    // .profile is all extension.
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeExt(const std::string& path, const std::string& ext) {
    // For a/b.txt and .bak, the first 7 - 4 = 3 characters, a/b, are kept, giving a/b.bak.
    return path.substr(0, path.size() - FileExt(path).size()) + ext;
}

bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto low = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
               return low(x) == low(y);
           });
}

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return path;
    return Join(cwd, path);
}

std::vector<std::string> Find(const std::string& dir, const std::string& pattern) {
    std::vector<std::string> out;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        const std::string path = Join(dir, e->d_name);
        // Exists drops folders, among them the . and .. entries. readdir promises no order, hence
        // the sort below.
        if (::fnmatch(pattern.c_str(), e->d_name, FNM_CASEFOLD) == 0 && Exists(path)) out.push_back(path);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

std::string FindIgnoreCase(const std::string& dir, const std::string& name) {
    const std::string exact = Join(dir, name);
    if (Exists(exact)) return exact;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        // When several names differ only in case, the first one readdir returns wins.
        if (SameText(e->d_name, name) && Exists(Join(dir, e->d_name))) {
            found = Join(dir, e->d_name);
            break;
        }
    }
    ::closedir(d);
    return found;
}

std::string FindSibling(const std::string& path, const std::string& ext) {
    std::string dir = FilePath(path);
    return FindIgnoreCase(dir, FileName(ChangeExt(path, ext)));
}

std::string ProgramDir() {
    if (!programDirOverride.empty()) return programDirOverride;
    char buf[PATH_MAX];
    // One byte is held back for the terminator added below.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    buf[n] = '\0';
    char real[PATH_MAX];
    const std::string exe = ::realpath(buf, real) ? real : buf;
    return FilePath(exe);
}

void SetProgramDir(const std::string& dir) {
    programDirOverride = dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

namespace {
std::string failMakeTempIn;
} // namespace

void FailMakeTempIn(const std::string& dir) { failMakeTempIn = dir; }

std::string MakeTemp(const std::string& prefix, const std::string& dir) {
    std::string folder = dir;
    if (folder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        folder = tmp && *tmp ? tmp : "/tmp";
    }
    // Compares the folders themselves, not their spelling, so the injected failure also catches a
    // relative or linked path to the same folder.
    if (!failMakeTempIn.empty() && SameEntry(folder, failMakeTempIn))
        throw EFOpenError::Create(Join(folder, prefix));
    FileStream::BeforeDiskChange(false);
    std::string templ = Join(folder, prefix + "XXXXXX");
    // mkstemp overwrites the six X in place, so templ then holds the real name. The empty file
    // remains, and removing it is up to the caller.
    const int fd = ::mkstemp(templ.data());
    if (fd < 0) throw EFOpenError::Create(Join(folder, prefix));
    ::close(fd);
    return templ;
}

} // namespace files
} // namespace tsy
