// The referee's physics and rules: where stones come to rest, which leave
// play, the free guard zone, scoring.
#include <gtest/gtest.h>

#include <cmath>

#include "referee/physics/aiming.h"
#include "referee/physics/execution_noise.h"
#include "referee/rules/rules.h"

namespace Pebblon::Referee {
namespace {

// The classic four-rock game, said once for every case below.
const GameProfile CLASSIC{PhysicsModel::Classic, RuleSet::FourRock};
// Shots are aimed on this ice and then played under CLASSIC. Both must name the same physics
// model, or aimed shots would miss their targets.
const ServerPhysics& CLASSIC_ICE = serverPhysics(PhysicsModel::Classic);

constexpr double FEW_CM = 0.03;  // m
// The velocity across the sheet, the velocity along it, then the spin. Stones travel towards
// smaller y, hence the negative second number.
const Shot TEE_DRAW{-0.99, -29.56, 0};

// Builds a position from slot and point pairs. The slot is the index of the shot that delivered
// the stone, so even slots belong to the side that throws first and odd ones to the other. Slots
// not listed are value-initialised and so out of play.
EndStones withStones(std::initializer_list<std::pair<int, Point>> placed) {
    EndStones stones{};
    for (const auto& [slot, at] : placed) stones[slot] = {at, true};
    return stones;
}

// Two fixed draws and two computed by drawTo, each thrown as shot 0 on an empty sheet, so the
// delivered stone is found in slot 0. The aimed cases check that aiming and simulation agree with
// each other.
TEST(RefereePhysics, NoiseFreeDrawsRestNearTheirTargets) {
    struct Case {
        const char* name;
        Shot shot;
        Point expected;
    } cases[] = {
        {"tee draw, spin 0", TEE_DRAW, {TEE_X, TEE_Y}},
        {"mirrored tee draw, spin 1", {0.99, -29.56, 1}, {TEE_X, TEE_Y}},
        {"aimed draw beside the tee", drawTo({TEE_X + 0.6, TEE_Y}, 1, CLASSIC_ICE), {TEE_X + 0.6, TEE_Y}},
        {"aimed guard", drawTo({TEE_X - 0.4, 8.0}, 0, CLASSIC_ICE), {TEE_X - 0.4, 8.0}},
    };
    for (const Case& c : cases) {
        // playShot called directly adds no noise; the noise tests further down apply theirs to the
        // shot beforehand.
        const ShotOutcome out = playShot(CLASSIC, EndStones{}, 0, c.shot);
        ASSERT_TRUE(out.stones[0].inPlay) << c.name;
        EXPECT_LT(std::hypot(out.stones[0].at.x - c.expected.x, out.stones[0].at.y - c.expected.y), FEW_CM) << c.name;
        EXPECT_FALSE(out.hogViolation || out.guardZoneFoul || out.deliveredTouched) << c.name;
    }
}

TEST(RefereePhysics, SpinCurlsTowardsItsSide) {
    // Straight down the centre line: spin 0 ends on the +x side, spin 1 on the -x side, mirrored.
    const ShotOutcome zero = playShot(CLASSIC, EndStones{}, 0, {0.0, -29.56, 0});
    const ShotOutcome one = playShot(CLASSIC, EndStones{}, 0, {0.0, -29.56, 1});
    EXPECT_GT(zero.stones[0].at.x - TEE_X, 1.0);
    // Compares the two sideways offsets with their signs turned to match, so equal curl on
    // opposite sides passes to within a millimetre.
    EXPECT_NEAR(zero.stones[0].at.x - TEE_X, TEE_X - one.stones[0].at.x, 1e-3);
    EXPECT_NEAR(zero.stones[0].at.y, one.stones[0].at.y, 1e-3);
}

// Each case watches one stone: the delivered one, whose slot equals shotIndex, or the struck one
// in slot 4. The hog flag is checked separately, because a stone can leave play without a hog
// violation.
TEST(RefereeRules, StonesLeavePlayAtTheLines) {
    struct Case {
        const char* name;
        EndStones before;
        int shotIndex;
        Shot shot;
        int watchedSlot;
        bool watchedInPlay;
        bool hog;
    } cases[] = {
        {"too weak: short of the hog line", {}, 0, {0.0, -20.0, 0}, 0, false, true},
        {"too strong: through the back", {}, 0, {-0.99, -33.0, 0}, 0, false, false},
        {"wide: over the side line", {}, 0, {-3.0, -29.0, 0}, 0, false, false},
        {"short of the hog after touching a stone stays", withStones({{4, {TEE_X, 15.0}}}), 5,
         passThrough({TEE_X, 15.0}, 25.6, 0, CLASSIC_ICE), 5, true, false},
        {"struck stone driven through the back", withStones({{4, {TEE_X, 3.4}}}), 5,
         passThrough({TEE_X, 3.4}, 32.0, 0, CLASSIC_ICE), 4, false, false},
        {"struck stone driven over the side", withStones({{4, {0.5, 6.0}}}), 7,
         passThrough({0.5 + 0.2, 6.0}, 30.0, 0, CLASSIC_ICE), 4, false, false},
    };
    // The case at y 15.0 shows the exception to the hog line rule: the delivered stone stops
    // short, but having touched another stone it stays in play and no violation is reported. In
    // the side line case the aim is 0.2 m off the stone's centre, so that the hit drives it
    // sideways.
    for (const Case& c : cases) {
        const ShotOutcome out = playShot(CLASSIC, c.before, c.shotIndex, c.shot);
        EXPECT_EQ(out.stones[c.watchedSlot].inPlay, c.watchedInPlay) << c.name;
        EXPECT_EQ(out.hogViolation, c.hog) << c.name;
        // The struck stones are hit by shots 5 and 7, after the first four, so the guard zone rule
        // must not step in and put them back.
        EXPECT_FALSE(out.guardZoneFoul) << c.name;
    }
}

// The same takeout is thrown in all cases; what changes is who owns the guard and how many shots
// have been played. A foul needs an opponent's guard and a shot index from 0 to 3.
TEST(RefereeRules, FreeGuardZoneFoulRestoresThePosition) {
    const Point guard{TEE_X, 8.0};
    const Point houseStone{TEE_X + 1.2, TEE_Y};
    const Shot takeout = passThrough(guard, 31.0, 0, CLASSIC_ICE);
    struct Case {
        const char* name;
        int guardSlot;
        int shotIndex;
        bool foul;
    } cases[] = {
        {"opponent's guard during the first four shots", 0, 1, true},
        {"opponent's guard on the fourth shot", 2, 3, true},
        {"after the first four shots", 2, 5, false},
        {"own guard is not protected", 1, 3, false},
    };
    for (const Case& c : cases) {
        EndStones before{};
        before[c.guardSlot] = {guard, true};
        // Adds a second stone in the house, so that a restored position has more to it than the
        // guard.
        const int otherSlot = c.guardSlot == 0 ? 2 : 0;
        // A slot can be filled only if its shot came before this one. With the guard in slot 0 and
        // shot 1, slot 2 lies in the future and stays empty; with the guard in slot 2 and shot 3,
        // slot 0 gets the house stone.
        if (otherSlot < c.shotIndex) before[otherSlot] = {houseStone, true};
        const ShotOutcome out = playShot(CLASSIC, before, c.shotIndex, takeout);
        EXPECT_EQ(out.guardZoneFoul, c.foul) << c.name;
        if (c.foul) {
            for (int k = 0; k < STONES_PER_END; ++k) {
                // The delivered stone is not part of the earlier position and is checked on its
                // own below.
                if (k == c.shotIndex) continue;
                EXPECT_EQ(out.stones[k].inPlay, before[k].inPlay) << c.name << " slot " << k;
                // Exact equality on doubles is intended: after a foul the old coordinates are put
                // back as they were, not recomputed.
                EXPECT_EQ(out.stones[k].at.x, before[k].at.x) << c.name << " slot " << k;
                EXPECT_EQ(out.stones[k].at.y, before[k].at.y) << c.name << " slot " << k;
            }
            EXPECT_FALSE(out.stones[c.shotIndex].inPlay) << c.name;
        } else {
            // Without this a takeout that missed would pass as "no foul" and prove nothing about
            // the rule.
            EXPECT_FALSE(out.stones[c.guardSlot].inPlay) << c.name << ": the takeout should remove the guard";
        }
    }
}

TEST(RefereeRules, GuardsInTheHouseOrBeyondTheTeeLineAreNotProtected) {
    const EndStones stones = withStones({{0, {TEE_X, 8.0}},        // guard zone
                                         {2, {TEE_X + 0.3, 5.5}},  // in the house
                                         {4, {TEE_X + 2.1, 4.0}},  // behind the tee line, outside the house
                                         {1, {TEE_X, 9.0}}});      // the thrower's own
    // Shot 3 belongs to the odd side, so slots 0, 2 and 4 are the opponent's. Of these just slot 0
    // lies in the zone, and slot 1 is the thrower's own although it stands in front of the house.
    const auto guarded = protectedGuards(CLASSIC, stones, 3);
    EXPECT_TRUE(guarded[0]);
    EXPECT_FALSE(guarded[2]);
    EXPECT_FALSE(guarded[4]);
    EXPECT_FALSE(guarded[1]);
    // One shot later the first four are over, and slot 0 would also be the thrower's own stone.
    EXPECT_FALSE(protectedGuards(CLASSIC, stones, 4)[0]);
}

// The score is seen from the side that throws first: positive when the even slots score, negative
// when the odd ones do. A side counts its stones that lie nearer the tee than the opponent's best,
// within the scoring radius.
TEST(RefereeRules, ScoresTheStonesNearerThanTheOpponentsBest) {
    const double edge = SCORING_RADIUS;
    struct Case {
        const char* name;
        EndStones stones;
        // In the -2 case the odd stones lie 0.1 and 0.2 m from the tee and the best even stone 0.5
        // m, so two count; the third odd stone, at 1.0 m, is beyond it.
        int score;
    } cases[] = {
        {"empty house", {}, 0},
        {"one stone of the first side on the tee", withStones({{0, {TEE_X, TEE_Y}}}), 1},
        {"two of the hammer side inside the first side's best",
         withStones({{1, {TEE_X, TEE_Y + 0.1}},
                     {3, {TEE_X - 0.2, TEE_Y}},
                     {0, {TEE_X + 0.5, TEE_Y}},
                     {5, {TEE_X + 1.0, TEE_Y}}}),
         -2},
        {"just outside the scoring radius", withStones({{0, {TEE_X + edge + 0.001, TEE_Y}}}), 0},
        {"just inside it", withStones({{0, {TEE_X + edge - 0.001, TEE_Y}}}), 1},
        {"three in, the opponent outside the house",
         withStones({{0, {TEE_X, TEE_Y}}, {2, {TEE_X, 5.5}}, {4, {TEE_X - 1.5, 4.0}}, {1, {TEE_X, 8.0}}}), 3},
        {"stones out of play do not count",
         [] {
             // The stone on the tee is the nearest, so if it were still counted the score would be
             // -1 and not 1.
             EndStones s = withStones({{1, {TEE_X, TEE_Y}}, {0, {TEE_X, 5.0}}});
             s[1].inPlay = false;
             return s;
         }(),
         1},
    };
    for (const Case& c : cases) EXPECT_EQ(endScore(CLASSIC_ICE, c.stones), c.score) << c.name;
}

// Fixes the sign convention of applyMiss: a positive across moves the resting point towards +x,
// and a positive along makes the stone run further, towards smaller y.
TEST(RefereeNoise, AMissMovesTheRestingPointByThatMiss) {
    struct Case {
        const char* name;
        double across, along;
        Point expected;
    } cases[] = {
        {"across, towards +x", 0.0725, 0.0, {TEE_X + 0.0725, TEE_Y}},
        {"along, further down the sheet", 0.0, 0.29, {TEE_X, TEE_Y - 0.29}},
        {"short", 0.0, -0.29, {TEE_X, TEE_Y + 0.29}},
    };
    // Shifts are measured from where the unperturbed draw rests, not from the tee, so the small
    // aiming error of TEE_DRAW cancels out.
    const ShotOutcome base = playShot(CLASSIC, EndStones{}, 0, TEE_DRAW);
    for (const Case& c : cases) {
        const ShotOutcome out = playShot(CLASSIC, EndStones{}, 0, applyMiss(TEE_DRAW, c.across, c.along));
        const double dx = out.stones[0].at.x - base.stones[0].at.x;
        const double dy = out.stones[0].at.y - base.stones[0].at.y;
        EXPECT_NEAR(dx, c.expected.x - TEE_X, 0.02) << c.name;
        EXPECT_NEAR(dy, c.expected.y - TEE_Y, 0.02) << c.name;
    }
}

TEST(RefereeNoise, SeededAndSwitchable) {
    // With both deviations at zero the shot must come back bit for bit, which is how noise is
    // switched off.
    NoiseSettings none{0.0, 0.0};
    SeededRandom r1(5);
    const Shot exact = perturbShot(TEE_DRAW, none, r1);
    EXPECT_EQ(exact.vx, TEE_DRAW.vx);
    EXPECT_EQ(exact.vy, TEE_DRAW.vy);

    // Generators a and b share all three numbers and must agree exactly; c differs just in the
    // last, which has to be enough to give another shot.
    SeededRandom a(mixSeed(42, 3, 7)), b(mixSeed(42, 3, 7)), c(mixSeed(42, 3, 8));
    const Shot sa = perturbShot(TEE_DRAW, NoiseSettings{}, a);
    const Shot sb = perturbShot(TEE_DRAW, NoiseSettings{}, b);
    const Shot sc = perturbShot(TEE_DRAW, NoiseSettings{}, c);
    EXPECT_EQ(sa.vx, sb.vx);
    EXPECT_EQ(sa.vy, sb.vy);
    EXPECT_NE(sa.vx, sc.vx);
    // Noise acts on the velocity; the spin the player chose is left alone.
    EXPECT_EQ(sa.spin, TEE_DRAW.spin);

    // The generator's normal draws: mean 0, deviation 1.
    SeededRandom g(11);
    // With 40000 draws the mean's standard error is 1/200 = 0.005, so the 0.03 allowed below is
    // six times that. The fixed seed makes the result the same on each run.
    constexpr int N = 40000;
    double sum = 0, squares = 0;
    for (int i = 0; i < N; ++i) {
        const double x = g.gaussian();
        sum += x;
        squares += x * x;
    }
    EXPECT_NEAR(sum / N, 0.0, 0.03);
    // The root mean square stands in for the deviation, which is sound because the mean was just
    // shown to be close to zero.
    EXPECT_NEAR(std::sqrt(squares / N), 1.0, 0.03);
}

}  // namespace
}  // namespace Pebblon::Referee
