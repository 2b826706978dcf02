#include "search/div_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "search/random.h"

namespace Pebblon::Brumo {
namespace {

using Record = RecursiveDivChild<MoveXY, 4>;

DSFMT seededGenerator(uint32_t seed) {
    DSFMT g;
    dsfmt_init_gen_rand(&g, seed);
    return g;
}

float f(double v) { return static_cast<float>(v); }

TEST(DivRecord, ResetGivesEveryQuarterOnePseudoVisit) {
    Record r;
    r.lock.store(1);  // a caller resetting a found record holds its lock
    r.resetStats(0xABCDEFull, MoveXY::wholeSpace(1));
    EXPECT_EQ(r.key.load(), 0xABCDEFull);
    EXPECT_EQ(r.cell, MoveXY::wholeSpace(1));
    for (const auto& s : r.slot) {
        EXPECT_EQ(s.child.load(), nullptr);
        EXPECT_EQ(s.visits.load(), 1.0f);
        EXPECT_EQ(s.valueSum.load(), 0.0f);
        EXPECT_EQ(s.squareSum.load(), 0.25f);
    }
    EXPECT_EQ(r.visitTotal.load(), 4.0f);
    EXPECT_EQ(r.best.load(), 0);
    EXPECT_EQ(r.lock.load(), 0);
}

TEST(DivRecord, RecordResultDecaysThenAddsInSinglePrecision) {
    Record r;
    r.resetStats(1, MoveXY::wholeSpace(0));
    r.recordResult(2, 0.5);
    const auto& s = r.slot[2];
    EXPECT_EQ(s.visits.load(), f(double(f(1.0 * 0.995)) + 1.0));
    EXPECT_EQ(s.valueSum.load(), 0.5f);
    EXPECT_EQ(s.squareSum.load(), f(double(f(0.25 * 0.995)) + 0.25));
    EXPECT_EQ(r.visitTotal.load(), f(4.0 * 0.9987476493904754 + 1.0));
    EXPECT_NEAR(s.visits.load(), 1.995, 1e-6);
    EXPECT_NEAR(s.squareSum.load(), 0.49875, 1e-6);
    EXPECT_NEAR(r.visitTotal.load(), 4.994990597561902, 1e-6);
    EXPECT_EQ(r.best.load(), 2);  // mean 0.25 beats slot 0's mean 0
    EXPECT_EQ(r.lock.load(), 0);
    // Only the chosen quarter decays.
    for (int k : {0, 1, 3}) {
        EXPECT_EQ(r.slot[k].visits.load(), 1.0f);
        EXPECT_EQ(r.slot[k].valueSum.load(), 0.0f);
        EXPECT_EQ(r.slot[k].squareSum.load(), 0.25f);
    }

    // A second update chains the roundings: every step reads the stored floats.
    r.recordResult(2, -0.125);
    const float v1 = f(double(f(1.0 * 0.995)) + 1.0);
    EXPECT_EQ(s.visits.load(), f(double(f(double(v1) * 0.995)) + 1.0));
    EXPECT_EQ(s.valueSum.load(), f(double(f(0.5 * 0.995)) - 0.125));
    EXPECT_EQ(r.visitTotal.load(), f(double(f(4.0 * 0.9987476493904754 + 1.0)) * 0.9987476493904754 + 1.0));
}

TEST(DivRecord, LongUpdateSequencesRoundAfterEveryStep) {
    // Reference model: each step rounds to single precision before the next.
    struct Model {
        float visits = 1.0f, valueSum = 0.0f, squareSum = 0.25f;
    } m[4];
    float total = 4.0f;
    Record r;
    r.resetStats(1, MoveXY::wholeSpace(0));
    for (int i = 0; i < 300; ++i) {
        const int k = (i * 7 + i / 5) % 4;
        const double v = 0.37 * ((i * 13) % 11) - 1.9;
        r.recordResult(k, v);
        m[k].visits = f(double(f(double(m[k].visits) * 0.995)) + 1.0);
        m[k].valueSum = f(double(f(double(m[k].valueSum) * 0.995)) + v);
        m[k].squareSum = f(double(f(double(m[k].squareSum) * 0.995)) + v * v);
        total = f(double(total) * 0.9987476493904754 + 1.0);
    }
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r.slot[k].visits.load(), m[k].visits) << k;
        EXPECT_EQ(r.slot[k].valueSum.load(), m[k].valueSum) << k;
        EXPECT_EQ(r.slot[k].squareSum.load(), m[k].squareSum) << k;
    }
    EXPECT_EQ(r.visitTotal.load(), total);
}

