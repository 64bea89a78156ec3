/*
 * Paints a parchment-coloured picture of a coast and stores it as an 8-bit bitmap. Drawing happens
 * on an in-memory grid of palette indices, and colours come in only when the finished grid is
 * encoded. A land mask is made from the polygon first, and the paper, shoreline and waves all
 * consult it. Later layers paint over earlier ones, and paper grain and wave positions draw from
 * one random sequence, so reordering steps changes the picture.
 */
#include "Chart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace tsy::campaign {
namespace {

// Palette: 0..63 parchment from dark to light, 64..127 the sea's grey-green wash, 128 ink,
// 129 faded ink, 130 red ink.
constexpr int Parchment = 0, Sea = 64, Ink = 128, FadedInk = 129, RedInk = 130;

struct Rgb {
    uint8_t R, G, B;
};

std::vector<Rgb> MakePalette() {
    std::vector<Rgb> pal(256, Rgb{0, 0, 0});
    // The bytes promote to int, so y - x may be negative and a channel can fall as well as rise.
    auto mix = [](Rgb a, Rgb b, double t) {
        auto c = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
        return Rgb{c(a.R, b.R), c(a.G, b.G), c(a.B, b.B)};
    };
    // Dividing by 63 makes both ends exact: i = 0 gives the dark colour and i = 63 the light one.
    for (int i = 0; i < 64; ++i) {
        pal[Parchment + i] = mix(Rgb{150, 112, 64}, Rgb{246, 230, 190}, i / 63.0);
        pal[Sea + i] = mix(Rgb{96, 112, 100}, Rgb{206, 212, 182}, i / 63.0);
    }
    pal[Ink] = Rgb{74, 48, 24};
    pal[FadedInk] = Rgb{132, 104, 70};
    pal[RedInk] = Rgb{150, 40, 30};
    return pal;
}

// A fixed generator, so the picture is the same on every run.
class Lcg {
  public:
    // The state wraps modulo 2^64; its top 53 bits divided by 2^53 give a value from 0 up to but
    // not including 1.
    double Next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }

  private:
    uint64_t state_ = 0x5A17CA5Eu;
};

// Even-odd test: counts the edges crossed to the right of the point. For a square from 0 to 10 and
// the point (5, 5), only the edge at x = 10 toggles, so the point is inside. Horizontal edges fail
// the first comparison, which also keeps the division from meeting zero. An empty polygon contains
// nothing.
bool Inside(const std::vector<ChartPoint>& poly, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const ChartPoint& a = poly[i];
        const ChartPoint& b = poly[j];
        if ((a.Y > y) != (b.Y > y) && x < (b.X - a.X) * (y - a.Y) / (b.Y - a.Y) + a.X) in = !in;
    }
    return in;
}

class Picture {
  public:
    Picture(int w, int h) : W(w), H(h), Px(static_cast<size_t>(w) * h, 0) {}
    // Pixels outside the picture are dropped, so strokes may run over the border; Get has no such
    // check.
    void Set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < W && y < H) Px[static_cast<size_t>(y) * W + x] = c;
    }
    uint8_t Get(int x, int y) const { return Px[static_cast<size_t>(y) * W + x]; }
    void Line(double x0, double y0, double x1, double y1, uint8_t c) {
        // One step more than the longer extent keeps samples less than a pixel apart, so strokes
        // have no gaps, and a zero-length line still has a divisor of 1.
        const int steps = static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            Set(static_cast<int>(std::lround(x0 + (x1 - x0) * t)), static_cast<int>(std::lround(y0 + (y1 - y0) * t)), c);
        }
    }
    int W, H;
    std::vector<uint8_t> Px;
};

// Low byte first, as the bitmap format requires, whatever the host's byte order.
void Put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, static_cast<uint16_t>(v & 0xFFFF));
    Put16(s, static_cast<uint16_t>(v >> 16));
}

void WriteBmp8(const std::string& fileName, const Picture& p, const std::vector<Rgb>& pal) {
    // Rows are padded to a multiple of four bytes: a width of 10 gives (10 + 3) & ~3 = 12.
    const uint32_t stride = (static_cast<uint32_t>(p.W) + 3) & ~3u;
    const uint32_t offset = 14 + 40 + 256 * 4;
    std::string s;
    s += "BM";
    Put32(s, offset + stride * p.H);
    Put32(s, 0);
    Put32(s, offset);
    Put32(s, 40);
    Put32(s, static_cast<uint32_t>(p.W));
    Put32(s, static_cast<uint32_t>(p.H));
    Put16(s, 1);
    Put16(s, 8);
    Put32(s, 0); // uncompressed
    Put32(s, stride * p.H);
    Put32(s, 2835); // 72 dpi
    Put32(s, 2835);
    Put32(s, 256);
    Put32(s, 0);
    for (const Rgb& c : pal) {
        s += static_cast<char>(c.B);
        s += static_cast<char>(c.G);
        s += static_cast<char>(c.R);
        s += '\0';
    }
    for (int y = p.H - 1; y >= 0; --y) { // bottom-up rows
        for (int x = 0; x < p.W; ++x) s += static_cast<char>(p.Get(x, y));
        s.append(stride - p.W, '\0');
    }
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(s.data(), static_cast<std::streamsize>(s.size()));
    if (!out) throw std::runtime_error("cannot write " + fileName);
}

} // namespace

