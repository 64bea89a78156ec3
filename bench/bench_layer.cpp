// The map layer file at its largest: 65,534 mixed objects. Measures adding them, a paint pass
// over everything and over 1% of the world, one hit test and one nearest-node search, against
// the floor of reading the file's bytes and of reading the index blocks alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "StoredFile.h"
#include "mapstore/MapDatabase.h"

namespace {

using namespace tsy;

// Builds one layer file on first use and times scans of it, with most iterations opening the file
// anew and read-only, as separate visits would. The file and its modification time are shared by
// the benchmarks: the time decides which way a scan finds its entries, so a benchmark sets it
// before scanning. The floor benchmarks read the same file with plain system calls. A reporter
// collects one time for each benchmark, and main turns pairs of them into ratios before it removes
// the folder.
constexpr int kObjects = MaxEntries;

std::string Folder() {
    static const std::string dir = [] {
        // A writable array and not a pointer to a literal, because mkdtemp puts the chosen name in
        // place of the X's.
        char tmpl[] = "/tmp/bench_layer_XXXXXX";
        return std::string(mkdtemp(tmpl));
    }();
    return dir;
}

// The same mixed objects every time: lines of 50 points, regions, symbols, labels,
// rectangles and markers, spread over the whole world.
std::vector<std::unique_ptr<TMapObj>> MakeObjects() {
    std::vector<std::unique_ptr<TMapObj>> objs;
    objs.reserve(kObjects);
    // The fixed seed gives the same sequence on every run, so figures from different runs describe
    // the same layer.
    std::mt19937 rng(12345);
    // The margin leaves room for the walks below: a line of 50 nodes takes 49 steps after its
    // first, so it strays at most 49 * 2000 = 98000 units from its start.
    std::uniform_int_distribution<int32_t> pos(100000, WorldMax - 100000), step(-2000, 2000);
    for (int i = 0; i < kObjects; ++i) {
        // Braces evaluate their items from left to right, so X takes the first number and Y the
        // second. Function arguments in parentheses would leave that order open.
        const TLongPoint p{pos(rng), pos(rng)};
        switch (i % 6) {
        case 0:
        case 1: {
            // Both kinds are held as a line, so one loop fills either. Remainder 0 gives a line of
            // 50 nodes and remainder 1 a region of 20.
            std::unique_ptr<TMapLine> l = i % 6 == 0 ? std::make_unique<TMapLine>() : std::make_unique<TMapRegion>();
            const int nodes = i % 6 == 0 ? 50 : 20;
            TLongPoint q = p;
            // Nodes are numbered from 1, so the last one sits at index NodeCount and slot 0 holds
            // none.
            for (int k = 1; k <= nodes; ++k) {
                l->Points[k] = q;
                q = ClampToWorld({q.X + step(rng), q.Y + step(rng)});
            }
            l->NodeCount = static_cast<int16_t>(nodes);
            // The nodes were written straight into the array, so the line is marked as still to be
            // normalized, which happens when it is added.
            l->Normalized = false;
            // Names every second line and no region: i = 0 gets the name, i = 6 does not, and the
            // regions at 1 and 7 leave remainders other than 0.
            l->Name = i % 12 == 0 ? "River Ost" : "";
            objs.push_back(std::move(l));
            break;
        }
        case 2: {
            auto s = std::make_unique<TMapSymbol>();
            s->Entry.Anchor = p;
            // The bounds are filled in by hand here and in the cases below, since these objects
            // are made without AddPoint.
            s->Entry.Bounds = {p.X - 5, p.Y - 5, p.X + 5, p.Y + 5};
            s->Name = "Well";
            objs.push_back(std::move(s));
            break;
        }
        case 3: {
            auto l = std::make_unique<TMapLabel>();
            l->Name = "The Drowned Abbey";
            l->Entry.Bounds = {p.X, p.Y, p.X + 119, p.Y + 13};
            objs.push_back(std::move(l));
            break;
        }
        case 4: {
            auto r = std::make_unique<TMapRect>();
            r->Entry.Bounds = {p.X, p.Y, p.X + 3000, p.Y + 2000};
            // The middle of the rectangle, half of 3000 across and half of 2000 down.
            r->Entry.Anchor = {p.X + 1500, p.Y + 1000};
            objs.push_back(std::move(r));
            break;
        }
        default: {
            auto m = std::make_unique<TMapMarker>();
            m->Entry.Anchor = p;
            m->Entry.Bounds = {p.X - 16, p.Y - 16, p.X + 16, p.Y + 16};
            m->IconIndex = static_cast<uint8_t>(i % 40);
            objs.push_back(std::move(m));
            break;
        }
        }
    }
    return objs;
}

// Made on the first call and kept until the program ends. Callers get it const, because the same
// objects are the source for every file that AddAll writes.
const std::vector<std::unique_ptr<TMapObj>>& Objects() {
    static const auto objs = MakeObjects();
    return objs;
}

// Writes a complete layer file from the shared objects. Removing the old file first makes each run
// start with none, and a failure to remove is ignored because on the first run there is nothing
// there. The database is closed as it goes out of scope, so that is part of the work timed by
// BM_AddAllObjects.
void AddAll(const std::string& path) {
    std::remove(path.c_str());
    TMapDatabase db(path);
    for (const auto& o : Objects()) {
        // Adding normalizes lines in place, so each run adds a copy.
        std::unique_ptr<TMapObj> copy = CreateByKind(o->Entry.Kind);
        copy->Entry = o->Entry;
        copy->Name = o->Name;
        // The cast also succeeds for regions, which derive from lines, so both get their nodes
        // copied. The static_cast after it relies on CreateByKind having made an object of the
        // same kind as the source.
        if (auto* l = dynamic_cast<const TMapLine*>(o.get())) {
            auto* c = static_cast<TMapLine*>(copy.get());
            // One slot more than there are nodes, because they start at index 1: 50 nodes fill
            // slots 1 to 50 and need 51.
            c->Points.Reserve(l->NodeCount + 1);
            std::copy(&l->Points[1], &l->Points[1] + l->NodeCount, &c->Points[1]);
            c->NodeCount = l->NodeCount;
            c->Normalized = false;
        }
        db.AddObject(*copy);
    }
}

// The first caller pays for building the file and later ones get only the path. A benchmark that
// calls this, or SetLayerStored, ahead of its loop keeps the building out of its time.
const std::string& LayerFile() {
    static const std::string path = [] {
        const std::string p = Folder() + "/big.lym";
        AddAll(p);
        return p;
    }();
    return path;
}

// The time stays on the file until the next call, so a benchmark that depends on it sets it itself
// and does not rely on the order in which they run.
void SetLayerStored(bool longAgo) { SetStored(LayerFile(), longAgo); }

// Everything on a 1000-pixel window; 1% of the world's area on the same window.
const TViewTransform kWholeView{1, WorldMax / 1000, 0, 0, 0};
const TLongRect kWholeRect{0, 0, WorldMax, WorldMax};
// A tenth of the world's width and a tenth of its height make a hundredth of its area. The divisor
// is ten times that of the whole view, so WorldMax / 10 units again cover 1000 pixels.
const TViewTransform kPartView{1, WorldMax / 10000, 100000000, 100000000, 0};
const TLongRect kPartRect{100000000, 100000000, 100000000 + WorldMax / 10, 100000000 + WorldMax / 10};

// Goes through one scan as a repaint would and returns the number of objects it yielded. Opening
// the file and starting the scan count towards the time. The heap is examined only when heapPeak
// is given, so timed passes leave it null.
int PaintPass(const TViewTransform& view, const TLongRect& query, size_t* heapPeak = nullptr) {
    TMapDatabase db(LayerFile(), TMapDatabase::OpenMode::ReadOnly);
    db.BeginScan(query, view, 0, false, false, nullptr);
    uint16_t n;
    std::unique_ptr<TMapObj> obj;
    int count = 0;
    // Taken after the scan has begun, so the peak shows what the loop adds and not what opening
    // the file and starting the scan had already allocated.
    const size_t base = heapPeak ? mallinfo2().uordblks : 0;
    while (db.NextPaintObject(view, n, obj)) {
        benchmark::DoNotOptimize(obj->NodeCount);
        ++count;
        // Measured while the object is still alive; after the reset below its memory would be
        // missing from the figure.
        if (heapPeak) *heapPeak = std::max(*heapPeak, mallinfo2().uordblks - base);
        obj.reset(); // painted and freed, as the map window does
    }
    return count;
}

void BM_AddAllObjects(benchmark::State& state) {
    // Makes the shared objects before the loop, so that only copying and adding them is timed.
    Objects();
    // A file of its own, so that rewriting and removing it leaves the layer used by the other
    // benchmarks alone.
    const std::string path = Folder() + "/add.lym";
    for (auto _ : state) AddAll(path);
    state.counters["objects"] = kObjects;
    std::remove(path.c_str());
}

void PaintWholeWorld(benchmark::State& state, bool kept) {
    SetLayerStored(kept);
    int count = 0;
    for (auto _ : state) count = PaintPass(kWholeView, kWholeRect);
    size_t peak = 0;
    // A separate pass after the timed loop, because asking for heap statistics at every object
    // would slow the passes being measured.
    PaintPass(kWholeView, kWholeRect, &peak);
    state.counters["painted"] = count;
    state.counters["heap_peak_KiB"] = static_cast<double>(peak) / 1024;
}

void BM_PaintWholeWorld(benchmark::State& state) { PaintWholeWorld(state, false); }
void BM_PaintWholeWorldKept(benchmark::State& state) { PaintWholeWorld(state, true); }

void PaintOnePercent(benchmark::State& state, bool kept) {
    SetLayerStored(kept);
    int count = 0;
    for (auto _ : state) count = PaintPass(kPartView, kPartRect);
    state.counters["painted"] = count;
}
void BM_PaintOnePercent(benchmark::State& state) { PaintOnePercent(state, false); }
void BM_PaintOnePercentKept(benchmark::State& state) { PaintOnePercent(state, true); }

// At a symbol (the scan stops there) and where nothing is (every entry is examined).
void HitTest(benchmark::State& state, TLongPoint at, bool kept) {
    SetLayerStored(kept);
    const int32_t r = 4 * kPartView.ScaleDen; // 4 pixels
    uint16_t n = 0;
    for (auto _ : state) {
        TMapDatabase db(LayerFile(), TMapDatabase::OpenMode::ReadOnly);
        db.BeginScan({at.X - r, at.Y - r, at.X + r, at.Y + r}, kPartView, 0, false, false, nullptr);
        // One pixel in world units, narrower than the 4 pixels by which the scan reaches out on
        // each side. It is set anew for each iteration, so that none starts from the result of the
        // one before.
        int32_t best = kPartView.ScaleDen;
        // Cleared so that the counter shows what the last iteration found. Entries are numbered
        // from 1, so 0 means nothing was hit.
        n = 0;
        benchmark::DoNotOptimize(db.HitTest(kPartView, best, n));
    }
    state.counters["found"] = n;
}
void BM_HitTest(benchmark::State& state) { HitTest(state, {125000000, 125000000}, false); }
void BM_HitTestKept(benchmark::State& state) { HitTest(state, {125000000, 125000000}, true); }
void BM_HitTestNothing(benchmark::State& state) { HitTest(state, {1000, 1000}, false); }
void BM_HitTestNothingKept(benchmark::State& state) { HitTest(state, {1000, 1000}, true); }

// A hit test on nothing right after the stored layer's stamp changed: the index is read and
// built again first, as the first scan after another program's change does.
void BM_HitTestNothingFirstAfterChange(benchmark::State& state) {
    const int32_t r = 4 * kPartView.ScaleDen;
    const TLongPoint at{1000, 1000};
    // The time is set inside the loop because every iteration has to meet a changed file. Set once
    // ahead of it, only the first scan would have an index to rebuild.
    for (auto _ : state) {
        SetLayerStored(true); // a new change time: the kept index no longer describes the file
        TMapDatabase db(LayerFile(), TMapDatabase::OpenMode::ReadOnly);
        db.BeginScan({at.X - r, at.Y - r, at.X + r, at.Y + r}, kPartView, 0, false, false, nullptr);
        int32_t best = kPartView.ScaleDen;
        uint16_t n = 0;
        benchmark::DoNotOptimize(db.HitTest(kPartView, best, n));
    }
}

void NearestNode(benchmark::State& state, bool kept) {
    SetLayerStored(kept);
    const int32_t r = 4 * kPartView.ScaleDen;
    const TLongPoint at{125000000, 125000000};
    uint16_t n = 0;
    for (auto _ : state) {
        TMapDatabase db(LayerFile(), TMapDatabase::OpenMode::ReadOnly);
        db.BeginScan({at.X - r, at.Y - r, at.X + r, at.Y + r}, kPartView, 0, false, false, nullptr);
        // The same distance as r, so the search may accept a node as far away as the scanned
        // rectangle reaches along either axis.
        int32_t best = 4 * kPartView.ScaleDen;
        TObjEntry e;
        TLongPoint node;
        uint16_t index = 0;
        n = 0;
        db.NearestNode(kPartView, true, best, n, e, node, index);
        benchmark::DoNotOptimize(node);
    }
    state.counters["found"] = n;
}
void BM_NearestNode(benchmark::State& state) { NearestNode(state, false); }
void BM_NearestNodeKept(benchmark::State& state) { NearestNode(state, true); }

// Floor: opening the file, reading its header and then the records of the objects the 1%
// pass paints, each by itself (its length up to the next record or block).
void BM_FloorReadDrawnRecords(benchmark::State& state) {
    SetLayerStored(false);
    // The file's size serves as the last boundary, so the final record also has a position after
    // it from which its length can be worked out.
    std::vector<int64_t> starts{static_cast<int64_t>(std::filesystem::file_size(LayerFile()))};
    std::vector<int64_t> drawn;
    {
        TMapDatabase db(LayerFile(), TMapDatabase::OpenMode::ReadOnly);
        for (int32_t p : db.FileHeader().BlockPos)
            if (p > 0) starts.push_back(p);
        // With 65,534 entries n stops at 65,535, the largest value it can hold. One entry more and
        // it would wrap to 0 and the loop would not end.
        for (uint16_t n = 1; n <= db.Count(); ++n) {
            TObjEntry e;
            if (db.ReadEntry(n, e) && e.DataPos > 0) starts.push_back(e.DataPos);
        }
        // The same query as the 1% paint pass, run once outside the timing to learn which records
        // it draws and in what order.
        db.BeginScan(kPartRect, kPartView, 0, false, false, nullptr);
        uint16_t n;
        std::unique_ptr<TMapObj> obj;
        while (db.NextPaintObject(kPartView, n, obj)) drawn.push_back(obj->Entry.DataPos);
    }
    // The search below needs sorted positions. It takes the first boundary beyond a record's
    // start: with boundaries at 100, 250 and 400, the record at 100 is 150 bytes long. Only starts
    // is sorted, so the records are still read in the order of painting.
    std::sort(starts.begin(), starts.end());
    std::vector<std::pair<int64_t, size_t>> records;
    for (int64_t p : drawn)
        records.push_back({p, static_cast<size_t>(*std::upper_bound(starts.begin(), starts.end(), p) - p)});
    std::vector<uint8_t> header(FirstBlockPos), buf;
    for (auto _ : state) {
        const int fd = ::open(LayerFile().c_str(), O_RDONLY | O_CLOEXEC);
        if (::pread(fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size())) state.SkipWithError("short");
        for (const auto& [pos, len] : records) {
            // The buffer keeps its capacity when it shrinks, so allocation stops once the longest
            // record has been read.
            buf.resize(len);
            if (::pread(fd, buf.data(), len, pos) <= 0) state.SkipWithError("short");
            benchmark::DoNotOptimize(buf.data());
        }
        ::close(fd);
    }
    state.counters["records"] = static_cast<double>(records.size());
}

// Floor: the file's bytes read front to back into memory.
void BM_FloorReadFile(benchmark::State& state) {
    const std::string& path = LayerFile();
    std::vector<char> buf;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // Moving to the end tells the size. The reads below pass their own offsets, so the
        // position left behind does not matter.
        const off_t size = ::lseek(fd, 0, SEEK_END);
        buf.resize(static_cast<size_t>(size));
        size_t done = 0;
        while (done < buf.size()) {
            // Reads at most 64 KiB at a time: 150,000 bytes take reads of 65536, 65536 and 18928.
            // A short read only moves done on by less, and the loop asks for the rest.
            const ssize_t got = ::pread(fd, buf.data() + done, std::min<size_t>(65536, buf.size() - done), done);
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buf.data());
    }
    state.counters["bytes"] = static_cast<double>(buf.size());
}

