#include "lineops/Fractal.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "mapstore/MapDatabase.h"
#include "platform/Dialogs.h"

namespace tsy {

TFractalSettings FractalSettings;
void ResetFractalSettings() {
    FractalSettings = TFractalSettings{};
}

namespace {

constexpr int SeedLines = 7;

// Uniform integer 0..k-1; 0 for k <= 0.
int RandomBelow(RandomSource& rng, int k) {
    if (k <= 0) return 0;
    const int r = static_cast<int>(rng.Next() * k);
    // Holds the result inside 0..k-1 even if the product reaches k.
    return r < 0 ? 0 : (r >= k ? k - 1 : r);
}

int64_t Taxicab(TLongPoint p, TLongPoint q) {
    return std::llabs(static_cast<int64_t>(q.X) - p.X) + std::llabs(static_cast<int64_t>(q.Y) - p.Y);
}

int32_t RoundEven(double v) {
    const double r = std::nearbyint(v); // the default rounding mode: ties to even
    // The negated test also catches NaN, which ends up as INT32_MAX; converting an out-of-range
    // double to an integer would be undefined.
    if (!(r > -2147483649.0 && r < 2147483648.0)) return r < 0 ? INT32_MIN : INT32_MAX;
    return static_cast<int32_t>(r);
}

// Truncation toward zero of an offset, held within what a clamped world point can take.
int64_t TruncOffset(double v) {
    // With a FractalScale of 0 the sideways factor is infinite or NaN; the offset then counts as 0
    // and the point stays on the edge.
    if (!std::isfinite(v)) return 0;
    if (v > 4.0e9) return 4000000000LL;
    if (v < -4.0e9) return -4000000000LL;
    return static_cast<int64_t>(v);
}

int32_t Clamp32(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v));
}

// Indexed from 1 like the nodes of an object, so pts holds m + 1 entries and pts[0] goes unused.
struct Seed {
    std::vector<TLongPoint> pts; // pts[1..m]
    int m = 0;
    const TLongPoint& operator[](int i) const { return pts[static_cast<size_t>(i)]; }
};

// Reads seed line `entry` of seedFile; false when the file or the line is missing or unusable.
bool LoadSeed(const std::string& seedFile, int entry, Seed& seed) {
    // A missing seed file is not created beside the program: there is simply no seed.
    if (!files::Exists(seedFile)) return false;
    TMapDatabase db(seedFile, TMapDatabase::OpenMode::ReadOnly);
    std::unique_ptr<TMapObj> obj;
    if (!db.LoadObject(static_cast<uint16_t>(entry), obj) || !obj) return false;
    if (!obj->Entry.Live()) return false;
    // A seed needs a chord and a point beside it.
    if (obj->NodeCount < 3 || (obj->Kind() != okLine && obj->Kind() != okRegion)) return false;
    seed.m = obj->NodeCount;
    seed.pts.resize(static_cast<size_t>(seed.m) + 1);
    for (int i = 1; i <= seed.m; ++i)
        seed.pts[static_cast<size_t>(i)] = obj->GetNode(i);
    return true;
}

} // namespace

// FractalSpan starts at 0, which no real span equals, so the first run gets a fresh proposal.
// Nodes 3 and 10 give d = 7, 200 / 7 = 28 and 196 points; a span of 300 divides to 0 and takes 2
// per edge, 600 points.
bool ProposeFractalPoints(TFractalSettings& s, int a, int b) {
    int d = a - b;
    if (d == 0) return false;
    d = std::abs(d);
    if (d != s.FractalSpan) {
        int v = 200 / d;
        if (v == 0) v = 2;
        if (v > 50) v = 50;
        s.FractalPoints = v * d;
        s.FractalSpan = d;
    }
    return true;
}

std::string FractalSeedFile() {
    return files::Join(files::ProgramDir(), "coast.lib");
}

