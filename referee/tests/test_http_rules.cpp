// The newest HTTP servers' game inside the runner: the shot as they take it
// (release angle, the spin's sense on the wire, its size clamped), their
// noise, their sheet lines, and their two rules: `fgz_rule`, which protects
// either side's guards, and `no_tick_rule`, which keeps centre-line stones on
// the line.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "referee/physics/fcv1/fcv1_noise.h"
#include "referee/physics/fcv1/fcv1_physics.h"
#include "referee/protocol/http/http_shot.h"
#include "referee/rules/rules.h"

namespace Pebblon::Referee {
namespace {

constexpr double PI = std::numbers::pi;
const GameProfile FGZ{PhysicsModel::Fcv1, RuleSet::Fgz};
const GameProfile NO_TICK{PhysicsModel::Fcv1, RuleSet::NoTick};
const GameProfile FIVE_ROCK{PhysicsModel::Fcv1, RuleSet::FiveRock};

EndStones withServerStones(std::initializer_list<std::pair<int, Point>> placed) {
    EndStones stones{};
    for (const auto& [slot, at] : placed) stones[slot] = {recordFromServer(at), true};
    return stones;
}

TEST(HttpShot, TurnsTheWireShotIntoTheRecordsShot) {
    struct Case {
        const char* name;
        WireShot wire;
        int spin;        // 0: counter-clockwise
        double size;     // rad/s after the clamp
        Point velocity;  // in the servers' frame
    } cases[] = {
        {"straight, clockwise", {2.0, 1.0, PI / 2}, 1, 1.0, {0.0, 2.0}},
        {"negative is counter-clockwise", {2.0, -1.0, PI / 2}, 0, 1.0, {0.0, 2.0}},
        {"exactly 0: counter-clockwise pi/6", {2.0, 0.0, PI / 2}, 0, PI / 6, {0.0, 2.0}},
        {"too large: pi/2", {2.0, 5.0, PI / 2}, 1, PI / 2, {0.0, 2.0}},
        {"too small: pi/6", {2.0, -0.1, PI / 2}, 0, PI / 6, {0.0, 2.0}},
        {"angle 0 is +x", {3.0, 1.0, 0.0}, 1, 1.0, {3.0, 0.0}},
        {"angle counter-clockwise from +x",
         {2.0, 1.0, PI / 2 + 0.1},
         1,
         1.0,
         {2.0 * std::cos(PI / 2 + 0.1), 2.0 * std::sin(PI / 2 + 0.1)}},
    };
    for (const Case& c : cases) {
        const Shot shot = shotFromWire(c.wire);
        EXPECT_EQ(shot.spin, c.spin) << c.name;
        EXPECT_NEAR(shot.spinSize, c.size, 1e-12) << c.name;
        const ServerShot server = serverShotFromRecord(shot);
        EXPECT_NEAR(server.vx, c.velocity.x, 1e-12) << c.name;
        EXPECT_NEAR(server.vy, c.velocity.y, 1e-12) << c.name;
        // `last_move` gives the spin back in the physics' sense: opposite to the wire's.
        const double back = lastMoveJson(shot)["angular_velocity"].get<double>();
        EXPECT_NEAR(back, c.spin == 0 ? c.size : -c.size, 1e-12) << c.name;
    }
}

TEST(HttpShot, ClockwiseCurlsTowardsPlusXAndTheSizeMatters) {
    // A draw released to the left of the centre line (an angle above pi/2).
    constexpr double LEFT = 0.0545;  // rad
    const auto rest = [](double spin, double angle) {
        const SlotStone stone = playShot(FGZ, EndStones{}, 0, shotFromWire({2.4, spin, angle})).stones[0];
        EXPECT_TRUE(stone.inPlay) << spin << " " << angle;
        return serverFromRecord(stone.at);
    };
    // Clockwise curls back to +x, to the house; mirrored, the same on the other side.
    const Point clockwise = rest(PI / 2, PI / 2 + LEFT);
    EXPECT_LT(std::hypot(clockwise.x, clockwise.y - SERVER_TEE_Y), SERVER_HOUSE_RADIUS);
    EXPECT_NEAR(rest(-PI / 2, PI / 2 - LEFT).x, -clockwise.x, 1e-3);
    // A small spin decays before the stone stops, and with it the curl.
    EXPECT_LT(rest(PI / 6, PI / 2 + LEFT).x, clockwise.x - 0.01);
}

TEST(HttpShot, NoiseNeverThrowsAStoneBackwards) {
    const ServerNoiseSettings wild{4.0, 0.5, 0.0018};
    SeededRandom random(3);
    const Shot slow = shotFromWire({0.05, 1.0, PI / 2});
    for (int i = 0; i < 200; ++i) {
        const ServerShot thrown = serverShotFromRecord(serverNoisyShot(slow, wild, random));
        ASSERT_GE(thrown.vy, 0.0) << "draw " << i;
    }
    // The spin's size goes through the noise untouched.
    EXPECT_DOUBLE_EQ(serverNoisyShot(shotFromWire({2.0, 0.7, PI / 2}), wild, random).spinSize, 0.7);
}

TEST(HttpRules, TheHttpServersLinesDifferFromTheJsonServers) {
    struct Case {
        const char* name;
        Point at;  // the servers' frame
        bool outJson, outHttp;
    } cases[] = {
        {"in the house", {0.0, 38.4}, false, false},
        {"past the back line, not wholly", {0.0, 40.3}, false, true},
        {"wholly past the back line", {0.0, 40.4}, true, true},
        {"short of the hog line, centre over it", {0.0, 32.1}, true, false},
        {"centre short of the hog line", {0.0, 31.9}, true, true},
        {"side: |x| 2.1", {2.1, 36.0}, false, true},
        {"side: |x| 2.085 stays", {-2.085, 36.0}, false, false},
        {"side: touching the line", {2.24, 36.0}, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fcv1OutAtRest(c.at, SheetLines::JsonServers), c.outJson) << c.name;
        EXPECT_EQ(fcv1OutAtRest(c.at, SheetLines::HttpServers), c.outHttp) << c.name;
    }
    // While stones move only the side limit counts on the HTTP servers' sheet.
    EXPECT_FALSE(fcv1OutWhileMoving({0.0, 41.0}, SheetLines::HttpServers));
    EXPECT_TRUE(fcv1OutWhileMoving({2.09, 20.0}, SheetLines::HttpServers));
}

TEST(HttpRules, ProtectedStonesUnderEachRule) {
    // Slot 0 and 2 are the first thrower's, 1 the other side's; shot 3 is thrown by the second side.
    const EndStones stones = withServerStones({{0, {0.5, 35.0}},    // a guard of the first side
                                               {1, {0.05, 34.0}},   // a centre guard of the second side
                                               {2, {0.3, 38.0}}});  // in the house
    struct Case {
        const char* name;
        const GameProfile& profile;
        int shot;
        std::array<bool, 3> protectedSlots;
    } cases[] = {
        {"fgz: either side's guards", FGZ, 3, {true, true, false}},
        {"five-rock: the opponent's only", FIVE_ROCK, 3, {true, false, false}},
        {"no-tick: the centre line only", NO_TICK, 3, {false, true, false}},
        {"fgz after five shots: none", FGZ, 5, {false, false, false}},
    };
    for (const Case& c : cases) {
        const auto guarded = protectedGuards(c.profile, stones, c.shot);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(guarded[k], c.protectedSlots[k]) << c.name << ", slot " << k;
    }
}

TEST(HttpRules, NoTickVoidsAShotThatMovesACentreStoneOffTheLine) {
    // A centre guard, and a shot found to tick it off the line while it stays in play.
    const EndStones before = withServerStones({{0, {0.0, 34.0}}});
    std::optional<Shot> tick;
    for (double angle = PI / 2 - 0.02; angle < PI / 2 + 0.08 && !tick; angle += 0.0005) {
        const Shot shot = shotFromWire({2.6, PI / 2, angle});
        // Five-rock leaves a first-side guard unprotected from its own side's shot.
        const ShotOutcome free = playShot(FIVE_ROCK, before, 2, shot);
        const SlotStone& guard = free.stones[0];
        if (guard.inPlay && std::abs(serverFromRecord(guard.at).x) > 0.2) tick = shot;
    }
    ASSERT_TRUE(tick) << "no shot found that ticks the guard off the line";
    const ShotOutcome ruled = playShot(NO_TICK, before, 2, *tick);
    EXPECT_TRUE(ruled.guardZoneFoul);
    EXPECT_FALSE(ruled.stones[2].inPlay);  // the delivered stone is removed
    EXPECT_TRUE(ruled.stones[0].inPlay);   // the guard is back where it was
    EXPECT_NEAR(serverFromRecord(ruled.stones[0].at).x, 0.0, 1e-9);
    // Past the protected shots the tick stands.
    EXPECT_FALSE(playShot(NO_TICK, before, 5, *tick).guardZoneFoul);
}

}  // namespace
}  // namespace Pebblon::Referee
