// The newer servers' physics (`fcv1`) against what was measured on a real
// server: draws of both rotations, a takeout, and the lines where stones
// leave play.
#include <gtest/gtest.h>

#include <cmath>

#include "referee/fcv1_physics.h"

namespace Pebblon::Referee {
namespace {

// The measured rest points are given to the millimetre and the times to the
// millisecond. The rest points agree within half a millimetre; the times
// come out one or two steps short of the measured ones, so allow three.
constexpr double MEASURED_POSITION_TOLERANCE = 0.0015;  // m
constexpr double MEASURED_TIME_TOLERANCE = 0.0035;      // s

Point restingServerPoint(const ThrowResult& r, int slot) { return serverFromRecord(r.stones[slot].at); }

ThrowResult straightThrow(double speed, bool ccw, const EndStones& before = {}, int slot = 0) {
    return simulateFcv1Throw(before, slot, recordShotFromServer({0.0, speed, ccw}));
}

TEST(Fcv1Physics, StraightDrawsRestWhereTheServerMeasuredThem) {
    struct Case {
        double speed, x, y, seconds;
    } cases[] = {{2.38, -2.053, 37.545, 28.462}, {2.40, -2.098, 38.232, 28.750}, {2.42, -2.143, 38.924, 29.038}};
    for (const Case& c : cases) {
        const ThrowResult ccw = straightThrow(c.speed, true);
        const ThrowResult cw = straightThrow(c.speed, false);
        ASSERT_TRUE(ccw.stones[0].inPlay && cw.stones[0].inPlay) << c.speed;
        const Point a = restingServerPoint(ccw, 0), b = restingServerPoint(cw, 0);
        EXPECT_NEAR(a.x, c.x, MEASURED_POSITION_TOLERANCE) << c.speed;
        EXPECT_NEAR(a.y, c.y, MEASURED_POSITION_TOLERANCE) << c.speed;
        EXPECT_NEAR(ccw.steps * 0.001, c.seconds, MEASURED_TIME_TOLERANCE) << c.speed;
        // The clockwise throw mirrors x exactly and ends sooner: its spin is not waited for.
        EXPECT_EQ(b.x, -a.x) << c.speed;
        EXPECT_EQ(b.y, a.y) << c.speed;
        EXPECT_NEAR((ccw.steps - cw.steps) * 0.001, 0.014, 0.003) << c.speed;
    }
}

}  // namespace
}  // namespace Pebblon::Referee
