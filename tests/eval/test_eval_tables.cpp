#include "eval/eval_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace Pebblon {
namespace {

// The tables under test, built once for the suite, and the reward table the
// cases prepare.
EvalTables tables;
EndRewardTable dTmpEndReward;
const auto& dScoreProb_EASY = tables.dScoreProb_EASY;
const auto& dScoreProb = tables.dScoreProb;
const auto& dWinningPercentage = tables.dWinningPercentage;
const auto& dOpeningReward = tables.dOpeningReward;

void prepare(int shotsLeft, int endsLeft, int scoreDiff, int ownColour) {
    prepareEndReward(tables, dTmpEndReward, shotsLeft, endsLeft, scoreDiff, ownColour);
}

class EvalTablesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildEvaluationTables(tables); }
};

TEST_F(EvalTablesTest, ScoreDistributionIsNormalisedAndRebuildsIdentically) {
    double sum = 0.0;
    for (double p : dScoreProb_EASY) sum += p;
    EXPECT_NEAR(sum, 1.0, 1e-15);
    // 0.34 / 0.8548262 (the raw sum).
    EXPECT_NEAR(dScoreProb_EASY[7], 0.3977435, 1e-6);

    double before[END_SCORE_SLOTS];
    std::memcpy(before, dScoreProb_EASY, sizeof before);
    double wpBefore[MAX_ENDS_LEFT + 1][MODEL_SCORE_SLOTS];
    std::memcpy(wpBefore, dWinningPercentage, sizeof wpBefore);
    buildEvaluationTables(tables);
    EXPECT_EQ(0, std::memcmp(before, dScoreProb_EASY, sizeof before));
    EXPECT_EQ(0, std::memcmp(wpBefore, dWinningPercentage, sizeof wpBefore));
}

TEST_F(EvalTablesTest, EveryScoreRowHoldsTheModelledScores) {
    for (int e = 0; e < 10; ++e)
        for (int lead = 0; lead < MODEL_SCORE_SLOTS; ++lead)
            for (int m = 0; m < MODEL_SCORE_SLOTS; ++m)
                ASSERT_EQ(dScoreProb[e][lead][m], dScoreProb_EASY[m + 2]) << e << " " << lead << " " << m;
}

TEST_F(EvalTablesTest, WinningPercentages) {
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dWinningPercentage[0][i], 0.0) << i;
    EXPECT_EQ(dWinningPercentage[0][6], 0.2);
    for (int i = 7; i < MODEL_SCORE_SLOTS; ++i) EXPECT_EQ(dWinningPercentage[0][i], 1.0) << i;

    EXPECT_NEAR(dWinningPercentage[1][6], 0.233, 5e-4);
    EXPECT_NEAR(dWinningPercentage[1][7], 0.664, 5e-4);
    EXPECT_NEAR(dWinningPercentage[10][6], 0.431, 5e-4);

    // A bigger lead never lowers the chance, and every entry is a probability.
    for (int e = 0; e <= MAX_ENDS_LEFT; ++e) {
        for (int i = 0; i < MODEL_SCORE_SLOTS; ++i) {
            EXPECT_GE(dWinningPercentage[e][i], 0.0);
            EXPECT_LE(dWinningPercentage[e][i], 1.0);
            if (i > 0) { EXPECT_GE(dWinningPercentage[e][i], dWinningPercentage[e][i - 1]) << e << " " << i; }
        }
    }
}

TEST_F(EvalTablesTest, OpeningRewardCostsABlankAThirdOfAPoint) {
    for (int j = 0; j < END_SCORE_SLOTS; ++j) {
        const int s = j - 8;
        const double expected = s <= -1 ? s + 1.0 : s - 0.33333;
        EXPECT_EQ(dOpeningReward[0][j], expected) << j;
        EXPECT_EQ(dOpeningReward[1][j], -expected) << j;
    }
    EXPECT_EQ(dOpeningReward[0][0], -7.0);
    EXPECT_EQ(dOpeningReward[0][7], 0.0);
}

struct EndWPCase {
    int who, endsLeft, endScore, lead;
    double expected;
};

