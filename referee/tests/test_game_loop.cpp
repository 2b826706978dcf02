// The game loop with seats of a protocol of the test's own: what a third
// protocol gets told and asked, without a line of either real protocol.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "quiet_game.h"
#include "referee/game/game_loop.h"

namespace Pebblon::Referee {
namespace {

// Seats that keep what they were told and answer every request at once with
// a stone thrown away, unless told to misbehave.
class ProbeSeats final : public Seats {
public:
    struct Told {
        std::string call;
        GameState state;
    };

    explicit ProbeSeats(ExtraEndClock clock = ExtraEndClock::AddedToBoth) : clock_(clock) {}

    const std::string& name(int side) const override { return names_[side]; }
    ExtraEndClock extraEndClock() const override { return clock_; }
    int thrower(int, int shotIndex) const override { return shotIndex / 4; }
    const char* lateAnswer() const override { return "probe: late"; }

    SeatOutcome open(const GameView& game, GameLog& log) override {
        log.add(-1, false, "hello");
        return note("open", game);
    }
    SeatOutcome beginEnd(const GameView& game) override { return note("beginEnd", game); }
    SeatOutcome stateStored(const GameView& game) override {
        storedAt_ = Clock::now();
        return note("stateStored", game);
    }
    ShotAnswer requestShot(int side, const GameView& game, std::chrono::milliseconds allowed) override {
        note("requestShot", game);
        sides_.push_back(side);
        allowed_.push_back(allowed);
        ShotAnswer answer;
        answer.shot = THROW_AWAY;
        // Charged from the moment the state was stored, as a protocol whose
        // clients read states from a stream and post their shots would.
        answer.clockStarted = storedAt_;
        answer.arrivedAt = storedAt_ + thinking;
        return answer;
    }
    SeatOutcome endScored(const GameView& game) override { return note("endScored", game); }
    void close(const GameView& game) override { note("close", game); }

    std::vector<Told> told;
    std::vector<int> sides_;
    std::vector<std::chrono::milliseconds> allowed_;
    std::chrono::milliseconds thinking{0};
    std::optional<std::pair<std::string, int>> faultAt;  // a call and the shot of the end it fails at
    int faultySide = 1;

private:
    SeatOutcome note(const std::string& call, const GameView& game) {
        told.push_back({call, game.state});
        if (faultAt && faultAt->first == call && faultAt->second == game.state.shot)
            return SeatFault{faultySide, Termination::Illegal, "probe: " + call};
        return std::nullopt;
    }

