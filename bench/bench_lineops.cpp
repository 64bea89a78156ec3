// MIF import against GDAL's ogr2ogr reading the same file (run as a subprocess in the same
// run, MIF in, GeoPackage or GDAL's in-memory store out), and smoothing and thinning of the largest lines. The MIF file of
// 200 polylines and 50 regions, 250,000 points in all, is made in a temporary folder first.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "import/MifImport.h"
#include "lineops/Filter.h"
#include "lineops/Smooth.h"
#include "mapstore/MapDatabase.h"
#include "platform/RecordingCanvas.h"
#include "platform/System.h"
#include "world/World.h"

namespace {

// Compares the import with ogr2ogr on one generated file, then times smoothing and thinning on
// generated wavy lines. The ogr2ogr benchmarks leave their mean seconds in PeerSeconds and
// BM_ImportMif divides by them, so they have to run first; when they were filtered out or failed,
// the ratios are left out. The line benchmarks that change a line in place restore it from an
// untouched source in every iteration.
const std::string& Folder() { return bench::ScratchFolder("lineops"); }

constexpr int kLines = 200, kLinePoints = 1000, kRegions = 50, kRegionPoints = 1000;

// A wandering walk in a 400000 x 200000 user range, written as ogr2ogr writes MIF.
const std::string& MifFile() {
    // Written on the first call only. Both streams are local to the lambda and so are flushed and
    // closed before anyone gets the path.
    static const std::string path = [] {
        const std::string p = Folder() + "/big.mif";
        std::ofstream out(p);
        out << "Version 300\nCharset \"Neutral\"\nDelimiter \",\"\n"
               "CoordSys NonEarth Units \"m\" Bounds (0, 0) (400000, 200000)\nColumns 1\n  id "
               "Integer\nData\n\n";
        uint32_t s = 2024;
        // The state wraps modulo 2^32 and is divided by 2^32, which gives a number from 0 up to
        // but not including 1.
        auto rnd = [&] { return (s = s * 1664525u + 1013904223u) / 4294967296.0; };
        char buf[64];
        auto walk = [&](int n) {
            double x = 10000 + rnd() * 380000, y = 10000 + rnd() * 180000;
            for (int i = 0; i < n; ++i) {
                // Each step is from -100 up to 100 units along each axis.
                x += (rnd() - 0.5) * 200;
                y += (rnd() - 0.5) * 200;
                std::snprintf(buf, sizeof buf, "%.3f %.3f\n", x, y);
                out << buf;
            }
        };
        for (int i = 0; i < kLines; ++i) {
            out << "Pline " << kLinePoints << "\n";
            walk(kLinePoints);
            // Gives every line a colour of its own; the largest, 199 * 4099 = 815701, still fits
            // in 24 bits.
            out << "    Pen (1,2," << i * 4099 << ")\n";
        }
        for (int i = 0; i < kRegions; ++i) {
            out << "Region  1\n  " << kRegionPoints << "\n";
            walk(kRegionPoints);
            out << "    Pen (1,2,0)\n    Brush (2,16777215,16777215)\n    Center 1 1\n";
        }
        // The attribute rows belong to the objects by their order, so there must be exactly one
        // for each line and region written above.
        std::ofstream mid(Folder() + "/big.mid");
        for (int i = 0; i < kLines + kRegions; ++i)
            mid << i << "\n";
        return p;
    }();
    return path;
}

// Seconds per run of ogr2ogr writing format.
double& PeerSeconds(const std::string& format) {
    // A format not yet measured is added with 0 seconds, the same value a failed command leaves,
    // so readers test for more than 0 before dividing.
    static std::map<std::string, double> s;
    return s[format];
}

// format: GPKG (a file, as the import writes its layer file) or Memory (no writing at all).
void Ogr2ogrMif(benchmark::State& state, const char* format) {
    const std::string out = Folder() + "/big.out";
    // Asking for MifFile here also makes the file, if need be, before the timing starts.
    const std::string cmd = std::string("ogr2ogr -f ") + format + " " + out + " " + MifFile();
    // Checked beforehand so that a machine without the program gets this message and not that of a
    // failed conversion.
    if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) {
        state.SkipWithError("ogr2ogr is not installed (Debian gdal-bin)");
        return;
    }
    PeerSeconds(format) = bench::TimeCommand(state, cmd, out);
    state.counters["points"] = kLines * kLinePoints + kRegions * kRegionPoints;
}
void BM_Ogr2ogrMifToGpkg(benchmark::State& state) { Ogr2ogrMif(state, "GPKG"); }
void BM_Ogr2ogrMifToMemory(benchmark::State& state) { Ogr2ogrMif(state, "Memory"); }

