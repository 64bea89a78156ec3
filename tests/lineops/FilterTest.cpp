/*
 * Checks the thinning of lines and regions: which vertices go for a given squared width, how the
 * width typed by the user becomes that square, and what the message reports. ParseFilterWidth
 * turns text into a number, FilterWidth2 maps it to world units and squares it, and FilterObject
 * thins the object in place and returns the counts that FilterMessage prints.
 */
#include "lineops/Filter.h"

#include <gtest/gtest.h>

#include "LineTestUtil.h"
#include "platform/Errors.h"
#include "world/World.h"

namespace tsy {
namespace {

using test::MakeLine;
using test::NodesOf;

// Points before and after thinning; width2 is already squared, so 9 stands for a distance of 3.
struct FilterCase {
    const char* what;
    std::vector<TLongPoint> in;
    double width2;
    std::vector<TLongPoint> out;
};

// Each vertex is measured against the chord from the last kept point to the next one. In the
// anchor case, (10,2) and (20,3) lie about 0.24 and 0.99 squared from their chords and go. For
// (30,3) the chord still starts at (0,0) and the squared distance is 14400 / 1600 = 9, over 8.9,
// so it stays.
TEST(Filter, ThinsByTheSquaredDistanceFromTheChord) {
    const FilterCase cases[] = {
        {"width 0 removes a vertex exactly on the segment", {{0, 0}, {5, 0}, {10, 0}}, 0, {{0, 0}, {10, 0}}},
        {"width 0 removes a duplicate of the next vertex",
         {{0, 0}, {10, 0}, {10, 0}, {20, 5}},
         0,
         {{0, 0}, {10, 0}, {20, 5}}},
        {"width 0 keeps a vertex off the line", {{0, 0}, {5, 1}, {10, 0}}, 0, {{0, 0}, {5, 1}, {10, 0}}},
        {"distance 1 squared is within 1", {{0, 0}, {5, 1}, {10, 0}}, 1, {{0, 0}, {10, 0}}},
        {"a spike back over the previous vertex stays",
         {{10, 0}, {0, 0}, {20, 0}},
         1e12,
         {{10, 0}, {0, 0}, {20, 0}}},
        {"coincident neighbours give no chord and the vertex stays",
         {{0, 0}, {5, 5}, {0, 0}},
         1e12,
         {{0, 0}, {5, 5}, {0, 0}}},
        {"the anchor only moves on when the candidate survives",
         {{0, 0}, {10, 2}, {20, 3}, {30, 3}, {40, 0}},
         8.9,
         {{0, 0}, {30, 3}, {40, 0}}},
        {"a distance equal to the width is removed", {{0, 0}, {30, 3}, {40, 0}}, 9, {{0, 0}, {40, 0}}},
        {"a line of two points is not changed", {{0, 0}, {10, 10}}, 1e12, {{0, 0}, {10, 10}}},
        {"first and last points stay however wide",
         {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}},
         1e12,
         {{0, 0}, {4, 0}}},
    };
    for (const auto& c : cases) {
        auto line = test::MakeRaw(c.in);
        const FilterResult r = FilterObject(*line, c.width2);
        EXPECT_EQ(NodesOf(*line), c.out) << c.what;
        EXPECT_EQ(r.Before, static_cast<int>(c.in.size())) << c.what;
        EXPECT_EQ(r.After, static_cast<int>(c.out.size())) << c.what;
    }
}

TEST(Filter, RegionKeepsItsClosingPointAndNormalizedPointsAreSeenAbsolute) {
    // Only (150,100) lies on the segment between its neighbours. The last point equals the first
    // and must survive, or the region would no longer be closed.
    auto region = MakeLine<TMapRegion>({{100, 100}, {150, 100}, {200, 100}, {200, 200}, {100, 100}});
    region->Normalize(); // stored form: relative to the anchor
    const FilterResult r = FilterObject(*region, 0);
    EXPECT_EQ(r.Before, 5);
    EXPECT_EQ(r.After, 4);
    EXPECT_EQ(NodesOf(*region), (std::vector<TLongPoint>{{100, 100}, {200, 100}, {200, 200}, {100, 100}}));
}

// Kinds other than lines and regions report equal counts, which is also what makes Changed false.
TEST(Filter, OtherKindsAreLeftAloneAndTheMessageShowsTheirCountTwice) {
    TMapRect rect;
    const FilterResult r = FilterObject(rect, 1e12);
    EXPECT_EQ(FilterMessage(r), "No. points thinned from 4 to 4");
    EXPECT_FALSE(r.Changed());
    auto line = MakeLine({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(FilterMessage(FilterObject(*line, 0)), "No. points thinned from 3 to 2");
}

// The mapped width is rounded first and squared afterwards: 2.5 becomes 2 and then 4, not 6.25. A
// result of 0 still thins, since vertices exactly on the chord are removed at width 0.
TEST(Filter, WidthGoesThroughTheXMappingWithItsOffset) {
    Tworld world;
    EXPECT_EQ(FilterWidth2(world, 10), 100.0);
    EXPECT_EQ(FilterWidth2(world, 0.4), 0.0) << "below half a world unit rounds to 0";
    EXPECT_EQ(FilterWidth2(world, 2.5), 4.0) << "ties go to the even neighbour";
    world.ScaleX = 0.5;
    world.OffsetX = 3;
    // round((10 - 3) / 0.5) = 14: the offset takes part, not only the scale.
    EXPECT_EQ(FilterWidth2(world, 10), 196.0);
}

// Surrounding blanks and exponents are accepted; empty text, a decimal comma or trailing
// characters throw rather than being read in part.
TEST(Filter, WidthTextMustBeANumber) {
    EXPECT_EQ(ParseFilterWidth("0"), 0.0);
    EXPECT_EQ(ParseFilterWidth(" 2.5 "), 2.5);
    EXPECT_EQ(ParseFilterWidth("1E3"), 1000.0);
    for (const char* bad : {"", "abc", "1,5", "2x"})
        EXPECT_THROW(ParseFilterWidth(bad), EConvertError) << bad;
}

} // namespace
} // namespace tsy
