#pragma once
// Files and system services: names, directory search, temporary files, the program's own
// directory, the busy cursor, the beep, random numbers and icon extraction.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

namespace tsy {

// Services the GUI provides; the defaults do nothing and find no icons.
class Services {
public:
    virtual ~Services() = default;
    virtual void SetBusy(bool busy);
    virtual void Beep();
    // Number of icons in a file; 0 when it holds none or cannot be read.
    virtual int IconCount(const std::string& path);
    // Icon number `index` of a file at the system icon size, or nullptr.
    virtual std::unique_ptr<Bitmap> ExtractIcon(const std::string& path, int index);
};
Services& Platform();
// Installs s (not owned); nullptr restores the defaults.
void SetPlatform(Services* s);

// The system's standard icon size, the same for every marker.
constexpr int IconWidth = 32;
constexpr int IconHeight = 32;

// Shows the busy cursor for its lifetime; nests.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

void Beep();

// Pseudo-random numbers; the default is seeded from the clock. Tests install their own.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform in [0, 1).
    virtual double Next() = 0;
};
RandomSource& Random();
void SetRandom(RandomSource* r);

namespace files {

bool Exists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool IsReadOnly(const std::string& path);
bool Delete(const std::string& path);
// Replaces `to` atomically when it exists.
bool Rename(const std::string& from, const std::string& to);
int64_t Size(const std::string& path);
// Two names of one existing file, however spelt (or the same name).
bool SameFile(const std::string& a, const std::string& b);

// The file a save to path replaces: path itself, or, when path is a symbolic link, the file it
// names (followed to the end), so that the save keeps the link.
std::string ReplaceTarget(const std::string& path);
// Makes the new file path of n bytes so that it appears whole or not at all: written beside it,
// then linked into its place, never over a file. False when a file of that name is there
// (made meanwhile by another program; it is left as it is). Throws EFOpenError::Create when it
// cannot be made, EStreamError when it cannot be written.
bool CreateWholeFile(const std::string& path, const void* data, size_t n);
// Puts the complete file temp (in the folder of target, ReplaceTarget's answer) in the place of
// target: temp gets target's permissions (or the usual ones for a new file), reaches the disk,
// replaces target atomically, and the folder's new entry reaches the disk too. False when temp
// cannot take target's place; target is then as it was.
bool ReplaceFile(const std::string& temp, const std::string& target);
// Writes a whole small file so that it is either the old file or the new one after any stop:
// through a temporary file beside the target (a link is written through) that then replaces it.
void WriteWholeFile(const std::string& path, const void* data, size_t n);

// "dir/name.ext" -> "name.ext"; the last ':', '\' or '/' ends the folder part.
std::string FileName(const std::string& path);
// "dir/name.ext" -> "dir/" (with the separator), "" for a bare name.
std::string FilePath(const std::string& path);
// "name.ext" -> ".ext" ("" when there is none).
std::string FileExt(const std::string& path);
// Replaces (or adds) the extension; ext includes the dot.
std::string ChangeExt(const std::string& path, const std::string& ext);
// Case-insensitive comparison of ASCII letters.
bool SameText(const std::string& a, const std::string& b);
std::string Join(const std::string& dir, const std::string& name);
// Absolute form of a path (relative to the current directory).
std::string Absolute(const std::string& path);

// Regular files in dir whose name matches a '*'/'?' pattern, case ignored, sorted by name;
// full paths.
std::vector<std::string> Find(const std::string& dir, const std::string& pattern);
// The file in dir whose name equals name with case ignored (an exact match wins); "" if none.
std::string FindIgnoreCase(const std::string& dir, const std::string& name);
// The file beside path with the same base name and extension ext in any case; "" if none.
std::string FindSibling(const std::string& path, const std::string& ext);

// The folder of the program's executable (its real path), with a trailing separator.
std::string ProgramDir();
void SetProgramDir(const std::string& dir); // for tests

// Creates a new empty file with a unique name starting with prefix in dir (the temporary
// directory when dir is empty) and returns its path. Throws EFOpenError on failure.
std::string MakeTemp(const std::string& prefix = "TSY", const std::string& dir = "");
// Fault injection for tests: MakeTemp fails in that folder as in one where no file may be
// made, even for a user whom permissions do not stop. "" turns it off.
void FailMakeTempIn(const std::string& dir);

} // namespace files
} // namespace tsy
