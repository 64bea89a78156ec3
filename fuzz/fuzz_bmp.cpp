// Any bytes through the bitmap file reader: a picture within the limit, "Bitmap image is not
// valid" or a refusal of its size, never a crash or a read past the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/BmpFile.h"
#include "platform/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader's own limit bounds the memory, as in the program.
    try {
        auto bm = tsy::ReadBmpBytes(data, size);
        if (!bm || bm->Empty() || int64_t(bm->Width()) * bm->Height() > tsy::MaxPicturePixels) std::abort();
    } catch (const tsy::EPictureTooLarge&) {
    } catch (const tsy::EError& e) {
        if (std::strcmp(e.what(), "Bitmap image is not valid") != 0) std::abort();
    }
    return 0;
}
