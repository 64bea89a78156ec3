// A full render of 100,000 mixed objects (the painting benchmarks' layer of 65,534 and a second
// of 34,466) to an 800 x 600 picture, whole process: `tessany-util render` of the world against
// `gdal_rasterize -ts 800 600` of the same objects exported as one GeoPackage layer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "MixedLayer.h"
#include "world/World.h"
#include "world/WorldFile.h"

namespace {

using namespace tsy;
using Clock = std::chrono::steady_clock;

// mkdtemp fills in the X's on the first call; later calls return the same path, which main removes
// at the end.
const std::string& Folder() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/TSYrenderXXXXXX";
        return std::string(mkdtemp(tmpl));
    }();
    return dir;
}

// A non-zero exit aborts the whole benchmark, so that a tool that failed early is never counted as
// a fast run. The tools' own output is discarded, and only the command is reported.
void Run(const std::string& cmd) {
    if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", cmd.c_str());
        std::abort();
    }
}

// The world file and the GeoPackage of its objects, made once before any timing.
void MakeWorld() {
    const std::string d = Folder();
    Tworld world;
    const int counts[] = {65534, 34466};
    for (int i = 0; i < 2; ++i) {
        const std::string layer = d + "/mixed" + std::to_string(i) + ".lym";
        WriteMixedLayer(layer, counts[i], 2024 + i);
        world.AddLayer(layer, std::make_unique<TMapLayer>());
        Run(std::string(TESSANY_UTIL) + " export '" + layer + "' '" + d + "/mixed" + std::to_string(i) + ".gpkg'");
    }
    SaveWorldFile(d + "/mixed.wld", world, nullptr);
    // The first command creates the layer "mixed" and the second appends to it, so their order
    // matters. The peer then reads all objects from one layer.
    Run("ogr2ogr -f GPKG -nln mixed '" + d + "/all.gpkg' '" + d + "/mixed0.gpkg'");
    Run("ogr2ogr -append -nln mixed '" + d + "/all.gpkg' '" + d + "/mixed1.gpkg'");
}

// Returns a reference, so Time can store a mean and BM_RenderWholeProcess can read it back. Zero
// means not measured yet, and any name but "ours" selects the peer's slot.
double& Seconds(const std::string& name) {
    static double ours = 0, peer = 0;
    return name == "ours" ? ours : peer;
}

// The clock runs around the whole command, so starting the shell and the process is included for
// both programs alike.
void Time(benchmark::State& state, const std::string& name, const std::string& cmd) {
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Run(cmd);
        const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
        // UseManualTime makes the library report this value in place of its own clock, so each
        // pass has to set it.
        state.SetIterationTime(dt);
        total += dt;
    }
    Seconds(name) = total / static_cast<double>(state.iterations());
}

void BM_GdalRasterize(benchmark::State& state) {
    const std::string d = Folder();
    Time(state, "peer",
         "gdal_rasterize -q -ts 800 600 -ot Byte -burn 255 -l mixed '" + d + "/all.gpkg' '" + d + "/peer.tif'");
}
void BM_RenderWholeProcess(benchmark::State& state) {
    const std::string d = Folder();
    Time(state, "ours", std::string(TESSANY_UTIL) + " render '" + d + "/mixed.wld' '" + d + "/ours.png' --size 800x600");
    // Without a peer time, for example when a filter left that benchmark out, the ratio is omitted
    // and nothing is divided by zero.
    if (Seconds("peer") > 0) state.counters["ours/gdal_rasterize"] = Seconds("ours") / Seconds("peer");
}

// Benchmarks run in the order of registration, so the peer has to stay first for the ratio in the
// second one to be available.
BENCHMARK(BM_GdalRasterize)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWholeProcess)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MakeWorld();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Run("rm -rf '" + Folder() + "'");
    return 0;
}
