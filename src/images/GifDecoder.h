#pragma once
// Our own GIF decoder: the first image of a GIF file, written row by row into a bitmap of
// exactly the image's size. Errors are recorded, not shown.
#include <string>

#include "platform/Bitmap.h"

namespace tsy {

// Decodes fileName (".gif" appended when it has no '.') into bitmap under the busy cursor.
// Returns the recorded error code, 0 when the whole image decoded; undecoded rows stay blank.
int DecodeGifToBitmap(const std::string& fileName, Bitmap& bitmap);

} // namespace tsy
