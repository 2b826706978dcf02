// The house a board scores in is its ice's: the classic ice's limit (a stone
// centre nearer the tee than 1.975 m) and the newer servers' (their house
// radius plus a stone's, 1.974 m). A stone resting in the millimetre between
// the two counts on one ice and not on the other; the free-guard zone begins
// where the house ends, and each ice says where its sheet ends.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/board/think_board.h"
#include "physics/fcv1/fcv1_frame.h"
#include "physics/fcv1/fcv1_model.h"
#include "referee/rules/rules.h"
#include "referee/physics/server_frame.h"
#include "tests/physics/classic_ice.h"

namespace Pebblon::Testing {
namespace {

using Brumo::ThinkBoard;

const Fcv1Model& fcv1Ice() {
    static const Fcv1Model model;
    return model;
}

// One colour-0 stone at distance r from the tee, in direction `angle` (rad
// from +x towards +y), with `shotsLeft` shots to come.
ThinkBoard loneStone(const Ice& ice, double r, double angle, int shotsLeft) {
    ThinkBoard b;
    b.ice = &ice;
    b.clear();
    b.shotsLeft = shotsLeft;
    b.pushStone(0, r * std::cos(angle), r * std::sin(angle));
    b.deriveFromStones();
    return b;
}

TEST(IceHouse, AStoneScoresWithinItsIcesHouseOnly) {
    const Ice& classic = classicIce();
    const Ice& fcv1 = fcv1Ice();
    struct Case {
        const char* name;
        const Ice& ice;
        double r;  // m from the tee
        int endScore;
    } cases[] = {
        {"classic, inside both houses", classic, 1.9735, 1},  {"classic, between the two limits", classic, 1.9745, 1},
        {"classic, outside both houses", classic, 1.9755, 0}, {"fcv1, inside both houses", fcv1, 1.9735, 1},
        {"fcv1, between the two limits", fcv1, 1.9745, 0},    {"fcv1, outside both houses", fcv1, 1.9755, 0},
    };
    for (const Case& c : cases) {
        // Beside the tee line, where the stone is in play on both sheets.
        const ThinkBoard b = loneStone(c.ice, c.r, 0.0, 0);
        EXPECT_EQ(b.endScore, c.endScore) << c.name;
        EXPECT_EQ(b.inHouse[0], c.endScore) << c.name;
    }
}

// On the newer servers' ice the board counts what the match runner counts
// for the same stones, on both sides of its house's edge.
TEST(IceHouse, Fcv1BoardsScoreAsTheRefereeDoes) {
    for (const double r : {1.9735, 1.97399, 1.97401, 1.9745}) {
        const ThinkBoard b = loneStone(fcv1Ice(), r, 0.3, 0);
        Referee::EndStones stones{};
        const fPosXY<double> server = modelToFcv1(b.stones[0][0].x, b.stones[0][0].y);
        stones[0] = {Referee::recordFromServer({server.x, server.y}), true};
        EXPECT_EQ(b.endScore, Referee::endScore(Referee::serverPhysics(Referee::PhysicsModel::Fcv1), stones))
            << "r " << r;
    }
}

// A stone in front of the tee line and outside the house is a guard: on the
// fcv1 ice that zone starts a millimetre nearer the tee.
TEST(IceHouse, TheGuardZoneStartsWhereTheIcesHouseEnds) {
    const double r = 1.9745;
    const double angle = -std::acos(1.0 / r);  // y = -sqrt(r^2 - 1): in front of the tee line
    struct Case {
        const char* name;
        const Ice& ice;
        bool guard;
    } cases[] = {
        {"classic", classicIce(), false},
        {"fcv1", fcv1Ice(), true},
    };
    for (const Case& c : cases) {
        const ThinkBoard b = loneStone(c.ice, r, angle, 14);
        ASSERT_LT(b.stones[0][0].y, Brumo::GUARD_ZONE_Y) << c.name;
        EXPECT_EQ((b.flags[0][0] & Brumo::FLAG_GUARD_ZONE) != 0, c.guard) << c.name;
    }
}

// Each ice answers for its own sheet: the fcv1 sheet ends a millimetre
// nearer the tee at the back, and a stone resting short of its hog line is
// out of play.
TEST(IceHouse, EachIceSaysWhereAStoneRestsInPlay) {
    struct Case {
        const char* name;
        double x, y;
        bool classicInPlay, fcv1InPlay;
    } cases[] = {
        {"on the tee", 0.0, 0.0, true, true},
        {"between the two back limits", 0.0, 1.9745, true, false},
        {"short of the fcv1 hog line", 0.0, -7.0, true, false},
        {"beyond both side lines", 2.3, 0.0, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classicIce().inPlayAtRest(c.x, c.y), c.classicInPlay) << c.name;
        EXPECT_EQ(fcv1Ice().inPlayAtRest(c.x, c.y), c.fcv1InPlay) << c.name;
    }
}

}  // namespace
}  // namespace Pebblon::Testing
