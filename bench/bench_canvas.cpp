// The drawing surface against QPainter drawing the same figures straight onto a QImage with
// one painter held open: 2,000 small bordered rectangles and 2,000 four-point polylines on
// a 1024 x 768 surface, in copy mode and in XOR mode (the peer uses Qt's XOR raster
// operation). Our surface opens a painter per figure and, for XOR, draws through a layer so
// that each pixel is inverted once; the ratios show what that costs.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/qt/ImageCanvas.h"

namespace {

constexpr int kFigures = 2000;

struct Figure {
    int x, y;
};
// Built once on the first call and shared, so both engines draw the same figures. The unsigned
// arithmetic wraps by definition, and after the shifts the values fit an int without a sign, so x
// runs from 0 to 999 and y from 0 to 739. The largest figure reaches x + 22 = 1021 and y + 25 =
// 764, still inside 1024 x 768, so neither side has anything to clip.
const std::vector<Figure>& Figures() {
    static const std::vector<Figure> f = [] {
        std::vector<Figure> v;
        uint32_t s = 12345;
        for (int i = 0; i < kFigures; ++i) {
            s = s * 1103515245u + 12345u;
            v.push_back({static_cast<int>(s >> 8) % 1000, static_cast<int>(s >> 20) % 740});
        }
        return v;
    }();
    return f;
}

// Mean seconds per pass, keyed "mode/engine". The library may call a benchmark function several
// times while it settles the iteration count; each call overwrites its entry, so the last one is
// what main prints.
std::map<std::string, double>& Seconds() {
    static std::map<std::string, double> s;
    return s;
}
using Clock = std::chrono::steady_clock;

// The canvas is made once, outside the clock, and is not cleared between passes, so each pass
// draws over what the previous one left.
void Ours(benchmark::State& state, bool xorMode) {
    tsy::ImageCanvas c(1024, 768);
    c.Pen = {0, 1, 0, xorMode ? tsy::PenMode::Xor : tsy::PenMode::Copy};
    c.Brush.Color = 0x008000;
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const Figure& f : Figures()) {
            c.Rectangle(f.x, f.y, f.x + 20, f.y + 14);
            const tsy::ScreenPoint pts[4] = {
                {static_cast<int16_t>(f.x), static_cast<int16_t>(f.y)},
                {static_cast<int16_t>(f.x + 15), static_cast<int16_t>(f.y + 9)},
                {static_cast<int16_t>(f.x + 3), static_cast<int16_t>(f.y + 20)},
                {static_cast<int16_t>(f.x + 22), static_cast<int16_t>(f.y + 25)}};
            c.Polyline(pts, 4);
        }
        benchmark::DoNotOptimize(c.Image().constBits());
        total += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    Seconds()[std::string(xorMode ? "xor" : "copy") + "/ours"] =
        total / static_cast<double>(state.iterations());
}

void Peer(benchmark::State& state, bool xorMode) {
    QImage image(1024, 768, QImage::Format_RGB32);
    image.fill(Qt::white);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Opening the painter falls inside the timed span, but once per 4,000 figures.
        QPainter p(&image);
        if (xorMode) p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // Width 0 is Qt's cosmetic pen: one device pixel wide whatever the transform.
        QPen pen(Qt::black, 0);
        pen.setCapStyle(Qt::FlatCap);
        for (const Figure& f : Figures()) {
            p.setPen(Qt::NoPen);
            p.fillRect(QRect(f.x, f.y, 20, 14), QColor(0, 128, 0));
            p.setPen(pen);
            // With a one-pixel pen Qt's outline is one pixel wider and higher than the rectangle
            // given, so 19 x 13 puts the border on the outer pixels of the 20 x 14 fill.
            p.drawRect(QRect(f.x, f.y, 19, 13));
            const QPoint pts[4] = {
                {f.x, f.y}, {f.x + 15, f.y + 9}, {f.x + 3, f.y + 20}, {f.x + 22, f.y + 25}};
            p.drawPolyline(pts, 4);
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
        total += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    Seconds()[std::string(xorMode ? "xor" : "copy") + "/qpainter"] =
        total / static_cast<double>(state.iterations());
}

BENCHMARK_CAPTURE(Ours, Copy, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Peer, Copy, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, Xor, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Peer, Xor, true)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin as it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* mode : {"copy", "xor"}) {
        const double ours = Seconds()[std::string(mode) + "/ours"],
                     peer = Seconds()[std::string(mode) + "/qpainter"];
        // A benchmark left out by a command-line filter has no entry; the lookup above then yields
        // 0 and its mode is skipped, which also avoids dividing by zero.
        if (ours > 0 && peer > 0)
            std::printf("%s: ours %.2f ms, QPainter %.2f ms, ratio ours/QPainter %.2f\n", mode, ours * 1e3,
                        peer * 1e3, ours / peer);
    }
    return 0;
}
