// Any bytes through the GIF decoder: no crash, no read or write outside its buffers, and a
// bitmap of the image's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "images/GifDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tsy::Bitmap bitmap;
    // The decoder's own limits bound the memory, as in the program.
    tsy::DecodeGifBytes(data, size, bitmap);
    if (bitmap.Width() * int64_t(bitmap.Height()) > tsy::MaxPicturePixels) std::abort();
    return 0;
}