TEST_F(EvalTablesTest, EndWinningChance) {
    const double* W3 = dWinningPercentage[3];
    const EndWPCase cases[] = {
        {0, 0, 1, 0, 0.2},   // steal to tie the last end: colour 0 throws first in the extra end
        {1, 0, -1, 0, 0.2},  // hammer scores to tie: colour 1 throws first next
        {1, 0, 1, 0, 0.8},
        {0, 0, 0, 1, 1.0},
        {1, 0, 0, 1, 0.0},
        {0, 0, -2, -2, 0.0},
        {0, 3, 0, 2, W3[8]},
        {1, 3, 0, 2, 1.0 - W3[8]},
        {1, 3, -1, -2, W3[8]},
        {0, 3, -1, -2, 1.0 - W3[8]},
        // Leads beyond +-6 read the +-6 columns.
        {0, 3, 0, 9, W3[12]},
        {0, 3, 0, -9, W3[0]},
        {1, 3, -2, -8, W3[12]},
        {1, 3, -2, 8, W3[0]},
        // Ends left outside the table read its nearest row (an extra end
        // reports a negative count).
        {0, -1, 0, 0, 0.2},
        {0, 12, 0, 0, dWinningPercentage[10][6]},
    };
    for (const EndWPCase& c : cases)
        EXPECT_EQ(getEndWP(tables, c.who, c.endsLeft, c.endScore, c.lead), c.expected)
            << c.who << " " << c.endsLeft << " " << c.endScore << " " << c.lead;
}

// Weighted mean and standard deviation of a reward row under dScoreProb_EASY.
void expectNormalised(const double* row, const std::string& what) {
    double mean = 0.0, sq = 0.0;
    for (int j = 0; j < END_SCORE_SLOTS; ++j) {
        mean += dScoreProb_EASY[j] * row[j];
        sq += dScoreProb_EASY[j] * row[j] * row[j];
    }
    // The variance comes from a difference of sums, so allow some cancellation.
    EXPECT_NEAR(mean, 0.0, 1e-12) << what;
    EXPECT_NEAR(std::sqrt(sq - mean * mean), 0.5, 1e-9) << what;
}

TEST_F(EvalTablesTest, OpeningEndRewardIsTheScaledOpeningReward) {
    prepare(10, 5, 0, 0);
    EXPECT_NEAR(dTmpEndReward[0][8], -0.109, 5e-4);
    EXPECT_NEAR(dTmpEndReward[0][9], 0.450, 5e-4);
    // Row 0 is an affine image of 256 x the opening reward.
    const double slope = (dTmpEndReward[0][9] - dTmpEndReward[0][8]) / (dOpeningReward[0][9] - dOpeningReward[0][8]);
    for (int j = 0; j < END_SCORE_SLOTS; ++j) {
        EXPECT_NEAR(dTmpEndReward[0][j] - dTmpEndReward[0][8], slope * (dOpeningReward[0][j] - dOpeningReward[0][8]),
                    1e-12)
            << j;
        EXPECT_EQ(dTmpEndReward[1][j], -dTmpEndReward[0][j]) << j;
    }
    expectNormalised(dTmpEndReward[0], "opening");
}

TEST_F(EvalTablesTest, LastEndRewardFollowsTheWinningChance) {
    // Last end, tied, colour 0 throws: a steal wins (1.0), a blank goes to an
    // extra end thrown first (0.2), a hammer score loses (0.0). Scaled, the
    // gain of a steal over a blank is four times the gain of a blank over a loss.
    prepare(3, 0, 0, 0);
    const double* R = dTmpEndReward[0];
    EXPECT_NEAR((R[9] - R[8]) / (R[8] - R[7]), 4.0, 1e-12);
    for (int j = 0; j < 7; ++j) EXPECT_EQ(R[j], R[7]) << j;
    for (int j = 10; j < END_SCORE_SLOTS; ++j) EXPECT_EQ(R[j], R[9]) << j;
}

struct RewardCase {
    int shotsLeft, endsLeft, scoreDiff, ownColour;
};

TEST_F(EvalTablesTest, EveryEndRewardIsNormalisedAndAntisymmetric) {
    const RewardCase cases[] = {
        {15, 9, 0, 0}, {14, 7, 2, 1}, {9, 4, 0, 0},  {8, 3, -1, 1}, {5, 2, 3, 0},
        {4, 1, -4, 1}, {1, 0, 1, 0},  {0, 0, -1, 1}, {0, 0, 2, 1},  {6, 2, 7, 0},
    };
    for (const RewardCase& c : cases) {
        prepare(c.shotsLeft, c.endsLeft, c.scoreDiff, c.ownColour);
        expectNormalised(dTmpEndReward[0],
                         ::testing::PrintToString(std::vector<int>{c.shotsLeft, c.endsLeft, c.scoreDiff, c.ownColour}));
        for (int j = 0; j < END_SCORE_SLOTS; ++j)
            EXPECT_NEAR(dTmpEndReward[1][j], -dTmpEndReward[0][j], 1e-12)
                << c.shotsLeft << " " << c.endsLeft << " " << c.scoreDiff << " " << c.ownColour << " j " << j;
    }
}

