#include "lineops/Smooth.h"

#include <gtest/gtest.h>

#include "LineTestUtil.h"
#include "platform/Errors.h"

namespace tsy {
namespace {

using test::MakeLine;
using test::NodesOf;

TEST(Smooth, StraightTwoPointLineGetsItsTruncatedMidpoint) {
    auto line = MakeLine({{0, 0}, {3, 0}});
    ASSERT_TRUE(SmoothObject(*line));
    EXPECT_EQ(NodesOf(*line), (std::vector<TLongPoint>{{0, 0}, {1, 0}, {3, 0}}));
}

TEST(Smooth, InsertsPointsOnTheCubicBetweenEveryPair) {
    // Worked by hand: at (10,0) the neighbourhood is not collinear, so the Akima weights
    // give the tangent; the first and last tangents come from the extrapolated vectors.
    const std::vector<TLongPoint> q{{0, 0}, {10, 0}, {20, 10}};
    const auto out = SmoothPoints(q);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0], q[0]);
    EXPECT_EQ(out[2], q[1]);
    EXPECT_EQ(out[4], q[2]);
    // p(0.5) = chord midpoint + L (A - B) / 8: the extrapolated end tangents bend the
    // first piece below the x axis and the second one outside the corner.
    EXPECT_EQ(out[1], (TLongPoint{5, -1}));
    EXPECT_EQ(out[3], (TLongPoint{15, 4}));
}

TEST(Smooth, AStraightLineKeepsItsExactMidpoints) {
    // The tangent here is (98, 0): scaled by 1/98 it comes out a hair below 1 and the exact
    // midpoint 50 would be truncated to 49.
    const auto out = SmoothPoints({{0, 0}, {1, 0}, {99, 0}});
    EXPECT_EQ(out, (std::vector<TLongPoint>{{0, 0}, {0, 0}, {1, 0}, {50, 0}, {99, 0}}));
}

TEST(Smooth, ResultsAreTruncatedTowardZero) {
    // Midpoint of (0,0)-(-3,0) is -1.5: toward zero gives -1, not -2.
    const auto out = SmoothPoints({{0, 0}, {-3, 0}});
    EXPECT_EQ(out[1], (TLongPoint{-1, 0}));
}

TEST(Smooth, RegionClosingRules) {
    struct Case {
        const char* what;
        std::vector<TLongPoint> in;
        size_t outCount;
    } cases[] = {
        {"an open ring gains a vertex on its closing edge", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 8},
        {"a closed ring drops the duplicated closing point",
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}},
         8},
    };
    for (const auto& c : cases) {
        auto region = MakeLine<TMapRegion>(c.in);
        ASSERT_TRUE(SmoothObject(*region)) << c.what;
        const auto out = NodesOf(*region);
        EXPECT_EQ(out.size(), c.outCount) << c.what;
        EXPECT_EQ(out.front(), (TLongPoint{0, 0})) << c.what;
        EXPECT_NE(out.back(), out.front()) << c.what << ": no closing copy is left";
        // The new vertex on the closing edge (0,100)-(0,0) lies near x = 0.
        EXPECT_EQ(out[6], (TLongPoint{0, 100})) << c.what;
        EXPECT_LE(std::abs(out[7].X), 30) << c.what;
        EXPECT_GT(out[7].Y, 0) << c.what;
        EXPECT_LT(out[7].Y, 100) << c.what;
    }
}

TEST(Smooth, RepeatsDoubleUntilTheLimitRefuses) {
    std::vector<TLongPoint> pts;
    for (int i = 0; i < 1024; ++i)
        pts.push_back({i * 1000, (i % 7) * 3000});
    auto line = MakeLine(pts);
    int counts[4];
    for (int& c : counts) {
        SmoothObject(*line);
        c = line->NodeCount;
    }
    EXPECT_EQ(counts[0], 2047);
    EXPECT_EQ(counts[1], 4093);
    EXPECT_EQ(counts[2], 8185);
    EXPECT_EQ(counts[3], 8185) << "more than 4095 points: nothing happens";
}

TEST(Smooth, LimitIs4095Points) {
    std::vector<TLongPoint> pts;
    for (int i = 0; i < 4096; ++i)
        pts.push_back({i * 10, (i % 2) * 10});
    auto big = MakeLine(pts);
    EXPECT_FALSE(SmoothObject(*big));
    EXPECT_EQ(big->NodeCount, 4096);
    pts.pop_back();
    auto fits = MakeLine(pts);
    EXPECT_TRUE(SmoothObject(*fits));
    EXPECT_EQ(fits->NodeCount, 8189);
}

TEST(Smooth, RepeatedInputPointsAreNotStoredTwice) {
    // (5,5) twice: the segment between them is zero, its midpoint equals both, AddPoint skips it.
    auto line = test::MakeRaw({{0, 0}, {5, 5}, {5, 5}});
    ASSERT_TRUE(SmoothObject(*line));
    EXPECT_LT(line->NodeCount, 5);
    const auto out = NodesOf(*line);
    for (size_t i = 1; i < out.size(); ++i)
        EXPECT_NE(out[i], out[i - 1]);
}

TEST(Smooth, NormalizedObjectsComeOutAbsoluteAndClamped) {
    auto line = MakeLine({{1000, 1000}, {1003, 1000}});
    line->Normalize();
    ASSERT_TRUE(line->Normalized);
    ASSERT_TRUE(SmoothObject(*line));
    EXPECT_FALSE(line->Normalized);
    EXPECT_EQ(NodesOf(*line), (std::vector<TLongPoint>{{1000, 1000}, {1001, 1000}, {1003, 1000}}));
    // A dip below 0 on the curve is clamped into the world.
    auto low = MakeLine({{0, 0}, {100, 100}, {200, 0}, {300, 0}});
    ASSERT_TRUE(SmoothObject(*low));
    for (const auto& p : NodesOf(*low))
        EXPECT_GE(p.Y, 0);
}

TEST(Smooth, RefusesWhatItCannotSmooth) {
    TMapRect rect;
    EXPECT_FALSE(SmoothObject(rect));
    auto single = MakeLine({{5, 5}});
    EXPECT_FALSE(SmoothObject(*single));
    EXPECT_EQ(single->NodeCount, 1);
}

TEST(Smooth, ACoordinateOutOfRangeLeavesTheObjectUnchanged) {
    auto line = std::make_unique<TMapLine>();
    line->Normalized = false;
    line->NodeCount = 3;
    line->Points[1] = {0, 0};
    line->Points[2] = {INT32_MAX, 0};
    line->Points[3] = {INT32_MAX, INT32_MAX};
    const auto before = NodesOf(*line);
    EXPECT_THROW(SmoothObject(*line), ERangeError);
    EXPECT_EQ(NodesOf(*line), before);
}

} // namespace
} // namespace tsy
