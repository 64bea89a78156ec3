/*
 * Finds the first difference between two pictures and words it for a test's failure message,
 * checking the sizes before any pixel.
 */
#include "support/Pictures.h"

#include <cstdio>

namespace tsy::test {

std::string PictureDifference(const Bitmap& ours, const Bitmap& peer) {
    if (ours.Width() != peer.Width() || ours.Height() != peer.Height())
        return "size " + std::to_string(ours.Width()) + "x" + std::to_string(ours.Height()) + " against " +
               std::to_string(peer.Width()) + "x" + std::to_string(peer.Height());
    // Both pictures are read within our bounds, which the size check has made common. The topmost
    // differing row is reported, at its leftmost differing pixel.
    for (int y = 0; y < ours.Height(); ++y)
        for (int x = 0; x < ours.Width(); ++x)
            if (ours.Pixel(x, y) != peer.Pixel(x, y)) {
                char s[96];
                std::snprintf(s, sizeof s, "pixel (%d, %d): %08X against %08X", x, y, ours.Pixel(x, y),
                              peer.Pixel(x, y));
                return s;
            }
    return "";
}

} // namespace tsy::test
