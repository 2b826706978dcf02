// The made-up touching-pair shots: each position holds a pair in contact and
// no overlap, a seed reproduces the shots, and on the newer servers' ice the
// player's model keeps the same stones in play as the referee on nearly all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "bench/fidelity_compare.h"
#include "bench/fidelity_pairs.h"
#include "bench/tests/same_shot.h"

namespace Pebblon::Fidelity {
namespace {

using Referee::PhysicsModel;

constexpr PhysicsModel PHYSICS[] = {PhysicsModel::Classic, PhysicsModel::Fcv1};

// Surface gaps of every two stones in play before the shot.
std::vector<double> gaps(const RecordedShot& shot) {
    std::vector<double> out;
    for (int a = 0; a < Referee::STONES_PER_END; ++a)
        for (int b = a + 1; b < Referee::STONES_PER_END; ++b)
            if (shot.before[a].inPlay && shot.before[b].inPlay)
                out.push_back(
                    std::hypot(shot.before[a].at.x - shot.before[b].at.x, shot.before[a].at.y - shot.before[b].at.y) -
                    2.0 * Referee::STONE_RADIUS_M);
    return out;
}

TEST(TouchingPairShots, HoldAPairInContactNoOverlapAndBothColours) {
    for (const PhysicsModel physics : PHYSICS) {
        SCOPED_TRACE(Referee::physicsName(physics));
        Referee::SeededRandom random(11);
        bool sameColourPair = false, mixedPair = false;
        for (int i = 0; i < 60; ++i) {
            const RecordedShot shot = touchingPairShot(physics, random);
            ASSERT_FALSE(shot.before[shot.slot].inPlay) << "the thrown stone's slot is free";
            int stones = 0, firstSlot = -1, colours[2] = {};
            for (int k = 0; k < Referee::STONES_PER_END; ++k)
                if (shot.before[k].inPlay) {
                    ASSERT_LT(k, shot.slot) << "only stones thrown before it are in play";
                    ASSERT_FALSE(Referee::beyondBackOrSide(shot.before[k].at));
                    ++stones;
                    ++colours[k % 2];
                    if (firstSlot < 0) firstSlot = k;
                }
            ASSERT_GE(stones, 2);
            ASSERT_LE(stones, 2 + PAIR_OTHER_STONES_MAX);
            int touching = 0;
            for (const double gap : gaps(shot)) {
                ASSERT_GE(gap, 0.0) << "case " << i << " overlaps";
                if (gap <= PAIR_GAP_MAX) ++touching;
            }
            EXPECT_GE(touching, 1) << "case " << i;
            if (stones == 2) (colours[0] == 2 || colours[1] == 2 ? sameColourPair : mixedPair) = true;
            EXPECT_GT(std::hypot(shot.thrown.vx, shot.thrown.vy), 0.0);
        }
        EXPECT_TRUE(sameColourPair);
        EXPECT_TRUE(mixedPair);
    }
}

TEST(TouchingPairShots, TheSeedReproducesTheShots) {
    const std::vector<RecordedShot> a = touchingPairShots(20, PhysicsModel::Fcv1, 5);
    const std::vector<RecordedShot> b = touchingPairShots(20, PhysicsModel::Fcv1, 5);
    const std::vector<RecordedShot> other = touchingPairShots(20, PhysicsModel::Fcv1, 6);
    ASSERT_EQ(a.size(), 20u);
    bool differs = false;
    for (size_t i = 0; i < a.size(); ++i) {
        expectSameShot(a[i], b[i]);
        differs = differs || a[i].thrown.vx != other[i].thrown.vx || a[i].slot != other[i].slot;
    }
    EXPECT_TRUE(differs) << "another seed gives other shots";
}

// A small seeded set, and the least share of its touching-pair shots that
// must keep the same stones in play (see the test below for the measurement).
constexpr int SHOTS = 60;
constexpr int SAME_STONES_PERCENT = 90;

TEST(TouchingPairShots, MostMoveThePairAndTheFcv1ModelKeepsTheSameStonesInPlay) {
    const std::vector<RecordedShot> shots = touchingPairShots(SHOTS, PhysicsModel::Fcv1, 3);
    int movedPair = 0, sameStones = 0;
    for (const RecordedShot& shot : shots) {
        const ShotComparison c = compareShot(shot, PhysicsModel::Fcv1, MotionModel::Fcv1);
        if (!c.inClass[TOUCHING_PAIR]) continue;
        ++movedPair;
        if (c.sameStonesInPlay) ++sameStones;
    }
    std::printf("%d of %d cases moved a stone of the pair; the fcv1 model kept the same stones in %d of those\n",
                movedPair, SHOTS, sameStones);
    EXPECT_GE(3 * movedPair, 2 * SHOTS) << movedPair << " of " << SHOTS << " moved a stone of the pair";
    EXPECT_GE(100 * sameStones, SAME_STONES_PERCENT * movedPair) << sameStones << " of " << movedPair;
}

}  // namespace
}  // namespace Pebblon::Fidelity
