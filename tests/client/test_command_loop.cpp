// The command loop end to end through real sockets, with a stand-in engine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/text/command_loop.h"
#include "client/game_limit.h"
#include "loop_harness.h"

namespace Pebblon {
namespace {

using Testing::afterNewGame;
using Testing::msg;
using Testing::runLoop;

using Events = std::vector<std::string>;

// Compares the whole record byte by byte, so a change to a field the test does not name is caught
// as well.
bool sameRecord(const ClientField& a, const ClientField& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(CommandLoop, LowerCaseIsReadyIsAnsweredBySevenBytesAfterATableReset) {
    const auto run = runLoop({msg("isready")});
    EXPECT_EQ(run.result, LOOP_FINISHED);  // the input ended
    ASSERT_EQ(run.replies.size(), 1u);
    EXPECT_EQ(run.replies[0], std::string("READYOK"));
    // Seven bytes are the letters alone: the reply carries no terminating NUL, unlike the messages
    // that msg builds for the input.
    EXPECT_EQ(run.replies[0].size(), 7u);
    EXPECT_EQ(run.engine.events, (Events{"reset"}));
}

TEST(CommandLoop, ThreeMessagesOfOneReadAreHandledInOrder) {
    std::string position = "POSITION";
    // The values run from 0.5 to 8.25 in steps of a quarter, which both the six printed decimals
    // and a float hold exactly, so the checks below can use equality. Stone k takes values 2k and
    // 2k + 1: stone 3 gets 2.0 and 2.25.
    for (int i = 0; i < 32; ++i) position += " " + std::to_string(0.25 * i + 0.5);
    const auto run = runLoop({msg("SETSTATE 3 1 10") + msg(position) + msg("GO 120000 120000")}, afterNewGame());

    ASSERT_EQ(run.engine.fieldsAtGo.size(), 1u);
    const ClientField& seen = run.engine.fieldsAtGo[0];
    EXPECT_EQ(seen.shot, 3);
    EXPECT_EQ(seen.end, 1);
    EXPECT_EQ(seen.numEnds, 10);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(seen.stone[k][0], static_cast<float>(0.25 * (2 * k) + 0.5)) << k;
        EXPECT_EQ(seen.stone[k][1], static_cast<float>(0.25 * (2 * k + 1) + 0.5)) << k;
    }
    EXPECT_EQ(seen.timeLeft[0], 120000);
    EXPECT_EQ(seen.timeLeft[1], 120000);
    EXPECT_EQ(seen.mySide, 1);  // first GO of the game on an odd shot
    // Side 1 has the hammer in the record that afterNewGame builds, so the side found from the odd
    // shot also gives myHammer.
    EXPECT_EQ(seen.myHammer, 1);
    ASSERT_EQ(run.replies.size(), 1u);
    // The harness hands back the move word 0 by default, so both speeds are those of index 0.
    EXPECT_EQ(run.replies[0], "BESTSHOT -3.100000 -26.900000 0");
    EXPECT_EQ(run.engine.events, (Events{"decide", "after"}));
}

TEST(CommandLoop, BestShotTextComesFromThePackedShot) {
    struct Case {
        uint64_t word;
        const char* reply;
    };
    // Sets bits above the two 16-bit indices and the spin in bit 32. The reply must come out as if
    // they were clear, with spin 0.
    const uint64_t level7 = uint64_t{7} << 48;
    const Case cases[] = {
        {0, "BESTSHOT -3.100000 -26.900000 0"},
        // Index 16384 is exactly 3.1 m/s above the origin of each axis.
        {16384u | (uint64_t{16384} << 16) | (uint64_t{1} << 32), "BESTSHOT 0.000000 -30.000000 1"},
        {16384u | (uint64_t{16384} << 16) | level7, "BESTSHOT 0.000000 -30.000000 0"},
    };
    for (const Case& c : cases) {
        const auto run = runLoop({msg("GO 1000 1000")}, afterNewGame(), c.word);
        ASSERT_EQ(run.replies.size(), 1u);
        EXPECT_EQ(run.replies[0], c.reply);
        EXPECT_EQ(run.replies[0].find('\0'), std::string::npos);
        EXPECT_EQ(run.replies[0].find('\n'), std::string::npos);
    }
}

TEST(CommandLoop, GoStoresMissingOrZeroTimesAsNotGivenAndKeepsAKnownSide) {
    ClientField start = afterNewGame();
    start.shot = 4;
    // SETSTATE moves to the odd shot 5 before the last GO. A side worked out afresh there would be
    // 1, so this tells a kept side from a recomputed one. The X is not a number and is stored as a
    // missing time.
    const auto run = runLoop({msg("GO 0 0"), msg("GO"), msg("SETSTATE 5 0 8"), msg("GO 7 X")}, start);
    ASSERT_EQ(run.engine.fieldsAtGo.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(run.engine.fieldsAtGo[i].timeLeft[0], -1);
        EXPECT_EQ(run.engine.fieldsAtGo[i].timeLeft[1], -1);
    }
    EXPECT_EQ(run.engine.fieldsAtGo[2].timeLeft[0], 7);
    EXPECT_EQ(run.engine.fieldsAtGo[2].timeLeft[1], -1);
    // The side is fixed by the first GO (even shot) and kept for the game.
    for (const ClientField& seen : run.engine.fieldsAtGo) {
        EXPECT_EQ(seen.mySide, 0);
        EXPECT_EQ(seen.myHammer, 0);
    }
    EXPECT_EQ(run.replies.size(), 3u);
}

TEST(CommandLoop, TotalScoreIsSwallowedBeforeScore) {
    ClientField start = afterNewGame();
    start.end = 2;
    start.shot = 15;
    start.stone[3][0] = 1.5f;
    // TOTALSCORE contains the word SCORE, so a looser match would book 5 points here. The record
    // starts with a shot and a stone set, which such a booking would clear.
    const auto ignored = runLoop({msg("TOTALSCORE 5 3")}, start);
    EXPECT_TRUE(sameRecord(ignored.field, start));
    EXPECT_TRUE(ignored.engine.events.empty());

    const auto scored = runLoop({msg("SCORE 2")}, start);
    // A positive score belongs to side 0 and is booked under the current end, here 2; the balance
    // counts from side 0's view.
    EXPECT_EQ(scored.field.scoreByEnd[2][0], 2);
    EXPECT_EQ(scored.field.scoreByEnd[2][1], 0);
    EXPECT_EQ(scored.field.totalScore[0], 2);
    EXPECT_EQ(scored.field.totalScore[1], 0);
    EXPECT_EQ(scored.field.scoreBalance, 2);
    EXPECT_EQ(scored.field.shot, 0);
    EXPECT_EQ(scored.field.stone[3][0], 0.0f);
    EXPECT_EQ(scored.field.end, 2);  // the next SETSTATE moves the end on
    EXPECT_EQ(scored.engine.events, (Events{"reset"}));
    EXPECT_TRUE(scored.replies.empty());
}

TEST(CommandLoop, HammerPassesOnlyWhenItsHolderScores) {
    struct Case {
        const char* score;
        int hammer0, hammer1, myHammer;
    };
    // Side 1 holds the hammer at the start of each case. Only the second case passes it on, and
    // myHammer flips with it.
    const Case cases[] = {
        {"SCORE 1", 0, 1, 0},   // a steal by side 0
        {"SCORE -2", 1, 0, 1},  // side 1 scores with the hammer
        {"SCORE 0", 0, 1, 0},   // a blank end
    };
    for (const Case& c : cases) {
        ClientField start = afterNewGame();
        start.end = 4;
        start.myHammer = 0;
        const auto run = runLoop({msg(c.score)}, start);
        EXPECT_EQ(run.field.hammer[0], c.hammer0) << c.score;
        EXPECT_EQ(run.field.hammer[1], c.hammer1) << c.score;
        EXPECT_EQ(run.field.myHammer, c.myHammer) << c.score;
    }
    // Over several ends: totals and the balance accumulate.
    const auto game =
        runLoop({msg("SETSTATE 0 0 8"), msg("SCORE -2"), msg("SETSTATE 0 1 8"), msg("SCORE 3")}, afterNewGame());
    // After -2 the totals are 0 and 2 and the balance is -2; after 3 they are 3 and 2 and the
    // balance is 1. The second SETSTATE is needed because SCORE leaves the end number alone, and
    // both scores would otherwise fall in end 0.
    EXPECT_EQ(game.field.totalScore[0], 3);
    EXPECT_EQ(game.field.totalScore[1], 2);
    EXPECT_EQ(game.field.scoreBalance, 1);
    EXPECT_EQ(game.field.scoreByEnd[0][1], 2);
    EXPECT_EQ(game.field.scoreByEnd[1][0], 3);
    EXPECT_EQ(game.field.hammer[0], 0);  // -2 passed it to side 0, who then scored
    EXPECT_EQ(game.field.hammer[1], 1);
}

TEST(CommandLoop, NewGameClearsTheGameButKeepsTheRest) {
    ClientField start{};
    start.wins[1] = 4;
    start.mySide = 1;
    start.totalScore[0] = 6;
    start.scoreByEnd[3][1] = 2;
    start.scoreBalance = -3;
    start.hammer[0] = 1;
    start.hammer[1] = 0;
    start.end = 7;
    start.numEnds = 8;
    start.shot = 9;
    start.myHammer = 1;
    start.timeLeft[0] = 500;
    start.stone[15][1] = 2.0f;
    const auto run = runLoop({msg("NEWGAME Alpha Beta")}, start);

    // Starts from a copy, so whatever is not reset below must survive: the wins, number of ends,
    // shot, myHammer, times and stones. The team names in the message leave no trace in the
    // record.
    ClientField expected = start;
    expected.totalScore[0] = 0;
    expected.scoreByEnd[3][1] = 0;
    expected.scoreBalance = 0;
    expected.hammer[0] = 0;
    expected.hammer[1] = 1;
    expected.end = 0;
    expected.mySide = -1;
    EXPECT_TRUE(sameRecord(run.field, expected));
    EXPECT_EQ(run.engine.events, (Events{"reset"}));
}

TEST(CommandLoop, GameOverCountsByResultSideAndHammer) {
    struct Case {
        const char* message;
        int mySide, myHammer;
        // Wins and losses are indexed by side, draws by side and then by myHammer. A draw for side
        // 0 with the hammer is draws[0][1].
        int wins[2], losses[2], draws[2][2];
    };
    // The command and its result match in either letter case, and a GAMEOVER without a result
    // counts as a draw.
    const Case cases[] = {
        {"GAMEOVER WIN", 0, 0, {1, 0}, {0, 0}, {{0, 0}, {0, 0}}},
        {"gameover win", 1, 1, {0, 1}, {0, 0}, {{0, 0}, {0, 0}}},
        {"GAMEOVER LOSE", 1, 0, {0, 0}, {0, 1}, {{0, 0}, {0, 0}}},
        {"GAMEOVER DRAW", 0, 1, {0, 0}, {0, 0}, {{0, 1}, {0, 0}}},
        {"GAMEOVER", 1, 0, {0, 0}, {0, 0}, {{0, 0}, {1, 0}}},
        // Before the first GO the side is unknown: nothing is indexed.
        {"GAMEOVER WIN", -1, 0, {0, 0}, {0, 0}, {{0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        ClientField start = afterNewGame();
        start.mySide = c.mySide;
        start.myHammer = c.myHammer;
        const auto run = runLoop({msg(c.message)}, start);
        ClientField expected = start;
        std::memcpy(expected.wins, c.wins, sizeof c.wins);
        std::memcpy(expected.losses, c.losses, sizeof c.losses);
        std::memcpy(expected.draws, c.draws, sizeof c.draws);
        EXPECT_TRUE(sameRecord(run.field, expected)) << c.message << " side " << c.mySide;
    }
}

// Replies to ISREADY after each GAMEOVER show how long the loop kept going.
int readyRepliesBetweenGames(int games, int gameLimit, int* result) {
    std::vector<std::string> blocks;
    // Both messages share one read, so a loop that leaves at GAMEOVER also leaves the ISREADY
    // behind it unanswered. With limit 3 the first two games get a reply and the third does not.
    for (int i = 0; i < games; ++i) blocks.push_back(msg("GAMEOVER WIN") + msg("ISREADY"));
    ClientField start = afterNewGame();
    // With a known side each GAMEOVER WIN is also booked as a win.
    start.mySide = 0;
    const auto run = runLoop(blocks, start, 0, gameLimit);
    *result = run.result;
    return static_cast<int>(run.replies.size());
}

TEST(CommandLoop, GameLimitEndsTheLoopAtTheMatchingGameOver) {
    struct Case {
        int limit;
        int repliesBeforeEnd;
    };
    // Limits of zero and below act like 1: the first GAMEOVER already reaches them.
    for (const Case c : {Case{1, 0}, Case{3, 2}, Case{0, 0}, Case{-5, 0}}) {
        int result = 0;
        EXPECT_EQ(readyRepliesBetweenGames(5, c.limit, &result), c.repliesBeforeEnd) << c.limit;
        // The end of the input gives the same result, so only the reply count above shows that the
        // limit stopped the loop.
        EXPECT_EQ(result, LOOP_FINISHED);
    }
    // With "-g 3" on the command line the third GAMEOVER ends the loop.
    const char* argv[] = {"pebblon", "-g", "3"};
    int result = 0;
    EXPECT_EQ(readyRepliesBetweenGames(5, scanGameLimit(3, argv), &result), 2);
}

TEST(CommandLoop, LoginAndDisconnectMessages) {
    // CONNECTED and LOGIN OK pass without a reply and the loop goes on. LOGIN NG ends it with a
    // result of its own, before the ISREADY in the same read.
    const auto refused = runLoop({msg("CONNECTED") + msg("LOGIN OK") + msg("LOGIN NG") + msg("ISREADY")});
    EXPECT_EQ(refused.result, LOGIN_REFUSED);
    EXPECT_TRUE(refused.replies.empty());

    // One ISREADY follows in the same read and one in the next, so DISCONNECT must drop the rest
    // of its block and also stop further reading.
    const auto left = runLoop({msg("DISCONNECT") + msg("ISREADY"), msg("ISREADY")});
    EXPECT_EQ(left.result, LOOP_FINISHED);
    EXPECT_TRUE(left.replies.empty());

    // Unrecognised text and the ignored commands produce nothing.
    const auto quiet = runLoop({msg("HELLO") + msg("TIMEOUT") + msg("CONCEDE") + msg("RUNSHOT 1 2 3")}, afterNewGame());
    EXPECT_TRUE(quiet.replies.empty());
    EXPECT_TRUE(quiet.engine.events.empty());
    EXPECT_TRUE(sameRecord(quiet.field, afterNewGame()));
}

TEST(CommandLoop, AnEmptyMessageEndsTheBlockAndNothingCarriesOver) {
    struct Case {
        std::vector<std::string> blocks;
        size_t replies;
    };
    // In the first case the empty message in the middle hides the second ISREADY, which leaves one
    // reply. In the third, neither half is a command by itself, because each read is handled
    // alone.
    const Case cases[] = {
        {{msg("ISREADY") + msg("") + msg("ISREADY")}, 1},
        {{msg("") + msg("ISREADY")}, 1},  // only a leading empty message is skipped over
        {{"ISRE", msg("ADY")}, 0},        // split across two reads
        {{msg("ISREADY"), msg("ISREADY")}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(runLoop(c.blocks).replies.size(), c.replies);
}

TEST(CommandLoop, InputEndOrReadFailureEndsTheLoop) {
    EXPECT_EQ(runLoop({}).result, LOOP_FINISHED);
    Testing::EngineRecorder recorder;
    ClientField field{};
    // A failed read returns the same value as an orderly end of input, so a caller cannot tell the
    // two apart by the result.
    EXPECT_EQ(recvCommand(-1, -1, recorder, field), LOOP_FINISHED);  // EBADF
}

}  // namespace
}  // namespace Pebblon
