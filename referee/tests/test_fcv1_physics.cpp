// The newer servers' physics (`fcv1`) against what was measured on a real
// server: draws of both rotations, a takeout, and the lines where stones
// leave play.
#include <gtest/gtest.h>

#include <cmath>

#include "referee/physics/aiming.h"
#include "referee/physics/fcv1/fcv1_physics.h"
#include "referee/rules/rules.h"
#include "referee/game/shot_thrower.h"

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

TEST(Fcv1Physics, AimedDrawsAndATakeout) {
    const Point tee = recordFromServer({0.0, SERVER_TEE_Y});
    for (int spin = 0; spin < 2; ++spin) {
        const Shot draw = drawTo(tee, spin, serverPhysics(PhysicsModel::Fcv1));
        // About 2.40 m/s, as measured on the server.
        EXPECT_NEAR(std::hypot(draw.vx, draw.vy), 2.40, 0.01) << spin;
        const ThrowResult rest = simulateFcv1Throw({}, 0, draw);
        ASSERT_TRUE(rest.stones[0].inPlay);
        // The aiming turns a straight throw towards the target; in single
        // precision a turned throw rounds differently step by step and rests
        // some 5 mm from where the turned straight one would.
        EXPECT_LT(std::hypot(rest.stones[0].at.x - tee.x, rest.stones[0].at.y - tee.y), 0.01) << spin;
        EXPECT_NEAR(rest.steps * 0.001, 28.75, 0.3) << spin;

        EndStones target{};
        target[1] = {tee, true};
        const ThrowResult takeout =
            simulateFcv1Throw(target, 2, passThrough(tee, 3.5, spin, serverPhysics(PhysicsModel::Fcv1)));
        EXPECT_TRUE(takeout.deliveredTouched) << spin;
        EXPECT_FALSE(takeout.stones[1].inPlay) << "the stone on the tee is taken out, spin " << spin;
        EXPECT_TRUE(takeout.stones[2].inPlay) << "the thrower stays, spin " << spin;
    }
}

// A throw of 0.5519 m/s slows, in single precision, to a speed above zero but
// at the servers' rest speed, where their ice no longer acts on it: its flight
// must end there, not creep on for ever (the aiming's bisection meets such
// speeds, and a built-in player aiming a draw would hang).
TEST(Fcv1Physics, AFlightThatSlowsToTheRestSpeedEndsThere) {
    constexpr double CREEPING = 0.55189999999995587;  // m/s, found by a sweep of release speeds
    const Point before = restingOffset(CREEPING - 1e-4, 0, serverPhysics(PhysicsModel::Fcv1));
    const Point creeping = restingOffset(CREEPING, 0, serverPhysics(PhysicsModel::Fcv1));
    const Point after = restingOffset(CREEPING + 1e-4, 0, serverPhysics(PhysicsModel::Fcv1));
    EXPECT_GT(std::hypot(creeping.x, creeping.y), std::hypot(before.x, before.y));
    EXPECT_LT(std::hypot(creeping.x, creeping.y), std::hypot(after.x, after.y));
}

TEST(Fcv1Physics, StonesLeavePlayAtTheServersLines) {
    const double r = SERVER_STONE_RADIUS, half = SERVER_SHEET_WIDTH / 2, mm = 0.001;
    struct Case {
        const char* name;
        Point at;
        bool outWhileMoving, shortOfHog;
    } cases[] = {
        {"touching the right side line", {half - r + mm, 20.0}, true, true},
        {"just inside the left side line", {-half + r + mm, 35.0}, false, false},
        {"wholly past the back line", {0.0, SERVER_BACK_LINE_Y + r + mm}, true, false},
        {"on the back line", {0.0, SERVER_BACK_LINE_Y + r - mm}, false, false},
        {"wholly behind the back board", {0.0, SERVER_BACK_BOARD_Y + r - mm}, true, true},
        {"touching the hog line", {0.0, SERVER_HOG_LINE_Y + r - mm}, false, true},
        {"wholly past the hog line", {0.0, SERVER_HOG_LINE_Y + r + mm}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fcv1OutWhileMoving(c.at), c.outWhileMoving) << c.name;
        EXPECT_EQ(fcv1ShortOfHog(c.at), c.shortOfHog) << c.name;
    }
    // Thrown: short of the hog line, through the back line, off the side.
    struct Throw {
        const char* name;
        ServerShot shot;
    } throws[] = {{"short of the hog line", {0.0, 2.2, true}},
                  {"through the back line", {0.0, 3.0, true}},
                  {"off the side", {0.6, 3.0, false}}};
    for (const Throw& t : throws) {
        const ThrowResult result = simulateFcv1Throw({}, 0, recordShotFromServer(t.shot));
        EXPECT_FALSE(result.stones[0].inPlay) << t.name;
    }
    // A stone at rest short of the hog line leaves play whoever threw it.
    EndStones before{};
    before[0] = {recordFromServer({1.0, SERVER_TEE_Y}), true};
    const ThrowResult hogged = simulateFcv1Throw(before, 1, recordShotFromServer({0.0, 2.2, true}));
    EXPECT_TRUE(hogged.stones[0].inPlay);
    EXPECT_FALSE(hogged.stones[1].inPlay);
}

