// Map window painting over a full layer: 65,534 mixed objects, an 800 x 600 map area.
//  - the whole layer in view, against QPainter drawing the same primitives (recorded once as
//    screen points) on a QImage of the same size with one painter: the floor;
//  - zoomed in so that about 1% of the layer is in view, against one pass over the layer's
//    index blocks (the scan of a rectangle that meets nothing);
//  - a line scroll, which repaints only the uncovered strip.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MixedLayer.h"
#include "StoredFile.h"
#include "mapstore/MapDatabase.h"
#include "mapwindow/Map.h"
#include "BenchMapHost.h"
#include "BenchSupport.h"
#include "mapwindow/MapHost.h"
#include "platform/RecordingCanvas.h"
#include "platform/System.h"
#include "platform/qt/Colors.h"
#include "platform/qt/ImageCanvas.h"
#include "world/World.h"

namespace {

using namespace tsy;
using Clock = std::chrono::steady_clock;

constexpr int kObjects = MaxEntries; // 65,534
constexpr int kMapW = 800, kMapH = 600;

// What all the benchmarks share: one layer file, one mapper showing it and the two views they
// switch between. The mapper is built on the host, so the host is declared before it.
struct Fixture {
    std::string dir, file;
    bench::Host host;
    std::unique_ptr<TMapper> mapper;
    TViewTransform full, zoomed;

