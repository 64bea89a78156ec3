// Any bytes through the bitmap file reader: a picture or "Bitmap image is not valid", never a
// crash or a read past the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/BmpFile.h"
#include "platform/Errors.h"

namespace {
int64_t Declared(const uint8_t* d, size_t n) {
    auto u16 = [&](size_t o) { return int64_t(d[o] | (d[o + 1] << 8)); };
    auto i32 = [&](size_t o) {
        int32_t v;
        std::memcpy(&v, d + o, 4);
        return int64_t(v);
    };
    if (n < 26) return 0;
    if (u16(14) == 12) return u16(18) * u16(20);
    return std::llabs(i32(18)) * std::llabs(i32(22));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Run-length pictures may declare any size; larger ones only cost memory.
    if (Declared(data, size) > 4'000'000) return 0;
    try {
        auto bm = tsy::ReadBmpBytes(data, size);
        if (!bm || bm->Empty()) std::abort();
    } catch (const tsy::EError& e) {
        if (std::strcmp(e.what(), "Bitmap image is not valid") != 0) std::abort();
    }
    return 0;
}
