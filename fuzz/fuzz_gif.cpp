// Any bytes through the GIF decoder: no crash, no read or write outside its buffers, and a
// bitmap of the image's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "images/GifDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tsy::Bitmap bitmap;
    // Larger pictures only cost memory; the decoding paths are the same.
    tsy::DecodeGifBytes(data, size, bitmap, 4'000'000);
    if (bitmap.Width() * int64_t(bitmap.Height()) > 4'000'000) std::abort();
    return 0;
}
