// Match statistics against hand-checked figures.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "referee/match/match_summary.h"
#include "referee/match/statistics.h"

namespace Pebblon::Referee {
namespace {

TEST(RefereeStatistics, EloAndItsInterval) {
    EXPECT_DOUBLE_EQ(eloFromScore(0.5), 0.0);
    EXPECT_NEAR(eloFromScore(0.75), 190.848501887865, 1e-9);  // 400 log10(3)
    EXPECT_NEAR(eloFromScore(0.25), -190.848501887865, 1e-9);
    EXPECT_TRUE(std::isinf(eloFromScore(1.0)));

    // 40 wins, 30 losses, 30 draws: score 0.55.
    const EloEstimate e = eloEstimate({40, 30, 30});
    EXPECT_NEAR(e.elo, 34.8600703, 1e-6);
    EXPECT_NEAR(e.margin, 57.6761704, 1e-6);
    const EloEstimate even = eloEstimate({10, 10, 0});
    EXPECT_DOUBLE_EQ(even.elo, 0.0);
    EXPECT_GT(even.margin, 0.0);
}

TEST(RefereeStatistics, LikelihoodOfSuperiority) {
    EXPECT_NEAR(likelihoodOfSuperiority({40, 30, 30}), 0.884001138, 1e-8);
    EXPECT_DOUBLE_EQ(likelihoodOfSuperiority({5, 5, 100}), 0.5);
    EXPECT_DOUBLE_EQ(likelihoodOfSuperiority({0, 0, 7}), 0.5);
    EXPECT_NEAR(likelihoodOfSuperiority({30, 40, 30}), 1.0 - 0.884001138, 1e-8);
}

TEST(RefereeStatistics, LogLikelihoodRatioOfPairs) {
    // Hand-checked by the maximum-likelihood fit; the quadratic approximation gives -0.56.
    EXPECT_NEAR(llrNormalizedElo({13, 37, 50, 25, 3}, 0.0, 4.0), -0.549, 0.005);
    // The mirrored sample favours A: evidence for the better hypothesis.
    EXPECT_GT(llrNormalizedElo({3, 25, 50, 37, 13}, 0.0, 4.0), 0.5);
    EXPECT_DOUBLE_EQ(llrNormalizedElo({0, 0, 0, 0, 0}, 0.0, 4.0), 0.0);
    // A tiny one-sided sample must not swing to the wrong side.
    EXPECT_GT(llrNormalizedElo({0, 0, 1, 0, 1}, 0.0, 4.0), 0.0);
    const SprtBounds b = sprtBounds(0.05, 0.05);
    EXPECT_NEAR(b.lower, -2.944438979, 1e-8);
    EXPECT_NEAR(b.upper, 2.944438979, 1e-8);
}

TEST(RefereeStatistics, SummaryCountsPairsAndFailures) {
    MatchSummary s("A", "B");
    s.addGame(0, 1.0, "", false, true);
    s.addGame(0, 0.5);
    s.addGame(1, 0.0, "time", true, true);
    s.addGame(1, 0.0);
    s.addGame(2, 1.0, "crash", false, true);  // a pair not finished: no pentanomial count
    EXPECT_EQ(s.tally().wins, 2);
    EXPECT_EQ(s.tally().losses, 2);
    EXPECT_EQ(s.tally().draws, 1);
    EXPECT_EQ(s.pentanomial(), (Pentanomial{1, 0, 0, 1, 0}));
    EXPECT_EQ(s.progressLine(), "Score of A vs B: 2 - 2 - 1  [0.500] 5");
    std::ostringstream table;
    s.printTable(table, std::nullopt);
    EXPECT_NE(table.str().find("A: time 1; B: crash 1"), std::string::npos) << table.str();
    // Split by who held the hammer in the first end, as chess splits by colour.
    EXPECT_NE(table.str().find("A with the first end's hammer: 2 - 1 - 0  [0.667] 3; without: 0 - 1 - 1  [0.250] 2"),
              std::string::npos)
        << table.str();
}

}  // namespace
}  // namespace Pebblon::Referee
