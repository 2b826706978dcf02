// The last-stone suite's own arithmetic: what an end is worth to the hammer,
// which positions count as close, and the positions file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "bench/laststone_positions.h"
#include "bench/laststone_value.h"

namespace Pebblon::LastStone {
namespace {

using Referee::EndStones;

// The hammer throws the odd slots; `hammerCounts` of its stones lie nearer
// the tee than any other, or `otherCounts` of the other side's do.
EndStones endScoredBy(int hammerCounts, int otherCounts) {
    EndStones stones{};
    for (int i = 0; i < hammerCounts; ++i) stones[2 * i + 1] = {{Referee::TEE_X + 0.3 * i, Referee::TEE_Y}, true};
    for (int i = 0; i < otherCounts; ++i) stones[2 * i] = {{Referee::TEE_X - 0.3 * i, Referee::TEE_Y + 0.01}, true};
    // A stone of each side far out of the house, so that both sides have stones in play.
    if (hammerCounts == 0) stones[15] = {{Referee::TEE_X, Referee::TEE_Y + 5.0}, true};
    if (otherCounts == 0) stones[14] = {{Referee::TEE_X + 1.0, Referee::TEE_Y + 5.0}, true};
    return stones;
}

TEST(LastStoneValue, TheGameTheEndDecidesForTheHammer) {
    struct Case {
        int trailsBy, hammerCounts, otherCounts;
        double value;
    };
    const double keepsHammer = HAMMER_EXTRA_END_WIN, losesHammer = 1.0 - HAMMER_EXTRA_END_WIN;
    const Case cases[] = {
        {0, 1, 0, 1.0}, {0, 0, 0, keepsHammer}, {0, 0, 1, 0.0},         {1, 2, 0, 1.0}, {1, 1, 0, losesHammer},
        {1, 0, 0, 0.0}, {1, 0, 2, 0.0},         {2, 2, 0, losesHammer}, {2, 3, 0, 1.0},
    };
    for (const Case& c : cases) {
        ValueSettings settings;
        settings.hammerTrailsBy = c.trailsBy;
        EXPECT_DOUBLE_EQ(outcomeValue(endScoredBy(c.hammerCounts, c.otherCounts), settings), c.value)
            << "trails by " << c.trailsBy << ", hammer counts " << c.hammerCounts << ", other counts " << c.otherCounts;
    }
}

TEST(LastStoneValue, AShotAskedTooFastIsThrownAwayWithoutNoise) {
    ValueSettings settings;
    settings.hammerTrailsBy = 0;
    const EndStones stolen = endScoredBy(0, 1);
    const Referee::Shot tooFast{0.0, -(settings.maxShotSpeed + 1.0), 0};
    const ShotValue v = noisyValue(stolen, tooFast, 8, 1, settings);
    EXPECT_DOUBLE_EQ(v.mean, 0.0);
    EXPECT_DOUBLE_EQ(v.standardError, 0.0);
}

TEST(LastStonePositions, GapsBetweenStonesInPlay) {
    EndStones stones{};
    EXPECT_GT(smallestGap(stones), 100.0);
    stones[0] = {{2.0, 5.0}, true};
    stones[3] = {{2.0 + 2 * Referee::STONE_RADIUS_M + 0.01, 5.0}, true};
    stones[6] = {{2.0, 5.0 + 2 * Referee::STONE_RADIUS_M - 0.002}, false};  // out of play: not counted
    EXPECT_NEAR(smallestGap(stones), 0.01, 1e-12);
}

TEST(LastStonePositions, TheFileRoundTripsAndRejectsAShortPosition) {
    const std::string path = ::testing::TempDir() + "laststone-positions.json";
    EndStones stones{};
    stones[2] = {{1.25, 4.5}, true};
    stones[9] = {{3.0, 6.75}, true};
    writePositions(path, {{"close-01", "close", stones}}, "test");
    std::vector<Position> read;
    std::string error;
    ASSERT_TRUE(readPositions(path, &read, &error)) << error;
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].id, "close-01");
    for (int k = 0; k < Referee::STONES_PER_END; ++k) {
        EXPECT_EQ(read[0].stones[k].inPlay, stones[k].inPlay);
        EXPECT_EQ(read[0].stones[k].at.x, stones[k].at.x);
        EXPECT_EQ(read[0].stones[k].at.y, stones[k].at.y);
    }

    std::ofstream(path) << R"({"positions": [{"id": "a", "kind": "open", "stones": [null, [1, 2]]}]})";
    read.clear();
    EXPECT_FALSE(readPositions(path, &read, &error));
    EXPECT_NE(error.find("16 slots"), std::string::npos) << error;
    std::remove(path.c_str());
}

}  // namespace
}  // namespace Pebblon::LastStone
