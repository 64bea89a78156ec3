// Any player display file: it reads or fails with EPlayerFileDamaged, never reads outside its
// bytes, and what it reads comes back the same through a write and a read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "player/PlayerFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    tsy::TPlayerFile f;
    try {
        f = tsy::DecodePlayerFile(bytes);
    } catch (const tsy::EPlayerFileDamaged&) {
        return 0;
    }
    if (!(tsy::DecodePlayerFile(tsy::EncodePlayerFile(f)) == f)) std::abort();
    return 0;
}
