#pragma once
// Comparing pictures pixel for pixel.
#include <string>

#include "platform/Bitmap.h"

namespace tsy::test {

// Empty when equal, else the size difference or where the first differing pixel is.
std::string PictureDifference(const Bitmap& ours, const Bitmap& peer);

} // namespace tsy::test
