// Reading the two replies a player gives, whatever they are wrapped in.
#include <gtest/gtest.h>

#include "referee/protocol/text/protocol.h"

namespace Pebblon::Referee {
namespace {

using namespace std::string_literals;

// Checks the text side of the talk with a player in both directions: a table of raw byte strings
// goes through scanReply, one shot is read back field by field, and the messages for players are
// compared byte for byte. The kind of reply awaited is part of the question, so a terminated
// READYOK is Complete for ReadyOk but Illegal for BestShot. Literals with a NUL at the end carry
// the s suffix, because a plain literal turned into a string stops at its first NUL and would lose
// the terminator.
TEST(RefereeProtocol, ScansReplies) {
    struct Case {
        std::string bytes;
        ReplyKind kind;
        ScanState state;
    } cases[] = {
        {"", ReplyKind::ReadyOk, ScanState::Incomplete},
        {"READY", ReplyKind::ReadyOk, ScanState::Incomplete},
        {"READYOK", ReplyKind::ReadyOk, ScanState::CompleteUnterminated},
        {"READYOK\0"s, ReplyKind::ReadyOk, ScanState::Complete},
        {"readyok\r\n", ReplyKind::ReadyOk, ScanState::Complete},
        {"\0READYOK\0"s, ReplyKind::ReadyOk, ScanState::Complete},
        {"HELLO", ReplyKind::ReadyOk, ScanState::Illegal},
        {"READYOK NOW\0"s, ReplyKind::ReadyOk, ScanState::Illegal},
        {"BEST", ReplyKind::BestShot, ScanState::Incomplete},
        {"BESTSHOT 0.1 -29", ReplyKind::BestShot, ScanState::Incomplete},
        {"BESTSHOT 0.1 -29.5 1", ReplyKind::BestShot, ScanState::CompleteUnterminated},
        {"BESTSHOT 0.1 -29.5 1\0"s, ReplyKind::BestShot, ScanState::Complete},
        {"BESTSHOT 0.1 -29.5 1\n", ReplyKind::BestShot, ScanState::Complete},
        {"bestshot 0.1 -29.5 0\0"s, ReplyKind::BestShot, ScanState::Complete},
        {"BESTSHOT 0.1 -29.5 2\0"s, ReplyKind::BestShot, ScanState::Illegal},
        {"BESTSHOT 0.1 -29.5 -1\0"s, ReplyKind::BestShot, ScanState::Illegal},
        {"BESTSHOT 0.1 abc 1\0"s, ReplyKind::BestShot, ScanState::Illegal},
        {"BESTSHOT 1e999 -29.5 1\0"s, ReplyKind::BestShot, ScanState::Illegal},
        {"BESTSHOT nan -29.5 1\0"s, ReplyKind::BestShot, ScanState::Illegal},
        {"BESTSHOT 0.1 -29.5 1 0\0"s, ReplyKind::BestShot, ScanState::Illegal},
        {"READYOK\0"s, ReplyKind::BestShot, ScanState::Illegal},
        {std::string(2000, ' '), ReplyKind::BestShot, ScanState::Illegal},
        {"CONC", ReplyKind::BestShot, ScanState::Incomplete},
        {"CONCEDE", ReplyKind::BestShot, ScanState::CompleteUnterminated},
        {"concede\0"s, ReplyKind::BestShot, ScanState::Complete},
        {"CONCEDE now\0"s, ReplyKind::BestShot, ScanState::Illegal},
        {"CONCEDE\0"s, ReplyKind::ReadyOk, ScanState::Illegal},
    };
    // The expected concession is worked out from the row instead of being stored in it. CONCEDE
    // without a terminator already counts, since its state is not Illegal, while CONC is only a
    // prefix and must leave conceded false.
    for (const Case& c : cases) {
        const ScanResult r = scanReply(c.bytes, c.kind);
        EXPECT_EQ(r.state, c.state) << '"' << c.bytes << '"';
        // Only a whole CONCEDE gives the game up.
        EXPECT_EQ(r.conceded, c.bytes.rfind("CONCEDE", 0) == 0 || c.bytes.rfind("concede", 0) == 0
                                  ? c.state != ScanState::Illegal && c.kind == ReplyKind::BestShot
                                  : false)
            << '"' << c.bytes << '"';
    }
}

TEST(RefereeProtocol, ReadsTheShot) {
    const ScanResult r = scanReply("BESTSHOT -0.990000 -29.560000 1\0"s, ReplyKind::BestShot);
    ASSERT_EQ(r.state, ScanState::Complete);
    EXPECT_DOUBLE_EQ(r.shot.vx, -0.99);
    EXPECT_DOUBLE_EQ(r.shot.vy, -29.56);
    EXPECT_EQ(r.shot.spin, 1);
}

TEST(RefereeProtocol, FormatsMessagesAsTheServersDid) {
    EndStones stones{};
    stones[0] = {{2.375, 4.88}, true};
    stones[3] = {{1.5, 7.25}, true};
    const std::string position = positionMessage(stones);
    // The first 50 characters hold slot 0, slot 1 as two zeros because it is not in play, and the
    // first five characters of slot 2's x.
    EXPECT_EQ(position.substr(0, 50), "POSITION 2.375000 4.880000 0.000000 0.000000 0.000");
    // Slot 3 is in play again; the spaces on both sides make the match cover whole numbers.
    EXPECT_NE(position.find(" 1.500000 7.250000 "), std::string::npos);
    EXPECT_EQ(position.back(), '\0');
    // The s suffix puts the closing NUL into the comparison: 15 visible characters, 16 in all.
    EXPECT_EQ(setStateMessage(3, 1, 10), "SETSTATE 3 1 10\0"s);
    EXPECT_EQ(goMessage(120000, 98765), "GO 120000 98765\0"s);
    EXPECT_EQ(scoreMessage(-2), "SCORE -2\0"s);
    EXPECT_EQ(gameOverMessage("DRAW"), "GAMEOVER DRAW\0"s);
    EXPECT_EQ(isReadyMessage(), "ISREADY\0"s);
    EXPECT_EQ(disconnectMessage(), "DISCONNECT\0"s);
}

}  // namespace
}  // namespace Pebblon::Referee
