// A whole game through the referee with scripted players: the order of the
// messages, the hammer across ends, extra ends and the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "referee/protocol/text/text_seats.h"
#include "referee/game/game.h"
#include "quiet_game.h"
#include "scripted_player.h"

namespace Pebblon::Referee {
namespace {

// Every stone is thrown away except the last of the end, a tee draw by
// whoever throws it; in the ends listed as blank it is thrown away too.
ScriptedPlayer::Script lastStoneScores(std::vector<int> blankEnds) {
    return [blankEnds](int end, int shot) {
        const bool blank = std::find(blankEnds.begin(), blankEnds.end(), end) != blankEnds.end();
        return shot == 15 && !blank ? TEE_DRAW : THROW_AWAY;
    };
}

std::vector<std::string> wordsOf(const std::string& message) {
    std::vector<std::string> out;
    std::string word;
    for (char c : message) {
        if (c == ' ' || c == '\0') {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

TEST(RefereeGame, HammerPassesToTheSideThatDidNotScoreAndATieGoesToAnExtraEnd) {
    // End 0: side 1 has the hammer and scores one. End 1: blank. End 2: side 0
    // holds the hammer and scores: 1 - 1 after three ends, so an extra end,
    // where side 1 has the hammer again and scores.
    ScriptedPlayer side0("zero", lastStoneScores({1}));
    ScriptedPlayer side1("one", lastStoneScores({1}));
    const GameRecord r = playGame(side0, side1, quietSettings(3, 1), 9, {});
    ASSERT_EQ(r.termination, Termination::Normal) << r.problem;
    ASSERT_EQ(r.ends.size(), 4u);
    const int firstSides[] = {0, 1, 1, 0};
    const int scores[] = {-1, 0, 1, -1};
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(r.ends[e].firstSide, firstSides[e]) << "end " << e;
        EXPECT_EQ(r.ends[e].score, scores[e]) << "end " << e;
    }
    EXPECT_EQ(r.total[0], 1);
    EXPECT_EQ(r.total[1], 2);
    EXPECT_EQ(r.winner, 1);
    EXPECT_EQ(side0.received.back(), std::string("DISCONNECT", 11));
    EXPECT_EQ(side0.received[side0.received.size() - 2], std::string("GAMEOVER LOSE", 14));
    EXPECT_EQ(side1.received[side1.received.size() - 2], std::string("GAMEOVER WIN", 13));

    // Scores as both players heard them, and the ends they were told about.
    std::vector<std::string> heardScores;
    std::vector<std::string> lastStates;
    for (const std::string& m : side1.received) {
        const auto w = wordsOf(m);
        if (w[0] == "SCORE") heardScores.push_back(w[1]);
        if (w[0] == "SETSTATE" && w[1] == "15") lastStates.push_back(w[2] + "/" + w[3]);
    }
    EXPECT_EQ(heardScores, (std::vector<std::string>{"-1", "0", "1", "-1"}));
    // The extra end extends the game so no player sees ends left below zero.
    EXPECT_EQ(lastStates, (std::vector<std::string>{"0/3", "1/3", "2/3", "3/4"}));
}

// The clocks in the GO messages a player received, in order: {side 0, side 1}.
std::vector<std::array<int64_t, 2>> clocksHeard(const ScriptedPlayer& p) {
    std::vector<std::array<int64_t, 2>> out;
    for (const std::string& m : p.received) {
        const auto w = wordsOf(m);
        if (w[0] == "GO") out.push_back({std::stoll(w[1]), std::stoll(w[2])});
    }
    return out;
}

TEST(RefereeGame, ExtraEndsFollowTheServersConventionForTheNumberOfEnds) {
    struct Case {
        ExtraEndNumEnds convention;
        std::vector<std::string> states;  // end/number of ends at the last shot of each end
    };
    const Case cases[] = {
        {ExtraEndNumEnds::Grow, {"0/1", "1/2", "2/3"}},
        {ExtraEndNumEnds::Keep, {"0/1", "1/1", "2/1"}},
    };
    for (const Case& c : cases) {
        // Every end blank: a one-end game goes to both its extra ends and is drawn.
        ScriptedPlayer side0("zero", lastStoneScores({0, 1, 2}));
        ScriptedPlayer side1("one", lastStoneScores({0, 1, 2}));
        GameSettings settings = quietSettings(1, 2);
        settings.extraEndNumEnds = c.convention;
        const GameRecord r = playGame(side0, side1, settings, 9, {});
        ASSERT_EQ(r.termination, Termination::Normal) << r.problem;
        EXPECT_EQ(r.ends.size(), 3u);
        EXPECT_EQ(r.winner, -1);
        std::vector<std::string> states;
        for (const std::string& m : side0.received) {
            const auto w = wordsOf(m);
            if (w[0] == "SETSTATE" && w[1] == "15") states.push_back(w[2] + "/" + w[3]);
        }
        EXPECT_EQ(states, c.states);
    }
}

TEST(RefereeGame, EachSideHasItsOwnClockAndEachExtraEndAddsTime) {
    ScriptedPlayer side0("zero", lastStoneScores({0, 1}));
    ScriptedPlayer side1("one", lastStoneScores({0, 1}));
    GameSettings settings = quietSettings(1, 2);
    settings.thinkingTimeMs = 9000;
    settings.sideThinkingTimeMs[1] = 4000;
    settings.extraEndTimeMs = 2500;
    const GameRecord r = playGame(side0, side1, settings, 9, {});
    ASSERT_EQ(r.termination, Termination::Normal) << r.problem;
    const auto heard = clocksHeard(side0);
    // Eight requests an end; scripted replies cost at most a millisecond each.
    ASSERT_EQ(heard.size(), 24u);
    const std::array<int64_t, 2> added[] = {{0, 0}, {2500, 2500}, {5000, 5000}};
    for (int end = 0; end < 3; ++end) {
        const auto& first = heard[8 * end];
        EXPECT_LE(first[0], 9000 + added[end][0]) << "end " << end;
        EXPECT_GE(first[0], 9000 + added[end][0] - 24) << "end " << end;
        EXPECT_LE(first[1], 4000 + added[end][1]) << "end " << end;
        EXPECT_GE(first[1], 4000 + added[end][1] - 24) << "end " << end;
    }
}

TEST(RefereeGame, ExtraEndsCanBePlayedWhateverTheScore) {
    // Side 1 scores in every end, yet both extra ends are played.
    ScriptedPlayer side0("zero", lastStoneScores({}));
    ScriptedPlayer side1("one", lastStoneScores({}));
    GameSettings settings = quietSettings(1, 2);
    settings.alwaysExtraEnds = true;
    const GameRecord r = playGame(side0, side1, settings, 9, {});
    ASSERT_EQ(r.termination, Termination::Normal) << r.problem;
    EXPECT_EQ(r.ends.size(), 3u);
    EXPECT_EQ(r.total[0] + r.total[1], 3);
    EXPECT_NE(r.winner, -1);
}

TEST(RefereeGame, ATieAfterTheExtraEndsIsADraw) {
    ScriptedPlayer side0("zero", lastStoneScores({0, 1}));
    ScriptedPlayer side1("one", lastStoneScores({0, 1}));
    const GameRecord r = playGame(side0, side1, quietSettings(1, 1), 9, {});
    EXPECT_EQ(r.ends.size(), 2u);
    EXPECT_EQ(r.winner, -1);
    EXPECT_EQ(side0.received[side0.received.size() - 2], std::string("GAMEOVER DRAW", 14));
    EXPECT_EQ(side1.received[side1.received.size() - 2], std::string("GAMEOVER DRAW", 14));
}

TEST(RefereeGame, MessagesFollowTheServersOrder) {
    ScriptedPlayer side0("zero", lastStoneScores({}));
    ScriptedPlayer side1("one", lastStoneScores({}));
    const GameRecord r = playGame(side0, side1, quietSettings(1, 0), 3, {});
    ASSERT_EQ(r.termination, Termination::Normal);
    for (const ScriptedPlayer* p : {&side0, &side1}) {
        const int me = p == &side0 ? 0 : 1;
        const auto& got = p->received;
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got[0], std::string("ISREADY", 8));
        EXPECT_EQ(got[1], std::string("NEWGAME zero one", 17));
        int gos = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            // Each message ends with exactly one NUL and carries no line end.
            ASSERT_FALSE(got[i].empty());
            EXPECT_EQ(got[i].back(), '\0');
            EXPECT_EQ(got[i].find('\0'), got[i].size() - 1);
            EXPECT_EQ(got[i].find('\n'), std::string::npos);
            const auto w = wordsOf(got[i]);
            if (w[0] == "POSITION") {
                EXPECT_EQ(w.size(), 33u);
                EXPECT_EQ(wordsOf(got[i + 1])[0], "SETSTATE");
            }
            if (w[0] == "GO") {
                ++gos;
                EXPECT_EQ(w.size(), 3u);
                const int shot = std::stoi(wordsOf(got[i - 1])[1]);
                // Side 0 throws first in the first end: it is asked for the even shots.
                EXPECT_EQ(shot % 2, me);
            }
        }
        EXPECT_EQ(gos, 8);
    }
    // The shots recorded as asked come back in the positions after them.
    ASSERT_EQ(r.shots.size(), 16u);
    EXPECT_TRUE(r.shots[15].after[15].inPlay);
    EXPECT_FALSE(r.shots[14].after[14].inPlay);
}

// A player whose requests take a while to hand over, as when the referee is
// descheduled on its way back from writing "GO" to a player that already
// thinks on every core.
class SlowToReceiveGo final : public Player {
public:
    SlowToReceiveGo(ScriptedPlayer& inner, std::chrono::milliseconds delay) : inner_(inner), delay_(delay) {}
    const std::string& name() const override { return inner_.name(); }
    Termination start(const std::string& path, std::string* problem) override { return inner_.start(path, problem); }
    Termination send(std::string_view message) override {
        const Termination t = inner_.send(message);
        if (message.substr(0, 2) == "GO") std::this_thread::sleep_for(delay_);
        return t;
    }
    Reply await(ReplyKind kind, Clock::time_point deadline) override { return inner_.await(kind, deadline); }
    void finish() override { inner_.finish(); }

private:
    ScriptedPlayer& inner_;
    std::chrono::milliseconds delay_;
};

TEST(RefereeGame, TheClockRunsFromTheRequestNotFromTheEndOfItsWrite) {
    constexpr auto DELAY = std::chrono::milliseconds(20);
    ScriptedPlayer inner("zero", lastStoneScores({}));
    SlowToReceiveGo side0(inner, DELAY);
    ScriptedPlayer side1("one", lastStoneScores({}));
    GameSettings settings = quietSettings(1, 0);
    const GameRecord r = playGame(side0, side1, settings, 3, {});
    ASSERT_EQ(r.termination, Termination::Normal);
    ASSERT_EQ(r.shots.size(), 16u);
    for (const ShotRecord& shot : r.shots) {
        if (shot.side == 0) { EXPECT_GE(shot.thinkMs, static_cast<double>(DELAY.count())) << "shot " << shot.shot; }
    }
    EXPECT_GE(r.timeUsedMs[0], 8.0 * static_cast<double>(DELAY.count()));
    EXPECT_LE(r.shots.back().timeLeftMs[0], settings.thinkingTimeMs - 8 * DELAY.count());
}

TEST(RefereeGame, TooFastAShotIsThrownAway) {
    ScriptedPlayer side0("zero", [](int, int) { return Shot{0.0, -45.0, 0}; });
    ScriptedPlayer side1("one", [](int, int shot) { return shot == 1 ? TEE_DRAW : THROW_AWAY; });
    const GameRecord r = playGame(side0, side1, quietSettings(1, 0), 3, {});
    ASSERT_EQ(r.shots.size(), 16u);
    EXPECT_TRUE(r.shots[0].discarded);
    EXPECT_FALSE(r.shots[0].after[0].inPlay);
    EXPECT_FALSE(r.shots[1].discarded);
    EXPECT_EQ(r.winner, 1);
}

}  // namespace
}  // namespace Pebblon::Referee
