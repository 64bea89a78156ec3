// The player display repainting 1920 x 1080 pixels of the sample region: with 20 fog areas
// (rectangles and polygons, revealed and hidden again) against the same view without fog.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchMapHost.h"
#include "BenchSupport.h"
#include "mapwindow/MapHost.h"
#include "player/Fog.h"
#include "player/FogPaint.h"
#include "player/PlayerDisplay.h"
#include "world/World.h"
#include "world/WorldFile.h"

namespace {

using namespace tsy;
using Clock = std::chrono::steady_clock;

constexpr int kW = 1920, kH = 1080;

// The host is built on the first call and never deleted, so all displays share one loaded world
// and no destructor runs for it at exit, after QApplication has gone.
bench::Host& SampleRegion() {
    static bench::Host* host = [] {
        auto* h = new bench::Host;
        OpenWorldFile(TESSANY_EXAMPLES "/saltmarch.wld", h->world, nullptr);
        return h;
    }();
    return *host;
}

// Rooms revealed across the region, a few hidden again: 8 rectangles, 8 polygons revealed,
// 4 polygons hidden.
TFog TwentyAreas() {
    TFog fog;
    // Corners lie on an ellipse whose height is 0.8 of its width, with coordinates cut to
    // integers: r = 7000 with 6 corners puts corner k = 1 at (cx + 3500, cy + 4849).
    auto polygon = [](int cx, int cy, int r, int corners) {
        std::vector<TLongPoint> pts;
        for (int k = 0; k < corners; ++k) {
            const double a = 6.283185307 * k / corners;
            pts.push_back({cx + int(r * std::cos(a)), cy + int(r * 0.8 * std::sin(a))});
        }
        return pts;
    };
    // Steps of 11000 against a width of 10000 keep the rectangles apart, and i % 3 spreads them
    // over three rows: i = 4 gives {49000, 28000, 59000, 44000}.
    for (int i = 0; i < 8; ++i)
        fog.Add(0, TFogArea::Rectangle(foReveal, {5000 + i * 11000, 8000 + (i % 3) * 20000, 15000 + i * 11000,
                                                  24000 + (i % 3) * 20000}));
    // The corner count grows with i, from 6 to 13, so the polygons differ in shape as well as
    // place.
    for (int i = 0; i < 8; ++i)
        fog.Add(
            0, TFogArea::Polygon(foReveal, polygon(10000 + i * 11500, 60000 - (i % 2) * 12000, 7000, 6 + i)));
    for (int i = 0; i < 4; ++i)
        fog.Add(0, TFogArea::Polygon(foHide, polygon(15000 + i * 22000, 30000, 3000, 5 + i)));
    return fog;
}

// A null fog gives the plain display. The name is the key under which main later looks up the
// median.
void Repaint(benchmark::State& state, const TFog* fog, const char* name) {
    TPlayerDisplay d(SampleRegion(), fog);
    d.resize(kW, kH);
    TDisplayedLayers all;
    for (int i = 0; i < 256; ++i)
        all.Include(i);
    d.ShowView({kW, 100000, 1000, 2000, 0}, all, 0);
    // A region that failed to load would measure an empty picture.
    const QImage& shown = d.Surface();
    // Every 8th pixel each way gives 240 x 135 = 32400 samples, enough to tell a drawn map from a
    // blank one.
    QSet<QRgb> colours;
    for (int y = 0; y < kH; y += 8)
        for (int x = 0; x < kW; x += 8)
            colours.insert(shown.pixel(x, y));
    // SkipWithError does not return from here; it makes the timing loop below run zero times, so
    // nothing is added to Runs().
    if (colours.size() < 50) state.SkipWithError("the sample region is not drawn");
    if (std::getenv("TESSANY_BENCH_SHOT")) shown.save(std::getenv("TESSANY_BENCH_SHOT"));
    for (auto _ : state) {
        // The library may call this function several times while it settles the iteration count,
        // and each pass of each call adds its seconds to Runs().
        const auto t0 = Clock::now();
        // As the window's paint does: the marked regions repainted, then the picture taken.
        d.InvalidateAll();
        // constBits reads the picture without detaching a copy of it, so no copying of pixels is
        // timed here.
        benchmark::DoNotOptimize(d.Surface().constBits());
        bench::Runs()[name].push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}

void BM_PlayerDisplayWithFog(benchmark::State& state) {
    static const TFog fog = TwentyAreas();
    Repaint(state, &fog, "fog");
}

void BM_PlayerDisplayWithoutFog(benchmark::State& state) {
    Repaint(state, nullptr, "plain");
}

// The fog's part alone: the pixels it hides, worked out for the whole display.
void BM_FogRegion(benchmark::State& state) {
    static const TFog fog = TwentyAreas();
    const TViewTransform view{kW, 100000, 1000, 2000, 0};
    QRegion hidden;
    // The last result stays in hidden after the loop, so the counters below cost no measured time.
    for (auto _ : state)
        benchmark::DoNotOptimize(hidden = FogRegion(QRect(0, 0, kW, kH), fog, 0, view));
    // The rectangles of a QRegion do not overlap, so the sum of their areas is the exact number of
    // hidden pixels.
    int64_t pixels = 0;
    for (const QRect& q : hidden)
        pixels += int64_t(q.width()) * q.height();
    state.counters["rects"] = hidden.rectCount();
    state.counters["hidden_share"] = double(pixels) / (kW * kH);
}

BENCHMARK(BM_FogRegion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayerDisplayWithFog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayerDisplayWithoutFog)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt reads the platform name when QApplication is constructed, so this must come first. A
    // platform already chosen in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs() holds seconds, hence the factor 1e3 for milliseconds. The target is only printed: the
    // exit code is 0 whatever the ratio.
    std::printf(
        "1920 x 1080 repaint: with 20 fog areas %.2f ms, without fog %.2f ms, ratio %.2f (target <= 1.3)\n",
        bench::Median("fog") * 1e3, bench::Median("plain") * 1e3, bench::Median("fog") / bench::Median("plain"));
    return 0;
}
