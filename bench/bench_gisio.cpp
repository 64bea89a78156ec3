// Importing a countries-size map from GeoJSON (through GDAL) and from MIF (our reader) against
// GDAL's ogr2ogr converting the same file to a GeoPackage, run as a subprocess in the same run,
// and GDAL's reading of the GeoJSON alone, the floor of any import through it.
// There is no network on the benchmark machines, so the data is made here, deterministically:
// 241 "countries" of 1 to 8 polygons, 99,547 points in all, as many as the 1:50m Natural Earth
// countries have, with names; the MIF file is written from it by ogr2ogr.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "BenchSupport.h"
#include "gisio/GisImport.h"
#include "import/MifImport.h"
#include "mapstore/MapDatabase.h"
#include "platform/RecordingCanvas.h"
#include "platform/System.h"
#include "world/World.h"

namespace {

constexpr int kCountries = 241, kPoints = 99547;

const std::string& Folder() { return bench::ScratchFolder("gisio"); }

// Star-shaped rings around random centres in longitude and latitude, closed.
const std::string& GeoJsonFile() {
    static const std::string path = [] {
        const std::string p = Folder() + "/countries.geojson";
        std::ofstream out(p);
        uint32_t s = 50;
        auto rnd = [&] { return (s = s * 1664525u + 1013904223u) / 4294967296.0; };
        char buf[64];
        int left = kPoints;
        out << "{\"type\":\"FeatureCollection\",\"features\":[\n";
        for (int c = 0; c < kCountries; ++c) {
            const int rings = 1 + c * 7 % 8;
            const int points = c == kCountries - 1 ? left : kPoints / kCountries;
            left -= points;
            const double cx = -170 + rnd() * 340, cy = -80 + rnd() * 160;
            out << (c ? ",\n" : "") << "{\"type\":\"Feature\",\"properties\":{\"name\":\"Country " << c
                << "\"},\"geometry\":{\"type\":\"MultiPolygon\",\"coordinates\":[";
            for (int r = 0; r < rings; ++r) {
                const int n = points / rings + (r == 0 ? points % rings : 0);
                const double rx = cx + (rnd() - 0.5) * 8, ry = cy + (rnd() - 0.5) * 8, size = 0.2 + rnd() * 2;
                out << (r ? "," : "") << "[[";
                std::string first;
                for (int i = 0; i + 1 < n; ++i) {
                    const double a = i * 2 * M_PI / (n - 1);
                    const double radius = size * (0.7 + 0.3 * rnd());
                    std::snprintf(buf, sizeof buf, "[%.5f,%.5f]", rx + radius * std::cos(a),
                                  ry + radius * std::sin(a));
                    if (i == 0) first = buf;
                    out << (i ? "," : "") << buf;
                }
                out << "," << first << "]]"; // closed on its first point
            }
            out << "]}}";
        }
        out << "\n]}\n";
        return p;
    }();
    return path;
}

const std::string& MifFile() {
    static const std::string path = [] {
        const std::string p = Folder() + "/countries.mif";
        const std::string cmd =
            "ogr2ogr -f 'MapInfo File' -dsco FORMAT=MIF '" + p + "' '" + GeoJsonFile() + "'";
        if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0) std::abort();
        return p;
    }();
    return path;
}

double& PeerSeconds(const std::string& source) {
    static double geojson = 0, mif = 0;
    return source == GeoJsonFile() ? geojson : mif;
}

void RunOgr2ogr(benchmark::State& state, const std::string& source) {
    const std::string out = Folder() + "/out.gpkg";
    PeerSeconds(source) = bench::TimeCommand(state, "ogr2ogr -f GPKG '" + out + "' '" + source + "'", out);
}

void RunImport(benchmark::State& state, const std::string& source, bool mif) {
    const std::string layer = Folder() + "/countries.lym";
    tsy::Tworld world;
    world.SetUserCoordinates(-180, -90, 180, 90, true);
    tsy::RecordingCanvas canvas;
    int stored = 0;
    const double ours = bench::TimeEach(
        state, [&] { tsy::files::Delete(layer); },
        [&] {
            tsy::TMapDatabase db(layer);
            const tsy::TViewTransform view;
            stored = (mif ? tsy::ImportMif(source, db, world, view, canvas)
                          : tsy::ImportGis(source, db, world, view, canvas, "name"))
                         .Stored;
            db.Close();
        });
    state.counters["objects"] = stored;
    const double peer = PeerSeconds(source);
    if (peer > 0) state.counters["ours/ogr2ogr"] = ours / peer;
}

// GDAL reading every feature of the file and every point of its geometry, in this process,
// storing nothing: what any import through GDAL costs at least.
void BM_GdalReadsGeoJson(benchmark::State& state) {
    GDALAllRegister();
    int64_t features = 0;
    const double floor = bench::TimeEach(
        state, [] {},
        [&] {
            features = 0;
            auto* ds = static_cast<GDALDataset*>(
                GDALOpenEx(GeoJsonFile().c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
            if (!ds) return state.SkipWithError("GDAL cannot open the file");
            for (OGRLayer* layer : ds->GetLayers())
                for (const auto& feature : *layer) {
                    OGREnvelope e;
                    if (const OGRGeometry* g = feature->GetGeometryRef()) g->getEnvelope(&e);
                    benchmark::DoNotOptimize(e);
                    ++features;
                }
            GDALClose(ds);
        });
    state.counters["features"] = static_cast<double>(features);
    const double peer = PeerSeconds(GeoJsonFile());
    if (peer > 0) state.counters["floor/ogr2ogr"] = floor / peer;
}

void BM_Ogr2ogrGeoJsonToGpkg(benchmark::State& state) {
    RunOgr2ogr(state, GeoJsonFile());
}
void BM_ImportGeoJson(benchmark::State& state) {
    RunImport(state, GeoJsonFile(), false);
}
void BM_Ogr2ogrMifToGpkg(benchmark::State& state) {
    RunOgr2ogr(state, MifFile());
}
void BM_ImportMifCountries(benchmark::State& state) {
    RunImport(state, MifFile(), true);
}

BENCHMARK(BM_Ogr2ogrGeoJsonToGpkg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportGeoJson)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GdalReadsGeoJson)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Ogr2ogrMifToGpkg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportMifCountries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
