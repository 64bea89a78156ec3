// tessany-util gif FILE.gif OUT.ppm: decodes a GIF picture with our decoder and writes it as
// a binary PPM.
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "Printing.h"
#include "images/GifDecoder.h"
#include "platform/FileStream.h"

namespace tsy::util {
namespace {

int Run(const std::vector<std::string>& args) {
    if (args.size() != 2) return UsageError("gif FILE.gif OUT.ppm");
    Bitmap bm;
    const int error = DecodeGifToBitmap(args[0], bm);
    if (bm.Empty()) {
        std::fprintf(stderr, "tessany-util: %s: no picture decoded (error %d)\n", args[0].c_str(), error);
        return 1;
    }
    if (error != geNone) std::fprintf(stderr, "tessany-util: %s: decoded with error %d\n", args[0].c_str(), error);
    const std::string head = "P6\n" + std::to_string(bm.Width()) + " " + std::to_string(bm.Height()) + "\n255\n";
    // The whole picture goes out in one write: a write per row cost more than the decoding.
    std::vector<uint8_t> ppm(head.begin(), head.end());
    ppm.reserve(head.size() + static_cast<size_t>(bm.Width()) * bm.Height() * 3);
    for (int y = 0; y < bm.Height(); ++y) {
        const uint32_t* p = bm.ScanLine(y);
        for (int x = 0; x < bm.Width(); ++x) {
            ppm.push_back(static_cast<uint8_t>(p[x] >> 16));
            ppm.push_back(static_cast<uint8_t>(p[x] >> 8));
            ppm.push_back(static_cast<uint8_t>(p[x]));
        }
    }
    FileStream out(args[1], FileStream::Mode::Create);
    out.Write(ppm.data(), ppm.size());
    return 0;
}

const RegisterCommand reg("gif", "FILE.gif OUT.ppm", Run);

} // namespace
} // namespace tsy::util
