// Decoding 3000 x 2000 GIF pictures: our decoder against giflib (to an RGB buffer through its
// colour map) and Qt's GIF reader, in the same run. The pictures are made with ImageMagick in
// a temporary folder at start-up.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "images/GifDecoder.h"

namespace {

// The benchmarks below are registered with the addresses of these strings during static
// initialization, while they are still empty. main fills them before running anything, which is
// why the benchmark functions take pointers and read them only when they run.
std::string photoPath, flatPath, interlacedPath;

// giflib's line interface, one index row at a time, each row through the colour map.
std::vector<uint8_t> GiflibToRgb(const std::string& path) {
    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    std::vector<uint8_t> rgb;
    // An empty result stands for a file that could not be opened or that held no image before the
    // loop ended.
    if (!gif) return rgb;
    GifRecordType type;
    while (DGifGetRecordType(gif, &type) == GIF_OK) {
        // An extension's sub-blocks have to be read to the end before the next record can be asked
        // for; giflib sets ext to null after the last one. The contents are not used.
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* ext;
            if (DGifGetExtension(gif, &code, &ext) != GIF_OK) break;
            while (ext && DGifGetExtensionNext(gif, &ext) == GIF_OK) {
            }
            continue;
        }
        // The terminator record ends the loop here, as does a bad image descriptor.
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK) break;
        const int w = gif->Image.Width, h = gif->Image.Height;
        // An image's own colour map takes precedence over the one shared by the whole file.
        const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
        // Zeroed at the start, so rows that are never reached stay black.
        rgb.assign(size_t(w) * h * 3, 0);
        std::vector<GifPixelType> line(w);
        std::vector<int> order;
        // Rows arrive in file order, and order[] says where each one belongs in the picture.
        // Interlaced files send four passes: with h = 10 the list is 0, 8, then 4, then 2, 6, then
        // 1, 3, 5, 7, 9, which covers each row once.
        if (gif->Image.Interlace) {
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = start[p]; y < h; y += step[p]) order.push_back(y);
        } else {
            for (int y = 0; y < h; ++y) order.push_back(y);
        }
        for (int y : order) {
            if (DGifGetLine(gif, line.data(), w) != GIF_OK) break;
            uint8_t* out = rgb.data() + size_t(y) * w * 3;
            for (int x = 0; x < w; ++x) {
                // An index past the end of the colour map takes colour 0 instead of reading beyond
                // the table.
                const GifColorType& c = map->Colors[line[x] < map->ColorCount ? line[x] : 0];
                out[3 * x] = c.Red, out[3 * x + 1] = c.Green, out[3 * x + 2] = c.Blue;
            }
        }
        // Only the first image of the file is decoded; later frames are left unread.
        break;
    }
    DGifCloseFile(gif, &err);
    return rgb;
}

// The bitmap is made anew in each iteration, so its allocation and release are timed, as they are
// for the buffers of the two peers.
void Ours(benchmark::State& state, const std::string* path) {
    for (auto _ : state) {
        tsy::Bitmap bm;
        tsy::DecodeGifToBitmap(*path, bm);
        benchmark::DoNotOptimize(bm.ScanLine(0));
    }
}
void Giflib(benchmark::State& state, const std::string* path) {
    for (auto _ : state) {
        auto rgb = GiflibToRgb(*path);
        benchmark::DoNotOptimize(rgb.data());
    }
}
void Qt(benchmark::State& state, const std::string* path) {
    for (auto _ : state) {
        // Naming the format steers Qt to its GIF reader without guessing from the file name or
        // contents.
        QImage img(QString::fromStdString(*path), "GIF");
        benchmark::DoNotOptimize(img.constBits());
    }
}

// The function name and the case name form the key "Ours/photo" under which main looks up the
// time; renaming either one means changing the lookup and its list of kinds as well.
BENCHMARK_CAPTURE(Ours, photo, &photoPath)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Giflib, photo, &photoPath)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Qt, photo, &photoPath)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, flat, &flatPath)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Giflib, flat, &flatPath)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Qt, flat, &flatPath)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, photo_interlaced, &interlacedPath)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Giflib, photo_interlaced, &interlacedPath)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Qt, photo_interlaced, &interlacedPath)->Unit(benchmark::kMillisecond);

// Keeps each run's time per iteration so that the ratios can be printed at the end.
class Collector : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;
    // Takes plain runs and the mean of repetitions, leaving out the median and deviation, which
    // would otherwise overwrite the entry under the same run name. The times are in each
    // benchmark's own unit; since all of them use milliseconds, they can be divided directly.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "mean")
                times[r.run_name.str()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// Runs the command through the shell, so args must carry its own quoting, as the '#3060a0' colours
// in main do: unquoted, a # would start a shell comment. The TESSANY_CONVERT environment variable
// replaces the program name. True only if the command exits with status 0.
bool Make(const std::string& path, const std::string& args) {
    const char* convert = std::getenv("TESSANY_CONVERT");
    const std::string cmd = std::string(convert ? convert : "convert") + " " + args + " '" + path + "'";
    return std::system(cmd.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a platform the user has already set; offscreen is just the default.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The process id in the name keeps two runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("tessany-bench-gif-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    photoPath = (dir / "photo.gif").string();
    flatPath = (dir / "flat.gif").string();
    interlacedPath = (dir / "interlaced.gif").string();
    // The photo and the interlaced picture use the same seed and options, so they differ in row
    // order and not in content. The chain stops at the first picture that fails, and nothing is
    // measured then.
    if (!Make(photoPath, "-seed 1 -size 3000x2000 plasma:fractal -blur 0x2 -colors 256") ||
        !Make(flatPath, "-size 3000x2000 xc:white -fill '#3060a0' -draw 'circle 1500,1000 1500,150' "
                        "-fill '#c04020' -draw 'rectangle 200,200 1100,1800' -fill '#20a040' "
                        "-draw 'polygon 2000,100 2900,1900 1700,1900' -colors 256") ||
        !Make(interlacedPath, "-seed 1 -size 3000x2000 plasma:fractal -blur 0x2 -colors 256 -interlace GIF")) {
        std::fprintf(stderr, "bench_gif: cannot make the pictures with ImageMagick's convert\n");
        return 1;
    }
    Collector rep(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&rep);
    for (const char* kind : {"photo", "flat", "photo_interlaced"}) {
        const double ours = rep.times[std::string("Ours/") + kind];
        const double gl = rep.times[std::string("Giflib/") + kind];
        const double qt = rep.times[std::string("Qt/") + kind];
        // All three times are needed; a kind that was filtered out reads as 0 and prints no line.
        if (ours > 0 && gl > 0 && qt > 0)
            std::printf("ratio %s: ours/giflib %.2f  ours/Qt %.2f\n", kind, ours / gl, ours / qt);
    }
    std::filesystem::remove_all(dir);
    benchmark::Shutdown();
    return 0;
}