// Floor: the header, then every allocated index block (last block first when reverse).
void FloorReadIndex(benchmark::State& state, bool reverse) {
    SetLayerStored(false);
    const std::string& path = LayerFile();
    std::vector<uint8_t> header(FirstBlockPos), block(IndexBlockSize);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (::pread(fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size())) state.SkipWithError("short");
        for (int i = 0; i < MaxBlocks; ++i) {
            const int b = reverse ? MaxBlocks - 1 - i : i;
            int32_t pos;
            // The block positions are 4-byte integers from byte 44 of the header, so block 2 has
            // its position at byte 52. Copying the bytes avoids reading an integer through a byte
            // pointer.
            std::memcpy(&pos, header.data() + 44 + 4 * b, 4);
            // A position of 0 marks a block that was never allocated; the test comes first, so
            // nothing is read for it.
            if (pos > 0 && ::pread(fd, block.data(), block.size(), pos) <= 0) state.SkipWithError("short");
            benchmark::DoNotOptimize(block.data());
        }
        ::close(fd);
    }
}

void BM_FloorReadIndex(benchmark::State& state) { FloorReadIndex(state, false); }
// Main holds the hit test on nothing and the nearest-node search against this order, and the other
// scans of the index blocks against the forward one.
void BM_FloorReadIndexBackwards(benchmark::State& state) { FloorReadIndex(state, true); }