FractalOutcome FractalInterpolate(TMapObj& obj, int& nodeIndex, int& joinNode, TFractalSettings& s,
                                  const std::string& seedFile, RandomSource& rng) {
    const int a = nodeIndex;
    int b = joinNode;
    if (a == b) return FractalOutcome::Nothing;
    if (obj.Kind() != okLine && obj.Kind() != okRegion) return FractalOutcome::Nothing;
    if (a < 1 || b < 1 || a > obj.NodeCount || b > obj.NodeCount) return FractalOutcome::Nothing;
    // With no points to insert the seed position would run past the seed line.
    if (s.FractalPoints <= 0) return FractalOutcome::Nothing;
    const bool backward = a > b;
    if (static_cast<int64_t>(s.FractalPoints) + obj.NodeCount > MaxNodes) {
        Warn(FractalTooManyPointsText);
        return FractalOutcome::TooManyPoints;
    }
    BusyCursor busy;

    const int step = backward ? -1 : 1;
    int64_t ltot = 0;
    for (int i = a; i != b; i += step)
        ltot += Taxicab(obj.GetNode(i), obj.GetNode(i + step));

    Seed seed;
    if (!LoadSeed(seedFile, 1 + RandomBelow(rng, SeedLines), seed)) return FractalOutcome::NoSeed;
    const int m = seed.m;
    if (m - 2 < s.FractalPoints) s.FractalPoints = m - 2;
    const int points = s.FractalPoints;

    // The share of each edge does not depend on the seed, so the real total is known before
    // anything is inserted; rounding can make it larger than FractalPoints.
    auto share = [&](int64_t le) -> int {
        if (ltot <= 0) return 0;
        return RoundEven(static_cast<double>(points) * static_cast<double>(le) / static_cast<double>(ltot)) +
               1;
    };
    auto tooShort = [](int n, int64_t le) { return 2 * static_cast<int64_t>(n) >= le || n <= 0; };
    int64_t total = 0;
    for (int i = a; i != b; i += step) {
        const int64_t le = Taxicab(obj.GetNode(i), obj.GetNode(i + step));
        const int n = share(le);
        if (!tooShort(n, le)) total += n;
    }
    if (total + obj.NodeCount > MaxNodes) {
        Warn(FractalTooManyPointsText);
        return FractalOutcome::TooManyPoints;
    }

    int p = 1 + RandomBelow(rng, m - points - 2);
    const double scale = s.FractalScale;
    int inserted = 0;
    int i = a;
    TLongPoint cur = obj.GetNode(i);
    while (i != b) {
        const TLongPoint prev = cur;
        i += step;
        cur = obj.GetNode(i);
        const int64_t le = Taxicab(prev, cur);
        const int n = share(le);
        if (tooShort(n, le)) continue;

        bool placed = false;
        int restarts = 0;
        for (;;) {
            const TLongPoint s1 = seed[p];
            int q = p + n + 1;
            if (q > m) q -= m;
            if (q > m) q = (q - 1) % m + 1;
            const TLongPoint s2 = seed[q];
            const double dx = static_cast<double>(s2.X) - s1.X;
            const double dy = static_cast<double>(s2.Y) - s1.Y;
            double l2 = dx * dx + dy * dy;
            if (l2 < 1.0E-6) l2 = 1.0E-6;
            bool restart = false;
            for (int k = 1; k <= n; ++k) {
                if (++p > m) p = 1;
                const TLongPoint t = seed[p];
                const double tx = static_cast<double>(t.X) - s1.X;
                const double ty = static_cast<double>(t.Y) - s1.Y;
                const double u = (tx * dx + ty * dy) / l2;
                const double v = (ty * dx - tx * dy) / (scale * l2);
                // A seed that keeps running backwards would re-anchor for ever; after a
                // whole lap its points are taken as they come.
                if (u < 0 && !placed && restarts <= m) {
                    ++restarts;
                    restart = true;
                    break;
                }
                TLongPoint np{RoundEven(cur.X * u + (1 - u) * prev.X),
                              RoundEven(cur.Y * u + (1 - u) * prev.Y)};
                if (std::fabs(v) > 2.0 / 250000000.0) {
                    np.X = Clamp32(np.X + TruncOffset((static_cast<double>(cur.Y) - prev.Y) * v));
                    np.Y = Clamp32(np.Y - TruncOffset((static_cast<double>(cur.X) - prev.X) * v));
                }
                placed = true;
                if (backward) {
                    obj.InsertNode(i + 1, np);
                } else {
                    obj.InsertNode(i, np);
                    ++i;
                    ++b;
                }
                ++inserted;
            }
            if (!restart) break;
        }
    }
    joinNode = b;
    nodeIndex = backward ? a + inserted : a;
    return FractalOutcome::Done;
}

} // namespace tsy
