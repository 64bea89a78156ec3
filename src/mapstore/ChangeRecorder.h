#pragma once
// The program's change recorder: the map layer store and the link store report to it every
// write, with the bytes it replaced, so the edit history can put those bytes back. Appended
// bytes need no undo: once the rewritten entries and pointers are put back, nothing reaches them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FileStream.h"

namespace tsy {

class TChangeRecorder {
  public:
    virtual ~TChangeRecorder() = default;
    // n bytes at pos of file, before and after the write; n is 0 for a write that only appends.
    virtual void Rewritten(const std::string& file, int64_t pos, const uint8_t* before, const uint8_t* after,
                           size_t n) = 0;
};

namespace recorder {
// The installed recorder, nullptr when none (the default, and the reset for tests).
TChangeRecorder* Installed();
void Install(TChangeRecorder* recorder);
// Makes stream report its overwrites of file to the installed recorder, when there is one.
void Watch(FileStream& stream, const std::string& file);
} // namespace recorder

} // namespace tsy