void BM_ImportMif(benchmark::State& state) {
    const std::string layer = Folder() + "/big.lym";
    tsy::Tworld world;
    // User units per world unit. The y scale is negative and starts from 200000 because world y
    // grows downwards: world 0 is user y 200000 and WorldMax is 0.
    world.ScaleX = 400000.0 / tsy::WorldMax;
    world.ScaleY = -200000.0 / tsy::WorldMax;
    world.OffsetY = 200000;
    tsy::RecordingCanvas canvas;
    int stored = 0;
    const double ours = bench::TimeEach(
        state, [&] { tsy::files::Delete(layer); },
        [&] {
            tsy::TMapDatabase db(layer);
            stored = tsy::ImportMif(MifFile(), db, world, tsy::TViewTransform{}, canvas).Stored;
            // Closed within the timed part, so finishing the layer file counts just as ogr2ogr's
            // finishing of its output does.
            db.Close();
        });
    state.counters["objects"] = stored;
    if (PeerSeconds("GPKG") > 0) state.counters["ours/ogr2ogr GPKG"] = ours / PeerSeconds("GPKG");
    if (PeerSeconds("Memory") > 0) state.counters["ours/ogr2ogr Memory"] = ours / PeerSeconds("Memory");
}

// A sine wave with nodes 1000 units apart and about nine to a wave (2 pi / 0.7), so neighbouring
// nodes hardly ever lie on a straight line that thinning could shorten at no width.
std::unique_ptr<tsy::TMapLine> Wiggly(int n, double amplitude) {
    auto line = std::make_unique<tsy::TMapLine>();
    tsy::RecordingCanvas c;
    for (int i = 0; i < n; ++i)
        line->AddPoint({1000000 + i * 1000, 5000000 + static_cast<int32_t>(amplitude * std::sin(i * 0.7))}, c,
                       {});
    return line;
}

void BM_Smooth4095To8189(benchmark::State& state) {
    const auto src = Wiggly(tsy::MaxSmoothPoints, 3000);
    tsy::TMapLine line;
    for (auto _ : state) {
        // Smoothing works on the line in place, so its nodes, count and flag are all put back
        // first. This copying is part of the measured time.
        line.Normalized = false;
        line.NodeCount = src->NodeCount;
        line.Points.Reserve(src->NodeCount + 1);
        std::copy(src->Points.get() + 1, src->Points.get() + src->NodeCount + 1, line.Points.get() + 1);
        benchmark::DoNotOptimize(tsy::SmoothObject(line));
    }
    state.counters["points out"] = line.NodeCount;
}

void BM_SmoothPoints8191(benchmark::State& state) {
    const auto src = Wiggly(tsy::MaxNodes, 3000);
    // The vector counts from 0 while the line's nodes start at 1, hence the shift by one at both
    // ends.
    std::vector<tsy::TLongPoint> q(src->Points.get() + 1, src->Points.get() + src->NodeCount + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(tsy::SmoothPoints(q));
}

// range(0): the squared width; 0 keeps every point of the wiggle, 1e12 thins it to its ends
// (the worst case: every removal shifts the rest of the line).
void BM_Filter8191(benchmark::State& state) {
    const auto src = Wiggly(tsy::MaxNodes, 3000);
    tsy::TMapLine line;
    int after = 0;
    for (auto _ : state) {
        // Restored as for smoothing, since a thinned line would leave the next iteration less to
        // do.
        line.Normalized = false;
        line.NodeCount = src->NodeCount;
        line.Points.Reserve(src->NodeCount + 1);
        std::copy(src->Points.get() + 1, src->Points.get() + src->NodeCount + 1, line.Points.get() + 1);
        after = tsy::FilterObject(line, static_cast<double>(state.range(0))).After;
    }
    state.counters["points out"] = after;
}

// Manual time is needed because TimeEach reports the seconds of each iteration itself, leaving out
// the removal of the old output.
BENCHMARK(BM_Ogr2ogrMifToGpkg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Ogr2ogrMifToMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportMif)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Smooth4095To8189)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmoothPoints8191)->Unit(benchmark::kMicrosecond);
// The widths are squared: 1000000 stands for 1000 units and the last for 1,000,000, far more than
// the wave's height of 3000.
BENCHMARK(BM_Filter8191)->Arg(0)->Arg(1000000)->Arg(1000000000000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
