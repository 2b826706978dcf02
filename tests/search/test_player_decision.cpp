#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/physics/classic_ice.h"
#include "physics/aim/shot_conversion.h"
#include "search/player.h"
#include "search/player_candidates.h"
#include "search/transposition.h"
#include "tests/search/search_test_context.h"
#include "tests/search/player_test_support.h"

namespace Pebblon::Brumo {
namespace {

using PlayerTest::buildTablesOnce;
using PlayerTest::fieldAt;
using PlayerTest::putStone;

// Answers a fixed bit and counts the questions.
struct FixedBits {
    int bit = 1;
    int calls = 0;
    PlanBitSource source() {
        return [this] {
            ++calls;
            return bit;
        };
    }
};

class PlayerDecision : public ::testing::Test {
protected:
    void SetUp() override {
        buildTablesOnce();
        seedThreadTools(testSearch().thread_tools, 12345);
    }
    // Nothing one decision puts into the tables may reach the next test.
    void TearDown() override {
        testTables().clearMoveTable();
        testTables().resetBoardTable();
    }
};

TEST_F(PlayerDecision, PlansChosenAtShotOneHoldForTheEnd) {
    FixedBits bits;
    MoveDecision player(testSearch(), bits.source());
    ThinkBoard b;

    // Shot 1 of end 7 of 10 (two ends to go), side 0 throws first and leads
    // by 3: the program holds the hammer; its row is "random 8 or 6".
    bits.bit = 1;
    ClientField f = fieldAt(1, 7, 3, 0);
    player.setUpBoard(readDecisionInput(f), &b);
    EXPECT_EQ(b.endPlan, 8);
    EXPECT_EQ(b.opponentPlan, 2);
    EXPECT_EQ(bits.calls, 1);

    // Later shots of the end keep them, whatever the bits would say now.
    bits.bit = 0;
    for (int shot : {3, 7, 13}) {
        f.shot = shot;
        putStone(f.stone, shot - 1, 0.2, -0.3);
        player.setUpBoard(readDecisionInput(f), &b);
        EXPECT_EQ(b.endPlan, 8) << "shot " << shot;
        EXPECT_EQ(b.opponentPlan, 2) << "shot " << shot;
    }
    EXPECT_EQ(bits.calls, 1);

    // The first shot of the next end chooses again: side 1 scored one, so it
    // throws first now; the program (side 1, colour 0) is down by 2.
    f = fieldAt(0, 8, 2, 1);
    player.setUpBoard(readDecisionInput(f), &b);
    EXPECT_EQ(b.scoreDiff, -2);
    EXPECT_EQ(b.endPlan, 3);       // first, one end to go after this, D <= -1
    EXPECT_EQ(b.opponentPlan, 7);  // hammer, D = -2
}

TEST_F(PlayerDecision, AnExtraEndIsPlannedAsTheLastEndUnderEitherConvention) {
    for (int numEnds : {10, 11}) {
        FixedBits bits;
        MoveDecision player(testSearch(), bits.source());
        ThinkBoard b;
        // Shot 1 of the first extra end of a ten-end game, tied: the program
        // holds the hammer and plays to score two; the other side to steal.
        ClientField f = fieldAt(1, 10, 0, 0);
        f.numEnds = numEnds;
        player.setUpBoard(readDecisionInput(f), &b);
        EXPECT_EQ(b.endsLeft, 0) << numEnds;
        EXPECT_EQ(b.endPlan, Plan::SCORE_2_AGG) << numEnds;
        EXPECT_EQ(b.opponentPlan, Plan::STEAL_AGG) << numEnds;
        EXPECT_EQ(bits.calls, 0) << "the last end's rows leave nothing to chance";
    }
}

TEST_F(PlayerDecision, TheContextsRulesDecideWhetherShotFourMayTakeOutAGuard) {
    // The program throws first (side 0, colour 0); at shot 4 the opponent's
    // only stone is a centre guard, thrown at shot 1.
    // The shared test context gets its rules back however the test ends.
    struct RestoreRules {
        GameRules saved = testSearch().rules;
        ~RestoreRules() { testSearch().rules = saved; }
    } restore;
    for (const int protectedStones : {4, 5}) {
        SCOPED_TRACE(testing::Message() << protectedStones << " protected stones");
        testSearch().rules = GameRules{16, protectedStones};
        FixedBits bits;
        MoveDecision player(testSearch(), bits.source());
        ThinkBoard b;
        ClientField f = fieldAt(0, 2, 0, 0);
        player.setUpBoard(readDecisionInput(f), &b);  // the end's plans
        f.shot = 4;
        putStone(f.stone, 1, 0.05, -4.0);
        player.setUpBoard(readDecisionInput(f), &b);
        ASSERT_EQ(b.mover(), 0);
        ASSERT_EQ(b.count[1], 1);
        const bool guardProtected = protectedStones == 5;
        EXPECT_EQ((b.flags[1][0] & FLAG_PROTECTED) != 0, guardProtected);

        KillerMove codes[ROOT_CANDIDATE_CAPACITY]{};
        const int n = pushKillerRoot(codes, b);
        ASSERT_GT(n, 0);
        int takeouts = 0;
        for (int i = 0; i < n; ++i)
            if (codes[i].kind() == Kind::Hit_And_Stay_R || codes[i].kind() == Kind::Hit_And_Stay_L) ++takeouts;
        EXPECT_EQ(takeouts == 0, guardProtected);
    }
}

TEST_F(PlayerDecision, TooShortAClockAimsAtTheFirstCandidateWithoutSearch) {
    struct Case {
        int end, numEnds;
        int64_t timeLeftMs;
    };
    // Shot 12, two shots of the program to go: 531 ms, less 500 ms for this
    // reply and 30 ms for the next, leave too little to search with.
    const Case cases[] = {{9, 10, 531}, {9, 10, 100}, {9, 10, 1}, {10, 10, 100}, {10, 11, 100}, {1, 1, 0}};
    for (const Case& c : cases) {
        FixedBits bits;
        MoveDecision player(testSearch(), bits.source());
        // The opponent has stones in the house: several candidates to search.
        ClientField f = fieldAt(12, c.end, -1, 1);
        f.numEnds = c.numEnds;
        f.timeLeft[0] = c.timeLeftMs;
        putStone(f.stone, 0, 0.3, -3.5);
        putStone(f.stone, 1, -0.2, 0.4);
        putStone(f.stone, 3, 0.1, -0.2);
        MoveXY result{};
        const int status = player.decide(readDecisionInput(f), &result);
        EXPECT_EQ(status, 0) << c.timeLeftMs << " ms";
        EXPECT_EQ(player.root().childCount, 0) << "no search was prepared";
        EXPECT_FALSE(player.lastReport().searched);
        // The first candidate, a freeze, aimed at the middle of its range.
        KillerMove codes[ROOT_CANDIDATE_CAPACITY]{};
        ASSERT_GT(pushKillerRoot(codes, player.board()), 1);
        ASSERT_EQ(codes[0].kind(), Kind::FREEZE_OPS1_R);
        fRMoveXY<double> freeze{};
        ASSERT_TRUE(rootCandidateShot(player.board(), codes[0], &freeze));
        EXPECT_EQ(result, MoveXY::fromShotIndices({freeze.vx, freeze.vy, freeze.spin})) << c.timeLeftMs << " ms";
    }
}

TEST_F(PlayerDecision, TooShortAClockWithNoCandidateDrawsToTheTee) {
    FixedBits bits;
    MoveDecision player(testSearch(), bits.source());
    // Shot 4 without a plan offers no candidate (as in the fall-back above).
    ClientField f = fieldAt(4, 2, 0, 0);
    f.timeLeft[0] = 50;
    putStone(f.stone, 0, 0.0, -4.0);
    MoveXY result{};
    EXPECT_EQ(player.decide(readDecisionInput(f), &result), 0);
    EXPECT_EQ(result, fallbackTeeDraw(classicIce()));
}

TEST_F(PlayerDecision, LoneEarlyCandidateIsPlayedAtOnce) {
    FixedBits bits;
    MoveDecision player(testSearch(), bits.source());
    // Last end, the program throws first four points up: PREVENT_MULTI,
    // which on a sheet without opponent stones proposes PASS alone.
    const ClientField f = fieldAt(0, 9, 4, 0);
    MoveXY result{0x123456789ULL};
    EXPECT_EQ(player.decide(readDecisionInput(f), &result), 1);
    EXPECT_EQ(player.board().endPlan, 5);
    EXPECT_EQ(result, MoveXY::make(0, 0, 0, 0));  // the lowest corner: thrown away
    EXPECT_EQ(player.root().childCount, 0) << "no search was prepared";
    EXPECT_EQ(player.lastReport().endPlan, std::optional<int>(Plan::PREVENT_MULTI));
    EXPECT_FALSE(player.lastReport().searched);
}

TEST_F(PlayerDecision, MarkedLateCandidateIsPlayedAtOnce) {
    FixedBits bits;
    MoveDecision player(testSearch(), bits.source());
    // Last stone of a tied last end on an empty sheet: a draw to the tee.
    const ClientField f = fieldAt(15, 9, 0, 0);
    MoveXY result{};
    EXPECT_EQ(player.decide(readDecisionInput(f), &result), 1);
    fMoveXY<double> tee{0.0, 0.0, 0};
    FastSimulator::FXYtoFMV(fPosXY<double>{0.0, 0.0}, &tee, classicIce());
    EXPECT_EQ(result, MoveXY::fromShotIndices(tee));
    float vx, vy;
    int spin;
    result.replyValues(&vx, &vy, &spin);
    EXPECT_NEAR(vx, -0.99, 0.05);
    EXPECT_NEAR(vy, -29.6, 0.1);
    EXPECT_EQ(spin, 0);
    EXPECT_FALSE(player.lastReport().endPlan) << "the second half of an end has no plan";
    EXPECT_FALSE(player.lastReport().searched);
}

TEST_F(PlayerDecision, NoPlanYetFallsBackToTheTeeDraw) {
    FixedBits bits;
    MoveDecision player(testSearch(), bits.source());
    // A player whose first request comes at shot 4 has chosen no plan, so
    // the first half of the end offers no candidate: nothing to search.
    ClientField f = fieldAt(4, 2, 0, 0);
    putStone(f.stone, 0, 0.0, -4.0);
    MoveXY result{};
    EXPECT_EQ(player.decide(readDecisionInput(f), &result), 0);
    EXPECT_EQ(player.board().endPlan, 0);
    EXPECT_EQ(player.root().childCount, 0);
    EXPECT_EQ(result, fallbackTeeDraw(classicIce()));
    EXPECT_EQ(bits.calls, 0);
}

TEST_F(PlayerDecision, ShortRealSearch) {
    FixedBits bits;
    SearchSettings settings;
    settings.fixedBudgetMs = 200;
    MoveDecision player(testSearch(), bits.source(), settings);
    // Shot 12 of the fifth end: the opponent has three stones in the house,
    // so hits and freezes on its two nearest go on the root beside the grid.
    ClientField f = fieldAt(12, 4, -1, 1);
    f.timeLeft[0] = 300000;
    putStone(f.stone, 0, 0.3, -3.5);
    putStone(f.stone, 1, -0.2, 0.4);
    putStone(f.stone, 2, 0.6, 0.9);
    putStone(f.stone, 3, 0.1, -0.2);
    putStone(f.stone, 5, -1.0, 1.1);
    putStone(f.stone, 7, 1.5, -5.0);

    MoveXY result{};
    const int status = player.decide(readDecisionInput(f), &result);
    // A worker late past the budget may record one more playout after the
    // reply; once joined, the root holds every playout.
    player.finishSearch();

    EXPECT_EQ(status, 0);
    EXPECT_EQ(player.lastBudgetMs(), 200u);
    const RootNode<MoveXY>& root = player.root();
    EXPECT_EQ(root.childCount, 16 + 8);
    const uint32_t playouts = root.playouts.load();
    EXPECT_GT(playouts, 0u);
    EXPECT_EQ(root.stop.load(), 1);

    EXPECT_EQ(result.level(), 0);
    EXPECT_LE(result.vxIndex(), 32768);
    EXPECT_LE(result.vyIndex(), 32768);
    EXPECT_EQ(result.word >> 33 & 0x7FFF, 0u) << "unused bits stay zero";

    // Late in the end no plan steers the candidates.
    const DecisionReport& report = player.lastReport();
    EXPECT_FALSE(report.endPlan);
    ASSERT_TRUE(report.searched);
    EXPECT_GE(report.searched->bestKind, 0);
    EXPECT_LT(report.searched->bestKind, KILLER_KIND_COUNT);
    // The report counts the playouts recorded when the reply was chosen.
    const uint32_t reported = report.searched->playouts;
    EXPECT_GT(reported, 0u);
    EXPECT_LE(reported, playouts);
    EXPECT_GE(reported + WORKER_COUNT, playouts) << "each late worker adds at most its last playout";
}

TEST_F(PlayerDecision, EmptySheetLateSearchesTheGridOnly) {
    FixedBits bits;
    SearchSettings settings;
    settings.workers = 2;
    MoveDecision player(testSearch(), bits.source(), settings);
    // Shot 13, level game, three ends to go after this one: no candidate.
    // 26 shots of this player remain: 1770 ms of clock, less 500 ms for this
    // reply and 30 ms for each later one, give 20 ms.
    ClientField f = fieldAt(13, 6, 0, 0);
    f.timeLeft[0] = 1770;
    DSFMT peek = testSearch().thread_tools[0].dsfmt;
    const int spin = static_cast<int>(nextWord(peek) & 1);
    MoveXY result{};
    EXPECT_EQ(player.decide(readDecisionInput(f), &result), 0);
    EXPECT_EQ(player.root().timeLimitMs, 20u);
    ASSERT_EQ(player.root().childCount, 4);
    for (int m = 0; m < 4; ++m) EXPECT_EQ(player.root().cells[m].cell, MoveXY::wholeSpace(spin).part(m));
    EXPECT_EQ(result.spin(), spin);
    ASSERT_TRUE(player.lastReport().searched);
    EXPECT_EQ(player.lastReport().searched->bestKind, Kind::PASS);
}

}  // namespace
}  // namespace Pebblon::Brumo
