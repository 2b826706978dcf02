#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "physics/sheet.h"
#include "client/text/decision_input_reader.h"
#include "physics/board/zobrist.h"
#include "search/player_board.h"
#include "tests/search/player_test_support.h"
#include "tests/search/search_test_context.h"

namespace Pebblon::Brumo {
namespace {

using PlayerTest::putStone;

DecisionInput inputAt(int shot, int end, int numEnds, int scoreBalance, int hammer0, const float stone[16][2]) {
    return {shot, end, numEnds, scoreBalance, hammer0, -1, stonesFromServerPositions(stone)};
}

TEST(PlayerBoard, HeaderFromTheMatchRecord) {
    const float noStones[16][2] = {};
    struct Case {
        int shot, end, numEnds, scoreBalance, hammer0;
        int endsLeft, shotsLeft, scoreDiff, ownColour;
    } cases[] = {
        {0, 0, 10, 0, 0, 9, 15, 0, 0},
        {1, 0, 10, 0, 0, 9, 14, 0, 1},
        {14, 9, 10, 3, 0, 0, 1, 3, 0},
        {15, 9, 10, 3, 0, 0, 0, 3, 1},
        // Side 0 holds the hammer: colour 0 of the board is side 1, two down.
        {7, 4, 10, 2, 1, 5, 8, -2, 1},
        {6, 4, 10, -3, 1, 5, 9, 3, 0},
        // An extra end is a last end, whether the server keeps the number
        // of ends or grows it to end + 1.
        {2, 10, 10, 0, 1, 0, 13, 0, 0},
        {2, 10, 11, 0, 1, 0, 13, 0, 0},
        {5, 11, 10, 0, 0, 0, 10, 0, 1},
        {5, 11, 12, 0, 0, 0, 10, 0, 1},
        // Shot numbers outside the end read as its first or last shot.
        {16, 9, 10, 0, 0, 0, 0, 0, 1},
        {-3, 0, 10, 0, 0, 9, 15, 0, 0},
        // A malformed record at the int limits is bounded, not overflowed.
        {INT_MIN, INT_MAX, INT_MIN, INT_MIN, 1, 0, 15, 1000000, 0},
        {INT_MAX, INT_MIN, INT_MAX, INT_MAX, 0, 1000000, 0, 1000000, 1},
    };
    for (const Case& c : cases) {
        ThinkBoard b;
        std::memset(static_cast<void*>(&b), 0x5a, sizeof b);  // garbage the set-up must overwrite
        setUpBoardHeader(inputAt(c.shot, c.end, c.numEnds, c.scoreBalance, c.hammer0, noStones), &b);
        EXPECT_EQ(b.endsLeft, c.endsLeft) << "shot " << c.shot;
        EXPECT_EQ(b.shotsLeft, c.shotsLeft) << "shot " << c.shot;
        EXPECT_EQ(b.scoreDiff, c.scoreDiff) << "shot " << c.shot;
        EXPECT_EQ(b.ownColour, c.ownColour) << "shot " << c.shot;
        EXPECT_EQ(b.endScore, 0);
        EXPECT_EQ(b.lastSlot, -1);
        EXPECT_EQ(b.frontY, 999.0);
        EXPECT_EQ(b.count[0] + b.count[1] + b.inHouse[0] + b.inHouse[1], 0);
        EXPECT_EQ(b.hash[0] | b.hash[HASH_LEVELS - 1], 0u);
    }
}

TEST(PlayerBoard, StonesOutOfPlayAreDropped) {
    PlayerTest::buildTablesOnce();
    float stone[16][2] = {};         // every slot at server (0, 0): out of play
    putStone(stone, 0, 0.5, 0.2);    // colour 0, in the house
    putStone(stone, 2, 2.3, -1.0);   // colour 0, beyond the side line
    putStone(stone, 4, -2.2, -1.0);  // colour 0, just inside the side line
    putStone(stone, 1, 0.1, 2.1);    // colour 1, behind the back line
    putStone(stone, 3, 0.0, -37.0);  // colour 1, short of the front limit
    putStone(stone, 5, -0.3, -3.0);  // colour 1, a guard
    ThinkBoard b;
    setUpBoardHeader(inputAt(8, 0, 10, 0, 0, stone), &b, STANDARD_RULES, &classicIce());
    EXPECT_EQ(placeReceivedStones(stonesFromServerPositions(stone), &b), 3);
    ASSERT_EQ(b.count[0], 2);
    ASSERT_EQ(b.count[1], 1);
    EXPECT_EQ(b.inHouse[0], 1);
    EXPECT_EQ(b.inHouse[1], 0);
    // Widened single-precision server coordinates, converted in double.
    EXPECT_EQ(b.stones[0][0].x, static_cast<double>(stone[0][0]) - 2.375);
    EXPECT_EQ(b.stones[0][0].y, 4.880000114440918 - static_cast<double>(stone[0][1]));
    EXPECT_NEAR(b.stones[0][1].x, -2.2, 1e-6);
    EXPECT_NEAR(b.stones[1][0].y, -3.0, 1e-6);
}

TEST(PlayerBoard, DerivedDataOfThePlacedStones) {
    PlayerTest::buildTablesOnce();
    float stone[16][2] = {};
    putStone(stone, 0, 0.3, -4.0);   // colour 0 guard
    putStone(stone, 2, 0.2, 0.4);    // colour 0 in the house
    putStone(stone, 1, -0.4, -3.0);  // colour 1 guard
    putStone(stone, 3, 0.0, 0.9);    // colour 1 in the house
    putStone(stone, 5, 2.1, 1.0);    // colour 1 outside the house, beside the tee line

    struct Case {
        int shot;
        int ownGuardFlag, opponentGuardFlag;
    } cases[] = {
        {2, FLAG_GUARD_ZONE, FLAG_GUARD_ZONE | FLAG_PROTECTED},  // colour 0 to throw
        {3, FLAG_GUARD_ZONE | FLAG_PROTECTED, FLAG_GUARD_ZONE},  // colour 1 to throw
        {4, 0, 0},                                               // the guard rule is over
    };
    for (const Case& c : cases) {
        ThinkBoard b;
        setUpBoardHeader(inputAt(c.shot, 0, 10, 0, 0, stone), &b, STANDARD_RULES, &classicIce());
        ASSERT_EQ(placeReceivedStones(stonesFromServerPositions(stone), &b), 5);
        // Slots are sorted by distance from the tee.
        EXPECT_EQ(b.flags[0][0], 0);                   // in the house
        EXPECT_EQ(b.flags[0][1], 0 | c.ownGuardFlag);  // the colour-0 guard
        EXPECT_EQ(b.flags[1][0], 1);                   // in the house
        EXPECT_EQ(b.flags[1][1], 1);                   // beside the tee line: no guard
        EXPECT_EQ(b.flags[1][2], 1 | c.opponentGuardFlag);
        EXPECT_NEAR(b.frontY, -4.0, 1e-6);
        EXPECT_EQ(b.frontY, b.stones[0][1].y);
        EXPECT_EQ(b.endScore, 1);  // colour 0 at 0.45 m beats colour 1 at 0.9 m

        ThinkBoard keys = b;
        keys.rehash();
        for (int k = 0; k < HASH_LEVELS; ++k) EXPECT_EQ(b.hash[k], keys.hash[k]) << "level " << k;
        EXPECT_NE(b.hash[0], 0u);
    }
}

TEST(PlayerBoard, EmptySheetKeepsTheSetUpState) {
    const float stone[16][2] = {};
    ThinkBoard b;
    setUpBoardHeader(inputAt(12, 0, 10, 0, 0, stone), &b);
    EXPECT_EQ(placeReceivedStones(stonesFromServerPositions(stone), &b), 0);
    EXPECT_EQ(b.frontY, 999.0);
    EXPECT_EQ(b.endScore, 0);
    for (int k = 0; k < HASH_LEVELS; ++k) EXPECT_EQ(b.hash[k], 0u);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8; ++i) EXPECT_EQ(b.flags[c][i], 0);
}

// The game's profile reaches the boards the search plays: their protection
// rule and bound, and the lines of the ice they are thrown on.
TEST(PlayerBoard, TheProfilesRuleMarksTheBoardAndItsIceDrawsTheLines) {
    SearchContext& search = testSearch();
    DecisionStones stones;
    stones.at[1] = {0.1, -4.0};   // colour 1 on the centre line
    stones.at[2] = {-0.6, -4.0};  // colour 0 off it
    stones.present[1] = stones.present[2] = true;
    struct Case {
        GameRules rules;
        int centreStoneFlag, sideGuardFlag;  // at shot 2, colour 0 to throw
        bool inPlayAt2point1;                // a stone resting at |x| 2.1
    };
    const Case cases[] = {
        {httpServerRules(ProtectionRule::CentreLine), 1 | FLAG_PROTECTED | FLAG_CENTRE_LINE, 0, false},
        {httpServerRules(ProtectionRule::EveryGuard), 1 | FLAG_GUARD_ZONE | FLAG_PROTECTED,
         FLAG_GUARD_ZONE | FLAG_PROTECTED, false},
        {GameRules{16, 5}, 1 | FLAG_GUARD_ZONE | FLAG_PROTECTED, FLAG_GUARD_ZONE, true},
    };
    for (const Case& c : cases) {
        search.playGame(GameProfile{c.rules, MotionModel::Fcv1}, Fcv1NoiseSettings{});
        EXPECT_EQ(search.boardIce().inPlayAtRest(2.1, 0.0), c.inPlayAt2point1);
        ThinkBoard b;
        setUpBoardHeader({2, 0, 10, 0, 0, -1, stones}, &b, search.rules, &search.boardIce());
        EXPECT_EQ(b.protection, c.rules.protection);
        EXPECT_EQ(b.freeGuardEndShotsLeft, 10);
        ASSERT_EQ(placeReceivedStones(stones, &b), 2);
        EXPECT_EQ(b.flags[1][0], c.centreStoneFlag);
        EXPECT_EQ(b.flags[0][0], c.sideGuardFlag);
    }
    search.playGame(CLASSIC_PROFILE, Fcv1NoiseSettings{});
}

}  // namespace
}  // namespace Pebblon::Brumo
