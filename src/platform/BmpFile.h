#pragma once
// Reading Windows bitmap files, as the platform offers it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Bitmap.h"

namespace tsy {

// The picture of a Windows bitmap file. Throws EFOpenError when the file cannot be opened,
// EError("Bitmap image is not valid") when it is not a bitmap this reader understands and
// EPictureTooLarge, before making the bitmap, when it claims more than MaxPicturePixels.
std::unique_ptr<Bitmap> ReadBmpFile(const std::string& path);

// The same from the file's bytes in memory; fileName is what a refusal names.
std::unique_ptr<Bitmap> ReadBmpBytes(const uint8_t* data, size_t size, const std::string& fileName = "");

} // namespace tsy
