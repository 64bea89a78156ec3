/*
 * Holds the one installed recorder, which it does not own, and connects streams to it; a stream
 * keeps the recorder installed when Watch was called, which must outlive its writes.
 */
#include "mapstore/ChangeRecorder.h"

namespace tsy::recorder {

namespace {
TChangeRecorder* installed = nullptr;
}

TChangeRecorder* Installed() {
    return installed;
}

void Install(TChangeRecorder* recorder) {
    installed = recorder;
}

void Watch(FileStream& stream, const std::string& file) {
    TChangeRecorder* r = installed;
    if (!r) return;
    stream.ObserveOverwrites([r, file](int64_t pos, const uint8_t* before, const uint8_t* after, size_t n) {
        r->Rewritten(file, pos, before, after, n);
    });
}

} // namespace tsy::recorder
