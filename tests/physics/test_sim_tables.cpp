// The simulator tables: their fixed steps, anchors and shape, the look-ups
// with their clamps, and the free path they describe checked against an
// independent forward integration of the motion model.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/physics/classic_ice.h"
#include "physics/classic/sim_tables.h"
#include "tests/physics/test_sim_tables_motion.h"

namespace Pebblon::FastSimulator {
namespace {

using Testing::ForwardStone;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

class SimTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { classicTables(); }
    const ClassicTables& T = classicTables();
};

TEST(SimTableConstants, IndexStepsAndIntegrationStepsAreTheExactDoubles) {
    EXPECT_EQ(SPEED_STEP, FV_MAX / 16384);
    EXPECT_EQ(SPEED_STEP_INV, 16384 / FV_MAX);
    EXPECT_EQ(RANGE_STEP, 49.0 / 16384);
    EXPECT_EQ(RANGE_STEP_INV, 16384 / 49.0);
    EXPECT_EQ(PATH_SPEED_STEP, (FV_MAX + 2) / 262144);
    EXPECT_EQ(PATH_SPEED_STEP_INV, 262144 / (FV_MAX + 2));
    EXPECT_EQ(SPEED_TABLE_DT, FV_MAX / (16384.0 * 256 * FRICTION));
    EXPECT_EQ(FINE_DT, 1.4285714285714286e-06);

    struct Case {
        double dt, K, L, eps;
    };
    const Case cases[] = {
        {SPEED_TABLE_DT, 4.022443642002651e-06, 2.6828091353377956e-07, 2.0112218210013254e-10},
        {FINE_DT, 8.578011648995536e-06, 5.721190913566586e-07, 4.289005824497768e-10},
    };
    for (const Case& c : cases) {
        const BackwardStepConstants s = backwardStepConstants(c.dt);
        EXPECT_EQ(static_cast<double>(s.dt), c.dt);
        EXPECT_EQ(static_cast<double>(s.K), c.K);
        EXPECT_EQ(static_cast<double>(s.L), c.L);
        EXPECT_EQ(static_cast<double>(s.eps), c.eps);
    }
}

TEST_F(SimTables, StartAtRestAndGrowToTheTop) {
    EXPECT_EQ(T.FV_FRTable[0], 0.0);
    EXPECT_EQ(T.FR_FVTable[0], 0.0);
    EXPECT_EQ(T.V_ALLTable[0].dx, 0.0);
    EXPECT_EQ(T.V_ALLTable[0].dy, 0.0);
    EXPECT_EQ(T.V_ALLTable[0].turn, 0.0);
    EXPECT_EQ(T.V_ALLTable[0].time, 0.0);

    // Range grows with speed and speed with range, all the way to the last
    // entry (an early stop would leave zeros at the top).
    for (int i = 1; i < SPEED_TABLE_SIZE; ++i) ASSERT_GT(T.FV_FRTable[i], T.FV_FRTable[i - 1]) << i;
    for (int i = 1; i < RANGE_TABLE_SIZE; ++i) ASSERT_GT(T.FR_FVTable[i], T.FR_FVTable[i - 1]) << i;
    for (int k = 1; k < PATH_TABLE_SIZE; ++k) {
        ASSERT_GT(T.V_ALLTable[k].time, T.V_ALLTable[k - 1].time) << k;
        ASSERT_GT(T.V_ALLTable[k].dy, T.V_ALLTable[k - 1].dy) << k;
        ASSERT_GT(T.V_ALLTable[k].turn, 0.0) << k;  // spin 0 turns clockwise
    }
}

// Speed falls at exactly FRICTION (the curl acts across the motion), so the
// time left at a speed is speed / FRICTION; the chord of a path entry is the
// range of its speed. Both tie the three tables together.
TEST_F(SimTables, PathEntriesAgreeWithTheRangeTableAndTheDeceleration) {
    for (int k = 7334; k < PATH_TABLE_SIZE; k += 4099) {
        const double speed = k * PATH_SPEED_STEP;
        if (speed > FV_MAX) break;
        const PathEntry& e = T.V_ALLTable[k];
        EXPECT_NEAR(e.time, speed / FRICTION, 1e-6) << speed;
        EXPECT_NEAR(std::hypot(e.dx, e.dy), T.rangeOfSpeed(speed), 2e-5) << speed;
    }
}

TEST_F(SimTables, RangeAndSpeedLookUpsInvertEachOther) {
    // The two tables are integrated with different steps; they agree to
    // 1e-4 m/s from 1 m/s up (within 6e-5 in practice).
    for (double v = 1.0; v <= FV_MAX; v += 0.37) { EXPECT_NEAR(T.speedOfRange(T.rangeOfSpeed(v)), v, 1e-4) << v; }
    for (double R = 0.5; R < 47.0; R += 0.53) { EXPECT_NEAR(T.rangeOfSpeed(T.speedOfRange(R)), R, 1e-4) << R; }
}

TEST_F(SimTables, RangeOfThirtyIsJustShortOfTheStraightStoppingDistance) {
    const double straight = 30.0 * 30.0 / (2 * FRICTION);
    const double range = T.rangeOfSpeed(30.0);
    EXPECT_LT(range, straight);
    EXPECT_GT(range, straight - 0.05);  // the path bends by only a few degrees

    ForwardStone stone(0, 0, 0, 30.0, 0);
    stone.runToRest();
    EXPECT_NEAR(range, std::hypot(stone.x, stone.y), 1e-3);
}

TEST_F(SimTables, LookUpsClampBadInputToTheTableEnds) {
    const double topRange = T.rangeOfSpeed(FV_MAX);
    for (double v : {FV_MAX + 1e-9, 34.0, FV_MAX + 2, 40.0, 1e300, INF}) {
        EXPECT_EQ(T.rangeOfSpeed(v), topRange) << v;
        EXPECT_TRUE(std::isfinite(T.speedOfRange(v * v))) << v;
    }
    EXPECT_EQ(T.speedOfRange(49.5), T.FR_FVTable[RANGE_TABLE_SIZE - 2]);
    EXPECT_EQ(T.speedOfRange(INF), T.FR_FVTable[RANGE_TABLE_SIZE - 2]);
    EXPECT_EQ(pathIndex(FV_MAX + 3), PATH_TABLE_SIZE - 1);
    EXPECT_EQ(pathIndex(INF), PATH_TABLE_SIZE - 1);
    EXPECT_EQ(&T.pathEntry(1e300), &T.V_ALLTable[PATH_TABLE_SIZE - 1]);

    for (double bad : {NaN, -NaN, -1e-12, -3.0, -INF}) {
        EXPECT_EQ(T.rangeOfSpeed(bad), 0.0) << bad;
        EXPECT_EQ(T.speedOfRange(bad), 0.0) << bad;
        EXPECT_EQ(pathIndex(bad), 0) << bad;
        EXPECT_EQ(&T.pathEntry(bad), &T.V_ALLTable[0]) << bad;
    }
}

TEST_F(SimTables, ValidSpeedsIndexByTruncation) {
    for (double v : {0.0, 1e-4, 0.5, 12.3456, 29.6, FV_MAX, FV_MAX + 1.9999}) {
        EXPECT_EQ(pathIndex(v), static_cast<int>(std::trunc(v * PATH_SPEED_STEP_INV))) << v;
    }
    EXPECT_EQ(pathIndex(PATH_SPEED_STEP * 1000.5), 1000);
}

// The free path from the table, resting point and the state after the speed
// has fallen, against a forward integration with a 1e-5 s step.
TEST_F(SimTables, FreePathMatchesForwardIntegration) {
    struct Case {
        double speed, direction;
        int spin;
    };
    const Case cases[] = {
        {1.0, 0.0, 0},   {7.5, 0.4, 1},  {18.0, -0.2, 0},  {29.6, -0.03, 0},
        {29.6, 0.03, 1}, {33.0, 0.1, 1}, {35.0, -0.05, 0},
    };
    const double startX = 0.7, startY = -30.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "speed " << c.speed << " spin " << c.spin);
        const double mirror = c.spin == 0 ? 1.0 : -1.0;
        const int k1 = pathIndex(c.speed), k2 = pathIndex(c.speed * 0.4);
        const PathEntry& e1 = T.V_ALLTable[k1];
        const PathEntry& e2 = T.V_ALLTable[k2];
        const double s1 = k1 * PATH_SPEED_STEP, s2 = k2 * PATH_SPEED_STEP;

