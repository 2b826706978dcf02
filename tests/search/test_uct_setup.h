// Shared set-up for the search-core tests: the start-up tables, seeded
// generators and noise, empty transposition tables, and positions built the
// way the move decision builds its root board.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "eval/eval_tables.h"
#include "tests/physics/classic_ice.h"
#include "physics/noise.h"
#include "physics/classic/sim_tables.h"
#include "physics/board/think_board.h"
#include "physics/board/zobrist.h"
#include "search/random.h"
#include "search/transposition.h"
#include "strategy/predicates.h"
#include "tests/search/search_test_context.h"

namespace Pebblon::SearchTests {

using Brumo::testSearch;
using Brumo::testTables;
using Brumo::testWorker;

struct Stone {
    double x;
    double y;
};

struct Header {
    int shotsLeft = 15;
    int endsLeft = 3;
    int scoreDiff = 0;
    int endPlan = 1;
    int opponentPlan = 1;
};

// A root board: stones pushed, flags = colour, guard marks as at set-up,
// keys, frontY and the end score.
inline Brumo::ThinkBoard makeBoard(const Header& h, std::initializer_list<Stone> colour0,
                                   std::initializer_list<Stone> colour1) {
    Brumo::ThinkBoard b;
    b.ice = &classicIce();
    b.clear();
    b.shotsLeft = h.shotsLeft;
    b.endsLeft = h.endsLeft;
    b.scoreDiff = h.scoreDiff;
    b.ownColour = 1 - h.shotsLeft % 2;
    b.endPlan = h.endPlan;
    b.opponentPlan = h.opponentPlan;
    for (const Stone& s : colour0) b.pushStone(0, s.x, s.y);
    for (const Stone& s : colour1) b.pushStone(1, s.x, s.y);
    if (b.count[0] + b.count[1] == 0) return b;
    double front = IN_HOUSE_LIMIT;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < b.count[c]; ++i) {
            b.flags[c][i] = c;
            front = std::min(front, b.stones[c][i].y);
        }
    b.frontY = front;
    b.rehash();
    b.countEndScore();
    return b;
}

// A reward table whose entries are all different: R[0][j] = 0.1 (j - 8) +
// 0.05 and R[1] its negation, so a colour-1 single point is worth more to
// colour 1 than a blank.
inline void fillDistinctRewards() {
    for (int j = 0; j < END_SCORE_SLOTS; ++j) {
        testSearch().dTmpEndReward[0][j] = 0.1 * (j - 8) + 0.05;
        testSearch().dTmpEndReward[1][j] = -testSearch().dTmpEndReward[0][j];
    }
}

// A shot that leaves play sideways without reaching any stone in front of
// the hog line, whatever the execution noise: nothing on the sheet changes.
inline constexpr fMoveXY<double> OUT_OF_PLAY{10.0, 0.0, 0};

class SearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { classicTables(); }
    void SetUp() override {
        seedThreadTools(testSearch().thread_tools, 20261215);
        FastSimulator::seedNoiseEngine(testSearch().thread_tools[0].shots.noise, 4242);
        testTables().resetBoardTable();
        testTables().clearMoveTable();
        fillDistinctRewards();
    }
    void TearDown() override {
        testTables().resetBoardTable();
        testTables().clearMoveTable();
    }
    ThreadTools* tools() { return &testSearch().thread_tools[0]; }
    Brumo::Worker worker() { return testWorker(); }
};

}  // namespace Pebblon::SearchTests
