#pragma once
// Our own GIF decoder: the first image of a GIF file, written row by row into a bitmap of
// exactly the image's size. Errors are recorded, not shown.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Bitmap.h"

namespace tsy {

// The recorded error codes; decoding keeps whatever it could decode before the fault.
enum GifError : int {
    geNone = 0,
    geSignature = 2,    // no "GIF" signature (nothing decoded)
    geNoColorTable = 3, // neither a global nor a local colour table: grey ramp used
    geNoImage = 4,      // no image descriptor (nothing decoded)
    geEmptyBlock = 5,   // the image data ended before its end code
    geCodeSize = 7,     // bad LZW minimum code size (rows stay blank)
    geBadCode = 8,      // a code the table does not hold yet
    geTableFull = 9,    // codes went on at 12 bits without a clear code
    geTooLarge = 10,    // more pixels than allowed or than the input could hold (nothing decoded)
};

// Decodes fileName (".gif" appended when it has no '.') into bitmap under the busy cursor.
// Returns the recorded error code, 0 when the whole image decoded; undecoded rows stay blank.
// An image claiming more than MaxPicturePixels, or more than the file's bytes could give, is
// refused before its bitmap is made: EPictureTooLarge, the bitmap left empty.
int DecodeGifToBitmap(const std::string& fileName, Bitmap& bitmap);

// The same decode from bytes in memory; the refusal is recorded (geTooLarge, empty bitmap),
// with maxPixels as the limit when it is lower than MaxPicturePixels.
int DecodeGifBytes(const uint8_t* data, size_t size, Bitmap& bitmap, int64_t maxPixels = MaxPicturePixels);

} // namespace tsy