TEST(DivRecord, BestMovesOnlyOnAStrictlyHigherMean) {
    Record r;
    r.resetStats(1, MoveXY::wholeSpace(0));
    r.recordResult(1, -0.5);
    EXPECT_EQ(r.best.load(), 0);  // -0.5/1.995 does not beat 0
    r.recordResult(2, 0.5);
    EXPECT_EQ(r.best.load(), 2);
    r.recordResult(3, 0.5);  // the same mean as slot 2: no change
    EXPECT_EQ(r.best.load(), 2);
    r.recordResult(3, 0.5);
    EXPECT_EQ(r.best.load(), 3);
    r.recordResult(3, -3.0);  // the best quarter itself falls: it keeps the name
    EXPECT_EQ(r.best.load(), 3);
}

TEST(DivRecord, DiveLargestFollowsTheBestQuarters) {
    Record root, child, grandchild;
    root.resetStats(1, MoveXY::wholeSpace(1));
    EXPECT_EQ(root.dive_largest(), MoveXY::wholeSpace(1));  // no result yet

    root.recordResult(1, 0.75);
    EXPECT_EQ(root.dive_largest(), MoveXY::wholeSpace(1).part(1));

    child.resetStats(2, root.cell.part(1));
    root.slot[1].child.store(&child);
    EXPECT_EQ(root.dive_largest(), child.cell);  // the child holds no result

    child.recordResult(3, 0.1);
    EXPECT_EQ(root.dive_largest(), child.cell.part(3));

    // A child on a quarter that is not the best one is not visited.
    grandchild.resetStats(3, child.cell.part(0));
    grandchild.recordResult(2, 1.0);
    child.slot[0].child.store(&grandchild);
    EXPECT_EQ(root.dive_largest(), child.cell.part(3));
    child.slot[3].child.store(&grandchild);
    EXPECT_EQ(root.dive_largest(), grandchild.cell.part(2));

    // Cells of level 1 or 0 are not divided further.
    Record small;
    small.resetStats(4, MoveXY::make(100, 100, 0, 1));
    small.recordResult(2, 0.5);
    EXPECT_EQ(small.dive_largest(), small.cell);
}

TEST(DivRecord, FreshRecordIsChosenByRandomLowBitsAlone) {
    std::set<int> chosen;
    for (uint32_t seed = 1; seed <= 64; ++seed) {
        DSFMT g = seededGenerator(seed);
        DSFMT twin = g;
        Record r;
        r.resetStats(1, MoveXY::wholeSpace(0));
        const int k = r.selectSubCell(&g);
        // Four words drawn, one per quarter; the highest ten low bits win,
        // the lower index on a tie.
        int expected = 0;
        uint64_t bestBits = 0;
        for (int i = 0; i < 4; ++i) {
            const uint64_t bits = nextWord(twin) & 0x3FF;
            if (i == 0 || bits > bestBits) {
                bestBits = bits;
                expected = i;
            }
        }
        EXPECT_EQ(k, expected) << seed;
        EXPECT_EQ(nextWord(g), nextWord(twin)) << seed;
        chosen.insert(k);
    }
    EXPECT_EQ(chosen.size(), 4u);
}

TEST(DivRecord, LeastVisitedQuartersComeFirst) {
    DSFMT g = seededGenerator(5);
    Record r;
    r.resetStats(1, MoveXY::wholeSpace(0));
    r.recordResult(0, 1.0);  // a good result still leaves slot 0 behind the unvisited ones
    r.recordResult(2, 1.0);
    for (int i = 0; i < 200; ++i) {
        const int k = r.selectSubCell(&g);
        ASSERT_TRUE(k == 1 || k == 3) << k;
    }
}

TEST(DivRecord, ExploredQuartersAreRankedByConfidenceBound) {
    Record r;
    r.resetStats(1, MoveXY::wholeSpace(0));
    // Bring every quarter past three visits: equal counts, different means.
    const std::array<double, 4> values = {0.1, 0.4, -0.2, 0.3};
    for (int round = 0; round < 6; ++round)
        for (int k = 0; k < 4; ++k) r.recordResult(k, values[k]);
    DSFMT g = seededGenerator(11);
    DSFMT twin = g;
    EXPECT_EQ(r.selectSubCell(&g), 1);
    EXPECT_EQ(nextWord(g), nextWord(twin));  // no random word drawn

    // Exactly equal bounds: the lowest index wins.
    Record tied;
    tied.resetStats(3, MoveXY::wholeSpace(0));
    for (int round = 0; round < 6; ++round)
        for (int k = 3; k >= 0; --k) tied.recordResult(k, 0.2);
    EXPECT_EQ(tied.selectSubCell(&g), 0);

    // With similar results, the quarter with fewer visits has the larger bonus.
    Record u;
    u.resetStats(2, MoveXY::wholeSpace(0));
    for (int round = 0; round < 12; ++round)
        for (int k = 0; k < 3; ++k) u.recordResult(k, 0.2);
    for (int round = 0; round < 5; ++round) u.recordResult(3, 0.2);
    ASSERT_GT(u.slot[3].visits.load(), 3.0f);
    EXPECT_EQ(u.selectSubCell(&g), 3);
}

}  // namespace
}  // namespace Pebblon::Brumo