// Medians of repetitions: the figures are compared with each other on a shared machine.
BENCHMARK(BM_AddAllObjects)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
// Only aggregates of the repetitions are reported, among them the median that RatioReporter picks
// out.
BENCHMARK(BM_PaintWholeWorld)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PaintWholeWorldKept)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PaintOnePercent)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PaintOnePercentKept)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_HitTest)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_HitTestKept)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_HitTestNothing)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_HitTestNothingKept)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_HitTestNothingFirstAfterChange)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_NearestNode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_NearestNodeKept)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FloorReadDrawnRecords)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FloorReadFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FloorReadIndex)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FloorReadIndexBackwards)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps each benchmark's time per iteration for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Called by the library with the results of a benchmark as they come in. The base class prints
    // them as usual before their times are noted.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // The median of repetitions when there are some, else the single run.
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            // A single run counts only while no median is known for that name, so a median is
            // never replaced by one run. The times are in each benchmark's own unit, and the
            // ratios hold because all of them are registered in milliseconds.
            if (median || (r.run_type == Run::RT_Iteration && !medians.count(r.run_name.function_name)))
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
            if (median) medians.insert(r.run_name.function_name);
        }
    }
    std::map<std::string, double> times;
    std::set<std::string> medians;
};

} // namespace

int main(int argc, char** argv) {
    // Takes the library's own options, such as a filter, out of the arguments, so some benchmarks
    // may not run at all.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* ours, const char* peer, double target) {
        // Without both times there is no ratio to print. The check also keeps the lookups below
        // from adding a missing name with a time of 0 and dividing by it.
        if (!reporter.times.count(ours) || !reporter.times.count(peer)) return;
        const double r = reporter.times[ours] / reporter.times[peer];
        std::printf("ratio %-20s / %-18s = %6.2f  (target <= %.1f: %s)\n", ours, peer, r, target,
                    r <= target ? "met" : "missed");
    };
    ratio("BM_PaintWholeWorld", "BM_FloorReadFile", 3.0);
    ratio("BM_PaintOnePercent", "BM_FloorReadIndex", 1.5);
    ratio("BM_HitTest", "BM_FloorReadIndex", 1.5);
    ratio("BM_HitTestNothing", "BM_FloorReadIndexBackwards", 1.5);
    ratio("BM_NearestNode", "BM_FloorReadIndexBackwards", 1.5);
    // Through the kept index: what is visible, against reading only the drawn records, and
    // against the same scan reading the file.
    ratio("BM_PaintOnePercentKept", "BM_FloorReadDrawnRecords", 2.0);
    // At most 0.3 asks the kept index to save 70% of the time, while the targets of 1.0 below only
    // ask it not to be slower. A missed target is printed and leaves the exit code at 0.
    ratio("BM_PaintOnePercentKept", "BM_PaintOnePercent", 0.3);
    ratio("BM_HitTestNothingKept", "BM_HitTestNothing", 1.0);
    ratio("BM_NearestNodeKept", "BM_NearestNode", 1.0);
    ratio("BM_PaintWholeWorldKept", "BM_PaintWholeWorld", 1.0);
    // Comes after the last benchmark, since they all share the one folder.
    std::system(("rm -rf " + Folder()).c_str());
    benchmark::Shutdown();
    return 0;
}