        ForwardStone stone(startX, startY, s1 * std::sin(c.direction), s1 * std::cos(c.direction), c.spin);
        const double phi = c.direction + mirror * e1.turn;
        auto rotated = [&](double dx, double dy, double* x, double* y) {
            dx *= mirror;
            *x = startX + dx * std::cos(phi) + dy * std::sin(phi);
            *y = startY + dy * std::cos(phi) - dx * std::sin(phi);
        };

        stone.runToSpeed(s2);
        double x, y;
        rotated(e1.dx - e2.dx, e1.dy - e2.dy, &x, &y);
        EXPECT_NEAR(x, stone.x, 1e-3);
        EXPECT_NEAR(y, stone.y, 1e-3);
        EXPECT_NEAR(c.direction + mirror * (e1.turn - e2.turn), stone.direction(), 1e-5);
        EXPECT_NEAR(e1.time - e2.time, stone.time, 1e-6);

        stone.runToRest();
        rotated(e1.dx, e1.dy, &x, &y);
        EXPECT_NEAR(x, stone.x, 1e-3);
        EXPECT_NEAR(y, stone.y, 1e-3);
        EXPECT_NEAR(e1.time, stone.time, 2e-5);
    }
}

}  // namespace
}  // namespace Pebblon::FastSimulator
