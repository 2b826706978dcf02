// The built-in baselines answer through the protocol like any player.
#include <gtest/gtest.h>

#include "referee/protocol/text/builtin_text_players.h"
#include "referee/rules/rules.h"

namespace Pebblon::Referee {
namespace {

// The classic four-rock game, said once for every case below.
const GameProfile CLASSIC{PhysicsModel::Classic, RuleSet::FourRock};
const ServerPhysics& CLASSIC_ICE = serverPhysics(PhysicsModel::Classic);

// Sends the messages of one turn in protocol order: the stones, then whose shot it is, then the
// request to shoot. The deadline is the present moment, so the player is given no time to wait.
Reply askFor(Player& player, const EndStones& stones, int shotIndex) {
    player.start("", nullptr);
    player.send(positionMessage(stones));
    player.send(setStateMessage(shotIndex, 0, 10));
    player.send(goMessage(1000, 1000));
    return player.await(ReplyKind::BestShot, Clock::now());
}

// Stones belong to sides by slot parity, so a player throwing at index 1 or 3 owns the odd slots
// and faces the stone in slot 0.
TEST(RefereeBuiltins, GreedyDealsWithTheOpponentsShotStone) {
    struct Case {
        const char* name;
        EndStones stones;
        int shotIndex;
    } cases[] = {
        {"opponent on the tee",
         [] {
             EndStones s{};
             s[0] = {{TEE_X, TEE_Y}, true};
             return s;
         }(),
         1},
        {"opponent beside the tee, own stone further out",
         [] {
             // The opponent lies about 0.45 m from the tee and the own stone 1.5 m, so the player
             // is behind until it shoots. Slot 2 is left out of play.
             EndStones s{};
             s[0] = {{TEE_X + 0.4, TEE_Y + 0.2}, true};
             s[1] = {{TEE_X - 1.5, TEE_Y}, true};
             return s;
         }(),
         2 + 1},
    };
    for (const Case& c : cases) {
        GreedyPlayer greedy("greedy");
        const Reply reply = askFor(greedy, c.stones, c.shotIndex);
        ASSERT_EQ(reply.failure, Termination::Normal) << c.name;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        ASSERT_EQ(reply.raw.rfind("BESTSHOT ", 0), 0u) << c.name;
        // Played without noise, the chosen shot leaves the thrower scoring.
        const ShotOutcome out = playShot(CLASSIC, c.stones, c.shotIndex, reply.shot);
        // Positive means the even slots score, so the sign is turned for odd throwers: -1 at index
        // 3 counts as 1.
        const int score = endScore(CLASSIC_ICE, out.stones);
        EXPECT_GT(c.shotIndex % 2 == 0 ? score : -score, 0) << c.name;
    }
}

TEST(RefereeBuiltins, DrawPlayerDrawsToTheTee) {
    DrawPlayer draw("draw");
    EXPECT_EQ(draw.await(ReplyKind::ReadyOk, Clock::now()).failure, Termination::Illegal);  // nothing asked yet
    draw.send(isReadyMessage());
    EXPECT_EQ(draw.await(ReplyKind::ReadyOk, Clock::now()).raw, "READYOK");
    const Reply reply = askFor(draw, EndStones{}, 0);
    const ShotOutcome out = playShot(CLASSIC, EndStones{}, 0, reply.shot);
    // The shot was thrown at index 0, so slot 0 holds it; its position is worth measuring only if
    // it stayed in play.
    ASSERT_TRUE(out.stones[0].inPlay);
    EXPECT_LT(distanceToTee(out.stones[0].at), 0.03);
}

}  // namespace
}  // namespace Pebblon::Referee
