#pragma once
// Small picture files written by the tests, and a host that stands in for the main window.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "images/ImageHost.h"
#include "support/TempDir.h"
#include "world/World.h"

namespace tsy::test {

// A 24-bit uncompressed Windows bitmap of w x h whose pixel (x, y) has colour(x, y)
// (0xRRGGBB).
inline std::string BmpBytes(int w, int h, const std::function<uint32_t(int, int)>& colour) {
    const int row = (w * 3 + 3) / 4 * 4;
    const uint32_t dataSize = static_cast<uint32_t>(row * h);
    std::string b;
    auto u16 = [&](uint32_t v) {
        b += char(v & 0xFF);
        b += char((v >> 8) & 0xFF);
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    b += "BM";
    u32(54 + dataSize);
    u32(0);
    u32(54);
    u32(40);
    u32(static_cast<uint32_t>(w));
    u32(static_cast<uint32_t>(h));
    u16(1);
    u16(24);
    u32(0);
    u32(dataSize);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = colour(x, y);
            b += char(c & 0xFF);
            b += char((c >> 8) & 0xFF);
            b += char((c >> 16) & 0xFF);
        }
        b.append(static_cast<size_t>(row - w * 3), '\0');
    }
    return b;
}

// The four colours of the test GIFs (0xRRGGBB).
inline constexpr uint32_t GifColours[4] = {0xFFFFFF, 0xC00000, 0x0000C0, 0x008000};

// A GIF of w x h whose pixel (x, y) has colour index index(x, y) (0..3). The data is coded
// with a clear code before every two pixels, so every code is three bits wide.
inline std::string GifBytes(int w, int h, const std::function<int(int, int)>& index) {
    std::string b = "GIF87a";
    auto u16 = [&](int v) {
        b += char(v & 0xFF);
        b += char((v >> 8) & 0xFF);
    };
    u16(w);
    u16(h);
    b += char(0x81);
    b += '\0';
    b += '\0'; // global table of 4 entries
    for (uint32_t c : GifColours) {
        b += char(c >> 16);
        b += char((c >> 8) & 0xFF);
        b += char(c & 0xFF);
    }
    b += ',';
    u16(0);
    u16(0);
    u16(w);
    u16(h);
    b += '\0';
    b += char(2); // minimum code size: clear 4, end 5
    std::string data;
    uint32_t acc = 0;
    int bits = 0;
    auto code = [&](int c) {
        acc |= static_cast<uint32_t>(c) << bits;
        bits += 3;
        while (bits >= 8) {
            data += char(acc & 0xFF);
            acc >>= 8;
            bits -= 8;
        }
    };
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (n++ % 2 == 0) code(4);
            code(index(x, y));
        }
    code(5);
    if (bits > 0) data += char(acc & 0xFF);
    for (size_t i = 0; i < data.size(); i += 255) {
        const std::string block = data.substr(i, 255);
        b += char(block.size());
        b += block;
    }
    b += '\0';
    b += ';';
    return b;
}

// Stripes, so that pictures are not one colour.
inline int Stripes(int x, int y) {
    return ((x / 10) + (y / 10)) % 4;
}

class TestImageHost : public TImageHost {
  public:
    Tworld& World() override { return world; }
    void RepaintMapWindows() override { ++repaints; }
    void ImageWindowClosed(const std::string& fileName) override {
        closed.push_back(fileName);
        world.RemoveLayer(fileName);
    }
    void ShowHelpTopic(const std::string& id) override { helpTopics.push_back(id); }

    Tworld world;
    int repaints = 0;
    std::vector<std::string> closed;
    std::vector<std::string> helpTopics;
};

} // namespace tsy::test
