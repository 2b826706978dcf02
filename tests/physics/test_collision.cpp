// Collisions: the impulse rules, the collision loop with two or more stones
// on the sheet, removals, void shots and the hand-over to the rigid-body
// finish once the event budget is spent.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "physics/classic/collision.h"
#include "physics/classic/path_step.h"
#include "physics/aim/shot_conversion.h"
#include "tests/physics/test_make_move_boards.h"

namespace Pebblon::Testing {
namespace {

using namespace FastSimulator;

// Normal and tangential components of a velocity about the line direction phi.
struct Components {
    double normal, tangential;
};
template <class M>
Components along(const M& m, double phi) {
    return {m.speed * std::cos(m.direction - phi), m.speed * std::sin(m.direction - phi)};
}

// ---- striking a resting stone ---------------------------------------------

TEST(StrikeResting, NormalPassesOnTangentialIsSharedThroughTheSurface) {
    struct Case {
        double bx, by;  // struck stone, striker at the origin
        double direction, speed, w;
    } const cases[] = {
        {0.0, 0.29, 0.0, 2.0, CURL_RATE},      // full, spin 0
        {0.0, 0.29, 0.0, 2.0, -CURL_RATE},     // full, spin 1
        {0.205, 0.205, 0.0, 3.0, CURL_RATE},   // 45 degree cut
        {-0.25, 0.147, 0.1, 1.2, -CURL_RATE},  // thin on the other side
        {0.1, 0.272, -0.3, 0.5, 0.0},          // no spin
    };
    for (const Case& c : cases) {
        FMoment a{0.0, 0.0, c.direction, 1.25, c.speed, c.w};
        FMoment b{c.bx, c.by, 0.0, 0.0, 0.0, 0.0};
        const double phi = std::atan2(c.bx, c.by);
        const Components before = along(a, phi);
        collisionAw_As(&a, &b);
        const Components struck = along(b, phi);
        const Components striker = along(a, phi);
        const double passed = (STONE_RADIUS * c.w + before.tangential) * 0.159;
        EXPECT_NEAR(struck.normal, before.normal, 1e-12);  // all of the normal component
        EXPECT_NEAR(struck.tangential, passed, 1e-12);     // a share of the surface speed
        EXPECT_NEAR(striker.normal, 0.0, 1e-12);           // leaves square to the line
        EXPECT_NEAR(striker.tangential + struck.tangential, before.tangential, 1e-12);
        EXPECT_NEAR(b.w, passed * 13.793103845167682, 1e-12);
        EXPECT_NEAR(a.w - b.w, c.w, 1e-15);
        EXPECT_EQ(b.time, 1.25);
        EXPECT_EQ(b.x, c.bx);  // the struck stone does not move in the contact
        EXPECT_EQ(b.y, c.by);
    }
}

TEST(StrikeResting, HeadOnLeavesTheStrikerOnlyTheSpinShare) {
    FMoment a{0.0, -0.29, 0.0, 0.0, 2.5, CURL_RATE};
    FMoment b{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    collisionAw_As(&a, &b);
    EXPECT_NEAR(b.speed, 2.5, 1e-5);
    EXPECT_NEAR(b.direction, 0.0, 1e-3);
    EXPECT_LT(a.speed, 0.002);
}

// ---- two moving stones ----------------------------------------------------

FSStone movingStone(double x, double y, double direction, double speed, double w) {
    return {x, y, direction, 0.0, speed, w, 0u, 0u, 0.0, 0.0, 0};
}

TEST(StrikeMoving, NormalComponentsAreExchangedAndTangentialMomentumKept) {
    struct Case {
        FSStone i, j;
    } const cases[] = {
        {movingStone(0, 0, 0.0, 2.0, CURL_RATE), movingStone(0, 0.29, std::numbers::pi, 1.0, -CURL_RATE)},
        {movingStone(0, 0, 0.3, 3.0, CURL_RATE), movingStone(0.1, 0.27, 1.2, 0.4, CURL_RATE)},
        {movingStone(0, 0, -0.2, 1.5, 0.0), movingStone(-0.2, 0.21, 0.0, 2.5, -0.5)},
    };
    for (Case c : cases) {
        const double phi = std::atan2(c.j.x - c.i.x, c.j.y - c.i.y);
        const Components bi = along(c.i, phi), bj = along(c.j, phi);
        const double wi = c.i.w, wj = c.j.w;
        collisionMoving(&c.i, &c.j);
        const Components ai = along(c.i, phi), aj = along(c.j, phi);
        EXPECT_NEAR(ai.normal, bj.normal, 1e-12);
        EXPECT_NEAR(aj.normal, bi.normal, 1e-12);
        EXPECT_NEAR(ai.tangential + aj.tangential, bi.tangential + bj.tangential, 1e-12);
        const double t = ((wi + wj) * STONE_RADIUS + bi.tangential - bj.tangential) * 0.159;
        EXPECT_NEAR(aj.tangential - bj.tangential, t, 1e-12);
        EXPECT_NEAR(c.i.w - wi, t * 13.793103845167682, 1e-12);
        EXPECT_NEAR(c.j.w - wj, t * 13.793103845167682, 1e-12);
    }
}

TEST(StrikeMoving, SpeedsStayWithinTheTables) {
    FSStone i = movingStone(0, 0, 0.0, 40.0, CURL_RATE);
    FSStone j = movingStone(0, 0.29, std::numbers::pi, 40.0, CURL_RATE);
    collisionMoving(&i, &j);
    EXPECT_EQ(i.speed, FV_MAX);
    EXPECT_EQ(j.speed, FV_MAX);
}

// ---- the collision loop through makeMove ------------------------------------

class CollisionLoop : public ShotTest {};

TEST_F(CollisionLoop, HeadOnTakeoutAmongStonesRemovesOnlyTheStruckStone) {
    // Colour 1 throws a hit through the colour-0 stone on the centre line.
    const ThinkBoard start = makeBoard(10, {{0, 0.0, -0.5}, {0, 1.4, 1.0}, {1, -1.3, -0.2}, {1, 1.0, -2.5}});
    ThinkBoard b = start;
    ASSERT_EQ(b.makeMoveExact(throughPoint(0.0, -0.5, 4.0, 0)), 2);
    EXPECT_EQ(b.count[0], 1);  // the struck stone went through the back line
    EXPECT_EQ(b.count[1], 3);  // two untouched plus the striker
    EXPECT_EQ(b.stones[0][0].x, 1.4);
    const int striker = nearestSlot(b, 1, 0.0, -0.79);
    EXPECT_LT(distanceTo(b, 1, striker, 0.0, -0.5 - STONE_DIAMETER), 0.03);
    for (const auto& p : {fPosXY<double>{-1.3, -0.2}, fPosXY<double>{1.0, -2.5}})
        EXPECT_EQ(distanceTo(b, 1, nearestSlot(b, 1, p.x, p.y), p.x, p.y), 0.0);
    expectConsistent(b);
}

TEST_F(CollisionLoop, RaiseCarriesTheStruckStoneIntoTheNextOne) {
    // A guard on the line raised onto a stone on the button: the guard takes
    // the hit, the button stone is struck in turn and moves back.
    const ThinkBoard start = makeBoard(9, {{0, 0.0, -2.0}, {1, 0.0, 0.0}, {1, 1.5, 1.2}});
    ThinkBoard b = start;
    ASSERT_EQ(b.makeMoveExact(throughPoint(0.0, -2.0, 2.6, 1)), 2);
    expectConsistent(b);
    ASSERT_EQ(b.count[0] + b.count[1], 4);
    const int button = nearestSlot(b, 1, 0.0, 0.3);
    EXPECT_GT(b.stones[1][button].y, 0.1);  // pushed back by the raised guard
    const int guard = nearestSlot(b, 0, 0.0, -0.3);
    EXPECT_GT(b.stones[0][guard].y, -1.0);  // the guard was carried forward
}

TEST_F(CollisionLoop, StonesDrivenOverTheSideOrBackLinesAreRemoved) {
    struct Case {
        double tx, ty, aimX, extra;
        int spin;
        double otherX;  // a second stone, out of the way
    } const cases[] = {
        {0.0, 1.0, 0.0, 3.0, 0, -1.0},     // through the back line
        {2.0, -0.5, 1.78, 3.0, 1, -1.0},   // cut over the side line
        {-2.0, -1.0, -1.78, 3.0, 0, 1.0},  // the other side
    };
    for (const Case& c : cases) {
        ThinkBoard b = makeBoard(12, {{0, c.tx, c.ty}, {1, c.otherX, 1.7}});
        ASSERT_EQ(b.makeMoveExact(throughPoint(c.aimX, c.ty, c.extra, c.spin)), 2) << c.tx;
        EXPECT_EQ(b.count[0], 0) << c.tx;
        EXPECT_EQ(b.inHouse[0], 0) << c.tx;
        ASSERT_EQ(b.count[1], 2) << c.tx;
        EXPECT_EQ(b.stones[1][nearestSlot(b, 1, c.otherX, 1.7)].x, c.otherX);
        expectConsistent(b);
    }
}

TEST_F(CollisionLoop, TakeoutOfAProtectedGuardIsVoidAmongOtherStones) {
    const PlacedStone stones[] = {
        {0, 0.05, -4.0, Brumo::FLAG_GUARD_ZONE | Brumo::FLAG_PROTECTED}, {0, 0.8, 0.5}, {1, -0.9, -0.3}};
    const ThinkBoard start = makeBoard(14, {stones[0], stones[1], stones[2]});
    ThinkBoard b = start;
    EXPECT_EQ(b.makeMoveExact(throughPoint(0.05, -4.0, 8.0, 0)), 0);
    EXPECT_TRUE(sameBytes(b, start));

    ThinkBoard plain = makeBoard(14, {{0, 0.05, -4.0, Brumo::FLAG_GUARD_ZONE}, stones[1], stones[2]});
    ASSERT_EQ(plain.makeMoveExact(throughPoint(0.05, -4.0, 8.0, 0)), 2);
    EXPECT_EQ(plain.count[0], 1);
    EXPECT_EQ(plain.stones[0][0].x, 0.8);
}

// ---- event budget and hand-over ---------------------------------------------

// Two stones sliding side by side a millimetre apart can always still meet,
// so the loop can only advance them by the time the gap would take to close:
// a quarter of a millisecond per iteration. The budget runs out long before
// they stop and the rigid-body finish brings them to rest.
TEST_F(CollisionLoop, SpentBudgetHandsTheShotToTheRigidBodyFinish) {
    FSBoard fs{};
    const double half = (STONE_DIAMETER + 0.001) / 2;
    fs.rec[0] = movingStone(-half, -2.0, 0.0, 2.0, CURL_RATE);
    fs.rec[1] = movingStone(half, -2.0, 0.0, 2.0, CURL_RATE);
    fs.rec[1].flagWord = 1;
    fs.rec[0].nearMoving = 1u << 1;
    fs.rec[1].nearMoving = 1u << 0;
    fs.rec[2] = movingStone(1.5, 1.5, 0.0, 0.0, 0.0);
    fs.movingSet = 3u;
    fs.movingCount = 2;
    fs.stillSet = 4u;
    fs.stillCount = 1;
    fs.rec[0].nearStill = fs.rec[1].nearStill = 4u;
    const fPosXY<double> rest0 = restingPointOf(classicTables(), fs.rec[0]);
    const fPosXY<double> rest1 = restingPointOf(classicTables(), fs.rec[1]);

    ThinkBoard b = makeBoard(10, {});
    ShotState state;
    ASSERT_EQ(resolveCascade(classicTables(), &fs, &b, state), 2);
    EXPECT_EQ(state.diagnostics.rigidBodyHandOvers, 1u);
    ASSERT_EQ(b.count[0], 2);
    ASSERT_EQ(b.count[1], 1);
    // Sliding apart untouched, each stone ends near its own table resting point.
    EXPECT_LT(distanceTo(b, 0, nearestSlot(b, 0, rest0.x, rest0.y), rest0.x, rest0.y), 0.003);
    EXPECT_LT(distanceTo(b, 1, 0, rest1.x, rest1.y), 0.003);
    // The resting stone was never touched (1.5 is exact in single precision).
    EXPECT_EQ(distanceTo(b, 0, nearestSlot(b, 0, 1.5, 1.5), 1.5, 1.5), 0.0);
}

// Crowded houses hit hard: a few cascades in ten thousand outlast the event
// budget. Search a fixed sequence of random houses for one and check that the
// rigid-body finish completes it, and that with every stone protected the
// same shot becomes void once any stone leaves play.
TEST_F(CollisionLoop, CrowdedHouseCascadeIsFinishedByTheRigidBody) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> ux(-1.8, 1.8), uy(-3.0, 1.8), extra(2.0, 8.0);
    int handedOver = 0, voided = 0;
    for (int attempt = 0; attempt < 40000 && handedOver < 3; ++attempt) {
        ThinkBoard start = makeBoard(4, {});
        const int stones = 8 + attempt % 5;
        for (int k = 0; k < stones; ++k) {
            double x, y;
            bool clear;
            do {
                x = ux(rng);
                y = uy(rng);
                clear = true;
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < start.count[c]; ++i)
                        if (std::hypot(start.stones[c][i].x - x, start.stones[c][i].y - y) < 0.3) clear = false;
            } while (!clear);
            start.pushStone(k % 2, x, y);
        }
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < start.count[c]; ++i) start.flags[c][i] = c;
        start.frontY = -3.0;
        const fMoveXY<double> shot = throughPoint(ux(rng) * 0.5, uy(rng), extra(rng), attempt % 2);

        ThinkBoard b = start;
        ShotState state;
        const int result = b.makeMoveExact(shot, state);
        if (state.diagnostics.rigidBodyHandOvers == 0) continue;
        ++handedOver;
        ASSERT_EQ(state.diagnostics.rigidBodyHandOvers, 1u);
        ASSERT_EQ(result, 2);
        expectConsistent(b);
        EXPECT_LE(b.count[0] + b.count[1], stones + 1);
        EXPECT_FALSE(sameBytes(b, start));

        if (b.count[0] + b.count[1] == stones + 1) continue;  // nothing left play
        ThinkBoard guarded = start;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < guarded.count[c]; ++i) guarded.flags[c][i] |= Brumo::FLAG_PROTECTED;
        const ThinkBoard guardedStart = guarded;
        EXPECT_EQ(guarded.makeMoveExact(shot), 0);
        EXPECT_TRUE(sameBytes(guarded, guardedStart));
        ++voided;
    }
    EXPECT_EQ(handedOver, 3);
    EXPECT_GE(voided, 1);
}

}  // namespace
}  // namespace Pebblon::Testing