    Fixture() {
        // An array and not a literal, because mkdtemp writes the real name over the X's.
        char tmpl[] = "/tmp/TSYbenchXXXXXX";
        dir = mkdtemp(tmpl);
        file = dir + "/paint.lym";
        // The file has to be complete before the layer is added to the world and the mapper takes
        // its first view of it.
        WriteMixedLayer(file, kObjects, 2024);
        host.world.AddLayer(file, std::make_unique<TMapLayer>());
        TMapperParams p;
        // The scroll bar and the status bar are added on top, so that the map area itself is
        // exactly 800 x 600, the size of the image in the QPainter benchmark.
        p.ClientWidth = kMapW + TMapper::VScrollWidth;
        p.ClientHeight = kMapH + TMapper::StatusBarHeight;
        mapper = std::make_unique<TMapper>(host, p);
        // The view a new mapper starts with serves as the one for the whole layer.
        full = mapper->View;
        zoomed = full;
        zoomed.ScaleDen = full.ScaleDen / 10; // a tenth across, a hundredth of the area
        // The origin is the corner from which Scan starts its rectangle, so the zoomed view begins
        // at the middle of the layer's span and is not centred on it.
        zoomed.OriginX = kLeft + kSpanX / 2;
        zoomed.OriginY = kTop + kSpanY / 2;
    }
    // The mapper goes before the file it shows, and the file before the folder, since rmdir
    // removes only an empty one.
    ~Fixture() {
        mapper.reset();
        files::Delete(file);
        rmdir(dir.c_str());
    }
};

// Built on the first call and shared from then on. The benchmarks leave the mapper's view as they
// last used it, so each one that paints sets the view it needs first.
Fixture& F() {
    static Fixture f;
    return f;
}

// The name is the key under which main looks up the result. kept selects, through SetStored,
// whether the layer is read from its file or through the kept index. It is set on every call, as
// an earlier benchmark may have left the other choice.
void Repaint(benchmark::State& state, const char* name, bool zoomedIn, bool kept = false) {
    Fixture& f = F();
    SetStored(f.file, kept);
    f.mapper->View = zoomedIn ? f.zoomed : f.full;
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Marks the whole window as needing paint; RepaintPending then does the drawing. Without
        // this the second iteration would have nothing to repaint.
        f.mapper->InvalidateAll();
        f.mapper->RepaintPending();
        total += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    // The library may call a benchmark several times while it looks for a suitable iteration
    // count, so the mean per repaint is kept here and main takes the median.
    bench::Keep(name, total / static_cast<double>(state.iterations()));
}

void BM_RepaintWholeLayer(benchmark::State& state) { Repaint(state, "full", false); }
void BM_RepaintZoomedIn(benchmark::State& state) { Repaint(state, "zoomed", true); }
void BM_RepaintWholeLayerKept(benchmark::State& state) { Repaint(state, "fullkept", false, true); }
void BM_RepaintZoomedInKept(benchmark::State& state) { Repaint(state, "zoomedkept", true, true); }

QColor Q(Color32 c) { return ToQColor(c); }

// The primitives the whole-layer repaint draws, as screen points, replayed with one painter.
void BM_QPainterSamePrimitives(benchmark::State& state) {
    Fixture& f = F();
    f.mapper->View = f.full;
    RecordingCanvas rec;
    // The mapper paints once into the recorder, before any timing. The floor therefore contains no
    // reading of the layer and no conversion to screen points.
    f.mapper->PaintMap(rec, {0, 0, kMapW, kMapH}, true);
    struct Prim {
        char op;
        std::vector<QPoint> pts;
        QPen pen;
        QBrush brush;
        std::string text;
    };
    std::vector<Prim> prims;
    // The recorded calls move a current point and draw from it, while QPainter wants both ends of
    // a line. This keeps the point between calls.
    QPoint pos;
    for (const auto& c : rec.Calls) {
        Prim p;
        // Wide pens of the classic surface have round ends and joins.
        QPen pen(Q(c.Pen.Color), c.Pen.Width <= 1 ? 0 : c.Pen.Width, Qt::SolidLine,
                 c.Pen.Width <= 1 ? Qt::FlatCap : Qt::RoundCap, c.Pen.Width <= 1 ? Qt::MiterJoin : Qt::RoundJoin);
        // A clear pen leaves shapes without an outline. The width 0 chosen above for thin pens is
        // Qt's cosmetic pen, which is always one pixel wide.
        if (c.Pen.Style == psClear) pen.setStyle(Qt::NoPen);
        p.pen = pen;
        p.brush = c.Brush.Style == bsClear ? QBrush(Qt::NoBrush) : QBrush(Q(c.Brush.Color));
        // The arguments are taken as x, y pairs: 10, 20, 30, 40 become the points (10, 20) and
        // (30, 40). A single value left over is ignored.
        for (size_t i = 0; i + 1 < c.Args.size(); i += 2) p.pts.emplace_back(c.Args[i], c.Args[i + 1]);
        // Draws nothing, so it only sets the current point and adds no primitive.
        if (c.Op == "MoveTo") {
            pos = p.pts[0];
            continue;
        }
        if (c.Op == "LineTo") {
            p.op = 'l';
            // Puts the start in front, so the recorded end becomes pts[1] and is the start of the
            // next line. MoveTo 5,5, LineTo 9,5, LineTo 9,8 gives the lines (5,5)-(9,5) and
            // (9,5)-(9,8).
            p.pts.insert(p.pts.begin(), pos);
            pos = p.pts[1];
        } else if (c.Op == "Polyline") p.op = 'p';
        else if (c.Op == "Polygon") p.op = 'g';
        else if (c.Op == "Ellipse") p.op = 'e';
        else if (c.Op == "Rectangle") p.op = 'r';
        else if (c.Op == "FillRect") p.op = 'f';
        else if (c.Op == "TextOut") {
            p.op = 't';
            p.text = c.Text;
        } else continue;
        // Only the seven drawing calls get here; others were skipped by the continue above, so op
        // is set in every stored primitive.
        prims.push_back(std::move(p));
    }
    QImage image(kMapW, kMapH, QImage::Format_RGB32);
    QFont font("Sans Serif");
    font.setPixelSize(11);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Clearing the image and setting up the painter are timed too, as a repaint has to cover
        // its background as well.
        image.fill(Qt::white);
        QPainter qp(&image);
        qp.setFont(font);
        for (const Prim& p : prims) {
            qp.setPen(p.pen);
            qp.setBrush(p.brush);
            switch (p.op) {
            case 'l': qp.drawLine(p.pts[0], p.pts[1]); break;
            case 'p': qp.drawPolyline(p.pts.data(), static_cast<int>(p.pts.size())); break;
            case 'g': qp.drawPolygon(p.pts.data(), static_cast<int>(p.pts.size())); break;
            case 'e': qp.drawEllipse(QRect(p.pts[0], p.pts[1] - QPoint(1, 1))); break;
            // QRect counts its last point as inside, and drawRect with a thin pen reaches one
            // pixel further. For a recorded 10 to 20 the rectangle is 10 to 18 and the outline
            // ends at pixel 19.
            case 'r': qp.drawRect(QRect(p.pts[0], p.pts[1] - QPoint(2, 2))); break;
            // A fill has no outline to add, so one pixel less is enough: 10 to 20 fills the pixels
            // 10 to 19.
            case 'f': qp.fillRect(QRect(p.pts[0], p.pts[1] - QPoint(1, 1)), p.brush); break;
            // QPainter places text by its baseline, the recorded point is the top of the text; 10
            // pixels down suits the 11-pixel font.
            case 't': qp.drawText(p.pts[0] + QPoint(0, 10), QString::fromLatin1(p.text.c_str())); break;
            }
        }
        // The painter has to finish before the image is read.
        qp.end();
        benchmark::DoNotOptimize(image.constBits());
        total += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    bench::Keep("floor", total / static_cast<double>(state.iterations()));
    state.counters["primitives"] = static_cast<double>(prims.size());
}

// Opening the layer and one pass over its index blocks: what any repaint must read.
void BM_ReadIndexBlocks(benchmark::State& state) {
    Fixture& f = F();
    // The point here is the cost of reading the file, so the kept index is switched off.
    SetStored(f.file, false);
    double total = 0;
    int64_t delivered = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        TMapDatabase db(f.file, TMapDatabase::OpenMode::ReadOnly);
        // The loop below runs until the scan has no more objects, so the pass goes through to the
        // end of the index even if nothing lies in the rectangle.
        db.BeginScan({0, 0, 10, 10}, f.zoomed, 0, false, false, nullptr);
        uint16_t n = 0;
        std::unique_ptr<TMapObj> obj;
        while (db.NextPaintObject(f.zoomed, n, obj)) ++delivered;
        db.Close();
        total += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    benchmark::DoNotOptimize(delivered);
    bench::Keep("index", total / static_cast<double>(state.iterations()));
}

// The scan alone: every object in view read and built, none drawn.
void Scan(benchmark::State& state, const char* name, bool zoomedIn, bool kept = false) {
    // Opens the layer by itself and leaves the mapper alone, using only the fixture's file and
    // views. The time can be set against the repaint of the same view to see how much of it is
    // reading.
    Fixture& f = F();
    SetStored(f.file, kept);
    const TViewTransform view = zoomedIn ? f.zoomed : f.full;
    double total = 0;
    int64_t delivered = 0;
    RecordingCanvas measure;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        TMapDatabase db(f.file, TMapDatabase::OpenMode::ReadOnly);
        // The far corner of the map area in world units. Together with the origin it gives the
        // rectangle that the view shows.
        const TLongPoint br = ScreenToWorld(view, kMapW, kMapH);
        db.BeginScan({view.OriginX, view.OriginY, br.X, br.Y}, view, 0, false, false, &measure);
        uint16_t n = 0;
        std::unique_ptr<TMapObj> obj;
        while (db.NextPaintObject(view, n, obj)) {
            ++delivered;
            // Frees each object before the next is built, so its destruction is part of the
            // measured time.
            obj.reset();
        }
        db.Close();
        total += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    benchmark::DoNotOptimize(delivered);
    bench::Keep(name, total / static_cast<double>(state.iterations()));
    // delivered adds up over all iterations; divided by their number it is the count of objects
    // per scan.
    state.counters["objects"] = static_cast<double>(delivered) / static_cast<double>(state.iterations());
}
void BM_ScanWholeLayer(benchmark::State& state) { Scan(state, "scan", false); }
void BM_ScanZoomedIn(benchmark::State& state) { Scan(state, "scanzoomed", true); }
void BM_ScanZoomedInKept(benchmark::State& state) { Scan(state, "scanzoomedkept", true, true); }

// A line down and a line back up: each repaints an 8-pixel strip.
void BM_ScrollByLine(benchmark::State& state) {
    Fixture& f = F();
    f.mapper->View = f.full;
    // A full repaint before the timing clears everything pending, so that the first scroll has
    // only its own strip to paint.
    f.mapper->InvalidateAll();
    f.mapper->RepaintPending();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        f.mapper->Scroll(true, TScrollCode::scLineDown);
        // Repainting after each scroll keeps the two strips apart. Going down and then up brings
        // the view back, so it does not drift over many iterations.
        f.mapper->RepaintPending();
        f.mapper->Scroll(true, TScrollCode::scLineUp);
        f.mapper->RepaintPending();
        total += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    // Each iteration holds two scrolls, hence the half for the time per line.
    bench::Keep("scroll", total / static_cast<double>(state.iterations()) / 2);
}

BENCHMARK(BM_RepaintWholeLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterSamePrimitives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintZoomedIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadIndexBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanWholeLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanZoomedIn)->Unit(benchmark::kMillisecond);
// This one does not call SetStored. In a full run it follows BM_ScanZoomedIn, which switched the
// kept index off, so it should stay ahead of the Kept benchmarks.
BENCHMARK(BM_ScrollByLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintWholeLayerKept)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintZoomedInKept)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanZoomedInKept)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt reads this when the application object is built, so it must be set before that. With it
    // no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    F(); // the layer is made before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::map<std::string, double> s;
    // Reduces the kept runs of each name to their median, in seconds; the lines below multiply by
    // 1e3 for milliseconds.
    for (const auto& [name, runs] : bench::Runs()) s[name] = bench::Median(name);
    // Looking up a name that was not run adds it with 0, so the test for more than 0 skips the
    // line and also protects the division.
    if (s["full"] > 0 && s["floor"] > 0)
        std::printf("whole layer: ours %.2f ms, QPainter floor %.2f ms, ratio %.2f (target <= 1.3)\n",
                    s["full"] * 1e3, s["floor"] * 1e3, s["full"] / s["floor"]);
    if (s["zoomed"] > 0 && s["index"] > 0)
        std::printf("zoomed in: ours %.2f ms, index pass %.2f ms, ratio %.2f (target <= 2)\n", s["zoomed"] * 1e3,
                    s["index"] * 1e3, s["zoomed"] / s["index"]);
    if (s["zoomedkept"] > 0 && s["zoomed"] > 0 && s["index"] > 0)
        std::printf("zoomed in through the kept index: %.2f ms, %.2f of the index pass, %.2f of reading the file "
                    "(target <= 0.3); its scan alone %.2f ms\n",
                    s["zoomedkept"] * 1e3, s["zoomedkept"] / s["index"], s["zoomedkept"] / s["zoomed"],
                    s["scanzoomedkept"] * 1e3);
    if (s["fullkept"] > 0 && s["floor"] > 0)
        std::printf("whole layer through the kept index: %.2f ms, ratio to the QPainter floor %.2f\n",
                    s["fullkept"] * 1e3, s["fullkept"] / s["floor"]);
    if (s["scan"] > 0 && s["full"] > 0)
        std::printf("whole layer: the scan building every object takes %.2f ms, %.2f of the repaint\n",
                    s["scan"] * 1e3, s["scan"] / s["full"]);
    if (s["scanzoomed"] > 0 && s["zoomed"] > 0)
        std::printf("zoomed in: the scan building the objects in view takes %.2f ms, %.2f of the repaint\n",
                    s["scanzoomed"] * 1e3, s["scanzoomed"] / s["zoomed"]);
    if (s["scroll"] > 0 && s["full"] > 0)
        std::printf("line scroll: %.2f ms per line, %.3f of a whole repaint\n", s["scroll"] * 1e3,
                    s["scroll"] / s["full"]);
    return 0;
}
