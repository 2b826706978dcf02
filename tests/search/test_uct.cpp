// do_uct: scoring, cut-offs, bias and the use of the position table.
#include <gtest/gtest.h>

#include <cmath>

#include "search/uct.h"
#include "test_uct_setup.h"

namespace Pebblon::SearchTests {
namespace {

using Brumo::do_uct;
using Brumo::ThinkBoard;

double R(int c, int i) { return testSearch().dTmpEndReward[c][i]; }

class UctTest : public SearchTest {};

TEST_F(UctTest, LastStoneIsScoredFromTheStones) {
    // Colour 1 lies shot at r 0.5, colour 0 at 0.9: colour 1 scores one.
    ThinkBoard b = makeBoard({.shotsLeft = 0}, {{0.0, -0.9}}, {{0.3, 0.4}});
    b.endScore = 5;  // stale on purpose: the stones decide
    const double v = do_uct<ThinkBoard, fMoveXY<double>>(b, OUT_OF_PLAY, 3, 1024, testWorker());
    EXPECT_EQ(v, R(1, 7));
}

struct CutOffCase {
    const char* name;
    Header header;
    std::initializer_list<Stone> colour0;
    std::initializer_list<Stone> colour1;
    bool blankBeatsSingle;  // R[1][8] > R[1][7]
    int treeLevels;
    double (*expected)();
};

// Shots left after the thrown one is header.shotsLeft - 1 in every case.
const CutOffCase CUT_OFFS[] = {
    // Colour 0 leads by 3, T = 1, count[1] = 0: (1 + 2) / 2 = 1 < 3; colour 1 threw.
    {"LastEndWin",
     {.shotsLeft = 2, .endsLeft = 0, .scoreDiff = 3},
     {},
     {},
     false,
     3,
     [] { return -0.004 * 2 - R(0, 16); }},
    // Colour 0 trails by 3 with T = 2: it has one throw left, no stone: loss.
    {"LastEndLoss",
     {.shotsLeft = 3, .endsLeft = 0, .scoreDiff = -3},
     {},
     {},
     false,
     3,
     [] { return -0.004 * 3 - R(1, 0); }},
    // Hammer stone left, level game, colour 1 already lying one: loss.
    {"LastStoneLoss",
     {.shotsLeft = 1, .endsLeft = 0, .scoreDiff = 0},
     {},
     {{0.0, 0.5}},
     false,
     3,
     [] { return -0.004 - R(1, 0); }},
    // Colour 0 leads by 3 and colour 1 has one stone: one more cannot tie.
    // (A node-level call, so the root's bias stays out of the value.)
    {"LastStoneWin",
     {.shotsLeft = 1, .endsLeft = 0, .scoreDiff = 3},
     {},
     {{0.0, 0.5}},
     false,
     2,
     [] { return R(0, 16) + 0.004; }},
    // Early end, empty house: a blank whatever a single point is worth.
    {"EarlyEndBlank", {.shotsLeft = 1, .endsLeft = 5, .scoreDiff = -1}, {}, {}, false, 3, [] { return R(0, 8); }},
    // Late end, empty house: colour 1 takes a single point unless a blank pays more.
    {"LateEndSingle", {.shotsLeft = 1, .endsLeft = 2, .scoreDiff = -1}, {}, {}, false, 3, [] { return R(0, 7); }},
    {"LateEndBlank", {.shotsLeft = 1, .endsLeft = 2, .scoreDiff = -1}, {}, {}, true, 3, [] { return R(0, 8); }},
    // Colour 1 lies two, no colour-0 stone in the house: it adds one more.
    {"HammerAddsOne",
     {.shotsLeft = 1, .endsLeft = 2, .scoreDiff = -1},
     {{0.0, -4.0}},
     {{0.0, 0.4}, {0.5, 0.5}},
     false,
     0,
     [] { return R(0, 5); }},
};

class UctCutOffTest : public UctTest, public ::testing::WithParamInterface<CutOffCase> {};

TEST_P(UctCutOffTest, ValueIsKnownWithoutPlayingOn) {
    const CutOffCase& c = GetParam();
    if (c.blankBeatsSingle) std::swap(testSearch().dTmpEndReward[1][7], testSearch().dTmpEndReward[1][8]);
    ThinkBoard b = makeBoard(c.header, c.colour0, c.colour1);
    const double v = do_uct<ThinkBoard, fMoveXY<double>>(b, OUT_OF_PLAY, c.treeLevels, 1023, testWorker());
    EXPECT_NEAR(v, c.expected(), 1e-12);
    // Nothing else was thrown and no node was made.
    EXPECT_EQ(b.shotsLeft, c.header.shotsLeft - 1);
    EXPECT_EQ(testTables().boardTableUsed(), 16u);
}

INSTANTIATE_TEST_SUITE_P(CutOffs, UctCutOffTest, ::testing::ValuesIn(CUT_OFFS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UctTest, BiasPenalisesColourZerosStonesWhenItLeads) {
    // Colour 0 leads and throws with T = 5: colour 1 has two stones in the
    // house and three in play, colour 0 one.
    ThinkBoard b = makeBoard({.shotsLeft = 5, .endsLeft = 0, .scoreDiff = 7}, {{-1.0, -4.0}},
                             {{0.2, 0.3}, {-0.5, 0.8}, {1.0, -3.0}});
    EXPECT_NEAR(Brumo::stoneBias(b, 5, 3), -0.53, 1e-12);
    // The bias is live only for the root form, for colour 0's shots, and when
    // colour 0 leads or is level early in the game.
    EXPECT_EQ(Brumo::stoneBias(b, 5, 2), 0.0);
    EXPECT_EQ(Brumo::stoneBias(b, 4, 3), 0.0);
    EXPECT_NEAR(Brumo::stoneBias(b, 1, 3), 0.06 - 0.5, 1e-12);
    ThinkBoard level = b;
    level.scoreDiff = 0;
    EXPECT_EQ(Brumo::stoneBias(level, 5, 3), 0.0);
    level.endsLeft = 5;
    EXPECT_NEAR(Brumo::stoneBias(level, 5, 3), -0.53, 1e-12);

    // The bias rides on the value: here a last-end win cut-off with T = 4,
    // since 7 > (4 + 2) / 2 + 3.
    const double v = do_uct<ThinkBoard, fMoveXY<double>>(b, OUT_OF_PLAY, 3, 1024, testWorker());
    EXPECT_NEAR(v, -0.53 + R(0, 16) + 0.004 * 5, 1e-12);
}

TEST_F(UctTest, EmptySheetUsesTheReservedNode) {
    ThinkBoard b = makeBoard({.shotsLeft = 15, .endsLeft = 3}, {}, {});
    const double v = do_uct<ThinkBoard, fMoveXY<double>>(b, OUT_OF_PLAY, 3, 1024, testWorker());
    // After the first stone left play, colour 1 moved at the node for 14.
    const Brumo::RecursiveNode& node = testTables().bdTT[14];
    EXPECT_EQ(node.visitTotal, 1.0);
    const Brumo::KillerChild& played = node.children[0].visits == 1.0f ? node.children[0] : node.children[1];
    EXPECT_EQ(played.visits, 1.0f);
    EXPECT_EQ(node.children[0].visits + node.children[1].visits, 1.0f);
    // The node's value is colour 1's; the shot was colour 0's.
    EXPECT_NEAR(v, -static_cast<double>(played.valueSum), 1e-6);
    EXPECT_EQ(b.shotsLeft, 0);
}

TEST_F(UctTest, WithoutTreeLevelsThePolicyPlaysTheEndAlone) {
    for (int seed = 1; seed <= 3; ++seed) {
        FastSimulator::seedNoiseEngine(testSearch().thread_tools[0].shots.noise, seed);
        ThinkBoard b = makeBoard({.shotsLeft = 9, .endsLeft = 3}, {{0.3, -3.0}}, {{0.2, 0.5}});
        const double v = do_uct<ThinkBoard, fMoveXY<double>>(b, OUT_OF_PLAY, 0, 1023, testWorker());
        EXPECT_EQ(b.shotsLeft, 0);
        bool onTheScale = false;
        for (int i = 0; i < END_SCORE_SLOTS; ++i) onTheScale |= std::abs(v - R(0, i)) < 1e-12;
        EXPECT_TRUE(onTheScale) << v;
    }
    EXPECT_EQ(testTables().boardTableUsed(), 16u);
    for (uint32_t e = 0; e < Brumo::RESERVED_BOARD_ENTRIES; ++e) EXPECT_EQ(testTables().bdTT[e].visitTotal, 0.0);
}

TEST_F(UctTest, RootFormCreatesNodesDownTheTree) {
    ThinkBoard b = makeBoard({.shotsLeft = 9, .endsLeft = 3}, {{0.3, -3.0}}, {{0.2, 0.5}});
    const MoveXY draw = MoveXY::make(16384, 7000, 0, 0);
    const double v = do_uct<ThinkBoard, MoveXY>(b, draw, 3, 1024, testWorker());
    EXPECT_TRUE(std::isfinite(v));
    // The first node is claimed under the coarsest key that is free.
    EXPECT_GT(testTables().boardTableUsed(), 16u);
    EXPECT_LE(testTables().boardTableUsed(), 16u + 3u);
}

}  // namespace
}  // namespace Pebblon::SearchTests