TEST_F(EvalTablesTest, ScaledRewardsUnscaleToTheRawScaleOfEveryPosition) {
    // Uncapped positions (the side throwing first not leading): the raw
    // reward is 256 x (winning chance - 1/2) late in the game, 256 x the
    // opening reward early, for either colour.
    const RewardCase cases[] = {{3, 0, 0, 0}, {8, 3, 1, 1}, {4, 1, 4, 1}, {15, 9, 0, 0}, {14, 7, -2, 0}};
    for (const RewardCase& c : cases) {
        prepare(c.shotsLeft, c.endsLeft, c.scoreDiff, c.ownColour);
        const EndRewardScale scale = endRewardScale(tables, c.shotsLeft, c.endsLeft, c.scoreDiff, c.ownColour);
        for (int j = 0; j < END_SCORE_SLOTS; ++j) {
            const int s = j - MAX_END_SCORE;
            for (int colour = 0; colour < 2; ++colour) {
                const double raw = c.endsLeft > OPENING_ENDS_LEFT
                                       ? 256.0 * dOpeningReward[colour][j]
                                       : 256.0 * (getEndWP(tables, colour, c.endsLeft, s, c.scoreDiff + s) - 0.5);
                EXPECT_NEAR(unscaledReward(scale, colour, dTmpEndReward[colour][j]), raw, 1e-9)
                    << c.shotsLeft << " " << c.endsLeft << " " << c.scoreDiff << " " << c.ownColour << " j " << j
                    << " colour " << colour;
            }
        }
    }
}

// Scale of row 0 after normalisation, from two uncapped hammer scores of the
// opening reward (one point apart).
double openingScale() { return (dTmpEndReward[0][7] - dTmpEndReward[0][6]) / 256.0; }

TEST_F(EvalTablesTest, LeadingSideThrowingFirstHasItsStealsCapped) {
    struct Cap {
        int lead, firstCapped, cap;
    };
    const Cap caps[] = {{1, 10, 426}, {2, 9, 205}, {3, 9, 3}, {5, 9, 3}};
    for (const Cap& c : caps) {
        prepare(10, 5, c.lead, 0);
        const double* R = dTmpEndReward[0];
        const double k = openingScale();
        // Capped steals are worth the blank plus cap/256 of a one-point step.
        for (int j = c.firstCapped; j < END_SCORE_SLOTS; ++j)
            EXPECT_NEAR(R[j] - R[8], k * c.cap * (dOpeningReward[0][9] - dOpeningReward[0][8]), 1e-12)
                << "lead " << c.lead << " j " << j;
        if (c.firstCapped == 10) { EXPECT_NEAR(R[9] - R[8], k * 256.0, 1e-12); }
    }
}

TEST_F(EvalTablesTest, LeadingHammerSideHasItsScoresCappedWhileShotsRemain) {
    struct Cap {
        int lead, lastCapped;
    };
    const Cap caps[] = {{1, 4}, {2, 5}, {3, 6}, {6, 6}};
    for (const Cap& c : caps) {
        prepare(3, 5, -c.lead, 1);
        const double* R = dTmpEndReward[0];
        for (int j = 0; j <= c.lastCapped; ++j) EXPECT_EQ(R[j], R[c.lastCapped]) << "lead " << c.lead << " j " << j;
        EXPECT_NEAR(R[c.lastCapped + 1] - R[c.lastCapped], 256.0 * openingScale(), 1e-12) << c.lead;
        EXPECT_NE(R[c.lastCapped + 1], R[c.lastCapped]);
    }
    // With the last stone of the end about to be thrown nothing is capped:
    // every hammer score keeps its own value.
    prepare(0, 5, -1, 1);
    const double* R = dTmpEndReward[0];
    const double k = openingScale();
    for (int j = 1; j <= 7; ++j) EXPECT_NEAR(R[j] - R[j - 1], 256.0 * k, 1e-12) << j;
}

}  // namespace
}  // namespace Pebblon