void WriteChart(const std::string& fileName, int width, int height, const std::vector<ChartPoint>& land,
                double roseX, double roseY) {
    Picture p(width, height);
    Lcg rnd;
    std::vector<uint8_t> isLand(p.Px.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) isLand[static_cast<size_t>(y) * width + x] = Inside(land, x + 0.5, y + 0.5);
    // Coordinates off the picture take the nearest border pixel, so land that runs off the edge
    // gets no ink line there.
    auto landAt = [&](int x, int y) {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return isLand[static_cast<size_t>(y) * width + x] != 0;
    };

    // Paper: light in the middle, browned towards the edges, with a little grain; the sea a
    // grey-green wash that darkens along the shore.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = (x - width / 2.0) / (width / 2.0), dy = (y - height / 2.0) / (height / 2.0);
            const double edge = std::min(1.0, std::sqrt(dx * dx * 0.6 + dy * dy * 0.6));
            // About 53 to 58 in the centre and 23 to 28 in the corners, where edge is capped at 1.
            double light = 58 - 30 * edge * edge * edge - 5 * rnd.Next();
            if (landAt(x, y)) {
                p.Set(x, y, static_cast<uint8_t>(Parchment + std::clamp(static_cast<int>(light), 0, 63)));
            } else {
                int shore = 0;
                for (int r = 1; r <= 4 && !shore; ++r)
                    if (landAt(x - r, y) || landAt(x + r, y) || landAt(x, y - r) || landAt(x, y + r)) shore = r;
                // Land one pixel away darkens by 16, four pixels away by 4.
                if (shore) light -= (5 - shore) * 4;
                p.Set(x, y, static_cast<uint8_t>(Sea + std::clamp(static_cast<int>(light), 0, 63)));
            }
        }
    }
    // The coast in ink.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (landAt(x, y) && (!landAt(x - 1, y) || !landAt(x + 1, y) || !landAt(x, y - 1) || !landAt(x, y + 1)))
                p.Set(x, y, Ink);
    // Waves: small arcs scattered over open water.
    for (int wy = 8; wy < height - 8; wy += 12) {
        for (int wx = 8 + (wy / 12 % 2) * 9; wx < width - 10; wx += 18) {
            // Both draws are made before the test, so a rejected wave uses up its numbers too.
            const int x = wx + static_cast<int>(rnd.Next() * 5), y = wy + static_cast<int>(rnd.Next() * 4);
            bool open = true;
            // The wave covers x to x + 6; the check keeps three more columns clear on either side.
            for (int k = -3; k <= 9 && open; ++k) open = !landAt(x + k, y) && !landAt(x + k, y - 4) && !landAt(x + k, y + 4);
            if (!open || std::hypot(x - roseX, y - roseY) < 26) continue;
            p.Set(x, y + 1, FadedInk);
            p.Set(x + 1, y, FadedInk);
            p.Set(x + 2, y, FadedInk);
            p.Set(x + 3, y + 1, FadedInk);
            p.Set(x + 4, y, FadedInk);
            p.Set(x + 5, y, FadedInk);
            p.Set(x + 6, y + 1, FadedInk);
        }
    }
    // Compass rose: eight points, north in red.
    for (int k = 0; k < 8; ++k) {
        // Clockwise from north, as y grows downwards: k = 2 points east.
        const double a = k * M_PI / 4;
        const double len = (k % 2 == 0) ? 20 : 11;
        const double tx = roseX + std::sin(a) * len, ty = roseY - std::cos(a) * len;
        const double side = 3.5;
        // The base corners lie 3.5 pixels either side of the centre, at right angles to the point.
        const double lx = roseX + std::sin(a - M_PI / 2) * side, ly = roseY - std::cos(a - M_PI / 2) * side;
        const double rx = roseX + std::sin(a + M_PI / 2) * side, ry = roseY - std::cos(a + M_PI / 2) * side;
        const uint8_t c = k == 0 ? RedInk : Ink;
        p.Line(lx, ly, tx, ty, c);
        p.Line(rx, ry, tx, ty, c);
        p.Line(roseX, roseY, tx, ty, c);
    }
    // The ring is about 44 pixels round, so 48 dots close it.
    for (int k = 0; k < 48; ++k) {
        const double a = k * M_PI / 24;
        p.Set(static_cast<int>(std::lround(roseX + std::cos(a) * 7)), static_cast<int>(std::lround(roseY + std::sin(a) * 7)), Ink);
    }
    // "N" above the north point.
    const int nx = static_cast<int>(roseX) - 2, ny = static_cast<int>(roseY) - 29;
    p.Line(nx, ny, nx, ny + 5, RedInk);
    p.Line(nx, ny, nx + 4, ny + 5, RedInk);
    p.Line(nx + 4, ny, nx + 4, ny + 5, RedInk);
    // Double frame.
    for (int inset : {1, 4}) {
        p.Line(inset, inset, width - 1 - inset, inset, Ink);
        p.Line(inset, height - 1 - inset, width - 1 - inset, height - 1 - inset, Ink);
        p.Line(inset, inset, inset, height - 1 - inset, Ink);
        p.Line(width - 1 - inset, inset, width - 1 - inset, height - 1 - inset, Ink);
    }
    WriteBmp8(fileName, p, MakePalette());
}

} // namespace tsy::campaign
