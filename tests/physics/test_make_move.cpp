// Shot execution: the noise engine and its formula, the free path, the
// one-stone path, and protection of guards, through ThinkBoard::makeMove and
// makeMoveExact.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>

#include "physics/classic/classic_noise.h"
#include "physics/noise.h"
#include "physics/aim/shot_conversion.h"
#include "physics/shot_state.h"
#include "tests/physics/test_make_move_boards.h"

namespace Pebblon::Testing {
namespace {

using namespace FastSimulator;

// ---- noise engine -------------------------------------------------------

TEST(NoiseEngine, IsTheMinimalStandardGenerator) {
    NoiseEngine e(1);
    EXPECT_EQ(e(), 16807u);
    e.seed(1);
    e.discard(9999);
    EXPECT_EQ(e(), 1043618065u);  // the generator's published check value
}

TEST(NoiseEngine, DeviceSeedsAreReducedModuloTheModulusWithOneForZero) {
    struct Case {
        uint32_t device, seed;
    } const cases[] = {{0u, 1u},          {5u, 5u},          {2147483646u, 2147483646u}, {2147483647u, 1u},
                       {2147483648u, 1u}, {2147483649u, 2u}, {4294967294u, 1u},          {4294967295u, 1u}};
    for (const Case& c : cases) EXPECT_EQ(noiseSeedFromDevice(c.device), c.seed) << c.device;
}

// Each variate is ((x1 - 1) + (x2 - 1) * 2147483646) * 2.1684043490099767e-19
// of two consecutive outputs. libstdc++'s uniform_real_distribution divides by
// the rounded square instead of multiplying by its reciprocal, so it agrees
// only to the last bit.
TEST(NoiseEngine, DistCombinesTwoOutputsAndStaysWithinOneUlpOfTheLibraryDistribution) {
    NoiseEngine ours(20240611), raw(20240611), lib(20240611);
    std::uniform_real_distribution<double> libDist(0.0, 1.0);
    int differing = 0;
    for (int i = 0; i < 200000; ++i) {
        const double u = dist(ours);
        const double x1 = raw();
        const double x2 = raw();
        ASSERT_EQ(u, ((x1 - 1) + (x2 - 1) * 2147483646.0) * 2.1684043490099767e-19);
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        const double v = libDist(lib);
        if (u != v) {
            ++differing;
            ASSERT_TRUE(std::nextafter(v, 2.0) == u || std::nextafter(v, -1.0) == u) << i;
        }
    }
    EXPECT_LT(differing, 200000 / 10);
}

TEST(NoiseEngine, ReseedingAnEngineRepeatsItsDraws) {
    NoiseEngine engine;
    seedNoiseEngine(engine, 987654321);
    const NoiseDraw a = drawNoise(engine);
    seedNoiseEngine(engine, 987654321);
    const NoiseDraw b = drawNoise(engine);
    EXPECT_EQ(a.u1, b.u1);
    EXPECT_EQ(a.u4, b.u4);
    seedNoiseEngine(engine, 0);  // 0 acts as 1
    const double fromZero = dist(engine);
    seedNoiseEngine(engine, 1);
    EXPECT_EQ(dist(engine), fromZero);
}

// ---- noise formula --------------------------------------------------------

TEST(NoiseFormula, ZeroCosineFactorsLeaveTheVelocityAlmostUnchanged) {
    const fMoveXY<double> shots[] = {{-0.99, 29.6, 0}, {2.5, 31.0, 1}, {0.0, 33.0, 0}};
    for (const auto& shot : shots)
        for (double u1 : {1e-9, 0.3, 0.999})
            for (double u3 : {1e-9, 0.5}) {
                const fMoveXY<double> n = applyNoise(shot, {u1, 0.25, u3, 0.25});
                EXPECT_LT(std::fabs(n.vx - shot.vx), 1e-6);
                EXPECT_LT(std::fabs(n.vy - shot.vy), 1e-6);
                EXPECT_EQ(n.spin, shot.spin);
            }
}

class NoisyDraw : public ShotTest {};

// One standard deviation of lateral error moves the tee draw by about half a
// stone radius across the sheet; one of longitudinal error by about a stone
// diameter along it. The error is subtracted from the reference velocity, so
// a positive lateral error lands to -x and a positive longitudinal one short.
TEST_F(NoisyDraw, OneSigmaErrorsMoveTheTeeDrawByTheirScale) {
    const double oneSigma = std::exp(-0.5);  // sqrt(-2 ln u) = 1
    for (int spin = 0; spin < 2; ++spin) {
        const fMoveXY<double> tee = drawTo(0.0, 0.0, spin);
        ThinkBoard lateral = makeBoard(15, {});
        ASSERT_EQ(lateral.makeMoveExact(applyNoise(tee, {oneSigma, 0.0, 0.5, 0.25})), 1);
        EXPECT_NEAR(lateral.stones[0][0].x, -0.0725, 0.003);
        EXPECT_NEAR(lateral.stones[0][0].y, 0.0, 0.01);
        ThinkBoard longitudinal = makeBoard(15, {});
        ASSERT_EQ(longitudinal.makeMoveExact(applyNoise(tee, {0.5, 0.25, oneSigma, 0.0})), 1);
        EXPECT_NEAR(longitudinal.stones[0][0].y, -0.29, 0.005);
        EXPECT_NEAR(longitudinal.stones[0][0].x, 0.0, 0.025);
    }
}

TEST_F(NoisyDraw, ZeroCosineNoiseStopsTheTeeDrawOnTheTee) {
    for (int spin = 0; spin < 2; ++spin) {
        ThinkBoard b = makeBoard(15, {});
        ASSERT_EQ(b.makeMoveExact(applyNoise(drawTo(0.0, 0.0, spin), {0.4, 0.25, 0.6, 0.25})), 1);
        EXPECT_LT(std::hypot(b.stones[0][0].x, b.stones[0][0].y), 0.003);
    }
}

TEST_F(NoisyDraw, SeededEngineGivesReproducibleBoards) {
    const ThinkBoard start = makeBoard(8, {{0, 0.3, 0.2}, {1, -0.5, -0.4}, {0, 0.1, -3.0}});
    const fMoveXY<double> shots[] = {drawTo(0.0, 0.5, 0), throughPoint(0.3, 0.2, 2.0, 1), drawTo(-1.0, 1.0, 1)};
    ThinkBoard first[3], second[3];
    ShotState state;
    seedNoiseEngine(state.noise, 123456789);
    for (int i = 0; i < 3; ++i) (first[i] = start).makeMove(shots[i], state);
    seedNoiseEngine(state.noise, 123456789);
    for (int i = 0; i < 3; ++i) (second[i] = start).makeMove(shots[i], state);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(sameBytes(first[i], second[i])) << i;

    // The noise does move the stone: a different seed rests elsewhere.
    seedNoiseEngine(state.noise, 555);
    ThinkBoard other = start;
    other.makeMove(shots[0], state);
    EXPECT_FALSE(sameBytes(other, first[0]));
}

// Search threads throw at the same time, each on its own board with its own
// engine: the boards they reach are those of the same throws made one after
// the other.
TEST_F(NoisyDraw, ConcurrentThrowersMatchTheSameThrowsMadeInTurn) {
    const ThinkBoard start = makeBoard(6, {{0, 0.3, 0.2}, {1, -0.5, -0.4}, {0, 0.1, -3.0}, {1, 1.0, 1.0}});
    const fMoveXY<double> shots[] = {throughPoint(0.3, 0.2, 3.0, 0), drawTo(0.0, 0.0, 1),
                                     throughPoint(-0.5, -0.4, 2.0, 1), drawTo(0.9, 0.6, 0)};
    constexpr int THREADS = 4, THROWS = 200;
    auto play = [&](int seed, ThinkBoard* out) {
        ShotState state;
        seedNoiseEngine(state.noise, 1000 + seed);
        for (int i = 0; i < THROWS; ++i) {
            out[i] = start;
            out[i].makeMove(shots[(i + seed) % 4], state);
        }
    };
    static ThinkBoard concurrent[THREADS][THROWS], inTurn[THREADS][THROWS];
    std::thread workers[THREADS];
    for (int t = 0; t < THREADS; ++t) workers[t] = std::thread(play, t, concurrent[t]);
    for (auto& w : workers) w.join();
    for (int t = 0; t < THREADS; ++t) play(t, inTurn[t]);
    for (int t = 0; t < THREADS; ++t)
        for (int i = 0; i < THROWS; ++i) ASSERT_TRUE(sameBytes(concurrent[t][i], inTurn[t][i])) << t << " " << i;
}

TEST_F(NoisyDraw, NoisyTeeDrawsScatterAroundTheTeeWithTheNoiseScale) {
    ShotState state;
    seedNoiseEngine(state.noise, 2718281);
    const fMoveXY<double> tee = drawTo(0.0, 0.0, 0);
    double sumX = 0, sumY = 0, sumXX = 0, sumYY = 0;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        ThinkBoard b = makeBoard(15, {});
        ASSERT_EQ(b.makeMove(tee, state), 1);
        sumX += b.stones[0][0].x;
        sumY += b.stones[0][0].y;
        sumXX += b.stones[0][0].x * b.stones[0][0].x;
        sumYY += b.stones[0][0].y * b.stones[0][0].y;
    }
    EXPECT_NEAR(sumX / n, 0.0, 0.01);
    EXPECT_NEAR(sumY / n, 0.0, 0.03);
    EXPECT_NEAR(std::sqrt(sumXX / n), 0.0725, 0.01);
    EXPECT_NEAR(std::sqrt(sumYY / n), 0.29, 0.03);
}

// ---- free path ------------------------------------------------------------

class FreePath : public ShotTest {};

TEST_F(FreePath, DrawsStopOnTheirTargetsAndTakeTheThrowersColour) {
    struct Case {
        double x, y;
        int spin, shotsLeft;
    } const cases[] = {{0.0, 0.0, 0, 15},  {0.0, 0.0, 1, 14},  {1.0, -1.0, 0, 15},
                       {-1.5, 1.0, 1, 14}, {0.5, -4.0, 0, 13}, {-2.0, 1.5, 0, 12}};
    for (const Case& c : cases) {
        ThinkBoard b = makeBoard(c.shotsLeft, {});
        const int colour = 1 - c.shotsLeft % 2;
        ASSERT_EQ(b.makeMoveExact(drawTo(c.x, c.y, c.spin)), 1) << c.x << "," << c.y;
        ASSERT_EQ(b.count[colour], 1);
        EXPECT_EQ(b.count[1 - colour], 0);
        EXPECT_LT(distanceTo(b, colour, 0, c.x, c.y), 0.005) << c.x << "," << c.y;
        EXPECT_EQ(b.lastSlot, 0);
        EXPECT_EQ(b.flags[colour][0], colour);
        expectConsistent(b);
    }
}

TEST_F(FreePath, NewStoneIsInsertedInOrderAndFlagsMoveWithTheirStones) {
    // Colour 1 throws (shotsLeft even) onto its own stones at r 0.5 and 1.5.
    ThinkBoard b = makeBoard(10, {{1, 0.5, 0.0, 4}, {1, 0.0, 1.5, 0}, {0, -1.0, 1.0}});
    ASSERT_EQ(b.flags[1][0], 1 | 4);
    // Draw to r = 1.0 on the -x side where nothing stands in the way.
    ASSERT_EQ(b.makeMoveExact(drawTo(-0.8, -0.6, 0)), 1);
    ASSERT_EQ(b.count[1], 3);
    EXPECT_EQ(b.lastSlot, 1);
    EXPECT_LT(distanceTo(b, 1, 1, -0.8, -0.6), 0.005);
    EXPECT_EQ(b.flags[1][0], 1 | 4);  // the r 0.5 stone keeps its guard bit
    EXPECT_EQ(b.flags[1][1], 1);
    EXPECT_EQ(b.flags[1][2], 1);
    EXPECT_EQ(b.stones[1][2].y, 1.5);
    expectConsistent(b);
}

TEST_F(FreePath, StoneEndingOutOfPlayLeavesTheBoardUntouched) {
    const fMoveXY<double> shots[] = {{0.0, 33.0, 0}, {0.0, 31.5, 1}, {4.0, 30.0, 1}, {-5.0, 30.0, 0}};
    for (const auto& shot : shots) {
        const ThinkBoard start = makeBoard(15, {});
        ThinkBoard b = start;
        EXPECT_EQ(b.makeMoveExact(shot), 0);
        EXPECT_TRUE(sameBytes(b, start));
    }
}

TEST_F(FreePath, WeakShotIgnoresStonesFurtherOn) {
    // Two stones in the house, right on the line of the draw; the draw stops
    // 3 m short of them.
    const ThinkBoard start = makeBoard(13, {{0, 0.0, 0.0}, {1, 0.1, 0.8}});
    ThinkBoard b = start;
    ASSERT_EQ(b.makeMoveExact(drawTo(0.0, -3.0, 0)), 1);
    EXPECT_EQ(b.count[0], 2);
    EXPECT_EQ(b.count[1], 1);
    EXPECT_EQ(b.stones[0][0].x, 0.0);
    EXPECT_EQ(b.stones[0][0].y, 0.0);
    EXPECT_LT(distanceTo(b, 0, 1, 0.0, -3.0), 0.005);
    EXPECT_EQ(b.lastSlot, 1);
}

// A draw whose path passes more than a diameter to the side of the stones
// comes to rest where it would on an empty sheet and moves nothing: once with
// one stone (one-stone path) and once with two (collision loop).
TEST_F(FreePath, StonePassingBesideOthersLeavesThemUntouched) {
    const PlacedStone beside[] = {{0, 1.2, -1.5}, {0, 1.0, 0.9}};
    const fMoveXY<double> shot = drawTo(-0.6, 0.3, 0);
    ThinkBoard empty = makeBoard(13, {});
    ASSERT_EQ(empty.makeMoveExact(shot), 1);
    for (int stones = 1; stones <= 2; ++stones) {
        ThinkBoard b = stones == 1 ? makeBoard(13, {beside[0]}) : makeBoard(13, {beside[0], beside[1]});
        ASSERT_EQ(b.makeMoveExact(shot), 1) << stones;
        const int thrown = nearestSlot(b, 0, -0.6, 0.3);
        // Same path, stepped chord by chord instead of in one look-up.
        EXPECT_NEAR(b.stones[0][thrown].x, empty.stones[0][0].x, 1e-9);
        EXPECT_NEAR(b.stones[0][thrown].y, empty.stones[0][0].y, 1e-9);
        for (int k = 0; k < stones; ++k) {
            const int s = nearestSlot(b, 0, beside[k].x, beside[k].y);
            EXPECT_EQ(b.stones[0][s].x, beside[k].x);
            EXPECT_EQ(b.stones[0][s].y, beside[k].y);
        }
    }
}

// ---- one stone on the sheet -----------------------------------------------

class OneStone : public ShotTest {};

// A shot aimed through the stone's centre strikes it full: the struck stone
// carries on with the striker's speed (range left at contact, about extra +
// a diameter) and the striker stops at the contact point.
TEST_F(OneStone, HeadOnStrikeHandsOnTheSpeedAndStopsTheStriker) {
    for (double extra : {0.5, 1.0, 1.5}) {
        for (int spin = 0; spin < 2; ++spin) {
            ThinkBoard b = makeBoard(14, {{0, 0.0, -1.0}});
            const fMoveXY<double> shot = throughPoint(0.0, -1.0, extra, spin);
            ASSERT_EQ(b.makeMoveExact(shot), 2);
            ASSERT_EQ(b.count[0], 1);
            ASSERT_EQ(b.count[1], 1);
            const auto& struck = b.stones[0][0];
            const auto& striker = b.stones[1][0];
            EXPECT_NEAR(std::hypot(struck.x, struck.y + 1.0), extra + STONE_DIAMETER, 0.03);
            EXPECT_NEAR(std::hypot(striker.x, striker.y + 1.0), STONE_DIAMETER, 0.01);
            EXPECT_GT(struck.y, -1.0 + extra);
            expectConsistent(b);
        }
    }
}

TEST_F(OneStone, StruckStoneDrivenPastTheBackLineDisappears) {
    ThinkBoard b = makeBoard(14, {{0, 0.0, -1.0}});
    ASSERT_EQ(b.makeMoveExact(throughPoint(0.0, -1.0, 4.0, 0)), 2);
    EXPECT_EQ(b.count[0], 0);
    EXPECT_EQ(b.inHouse[0], 0);
    ASSERT_EQ(b.count[1], 1);
    EXPECT_NEAR(b.stones[1][0].y, -1.0 - STONE_DIAMETER, 0.01);
}

TEST_F(OneStone, TakeoutOfAProtectedGuardIsVoid) {
    // Colour 0's centre guard is protected while colour 1 throws early in the end.
    const PlacedStone guard{0, 0.05, -4.0, Brumo::FLAG_GUARD_ZONE | Brumo::FLAG_PROTECTED};
    const fMoveXY<double> takeout = throughPoint(0.05, -4.0, 8.0, 0);
    const ThinkBoard start = makeBoard(14, {guard});
    ThinkBoard b = start;
    EXPECT_EQ(b.makeMoveExact(takeout), 0);
    EXPECT_TRUE(sameBytes(b, start));

    // The same stone unprotected is removed.
    ThinkBoard plain = makeBoard(14, {{0, 0.05, -4.0, Brumo::FLAG_GUARD_ZONE}});
    ASSERT_EQ(plain.makeMoveExact(takeout), 2);
    EXPECT_EQ(plain.count[0], 0);

    // A protected guard that is only moved, not removed, does not void the shot.
    ThinkBoard tap = start;
    ASSERT_EQ(tap.makeMoveExact(throughPoint(0.05, -4.0, 1.0, 0)), 2);
    EXPECT_EQ(tap.count[0], 1);
    EXPECT_GT(tap.stones[0][0].y, -3.0);
}

TEST_F(OneStone, StoneAtTheSideLimitIsCutOutOfPlay) {
    // A thin hit on the inside of a stone near the side line drives it over.
    ThinkBoard b = makeBoard(14, {{0, 2.0, -0.5}});
    ASSERT_EQ(b.makeMoveExact(throughPoint(1.78, -0.5, 3.0, 1)), 2);
    EXPECT_EQ(b.count[0], 0);
    expectConsistent(b);
}

// ---- bad input ------------------------------------------------------------

TEST_F(FreePath, VelocitiesThatAreNotNumbersOrFarTooFastLoseTheStoneSafely) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double INF = std::numeric_limits<double>::infinity();
    const fMoveXY<double> bad[] = {{NaN, 30.0, 0}, {0.0, NaN, 1},  {INF, 30.0, 0},
                                   {0.0, 1e6, 0},  {0.0, 50.0, 1}, {-1e300, 1e300, 0}};
    const ThinkBoard boards[] = {makeBoard(15, {}), makeBoard(14, {{0, 0.0, 0.0}}),
                                 makeBoard(12, {{0, 0.0, 0.0}, {1, 0.3, -1.0}, {0, -0.5, 1.0}})};
    for (const ThinkBoard& start : boards)
        for (const auto& shot : bad) {
            ThinkBoard b = start;
            const int result = b.makeMoveExact(shot);
            EXPECT_GE(result, 0);
            EXPECT_LE(result, 2);
            if (result == 0) { EXPECT_TRUE(sameBytes(b, start)); }
            expectConsistent(b);
        }
}

TEST_F(FreePath, ColourWithEightStonesHasNoRoomAndTheBoardStays) {
    ThinkBoard start = makeBoard(14, {});
    for (int i = 0; i < 8; ++i) start.pushStone(1, -2.0 + 0.4 * i, -6.0);
    start.frontY = -6.0;
    ThinkBoard b = start;
    EXPECT_EQ(b.makeMoveExact(drawTo(0.0, 0.0, 0)), 0);
    EXPECT_TRUE(sameBytes(b, start));
}

}  // namespace
}  // namespace Pebblon::Testing
