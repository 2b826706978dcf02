// The command line of a match.
#include <gtest/gtest.h>

#include "referee/options.h"

namespace Pebblon::Referee {
namespace {

TEST(RefereeOptions, ReadsAMatch) {
    MatchSettings s;
    bool seedGiven = false;
    std::string error;
    ASSERT_TRUE(parseMatchOptions({"--player-a", "./pebblon -g 1000", "--player-b", "builtin:greedy", "--games", "5",
                                   "--ends", "2", "--time-ms", "30000", "--seed", "99", "--shard", "2/3", "--out",
                                   "dir", "--pictures", "--sprt", "0", "5", "0.05", "0.1", "--noise-along", "0", "--html",
                                   "match.html", "--no-paths"},
                                  &s, &seedGiven, &error))
        << error;
    EXPECT_EQ(s.specA, "./pebblon -g 1000");
    EXPECT_EQ(s.specB, "builtin:greedy");
    EXPECT_EQ(s.games, 5);
    EXPECT_EQ(s.pairs, 3);
    EXPECT_EQ(s.game.ends, 2);
    EXPECT_EQ(s.game.thinkingTimeMs, 30000);
    EXPECT_TRUE(seedGiven);
    EXPECT_EQ(s.seed, 99u);
    EXPECT_EQ(s.shardIndex, 2);
    EXPECT_EQ(s.shardCount, 3);
    EXPECT_TRUE(s.pictures);
    EXPECT_EQ(s.htmlFile, "match.html");
    EXPECT_FALSE(s.game.recordPaths);
    ASSERT_TRUE(s.sprt.has_value());
    EXPECT_EQ(s.sprt->beta, 0.1);
    EXPECT_EQ(s.game.noise.alongSigma, 0.0);
    EXPECT_EQ(s.game.noise.acrossSigma, 0.0725);
    EXPECT_EQ(defaultPlayerName("./build/pebblon -g 3"), "pebblon");
    EXPECT_EQ(defaultPlayerName("builtin:draw"), "draw");
}

TEST(RefereeOptions, RejectsBadLines) {
    const std::vector<std::vector<std::string>> bad = {
        {"--player-a", "x"},
        {"--player-a", "x", "--player-b", "y", "--bogus"},
        {"--player-a", "x", "--player-b", "y", "--shard", "3/2"},
        {"--player-a", "x", "--player-b", "y", "--shard", "0/2"},
        {"--player-a", "x", "--player-b", "y", "--shard", "1x/2"},
        {"--player-a", "x", "--player-b", "y", "--shard", "/2"},
        {"--player-a", "x", "--player-b", "y", "--pictures"},
        {"--player-a", "x", "--player-b", "y", "--ends", "0"},
        {"--player-a", "x", "--player-b", "y", "--time-ms", "12x"},
        {"--player-a", "x", "--player-b", "y", "--sprt", "5", "0", "0.05", "0.05"},
        {"--player-a", "x", "--player-b", "y", "--pairs"},
        {"--player-a", "x", "--player-b", "y", "--ends", "16", "--extra-ends", "1"},
    };
    for (const auto& args : bad) {
        MatchSettings s;
        bool seedGiven = false;
        std::string error;
        EXPECT_FALSE(parseMatchOptions(args, &s, &seedGiven, &error)) << args.back();
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace Pebblon::Referee
