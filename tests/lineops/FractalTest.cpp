/*
 * Checks the roughening of a line's edges with points copied from the shape of a seed line, and
 * the proposal of how many points to insert. The random source is replaced by a fixed one, so the
 * seed line and starting position are known and the inserted coordinates can be worked out by
 * hand. Most of these runs go through Interpolate, which writes a seed file, runs the operation
 * and returns the nodes, the outcome and the two selected node numbers. Where the operation
 * refuses, the tests require the object and the selection to be unchanged.
 */
#include "lineops/Fractal.h"

#include <gtest/gtest.h>

#include "LineTestUtil.h"
#include "mapstore/MapDatabase.h"
#include "platform/Errors.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

using test::MakeLine;
using test::NodesOf;

// Answers the same fraction every time: 0 picks seed line 1 and seed position 1.
class FixedRandom : public RandomSource {
  public:
    explicit FixedRandom(double v) : v_(v) {}
    double Next() override { return v_; }

  private:
    double v_;
};

// A seed file whose first line is `seed`, followed by six plain lines.
std::string WriteSeedFile(const test::TempDir& dir, const std::vector<TLongPoint>& seed, int lines = 7) {
    // The six plain lines bring the file to the seven that a seed file must have, though a fixed
    // fraction of 0 picks only the first.
    const std::string path = dir.File("coast.lib");
    TMapDatabase db(path);
    auto first = MakeLine(seed);
    db.AddObject(*first);
    for (int i = 1; i < lines; ++i) {
        auto filler = MakeLine({{0, 0}, {10, 3}, {20, 0}, {30, 3}, {40, 0}});
        db.AddObject(*filler);
    }
    db.Close();
    return path;
}

// Only the distance between the two nodes counts, not their order. The total does not grow
// steadily with it: a span of 100 proposes 200, 150 proposes 150, and 201 proposes 402.
TEST(Fractal, ProposesPointsFromTheSpan) {
    struct Case {
        int a, b, proposed;
    } cases[] = {{3, 5, 100},      {5, 3, 100}, {3, 103, 200}, {1, 151, 150},
                 {600, 100, 1000}, {1, 2, 50},  {1, 202, 402}};
    for (const auto& c : cases) {
        TFractalSettings s;
        EXPECT_TRUE(ProposeFractalPoints(s, c.a, c.b));
        EXPECT_EQ(s.FractalPoints, c.proposed) << c.a << ".." << c.b;
        EXPECT_EQ(s.FractalSpan, std::abs(c.a - c.b));
    }
    TFractalSettings s;
    // Without a span there is nothing to propose, and the default total of 10 stays.
    EXPECT_FALSE(ProposeFractalPoints(s, 4, 4));
    EXPECT_EQ(s.FractalPoints, 10);
    ASSERT_TRUE(ProposeFractalPoints(s, 3, 5));
    s.FractalPoints = 37; // edited in the dialog or reduced by a short seed
    // Nodes 8 and 6 are as far apart as 3 and 5, so the remembered total of 37 is used instead of
    // a new proposal of 100.
    ASSERT_TRUE(ProposeFractalPoints(s, 8, 6));
    EXPECT_EQ(s.FractalPoints, 37) << "the same span proposes the previous total again";
}

// Both node numbers go in and come out, because inserted points shift whatever lies behind them.
struct FractalRun {
    std::vector<TLongPoint> out;
    int nodeIndex, joinNode;
    FractalOutcome outcome;
};

// Node numbers a and b start at 1, and a may be the larger. The settings are local, so a total
// reduced by a short seed is not seen by the caller.
FractalRun Interpolate(const std::vector<TLongPoint>& line, int a, int b, int points, int scale,
                       const std::vector<TLongPoint>& seed) {
    test::TempDir dir;
    test::ScriptedDialogs ui;
    const std::string seedFile = WriteSeedFile(dir, seed);
    auto obj = MakeLine(line);
    TFractalSettings s;
    s.FractalPoints = points;
    s.FractalScale = scale;
    FixedRandom rng(0);
    FractalRun r{};
    r.nodeIndex = a;
    r.joinNode = b;
    r.outcome = FractalInterpolate(*obj, r.nodeIndex, r.joinNode, s, seedFile, rng);
    r.out = NodesOf(*obj);
    return r;
}

