// The world grid's step, when it shows, and its nearest points.
#include <gtest/gtest.h>

#include "world/World.h"
#include "world/WorldGrid.h"

namespace tsy {
namespace {

TEST(WorldGrid, OnlyTheHexGridRoundsItsStepToFourteens) {
    Tworld w;
    w.GridSize = 1000;
    w.GridType = 0;
    EXPECT_EQ(GridStep(w), 1000);
    w.GridType = 1;
    // 1000 holds 71 whole fourteens, 994, with 6 left over; with type 0 the same 1000 stays as it
    // is.
    EXPECT_EQ(GridStep(w), 994);
}

TEST(WorldGrid, ShowsBetweenTwoScreensACellAndSixHundredCellsAcross) {
    EXPECT_TRUE(GridShowsAt(25000000, 250000000));
    // 12499999 is just under half of the step. The next line spans 600.006 steps, just past the
    // limit, and a step of 0 is hidden too.
    EXPECT_FALSE(GridShowsAt(25000000, 12499999));
    EXPECT_FALSE(GridShowsAt(100000, 60000600));
    EXPECT_FALSE(GridShowsAt(0, 1000));
}

TEST(WorldGrid, NearestPoints) {
    const struct {
        const char* what;
        TLongPoint p;
        int32_t s;
        uint8_t type;
        TLongPoint nearest;
    } cases[] = {
        {"square: the crossing below and left", {124, 260}, 255, 0, {0, 255}},
        {"square: half way goes up", {128, 0}, 255, 0, {255, 0}},
        {"square: left of the world's origin", {-130, -10}, 255, 0, {-255, 0}},
        {"hex: a corner of the top edge", {75, 3}, 140, 1, {70, 0}},
        {"hex: the centre of a hexagon", {138, 118}, 140, 1, {140, 120}},
        {"hex: the other hexagon's centre, in the next period down", {352, 236}, 140, 1, {350, 240}},
        {"a step too small for the hex grid leaves the point", {5, 5}, 10, 1, {5, 5}},
    };
    // Half of 255 is 127.5, so 128 goes on to 255 and -130 to -255. A step of 10 holds no whole
    // fourteen, and the point comes back unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NearestGridPoint(c.p, c.s, c.type), c.nearest);
    }
}

} // namespace
} // namespace tsy
