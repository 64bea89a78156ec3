#pragma once
// Reading Windows bitmap files, as the platform offers it.
#include <memory>
#include <string>

#include "platform/Bitmap.h"

namespace tsy {

// The picture of a Windows bitmap file. Throws EFOpenError when the file cannot be opened and
// EError("Bitmap image is not valid") when it is not a bitmap this reader understands.
std::unique_ptr<Bitmap> ReadBmpFile(const std::string& path);

} // namespace tsy