const std::vector<TLongPoint> EdgeLine{{0, 1000}, {1000, 1000}};
const std::vector<TLongPoint> SimpleSeed{{100, 100}, {110, 105}, {120, 95}, {140, 100}};

TEST(Fractal, InsertsTheDampedSeedAlongTheEdgeInBothDirections) {
    // One edge of taxicab length 1000 gets round(1 x 1000 / 1000) + 1 = 2 points; the chord
    // runs from seed point 1 to point 4, so u = 0.25, 0.5 and v = +-5 x 40 / (4 x 1600).
    const FractalRun fwd = Interpolate(EdgeLine, 1, 2, 1, 4, SimpleSeed);
    ASSERT_EQ(fwd.outcome, FractalOutcome::Done);
    // The offset v is 200 / 6400 = 0.03125, which on an edge of 1000 is 31.25 units. The points
    // land at Y 968.75 and 1031.25 and are rounded to 969 and 1031.
    EXPECT_EQ(fwd.out, (std::vector<TLongPoint>{{0, 1000}, {250, 969}, {500, 1031}, {1000, 1000}}));
    EXPECT_EQ(fwd.nodeIndex, 1);
    EXPECT_EQ(fwd.joinNode, 4);

    const FractalRun back = Interpolate(EdgeLine, 2, 1, 1, 4, SimpleSeed);
    ASSERT_EQ(back.outcome, FractalOutcome::Done);
    // Running from node 2 to node 1, u = 0.25 is measured from X = 1000 and gives 750, and the
    // sides swap as well. The points are still stored in the object's own node order.
    EXPECT_EQ(back.out, (std::vector<TLongPoint>{{0, 1000}, {500, 969}, {750, 1031}, {1000, 1000}}));
    EXPECT_EQ(back.nodeIndex, 4) << "the selection still spans the same two end nodes";
    EXPECT_EQ(back.joinNode, 1);
}

TEST(Fractal, ScaleDampsTheAmplitude) {
    // With scale 1 instead of 4 the offset is 200 / 1600 = 0.125, or 125 units, four times as
    // large; the positions along the edge do not change.
    const FractalRun one = Interpolate(EdgeLine, 1, 2, 1, 1, SimpleSeed);
    EXPECT_EQ(one.out, (std::vector<TLongPoint>{{0, 1000}, {250, 875}, {500, 1125}, {1000, 1000}}));
}

TEST(Fractal, ReanchorsTheChordWhileTheSeedRunsBackwards) {
    // Seed point 2 lies behind point 1: the chord restarts there, from point 2 to point 5.
    const FractalRun r =
        Interpolate(EdgeLine, 1, 2, 1, 4, {{100, 100}, {90, 100}, {110, 105}, {120, 95}, {140, 100}});
    ASSERT_EQ(r.outcome, FractalOutcome::Done);
    // The new chord runs from X 90 to 140, a length of 50. The two points used lie 20 and 30 along
    // it, so u = 0.4 and 0.6, and v = 5 x 50 / (4 x 2500) = 0.025, or 25 units.
    EXPECT_EQ(r.out, (std::vector<TLongPoint>{{0, 1000}, {400, 975}, {600, 1025}, {1000, 1000}}));
}

TEST(Fractal, ShortEdgesStayStraightAndSharesFollowTheLength) {
    // Edge 1 (length 2) gets n = 1 and 2 x 1 >= 2: nothing. Edge 2 gets round(9.9998) + 1 = 11.
    std::vector<TLongPoint> seed;
    // Forty points that always advance by 10, so the seed never runs backwards and is long enough
    // for the eleven points wanted.
    for (int i = 0; i < 40; ++i)
        seed.push_back({i * 10, (i % 2) * 3});
    const FractalRun r = Interpolate({{0, 1000}, {2, 1000}, {100002, 1000}}, 1, 3, 10, 4, seed);
    ASSERT_EQ(r.outcome, FractalOutcome::Done);
    // Three original nodes plus eleven inserted ones. Node 2 keeps its place because the first
    // edge gets nothing, and the far end moves from 3 to 14.
    ASSERT_EQ(r.out.size(), 14u);
    EXPECT_EQ(r.out[1], (TLongPoint{2, 1000}));
    EXPECT_EQ(r.joinNode, 14);
    for (size_t i = 1; i < r.out.size(); ++i)
        EXPECT_GT(r.out[i].X, r.out[i - 1].X) << "in the order made, i = " << i;
}

