// The fcv1 model's free paths: the tables against a direct integration of
// the ice, against the match runner's simulation, and against the rest
// points measured on the servers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "physics/fcv1/fcv1_ice.h"
#include "physics/fcv1/fcv1_make_move.h"
#include "physics/fcv1/fcv1_path.h"
#include "tests/physics/fcv1_referee.h"
#include "tests/physics/test_make_move_boards.h"

namespace Pebblon::Testing {
namespace {

const Fcv1Model& model() {
    static const Fcv1Model m;
    return m;
}

// The ice stepped directly, in double, 1 ms at a time, until the stone stops.
Fcv1Moving integrateDirectly(const Fcv1Moving& s) {
    double x = s.x, y = s.y, vx = s.speed * std::sin(s.direction), vy = s.speed * std::cos(s.direction), w = s.w;
    // The model's direction runs from +y towards +x; the ice turns
    // counter-clockwise for w > 0 in the usual x-y sense, which is the same
    // frame: only the angle is measured differently.
    while (vx != 0.0 || vy != 0.0) {
        fcv1IceStep(vx, vy, w, FCV1_STEP);
        x += vx * FCV1_STEP;
        y += vy * FCV1_STEP;
    }
    return {x, y, 0.0, 0.0, w};
}

TEST(Fcv1Paths, RestingPointsMatchDirectIntegrationWithAndWithoutRunningOutOfSpin) {
    // Spins from none through ones that wear off early or late to more than
    // a thrown stone gets; speeds of struck stones up to the hardest shots.
    const double speeds[] = {0.05, 0.3, 1.0, 2.4, 4.0};
    const double spins[] = {0.0, 0.02, 0.3, 0.9, 1.5707963, 3.0, -0.02, -0.9, -1.5707963};
    double worst = 0.0;
    for (double v : speeds)
        for (double w : spins) {
            const Fcv1Moving s{0.3, -5.0, 0.2, v, w};
            const Fcv1Moving direct = integrateDirectly(s);
            const fPosXY<double> model_ = fcv1RestingPoint(model().tables, s);
            const double miss = std::hypot(model_.x - direct.x, model_.y - direct.y);
            worst = std::max(worst, miss);
            // Interpolating the table between 1 ms samples: well under a millimetre.
            EXPECT_LT(miss, 2e-4) << "v " << v << " w " << w;
        }
    std::printf("largest miss against direct 1 ms integration: %.3g m\n", worst);
}

TEST(Fcv1Paths, ThrownStonesNeverRunOutOfSpinButStruckStonesDo) {
    // The spin a stone uses from its speed to rest grows with the speed; a
    // delivered pi/2 outlasts even the hardest throw.
    EXPECT_LT(model().tables.entry(4.0).spin, FCV1_DELIVERED_SPIN);
    EXPECT_LT(model().tables.entry(0.5).spin, model().tables.entry(2.4).spin);
    EXPECT_GT(model().tables.entry(0.5).spin, 0.3);
}

TEST(Fcv1Paths, AdvancingByArcLengthsAddsUp) {
    const Fcv1Moving s{0.0, -FCV1_RELEASE_DISTANCE, 0.05, 2.5, -FCV1_DELIVERED_SPIN};
    Fcv1Moving stepped = s;
    for (int k = 0; k < 7; ++k) stepped = fcv1Advance(model().tables, stepped, 3.0);
    const Fcv1Moving once = fcv1Advance(model().tables, s, 21.0);
    EXPECT_NEAR(stepped.x, once.x, 1e-5);
    EXPECT_NEAR(stepped.y, once.y, 1e-5);
    EXPECT_NEAR(stepped.speed, once.speed, 1e-6);
    EXPECT_NEAR(stepped.w, once.w, 1e-6);
    const double arc0 = model().tables.arcOfSpeed(s.speed), arc1 = model().tables.arcOfSpeed(once.speed);
    EXPECT_NEAR(arc0 - arc1, 21.0, 1e-3);
}

// Both rotations, straight and angled, from a guard's speed to a takeout's.
TEST(Fcv1Paths, FreeThrowsMatchTheRefereesSimulation) {
    double worst = 0.0;
    for (double v : {2.25, 2.4, 2.6, 3.0, 4.0})
        for (int spin : {FCV1_CW_SPIN, FCV1_CCW_SPIN})
            for (double angle : {-0.04, 0.0, 0.03}) {
                ThinkBoard b = makeBoard(10, {});
                b.ice = &model();
                const fMoveXY<double> shot{v * FCV1_SHOT_SCALE * std::sin(angle), v * FCV1_SHOT_SCALE * std::cos(angle),
                                           spin};
                const auto reference = refereeThrow(b, shot);
                const int result = b.makeMoveExact(shot);
                EXPECT_EQ(result == Brumo::MOVE_RESTED, !reference.empty()) << v << " " << spin << " " << angle;
                const double miss = largestMiss(stonesOf(b), reference);
                worst = std::max(worst, std::isfinite(miss) ? miss : 0.0);
                // The referee computes in single precision at sheet coordinates
                // near 38 m; a few millimetres separate the two.
                EXPECT_LT(miss, 0.005) << v << " " << spin << " " << angle;
            }
    std::printf("largest miss against the referee's free throws: %.3g m\n", worst);
}

TEST(Fcv1Paths, RestPointsMeasuredOnTheServersAreReproduced) {
    struct Case {
        double v, x, y;  // m/s, their frame
    } const cases[] = {{2.38, -2.053, 37.545}, {2.40, -2.098, 38.232}, {2.42, -2.143, 38.924}};
    for (const Case& c : cases) {
        ThinkBoard b = makeBoard(10, {});
        b.ice = &model();
        const fMoveXY<double> shot = fcv1ShotToModel(0.0, c.v, true);
        ASSERT_EQ(b.makeMoveExact(shot), Brumo::MOVE_RESTED) << c.v;
        const fPosXY<double> expected = fcv1ToModel(c.x, c.y);
        // The table gives three decimals.
        EXPECT_NEAR(b.stones[1][0].x, expected.x, 0.002) << c.v;
        EXPECT_NEAR(b.stones[1][0].y, expected.y, 0.002) << c.v;
    }
}

TEST(Fcv1Paths, AStoneRestingShortOfTheHogLineIsOutOfPlay) {
    // The speed whose draw rests exactly at the hog limit, by bisection on
    // the model; speeds 3 mm/s either side (about 10 cm of path) land on
    // either side of the line, in the model and in the referee.
    auto restY = [](double v) {
        return fcv1RestingPoint(model().tables, fcv1ThrownStone(fcv1ShotToModel(0.0, v, false))).y;
    };
    double lo = 1.0, hi = 3.0;
    for (int i = 0; i < 50; ++i) (restY(0.5 * (lo + hi)) < FCV1_HOG_LIMIT_Y ? lo : hi) = 0.5 * (lo + hi);
    for (double dv : {-0.003, 0.003}) {
        ThinkBoard b = makeBoard(10, {{0, 0.5, 0.5}});
        b.ice = &model();
        const fMoveXY<double> shot = fcv1ShotToModel(0.0, lo + dv, false);
        const size_t expected = dv < 0 ? 1 : 2;
        EXPECT_EQ(refereeThrow(b, shot).size(), expected) << dv;
        EXPECT_EQ(b.makeMoveExact(shot), dv < 0 ? Brumo::MOVE_UNCHANGED : Brumo::MOVE_RESTED) << dv;
        EXPECT_EQ(stonesOf(b).size(), expected) << dv;
    }
}

TEST(Fcv1Paths, AStoneThatCrossesASideLineOnItsWayIsLostEvenIfItCurlsBack) {
    // Aimed wide against its curl: the path swings past the side line and
    // would come back to rest in play.
    ThinkBoard b = makeBoard(10, {});
    b.ice = &model();
    // (It swings about 15 mm past the line and rests about 18 cm inside it.)
    const double angle = 0.1085;  // towards +x, curling back to -x
    const fMoveXY<double> shot{2.4 * FCV1_SHOT_SCALE * std::sin(angle), 2.4 * FCV1_SHOT_SCALE * std::cos(angle),
                               FCV1_CCW_SPIN};
    const fPosXY<double> rest = fcv1RestingPoint(model().tables, fcv1ThrownStone(shot));
    ASSERT_TRUE(fcv1InPlayAtRest(rest.x, rest.y)) << rest.x << " " << rest.y;
    EXPECT_TRUE(refereeThrow(b, shot).empty());
    EXPECT_EQ(b.makeMoveExact(shot), Brumo::MOVE_UNCHANGED);
}

}  // namespace
}  // namespace Pebblon::Testing
