#pragma once
// Writing a drawing to a file: a PNG picture, or a PDF or SVG page with figures as vectors and
// text as text (by the file's extension, case ignored).
#include <functional>
#include <string>

#include "platform/Canvas.h"

namespace tsy {

// True for ".png", ".pdf" and ".svg".
bool IsPictureFile(const std::string& path);

// Makes a width x height surface filled with background (0x00BBGGRR), lets draw paint it and
// writes it to path; a vector page is one unit a pixel at dpi. Throws EFOpenError "Cannot create
// file %s" when the file cannot be written.
void WritePictureFile(const std::string& path, int width, int height, int dpi, Color32 background,
                      const std::function<void(Canvas&)>& draw);

} // namespace tsy
