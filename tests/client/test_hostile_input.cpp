// Malformed and hostile server input: the loop stays inside its buffers and
// the match record, and keeps going.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "client/text/command_loop.h"
#include "loop_harness.h"

namespace Pebblon {
namespace {

using Testing::afterNewGame;
using Testing::msg;
using Testing::runLoop;

TEST(HostileInput, ScoreOutsideTheRecordedEndsWritesNoCell) {
    struct Case {
        int end;
        int hammer0;  // who holds the hammer before the score
        int v;
        int hammer0After;
    };
    // end 16 would alias totalScore, end -1 the times just before the cells.
    const Case cases[] = {{16, 0, 3, 0}, {-1, 1, 3, 0}, {1000000, 0, -2, 1}, {-7, 0, 0, 0}};
    for (const Case& c : cases) {
        ClientField start = afterNewGame();
        start.end = c.end;
        start.hammer[0] = c.hammer0;
        start.hammer[1] = 1 - c.hammer0;
        start.timeLeft[0] = 1111;
        start.timeLeft[1] = 2222;
        const auto run = runLoop({msg("SCORE " + std::to_string(c.v))}, start);
        const ClientField& f = run.field;
        for (int e = 0; e < 16; ++e) EXPECT_EQ(f.scoreByEnd[e][0] | f.scoreByEnd[e][1], 0) << c.end;
        EXPECT_EQ(f.timeLeft[0], 1111);
        EXPECT_EQ(f.timeLeft[1], 2222);
        EXPECT_EQ(f.totalScore[0], c.v > 0 ? c.v : 0) << c.end;
        EXPECT_EQ(f.totalScore[1], c.v < 0 ? -c.v : 0) << c.end;
        EXPECT_EQ(f.scoreBalance, c.v);
        // The side that scored is the one the signed value names.
        EXPECT_EQ(f.hammer[0], c.hammer0After) << c.end;
        EXPECT_EQ(f.hammer[1], 1 - c.hammer0After) << c.end;
    }
}

TEST(HostileInput, ExtremeScoresSaturateInsteadOfOverflowing) {
    const auto run =
        runLoop({msg("SCORE -2147483648"), msg("SCORE -2147483648"), msg("SCORE 2147483647")}, afterNewGame());
    EXPECT_EQ(run.field.totalScore[1], 2147483647);
    EXPECT_EQ(run.field.totalScore[0], 2147483647);
    EXPECT_EQ(run.field.scoreBalance, -1);     // INT32_MIN clamped, then one more point
    EXPECT_EQ(run.field.scoreByEnd[0][1], 0);  // the last score (side 0) cleared side 1's cell
    EXPECT_EQ(run.field.scoreByEnd[0][0], 2147483647);
}

TEST(HostileInput, OverlongAndMissingArgumentsReadAsZero) {
    const std::string longNumber(40, '7');
    std::string position = "POSITION " + longNumber;
    for (int i = 1; i < 32; ++i) position += " 1.5";
    const auto run = runLoop({msg(position), msg("SETSTATE 2"), msg("GO " + longNumber + " 9")}, afterNewGame());
    ASSERT_EQ(run.engine.fieldsAtGo.size(), 1u);
    const ClientField& seen = run.engine.fieldsAtGo[0];
    EXPECT_EQ(seen.stone[0][0], 0.0f);  // a 40-digit argument does not fit
    EXPECT_EQ(seen.stone[0][1], 1.5f);
    EXPECT_EQ(seen.stone[15][1], 1.5f);
    EXPECT_EQ(seen.shot, 2);
    EXPECT_EQ(seen.end, 0);
    EXPECT_EQ(seen.numEnds, 0);
    EXPECT_EQ(seen.timeLeft[0], -1);
    EXPECT_EQ(seen.timeLeft[1], 9);

    const auto shortPosition = runLoop({msg("POSITION 1 2 3")}, afterNewGame());
    EXPECT_EQ(shortPosition.field.stone[1][0], 3.0f);
    EXPECT_EQ(shortPosition.field.stone[1][1], 0.0f);
    EXPECT_EQ(shortPosition.field.stone[15][0], 0.0f);
}

TEST(HostileInput, FullBlocksWithoutTerminatorStayInBounds) {
    // 1017 filler bytes and "ISREADY" fill the block exactly: the message is
    // still read as a terminated string.
    std::string full(1024 - 7, 'x');
    full += "isready";
    ASSERT_EQ(full.size(), 1024u);
    const auto run = runLoop({full, std::string(1024, 'Q'), std::string(1024, '\0')});
    ASSERT_EQ(run.replies.size(), 1u);
    EXPECT_EQ(run.replies[0], "READYOK");

    // A message whose NUL is the last byte of the block is still handled.
    std::string exact = std::string(1024 - 8, ' ') + msg("ISREADY");
    ASSERT_EQ(exact.size(), 1024u);
    EXPECT_EQ(runLoop({exact}).replies.size(), 1u);
}

TEST(HostileInput, RandomBytesNeverCrashTheLoop) {
    std::mt19937 rng(20240521);  // fixed: the run is reproducible
    std::uniform_int_distribution<int> byte(0, 255);
    const char* words[] = {"GO ", "SCORE ", "POSITION ", "SETSTATE ", "GAMEOVER ", "NEWGAME ", " ", "\0", "-"};
    std::uniform_int_distribution<int> pick(0, 8);
    std::vector<std::string> blocks;
    for (int b = 0; b < 150; ++b) {
        std::string block;
        const size_t size = 1 + static_cast<size_t>(byte(rng)) * 4;
        while (block.size() < size) {
            if (byte(rng) < 40) block += words[pick(rng)];
            else block += static_cast<char>(byte(rng));
        }
        block.resize(std::min<size_t>(size, 1024));
        blocks.push_back(block);
    }
    const auto run = runLoop(blocks, afterNewGame());
    EXPECT_EQ(run.result, LOOP_FINISHED);
    // Every reply is one of the two the loop knows.
    for (const std::string& reply : run.replies)
        EXPECT_TRUE(reply == "READYOK" || reply.rfind("BESTSHOT ", 0) == 0) << reply;
    EXPECT_EQ(run.replies.size(), run.engine.fieldsAtGo.size());  // no ISREADY in the noise
}

}  // namespace
}  // namespace Pebblon