TEST(Fcv1Rules, FiveRockFoulRestoresThePosition) {
    // The opponent's centre guard (slot 1) and a stone of the thrower's side in the house.
    EndStones before{};
    const Point guard = recordFromServer({0.0, 34.5});
    before[0] = {recordFromServer({0.5, SERVER_TEE_Y}), true};
    before[1] = {guard, true};
    before[3] = {recordFromServer({-1.2, 36.0}), true};
    const Shot hit = passThrough(guard, 3.8, 0, serverPhysics(PhysicsModel::Fcv1));
    const GameProfile fiveRock{PhysicsModel::Fcv1, RuleSet::FiveRock};
    const GameProfile fourRock{PhysicsModel::Fcv1, RuleSet::FourRock};
    ASSERT_TRUE(fcv1InFreeGuardZone(serverFromRecord(guard)));

    const ShotOutcome foul = playShot(fiveRock, before, 4, hit);
    EXPECT_TRUE(foul.guardZoneFoul);
    EXPECT_FALSE(foul.stones[4].inPlay) << "the thrown stone is removed";
    for (int k : {0, 1, 3}) {
        EXPECT_TRUE(foul.stones[k].inPlay) << k;
        EXPECT_EQ(foul.stones[k].at.x, before[k].at.x) << k;
        EXPECT_EQ(foul.stones[k].at.y, before[k].at.y) << k;
    }
    // The fifth shot is free under the four-rock rule, the sixth under both.
    for (const auto& [profile, shotIndex] : {std::pair{fourRock, 4}, std::pair{fiveRock, 5}}) {
        EndStones b = before;
        if (shotIndex == 5) b[4] = {recordFromServer({1.5, 39.0}), true};
        // The sixth shot is the second side's: the first side's guard (slot 0) is then the opponent's.
        const int victim = shotIndex == 5 ? 0 : 1;
        if (shotIndex == 5) b[0] = {guard, true}, b[1] = {recordFromServer({0.9, 37.0}), true};
        const ShotOutcome free = playShot(profile, b, shotIndex, hit);
        EXPECT_FALSE(free.guardZoneFoul) << shotIndex;
        EXPECT_FALSE(free.stones[victim].inPlay) << "the guard is taken out, shot " << shotIndex;
    }
    // Moving a protected guard without taking it out is allowed.
    const Shot nudge = passThrough(recordFromServer({0.2, 34.5}), 2.45, 0, serverPhysics(PhysicsModel::Fcv1));
    const ShotOutcome moved = playShot(fiveRock, before, 2, nudge);
    EXPECT_FALSE(moved.guardZoneFoul);
    EXPECT_TRUE(moved.stones[1].inPlay);
    EXPECT_GT(std::hypot(moved.stones[1].at.x - guard.x, moved.stones[1].at.y - guard.y), 0.05);
}

TEST(Fcv1Noise, CapsTheSpeedThenAddsNormalNoiseToSpeedAndDirection) {
    SeededRandom random(7);
    const Shot fast = recordShotFromServer({0.3, 9.0, false});
    const Shot capped = serverNoisyShot(fast, {4.0, 0.0, 0.0}, random);
    const ServerShot c = serverShotFromRecord(capped);
    EXPECT_NEAR(std::hypot(c.vx, c.vy), 4.0, 1e-6);
    EXPECT_NEAR(std::atan2(c.vy, c.vx), std::atan2(9.0, 0.3), 1e-6);
    EXPECT_FALSE(c.ccw) << "the rotation is never changed";

    const int draws = 4000;
    const ServerNoiseSettings noise;  // 0.0076 m/s, 0.0018 rad
    const ServerShot asked{0.1, 2.4, true};
    double speedSum = 0, speedSquares = 0, angleSum = 0, angleSquares = 0;
    for (int i = 0; i < draws; ++i) {
        const ServerShot t = serverShotFromRecord(serverNoisyShot(recordShotFromServer(asked), noise, random));
        const double ds = std::hypot(t.vx, t.vy) - std::hypot(asked.vx, asked.vy);
        const double da = std::atan2(t.vy, t.vx) - std::atan2(asked.vy, asked.vx);
        speedSum += ds, speedSquares += ds * ds, angleSum += da, angleSquares += da * da;
    }
    // Four thousand draws: the standard deviations within 5 %, the means within a few standard errors.
    EXPECT_NEAR(std::sqrt(speedSquares / draws), noise.speedSigma, 0.05 * noise.speedSigma);
    EXPECT_NEAR(std::sqrt(angleSquares / draws), noise.angleSigma, 0.05 * noise.angleSigma);
    EXPECT_NEAR(speedSum / draws, 0.0, 4 * noise.speedSigma / std::sqrt(draws));
    EXPECT_NEAR(angleSum / draws, 0.0, 4 * noise.angleSigma / std::sqrt(draws));
}

}  // namespace
}  // namespace Pebblon::Referee
