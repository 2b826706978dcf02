// Target-to-shot conversions, checked by throwing the shots they produce
// through an independent forward integration of the motion model.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/physics/classic_ice.h"
#include "physics/aim/shot_conversion.h"
#include "physics/classic/classic_aim.h"
#include "physics/classic/sim_tables.h"
#include "tests/physics/test_sim_tables_motion.h"

namespace Pebblon::FastSimulator {
namespace {

using Testing::ForwardStone;
using Testing::thrown;

// Every conversion below lands within 1 µm in practice; 1 mm still separates
// a right shot from one aimed or paced by a single table step wrongly.
constexpr double POSITION_TOLERANCE = 1e-3;  // m

class ShotConversion : public ::testing::Test {
protected:
    static void SetUpTestSuite() { classicTables(); }
};

double distanceFromRelease(double x, double y) { return std::hypot(x, y + RELEASE_DISTANCE); }

TEST_F(ShotConversion, DrawToTheTeeIsTheReferenceDrawAndSpinMirrorsIt) {
    fMoveXY<double> right{0, 0, 0}, left{0, 0, 1};
    FXYtoFMV({0, 0}, &right, classicIce());
    FXYtoFMV({0, 0}, &left, classicIce());
    // The reference draw of shot execution: about (-0.99, 29.56), aimed
    // 1.22 m to the -x side of the tee.
    EXPECT_NEAR(right.vx, -0.99073974, 0.01);
    EXPECT_NEAR(right.vy, 29.559775, 0.01);
    EXPECT_NEAR(RELEASE_DISTANCE * right.vx / right.vy, -1.22, 0.02);
    EXPECT_EQ(right.spin, 0);
    EXPECT_DOUBLE_EQ(left.vx, -right.vx);
    EXPECT_DOUBLE_EQ(left.vy, right.vy);
    EXPECT_EQ(left.spin, 1);
}

TEST_F(ShotConversion, BothRecordsGetTheSameShotAndKeepTheirOtherFields) {
    const fPosXY<double> p{0.4, -2.5};
    for (int spin : {0, 1}) {
        fMoveXY<double> plain{0, 0, spin};
        fRMoveXY<double> ranged{0, 0, spin, 0.25, 0.5};
        FXYtoFMV(p, &plain, classicIce());
        FXYtoFMV(p, &ranged, classicIce());
        EXPECT_EQ(plain.vx, ranged.vx);
        EXPECT_EQ(plain.vy, ranged.vy);
        rotateToPassPointGoF(p, 2.0, &plain, classicIce());
        rotateToPassPointGoF(p, 2.0, &ranged, classicIce());
        EXPECT_EQ(plain.vx, ranged.vx);
        EXPECT_EQ(plain.vy, ranged.vy);
        rotateToPassPointF(p, 33.0, &plain, classicIce());
        rotateToPassPointF(p, 33.0, &ranged, classicIce());
        EXPECT_EQ(plain.vx, ranged.vx);
        EXPECT_EQ(plain.vy, ranged.vy);
        EXPECT_EQ(ranged.spin, spin);
        EXPECT_EQ(ranged.wx, 0.25);
        EXPECT_EQ(ranged.wy, 0.5);
    }
}

TEST_F(ShotConversion, DrawsComeToRestOnTheirTargets) {
    const fPosXY<double> targets[] = {
        {0, 0},     {0, -4},     {1.2, -4.2}, {-1.0, -3.8}, {0, 1.8},
        {0.6, 1.9}, {-2.1, 0.5}, {2.1, -1.0}, {0.3, -12.0}, {0.5, -30.0},
    };
    for (int spin : {0, 1}) {
        for (const fPosXY<double>& t : targets) {
            fMoveXY<double> shot{0, 0, spin};
            FXYtoFMV(t, &shot, classicIce());
            ForwardStone stone = thrown(shot.vx, shot.vy, spin);
            stone.runToRest();
            EXPECT_NEAR(stone.x, t.x, POSITION_TOLERANCE) << "spin " << spin << " y " << t.y;
            EXPECT_NEAR(stone.y, t.y, POSITION_TOLERANCE) << "spin " << spin << " x " << t.x;
        }
    }
}

TEST_F(ShotConversion, ShotWithExtraRangePassesThroughThePoint) {
    const fPosXY<double> points[] = {{0, -4}, {0, 0}, {0, 1.5}, {0, -20}, {0.8, -0.5}};
    for (int spin : {0, 1}) {
        for (const fPosXY<double>& p : points) {
            SCOPED_TRACE(::testing::Message() << "spin " << spin << " p " << p.x << "," << p.y);
            fMoveXY<double> shot{0, 0, spin};
            rotateToPassPointGoF(p, 5.0, &shot, classicIce());
            ForwardStone stone = thrown(shot.vx, shot.vy, spin);
            EXPECT_LT(stone.runToRestPassing(p.x, p.y), POSITION_TOLERANCE);
            // Range: the speed comes from one interpolation in the range
            // table, good to micrometres; 2 mm allows for the integration.
            EXPECT_NEAR(distanceFromRelease(stone.x, stone.y), distanceFromRelease(p.x, p.y) + 5.0, 2e-3);
        }
    }
}

TEST_F(ShotConversion, ShotOfGivenSpeedPassesThroughThePoint) {
    const fPosXY<double> points[] = {{0, 0}, {0.5, 0.3}, {-1.5, -1.0}, {1.9, 1.7}, {0, -20}};
    for (int spin : {0, 1}) {
        for (const fPosXY<double>& p : points) {
            SCOPED_TRACE(::testing::Message() << "spin " << spin << " p " << p.x << "," << p.y);
            fRMoveXY<double> shot{0, 0, spin, 0.296875, 0.296875};
            rotateToPassPointF(p, 33.0, &shot, classicIce());
            EXPECT_NEAR(std::hypot(shot.vx, shot.vy), 33.0, 1e-12);
            ForwardStone stone = thrown(shot.vx, shot.vy, spin);
            EXPECT_LT(stone.runToRestPassing(p.x, p.y), POSITION_TOLERANCE);
        }
    }
}

TEST_F(ShotConversion, PointOnThePathIsAtTheWantedDistanceAndMirrorsWithSpin) {
    struct Case {
        double speed, distance;
    };
    const Case cases[] = {{33.0, 36.4}, {30.0, 20.0}, {28.0, 5.0}, {40.0, 30.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "speed " << c.speed << " distance " << c.distance);
        fPosXY<double> right, left;
        double turnRight, turnLeft;
        FV_FRtoFXY<0>(classicTables(), c.speed, c.distance, &right, &turnRight);
        FV_FRtoFXY<1>(classicTables(), c.speed, c.distance, &left, &turnLeft);
        // Accepted within 0.6 mm beyond the distance; the first guess may fall
        // short by up to one V_ALLTable step of path (under 0.5 mm).
        const double chord = std::hypot(right.x, right.y);
        EXPECT_GT(chord, c.distance - 1e-3);
        EXPECT_LT(chord * chord, (c.distance + 0.0012) * c.distance);
        EXPECT_LT(turnRight, 0.0);
        EXPECT_EQ(turnLeft, -turnRight);
        EXPECT_EQ(left.x, -right.x);
        EXPECT_EQ(left.y, right.y);
    }
}

// Inputs no caller produces must still end the point search; finite ones
// give a finite point.
TEST_F(ShotConversion, PointSearchEndsOnOddInput) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double speed, distance;
        bool finite;
    };
    const Case cases[] = {
        {30.0, 0.0, true}, {30.0, -5.0, true}, {30.0, 60.0, true}, {0.0, 10.0, true},   {1e9, 40.0, true},
        {-3.0, 1.0, true}, {30.0, NaN, false}, {NaN, 10.0, true},  {33.0, 37.46, true},
    };
    for (const Case& c : cases) {
        fPosXY<double> point{99, 99};
        double turn = 99;
        FV_FRtoFXY<0>(classicTables(), c.speed, c.distance, &point, &turn);
        if (c.finite) {
            EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(turn))
                << c.speed << " " << c.distance;
        }
    }
}

}  // namespace
}  // namespace Pebblon::FastSimulator