// Five seed points can't supply fifty, so the total drops to 3 and is written back to the settings
// for the next proposal to find.
TEST(Fractal, AShortSeedReducesTheTotalForNextTime) {
    test::TempDir dir;
    test::ScriptedDialogs ui;
    const std::string seedFile = WriteSeedFile(dir, {{0, 0}, {10, 5}, {20, -5}, {30, 5}, {40, 0}});
    auto obj = MakeLine({{0, 0}, {100000, 0}});
    TFractalSettings s;
    s.FractalPoints = 50;
    FixedRandom rng(0);
    int a = 1, b = 2;
    ASSERT_EQ(FractalInterpolate(*obj, a, b, s, seedFile, rng), FractalOutcome::Done);
    EXPECT_EQ(s.FractalPoints, 3);
    EXPECT_EQ(obj->NodeCount, 2 + 4) << "one edge takes round(3) + 1 points";
}

// A total of zero or less is not an error: the outcome is Nothing and the selection keeps its node
// numbers.
TEST(Fractal, NoPointsToInsertLeavesTheObjectAlone) {
    for (int points : {0, -1, -500}) {
        const FractalRun r = Interpolate(EdgeLine, 1, 2, points, 4, SimpleSeed);
        EXPECT_EQ(r.outcome, FractalOutcome::Nothing) << points;
        EXPECT_EQ(r.out, EdgeLine) << points;
        EXPECT_EQ(r.joinNode, 2) << points;
    }
}

TEST(Fractal, TooManyPointsWarnsAndChangesNothing) {
    test::TempDir dir;
    test::ScriptedDialogs ui;
    const std::string seedFile = WriteSeedFile(dir, SimpleSeed);
    std::vector<TLongPoint> pts;
    for (int i = 0; i < 8000; ++i)
        pts.push_back({i * 100, 0});
    auto obj = MakeLine(pts);
    TFractalSettings s;
    // 8000 + 192 = 8192 is one more than the 8191 points an object may hold.
    s.FractalPoints = 192;
    FixedRandom rng(0);
    int a = 1, b = 8000;
    EXPECT_EQ(FractalInterpolate(*obj, a, b, s, seedFile, rng), FractalOutcome::TooManyPoints);
    EXPECT_EQ(obj->NodeCount, 8000);
    ASSERT_EQ(ui.Texts(), std::vector<std::string>{"Object has too many points to interpolate further."});
}

TEST(Fractal, RoundedSharesThatWouldOverfillTheObjectAreRefusedUpFront) {
    // 191 + 8000 fits, but every edge adds one point to its share: 7999 edges of 3 units
    // get n = 1 each and would pass 8191; nothing may be inserted half-way.
    test::TempDir dir;
    test::ScriptedDialogs ui;
    std::vector<TLongPoint> seed;
    for (int i = 0; i < 400; ++i)
        seed.push_back({i * 10, (i % 2) * 3});
    const std::string seedFile = WriteSeedFile(dir, seed);
    std::vector<TLongPoint> pts;
    for (int i = 0; i < 8000; ++i)
        pts.push_back({i * 3, 0});
    auto obj = MakeLine(pts);
    TFractalSettings s;
    // Each share is 191 x 3 / 23997, which rounds to 0, plus 1. Since 2 x 1 is less than 3, no
    // edge is skipped, and the object would grow to 8000 + 7999 = 15999 points. The shares must
    // therefore be added up before the first insertion.
    s.FractalPoints = 191;
    FixedRandom rng(0);
    int a = 1, b = 8000;
    EXPECT_EQ(FractalInterpolate(*obj, a, b, s, seedFile, rng), FractalOutcome::TooManyPoints);
    EXPECT_EQ(obj->NodeCount, 8000);
    EXPECT_EQ(b, 8000);
}

