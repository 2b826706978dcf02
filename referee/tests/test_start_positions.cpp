// Games started from a situation: the file format, the history the players
// are told, and a game that begins mid-end with stones already in play.
#include <gtest/gtest.h>

#include <numeric>

#include "referee/protocol/text/text_seats.h"
#include "referee/game/game.h"
#include "referee/rules/start_position.h"
#include "scripted_player.h"

namespace Pebblon::Referee {
namespace {

TEST(RefereeStartPositions, ReadsTheFormatAndRefusesTheImpossible) {
    std::string problem;
    const auto read = parseStartPositions(
        R"([{"name":"n","end":4,"score":[3,1],"hammer":0,"stones":[[2.3,5.0],null,[2.4,7.0]]},{"end":0}])", 10,
        &problem);
    ASSERT_TRUE(read) << problem;
    ASSERT_EQ(read->size(), 2u);
    const StartPosition& p = (*read)[0];
    EXPECT_EQ(p.end, 4);
    EXPECT_EQ(p.hammer, 0);
    EXPECT_EQ(p.shotsPlayed, 3);
    EXPECT_TRUE(p.stones[0].inPlay);
    EXPECT_FALSE(p.stones[1].inPlay);
    EXPECT_EQ(p.stones[2].at.y, 7.0);
    EXPECT_EQ((*read)[1].hammer, 1);  // the first end's hammer is side 1's

    const char* impossible[] = {
        R"([{"end":10}])",                          // past the last end
        R"([{"end":2,"score":[0,0],"hammer":0}])",  // nobody scored, yet side 1 lost the hammer
        R"([{"end":2,"score":[0,2],"hammer":1}])",  // side 1 scored last and kept the hammer
        R"([{"end":1,"score":[1,1],"hammer":1}])",  // two scores in one end
        R"([{"end":3,"score":[1,-1]}])",
        R"([{"end":3,"stones":[[2.3,5.0],[2.35,5.05]]}])",  // stones on top of each other
        R"([{"end":3,"stones":[[2.3,"x"]]}])",
        R"([{"end":3,"stones":[null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null]}])",
        R"([])",
        R"({"end":3})",
    };
    for (const char* text : impossible) EXPECT_FALSE(parseStartPositions(text, 10, &problem)) << text;
}

TEST(RefereeStartPositions, PastEndsAddUpToTheScoreAndLeaveTheHammerWhereItIs) {
    for (const StartPosition& p : {StartPosition{"", 4, {3, 1}, 0}, StartPosition{"", 4, {3, 1}, 1},
                                   StartPosition{"", 2, {0, 2}, 0}, StartPosition{"", 3, {0, 0}, 1}}) {
        const std::vector<int> past = p.pastEndScores();
        ASSERT_EQ(static_cast<int>(past.size()), p.end);
        int total[2] = {0, 0}, hammer = 1;
        for (int s : past) {
            if (s > 0) total[0] += s, hammer = 1;
            if (s < 0) total[1] -= s, hammer = 0;
        }
        EXPECT_EQ(total[0], p.score[0]);
        EXPECT_EQ(total[1], p.score[1]);
        EXPECT_EQ(hammer, p.hammer);
    }
}

TEST(RefereeStartPositions, AGameStartsMidEndWithItsHistoryTold) {
    std::string problem;
    const auto positions = parseStartPositions(
        R"([{"end":2,"score":[1,2],"hammer":0,"stones":[[2.375,8.0],null,[2.2,4.6]]}])", 3, &problem);
    ASSERT_TRUE(positions) << problem;
    const Shot throwAway{0.0, -33.0, 0};
    ScriptedPlayer a("a", [&](int, int) { return throwAway; }), b("b", [&](int, int) { return throwAway; });
    GameSettings settings;
    settings.ends = 3;
    settings.extraEndsCap = 0;
    settings.noise = {0.0, 0.0};
    const GameRecord record = playGame(a, b, settings, 1, GameFiles{}, positions->front());
    ASSERT_EQ(record.termination, Termination::Normal) << record.problem;
    ASSERT_FALSE(record.shots.empty());
    EXPECT_EQ(record.shots.front().end, 2);
    EXPECT_EQ(record.shots.front().shot, 3);
    EXPECT_EQ(record.shots.front().side, 0);  // side 1 throws first in this end: shot 3 is the hammer side's
    EXPECT_EQ(record.ends.size(), 1u);
    EXPECT_EQ(record.firstHammerSide, 0);
    // Everything else thrown away: side 1's stone on the button scores one.
    EXPECT_EQ(record.total[0], 1);
    EXPECT_EQ(record.total[1], 3);
    EXPECT_EQ(record.winner, 1);
    // Told as a server tells it: each past end's state and score, then the first position.
    std::vector<std::string> told;
    for (const std::string& m : a.received) told.push_back(m.substr(0, m.find('\0')));
    const std::vector<std::string> expected = {"SETSTATE 0 0 3", "SCORE 1", "SETSTATE 0 1 3", "SCORE -2"};
    ASSERT_GE(told.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(told.begin() + 2, told.begin() + 6), expected);
    EXPECT_EQ(told[6].rfind("POSITION 2.375000 8.000000 0.000000 0.000000 2.200000 4.600000", 0), 0u) << told[6];
    EXPECT_EQ(told[7], "SETSTATE 3 2 3");
}

TEST(RefereeStartPositions, TheShippedSetReads) {
    std::string problem;
    const auto positions = loadStartPositions(REFEREE_POSITIONS_DIR "/varied.json", 8, &problem);
    ASSERT_TRUE(positions) << problem;
    EXPECT_GE(positions->size(), 6u);
}

}  // namespace
}  // namespace Pebblon::Referee