    ExtraEndClock clock_;
    std::array<std::string, 2> names_{"zero", "one"};
    Clock::time_point storedAt_{};
};

std::vector<std::string> callsOf(const ProbeSeats& seats) {
    std::vector<std::string> calls;
    for (const ProbeSeats::Told& t : seats.told) calls.push_back(t.call);
    return calls;
}

TEST(RefereeGameLoop, TellsEveryStoredStateAndAsksTheSideToMove) {
    ProbeSeats seats;
    const GameRecord r = playSeatedGame(seats, quietSettings(1, 0), 4);
    ASSERT_EQ(r.termination, Termination::Normal) << r.problem;
    EXPECT_EQ(r.winner, -1);  // a blank end and no extra end: a draw
    ASSERT_EQ(r.shots.size(), static_cast<size_t>(STONES_PER_END));

    std::vector<std::string> expected{"open", "beginEnd"};
    for (int shot = 0; shot < STONES_PER_END; ++shot) {
        expected.push_back("stateStored");
        expected.push_back("requestShot");
    }
    expected.push_back("endScored");
    expected.push_back("close");
    EXPECT_EQ(callsOf(seats), expected);

    // Each stored state names the next shot; the side without the hammer throws first.
    for (int shot = 0; shot < STONES_PER_END; ++shot) {
        const GameState& stored = seats.told[2 + 2 * shot].state;
        EXPECT_EQ(stored.shot, shot);
        EXPECT_EQ(stored.end, 0);
        EXPECT_EQ(seats.sides_[shot], shot % 2 == 0 ? 0 : 1) << shot;
    }
    // The seats see the end's score before the next end; the closing state is
    // the decided game: one past the last end, the sheet cleared.
    EXPECT_EQ(seats.told[seats.told.size() - 2].state.endScores, std::vector<int>{0});
    const GameState& last = seats.told.back().state;
    EXPECT_TRUE(last.over);
    EXPECT_EQ(last.end, 1);
    EXPECT_EQ(last.shot, 0);
    EXPECT_EQ(r.messages.size(), 1u);  // what the seats logged goes into the record
}

// A one-end game that plays `extraEnds` extra ends whatever the score, 5 s
// a side for the regular end and 700 ms for the extra ends.
void playExtraEnds(ProbeSeats& seats, int extraEnds) {
    GameSettings settings = quietSettings(1, extraEnds);
    settings.thinkingTimeMs = 5000;
    settings.extraEndTimeMs = 700;
    settings.alwaysExtraEnds = true;
    const GameRecord r = playSeatedGame(seats, settings, 4);
    ASSERT_EQ(r.termination, Termination::Normal) << r.problem;
    ASSERT_EQ(r.ends.size(), static_cast<std::size_t>(1 + extraEnds));
}

// The first state the seats were told of in `end`.
auto firstStateOf(const ProbeSeats& seats, int end) {
    return std::find_if(seats.told.begin(), seats.told.end(),
                        [end](const ProbeSeats::Told& t) { return t.call == "stateStored" && t.state.end == end; });
}

TEST(RefereeGameLoop, AnExtraEndsClockIsAddedOrFreshAsTheSeatsSay) {
    struct Case {
        ExtraEndClock clock;
        int64_t expectedMs;  // the clock of side 0 when the extra end's first state is stored
    };
    const Case cases[] = {{ExtraEndClock::AddedToBoth, 5000 + 700}, {ExtraEndClock::FreshBudget, 700}};
    for (const Case& c : cases) {
        ProbeSeats seats(c.clock);
        playExtraEnds(seats, 1);
        const auto extra = firstStateOf(seats, 1);
        ASSERT_NE(extra, seats.told.end());
        EXPECT_EQ(extra->state.timeLeftMs[0], c.expectedMs);
        EXPECT_EQ(extra->state.timeLeftMs[1], c.expectedMs);
    }
}

TEST(RefereeGameLoop, OnePoolServesEveryExtraEnd) {
    // Each side throws 8 stones an end at 10 ms each: under one pool the
    // second extra end starts with what the first left, not a refill.
    struct Case {
        ExtraEndClock clock;
        int64_t secondExtraEndMs;
    };
    const Case cases[] = {{ExtraEndClock::FreshBudget, 700}, {ExtraEndClock::OnePool, 700 - 8 * 10}};
    for (const Case& c : cases) {
        ProbeSeats seats(c.clock);
        seats.thinking = std::chrono::milliseconds(10);
        playExtraEnds(seats, 2);
        ASSERT_NE(firstStateOf(seats, 2), seats.told.end());
        EXPECT_EQ(firstStateOf(seats, 1)->state.timeLeftMs[0], 700);
        EXPECT_EQ(firstStateOf(seats, 2)->state.timeLeftMs[0], c.secondExtraEndMs);
        EXPECT_EQ(firstStateOf(seats, 2)->state.timeLeftMs[1], c.secondExtraEndMs);
    }
}

TEST(RefereeGameLoop, TheClockRunsFromWhenTheSeatStartedIt) {
    ProbeSeats seats;
    GameSettings settings = quietSettings(1, 0);
    settings.thinkingTimeMs = 1000;
    settings.timeMarginMs = 50;
    seats.thinking = std::chrono::milliseconds(1051);  // just past the clock and its margin
    const GameRecord r = playSeatedGame(seats, settings, 4);
    EXPECT_EQ(r.termination, Termination::Time);
    EXPECT_EQ(r.failedSide, 0);
    EXPECT_EQ(r.winner, 1);
    EXPECT_EQ(r.problem, "probe: late");
    EXPECT_TRUE(r.shots.empty());
    ASSERT_EQ(seats.allowed_.size(), 1u);
    EXPECT_EQ(seats.allowed_[0], std::chrono::milliseconds(1050));
    EXPECT_EQ(r.timeUsedMs[0], 1051.0);

    ProbeSeats inTime;
    inTime.thinking = std::chrono::milliseconds(400);
    settings.thinkingTimeMs = 10000;
    const GameRecord ok = playSeatedGame(inTime, settings, 4);
    ASSERT_EQ(ok.termination, Termination::Normal) << ok.problem;
    // Each side threw eight stones at 400 ms each.
    EXPECT_EQ(ok.shots.back().timeLeftMs, (std::array<int64_t, 2>{10000 - 8 * 400, 10000 - 8 * 400}));
}

TEST(RefereeGameLoop, ASeatsFaultLosesTheGameForItsSideAndTheSeatsAreStillClosed) {
    struct Case {
        const char* call;
        int shot;
        size_t shotsPlayed;
    };
    const Case cases[] = {{"open", 0, 0}, {"beginEnd", 0, 0}, {"stateStored", 3, 3}, {"endScored", 0, 16}};
    for (const Case& c : cases) {
        ProbeSeats seats;
        seats.faultAt = std::make_pair(std::string(c.call), c.shot);
        // endScored sees the state after the end's last shot: shot 16 of the end.
        if (std::string(c.call) == "endScored") seats.faultAt->second = STONES_PER_END;
        const GameRecord r = playSeatedGame(seats, quietSettings(1, 0), 4);
        EXPECT_EQ(r.termination, Termination::Illegal) << c.call;
        EXPECT_EQ(r.failedSide, 1) << c.call;
        EXPECT_EQ(r.winner, 0) << c.call;
        EXPECT_EQ(r.problem, std::string("probe: ") + c.call);
        EXPECT_EQ(r.shots.size(), c.shotsPlayed) << c.call;
        EXPECT_EQ(seats.told.back().call, "close") << c.call;
        EXPECT_TRUE(seats.told.back().state.over) << c.call;
    }
}

}  // namespace
}  // namespace Pebblon::Referee