TEST(Fractal, MissingEmptyOrDamagedSeedFilesLeaveTheObjectAlone) {
    test::TempDir dir;
    test::ScriptedDialogs ui;
    FixedRandom rng(0.99); // seed line 7
    TFractalSettings s;
    // A bad seed file may be reported by the return value or by EAbort; both count as NoSeed here.
    // What matters is that the object and both node numbers stay as they were.
    auto check = [&](const std::string& seedFile, const char* what) {
        auto obj = MakeLine(EdgeLine);
        int a = 1, b = 2;
        FractalOutcome outcome = FractalOutcome::Done;
        try {
            outcome = FractalInterpolate(*obj, a, b, s, seedFile, rng);
        } catch (const EAbort&) {
            outcome = FractalOutcome::NoSeed;
        }
        EXPECT_EQ(outcome, FractalOutcome::NoSeed) << what;
        EXPECT_EQ(NodesOf(*obj), EdgeLine) << what;
        EXPECT_EQ(a, 1) << what;
        EXPECT_EQ(b, 2) << what;
    };
    check(dir.File("missing.lib"), "missing");
    // Opening a database in the default mode creates the file, as the next line relies on, so a
    // missing seed file must not be opened that way.
    EXPECT_FALSE(files::Exists(dir.File("missing.lib"))) << "no empty seed file is left behind";
    { TMapDatabase empty(dir.File("empty.lib")); }
    check(dir.File("empty.lib"), "no seed lines");
    test::WriteFileBytes(dir.File("zero.lib"), "");
    check(dir.File("zero.lib"), "zero bytes");
    test::WriteFileBytes(dir.File("junk.lib"), std::string(5000, 'x'));
    check(dir.File("junk.lib"), "not a map file");
    {
        TMapDatabase few(dir.File("few.lib"));
        for (int i = 0; i < 3; ++i) {
            auto l = MakeLine(SimpleSeed);
            few.AddObject(*l);
        }
    }
    check(dir.File("few.lib"), "fewer than seven lines");
    {
        TMapDatabase tiny(dir.File("tiny.lib"));
        for (int i = 0; i < 7; ++i) {
            // A line of two points has no point between its ends that could be copied onto an
            // edge.
            auto l = MakeLine({{0, 0}, {5, 5}});
            tiny.AddObject(*l);
        }
    }
    check(dir.File("tiny.lib"), "seed lines of two points");
    const auto texts = ui.Texts();
    // Each text appears once over all six files, so at least four of them are refused without
    // either message.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("Cannot read this Tessany map file")), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("This file is NOT a Tessany map file")), 1);
}

TEST(Fractal, ShippedSeedFileHoldsSevenCoastlines) {
    // Read-only, so the test can't alter the seed file it shares with the program.
    TMapDatabase db(FractalSeedFile(), TMapDatabase::OpenMode::ReadOnly);
    ASSERT_GE(db.Count(), 7);
    for (uint16_t n = 1; n <= 7; ++n) {
        std::unique_ptr<TMapObj> obj;
        ASSERT_TRUE(db.LoadObject(n, obj));
        EXPECT_EQ(obj->Kind(), okLine);
        EXPECT_GE(obj->NodeCount, 300);
    }
}

TEST(Fractal, RealSeedRoughensALongEdge) {
    test::ScriptedDialogs ui;
    auto obj = MakeLine({{1000000, 5000000}, {9000000, 5000000}});
    TFractalSettings s;
    ASSERT_TRUE(ProposeFractalPoints(s, 1, 2));
    FixedRandom rng(0.5);
    int a = 1, b = 2;
    ASSERT_EQ(FractalInterpolate(*obj, a, b, s, FractalSeedFile(), rng), FractalOutcome::Done);
    // A span of 1 proposes 50 points, and the single edge takes 50 + 1. With the two ends that
    // makes 53 nodes, so the far end moves from 2 to 53.
    EXPECT_EQ(obj->NodeCount, 2 + 51);
    EXPECT_EQ(b, 53);
    EXPECT_EQ(obj->GetNode(1), (TLongPoint{1000000, 5000000}));
    EXPECT_EQ(obj->GetNode(53), (TLongPoint{9000000, 5000000}));
    int off = 0;
    for (int i = 2; i < 53; ++i)
        off += obj->GetNode(i).Y != 5000000;
    // The edge is level, so any other Y shows a point moved off it. At least 26 of the 51 inserted
    // points must be, which a nearly flat result would not reach.
    EXPECT_GT(off, 25);
}

} // namespace
} // namespace tsy
