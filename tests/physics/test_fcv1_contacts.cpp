// The fcv1 model among stones: aiming (draws and pass-through shots land
// where they were aimed) and contacts against the match runner's simulation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "physics/fcv1_make_move.h"
#include "physics/shot_conversion.h"
#include "tests/physics/fcv1_referee.h"
#include "tests/physics/test_make_move_boards.h"

namespace Pebblon::Testing {
namespace {

const Fcv1Model& model() {
    static const Fcv1Model m;
    return m;
}

ThinkBoard fcv1Board(int shotsLeft, std::initializer_list<PlacedStone> stones) {
    ThinkBoard b = makeBoard(shotsLeft, stones);
    b.fcv1Model = &model();
    return b;
}

TEST(Fcv1Aiming, DrawsComeToRestOnTheirTarget) {
    const fPosXY<double> targets[] = {{0.0, 0.0}, {-1.2, 1.0}, {1.5, -0.8}, {0.4, -4.5}, {-0.9, 1.8}};
    for (const fPosXY<double>& t : targets)
        for (int spin : {FCV1_CW_SPIN, FCV1_CCW_SPIN}) {
            fMoveXY<double> shot{0.0, 0.0, spin};
            FastSimulator::FXYtoFMV(t, &shot, &model());
            ThinkBoard b = fcv1Board(10, {});
            ASSERT_EQ(b.makeMoveExact(shot), Brumo::MOVE_RESTED) << t.x << " " << t.y << " " << spin;
            EXPECT_NEAR(b.stones[b.mover()][0].x, t.x, 1e-4) << t.x << " " << t.y << " " << spin;
            EXPECT_NEAR(b.stones[b.mover()][0].y, t.y, 1e-4) << t.x << " " << t.y << " " << spin;
        }
}

// The nearest the free path of `shot` comes to p, sampled every millimetre.
double closestApproach(const fMoveXY<double>& shot, const fPosXY<double>& p) {
    Fcv1Moving s = fcv1ThrownStone(shot);
    double best = std::hypot(s.x - p.x, s.y - p.y);
    while (s.speed > 0.0) {
        s = fcv1Advance(model().tables, s, 0.001);
        best = std::min(best, std::hypot(s.x - p.x, s.y - p.y));
    }
    return best;
}

TEST(Fcv1Aiming, PassThroughShotsPassThroughTheirPoint) {
    struct Case {
        fPosXY<double> p;
        double speed;  // m/s, for the fixed-speed shots
        double extra;  // m, for the shots weighted by the path beyond the point
    } const cases[] = {{{0.0, -0.3}, 3.0, 0.8}, {{1.1, 0.5}, 2.7, 5.0}, {{-0.8, -4.0}, 4.0, 2.44}};
    for (const Case& c : cases)
        for (int spin : {FCV1_CW_SPIN, FCV1_CCW_SPIN}) {
            fMoveXY<double> fixed{0.0, 0.0, spin}, weighted{0.0, 0.0, spin};
            FastSimulator::rotateToPassPointF(c.p, c.speed * FCV1_SHOT_SCALE, &fixed, &model());
            FastSimulator::rotateToPassPointGoF(c.p, c.extra, &weighted, &model());
            EXPECT_NEAR(std::hypot(fixed.vx, fixed.vy), c.speed * FCV1_SHOT_SCALE, 1e-9);
            EXPECT_LT(closestApproach(fixed, c.p), 1e-3) << c.p.x << " " << c.p.y << " " << spin;
            EXPECT_LT(closestApproach(weighted, c.p), 1e-3) << c.p.x << " " << c.p.y << " " << spin;
            // The weighted shot runs `extra` beyond the point (along its path).
            const Fcv1Moving start = fcv1ThrownStone(weighted);
            const double chord = std::hypot(c.p.x, c.p.y + FCV1_RELEASE_DISTANCE);
            EXPECT_NEAR(model().tables.arcOfSpeed(start.speed), chord + c.extra, 0.01);
        }
}

struct ContactCase {
    const char* name;
    std::initializer_list<PlacedStone> stones;
    fPosXY<double> through;  // the thrown stone's path passes through this point
    double speed;            // m/s
    int spin;
};

TEST(Fcv1Contacts, ShotsAmongStonesMatchTheRefereesSimulation) {
    const ContactCase cases[] = {
        {"head-on takeout", {{0, 0.0, 0.0}}, {0.0, -STONE_DIAMETER}, 3.0, FCV1_CW_SPIN},
        {"glancing hit", {{0, 0.3, 0.2}}, {0.1, -0.05}, 2.45, FCV1_CCW_SPIN},
        {"guard hit, the guard driven into the house",
         {{0, -0.3, -3.0}, {1, 0.2, 0.4}},
         {-0.3, -3.2},
         2.5,
         FCV1_CW_SPIN},
        {"crowded house",
         {{0, 0.0, 0.0}, {1, 0.3, 0.1}, {0, -0.4, 0.5}, {1, 0.5, -0.6}, {0, -0.2, -1.2}, {1, 0.1, 1.0}},
         {-0.2, -1.45},
         3.5,
         FCV1_CCW_SPIN},
    };
    for (const ContactCase& c : cases) {
        ThinkBoard b = fcv1Board(10, c.stones);
        fMoveXY<double> shot{0.0, 0.0, c.spin};
        FastSimulator::rotateToPassPointF(c.through, c.speed * FCV1_SHOT_SCALE, &shot, &model());
        const auto reference = refereeThrow(b, shot);
        EXPECT_EQ(b.makeMoveExact(shot), Brumo::MOVE_COLLIDED) << c.name;
        const double miss = largestMiss(stonesOf(b), reference);
        std::printf("%s: largest miss %.3g m, %zu stones left\n", c.name, miss, reference.size());
        // Contacts pass on the millimetres of the approach; after one or two
        // of them a centimetre separates the two.
        EXPECT_LT(miss, 0.01) << c.name;
    }
}

}  // namespace
}  // namespace Pebblon::Testing
