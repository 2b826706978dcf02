// Mixed doubles through the one game loop, with seats of the test's own:
// the end's state awaits its setup, the chooser is asked, the stones are
// placed for the setup played, ten deliveries follow from the side the setup
// makes first, and the record keeps the setups and the placed stones.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "referee/game/game_loop.h"
#include "referee/records/record_json.h"

namespace Pebblon::Referee {
namespace {

// Fast and wide: leaves by the side line before the house, touching nothing.
const Shot OUT_BY_THE_SIDE{-0.3, -3.9, 0, 0.0};

GameSettings mixedDoubles(int ends, int pattern) {
    GameSettings s;
    s.ends = ends;
    s.extraEndsCap = 3;
    s.profile = {PhysicsModel::Fcv1, RuleSet::ModifiedFgz, GameMode::MixedDoubles, pattern};
    s.protocol = Protocol::Http;
    s.serverNoise.speedSigma = 0.0;
    s.serverNoise.angleSigma = 0.0;
    return s;
}

class SetupSeats final : public Seats {
public:
    explicit SetupSeats(std::deque<EndSetup> setups) : setups_(std::move(setups)) {}

    const std::string& name(int side) const override { return names_[side]; }
    ExtraEndClock extraEndClock() const override { return ExtraEndClock::OnePool; }
    int thrower(int, int shotIndex) const override { return mixedDoublesThrower(shotIndex); }
    const char* lateAnswer() const override { return "late"; }
    SeatOutcome open(const GameView&, GameLog&) override { return std::nullopt; }
    SeatOutcome stateStored(const GameView& game) override {
        stored.push_back(game.state);
        calls.push_back(game.state.setupDue() ? "setup due" : "stored");
        return std::nullopt;
    }
    SetupAnswer requestSetup(int side, const GameView& game, std::chrono::milliseconds) override {
        calls.push_back("setup " + std::to_string(side));
        EXPECT_TRUE(game.state.setupDue());
        if (setups_.empty()) return {Termination::Time, "no setup", EndSetup::CenterHouse};
        const EndSetup next = setups_.front();
        setups_.pop_front();
        return {Termination::Normal, "", next};
    }
    ShotAnswer requestShot(int side, const GameView&, std::chrono::milliseconds) override {
        calls.push_back("shot " + std::to_string(side));
        ShotAnswer answer;
        answer.shot = OUT_BY_THE_SIDE;
        answer.clockStarted = answer.arrivedAt = Clock::now();
        return answer;
    }
    void close(const GameView&) override {}

    std::vector<std::string> calls;
    std::vector<GameState> stored;

private:
    std::deque<EndSetup> setups_;
    std::array<std::string, 2> names_{"zero", "one"};
};

TEST(MixedDoublesGame, EachEndIsSetUpByItsChooserAndScoredWithItsPlacedStones) {
    // Every delivery leaves play, so each end's score is the hammer's house stone: one point.
    // End 0: team1 chooses center_house and scores. End 1: team0, which did not
    // score, plays its power play and scores: 1-1. Extra end 2: team1 asks for
    // a power play, which an extra end refuses; it scores with center_house.
    SetupSeats seats({EndSetup::CenterHouse, EndSetup::PowerPlayLeft, EndSetup::PowerPlayRight});
    const GameRecord r = playSeatedGame(seats, mixedDoubles(2, 3), 7);
    ASSERT_EQ(r.termination, Termination::Normal) << r.problem;
    ASSERT_EQ(r.ends.size(), 3u);
    EXPECT_EQ(r.winner, 1);
    EXPECT_EQ(r.total, (std::array<int, 2>{1, 2}));
    ASSERT_EQ(r.shots.size(), 3u * MIXED_DOUBLES_DELIVERIES);

    struct Expected {
        int chooser;
        EndSetup asked, played;
        int firstSide, score;
        Point guard, house;  // in the servers' frame
    } expected[] = {
        {1, EndSetup::CenterHouse, EndSetup::CenterHouse, 0, -1, {0.0, 34.145}, {0.0, 38.870}},
        {0, EndSetup::PowerPlayLeft, EndSetup::PowerPlayLeft, 1, 1, {-1.067, 34.145}, {-1.219, 38.260}},
        {1, EndSetup::PowerPlayRight, EndSetup::CenterHouse, 0, -1, {0.0, 34.145}, {0.0, 38.870}},
    };
    for (int end = 0; end < 3; ++end) {
        SCOPED_TRACE(end);
        const EndRecord& e = r.ends[static_cast<size_t>(end)];
        const Expected& x = expected[end];
        ASSERT_TRUE(e.setup);
        EXPECT_EQ(e.setup->chooser, x.chooser);
        EXPECT_EQ(e.setup->asked, x.asked);
        EXPECT_EQ(e.setup->played, x.played);
        EXPECT_EQ(e.firstSide, x.firstSide);
        EXPECT_EQ(e.score, x.score);
        EXPECT_NEAR(serverFromRecord(e.setup->guard).x, x.guard.x, 1e-9);
        EXPECT_NEAR(serverFromRecord(e.setup->guard).y, x.guard.y, 1e-9);
        EXPECT_NEAR(serverFromRecord(e.setup->house).x, x.house.x, 1e-9);
        EXPECT_NEAR(serverFromRecord(e.setup->house).y, x.house.y, 1e-9);
        // The placed stones lie in their slots when the end is scored; no delivery stayed.
        EXPECT_TRUE(e.stones[PLACED_GUARD_SLOT].inPlay);
        EXPECT_TRUE(e.stones[PLACED_HOUSE_SLOT].inPlay);
        for (int k = 0; k < MIXED_DOUBLES_DELIVERIES; ++k) EXPECT_FALSE(e.stones[k].inPlay) << k;
        // Ten deliveries, alternating from the side the setup made first.
        for (int k = 0; k < MIXED_DOUBLES_DELIVERIES; ++k) {
            const ShotRecord& shot = r.shots[static_cast<size_t>(end * MIXED_DOUBLES_DELIVERIES + k)];
            EXPECT_EQ(shot.end, end);
            EXPECT_EQ(shot.shot, k);
            EXPECT_EQ(shot.side, k % 2 == 0 ? x.firstSide : 1 - x.firstSide) << k;
        }
    }

    // Each end: the state awaiting the setup, the chooser asked, then the set-up state and the ten shots.
    std::vector<std::string> calls;
    for (const Expected& x : expected) {
        calls.push_back("setup due");
        calls.push_back("setup " + std::to_string(x.chooser));
        for (int k = 0; k < MIXED_DOUBLES_DELIVERIES; ++k) {
            calls.push_back("stored");
            calls.push_back("shot " + std::to_string(k % 2 == 0 ? x.firstSide : 1 - x.firstSide));
        }
    }
    EXPECT_EQ(seats.calls, calls);
    // The state awaiting a setup holds no stone; the next one holds the two placed stones.
    const GameState& due = seats.stored[0];
    const GameState& setUp = seats.stored[1];
    EXPECT_TRUE(due.setupDue());
    EXPECT_FALSE(due.stones[PLACED_GUARD_SLOT].inPlay);
    EXPECT_TRUE(setUp.stones[PLACED_GUARD_SLOT].inPlay);
    EXPECT_TRUE(setUp.stones[PLACED_HOUSE_SLOT].inPlay);
    // The power play is kept from its end on; the extra end's refused one is not counted.
    const GameState& extraEnd = seats.stored[2 * (1 + MIXED_DOUBLES_DELIVERIES) + 1];
    EXPECT_EQ(extraEnd.end, 2);
    EXPECT_EQ(extraEnd.mixedDoubles->powerPlays[0], std::optional<int>(1));
    EXPECT_EQ(extraEnd.mixedDoubles->powerPlays[1], std::nullopt);
}

TEST(MixedDoublesGame, TheRecordKeepsTheGameAndEachEndsSetup) {
    SetupSeats seats({EndSetup::CenterGuard});
    const GameRecord r = playSeatedGame(seats, mixedDoubles(1, 5), 3);
    ASSERT_EQ(r.termination, Termination::Normal) << r.problem;
    // center_guard: the chooser (team1) throws first and owns the guard; team0's house stone scores.
    EXPECT_EQ(r.winner, 0);
    const nlohmann::json record = nlohmann::json::parse(gameRecordJson(r, GamePlace{}));
    EXPECT_EQ(record["settings"]["game"], "mixed-doubles");
    EXPECT_EQ(record["settings"]["rules"], "modified-fgz");
    EXPECT_EQ(record["settings"]["positioned_stones_pattern"], 5);
    const nlohmann::json& setup = record["ends"][0]["setup"];
    EXPECT_EQ(setup["chooser"], 1);
    EXPECT_EQ(setup["asked"], "center_guard");
    EXPECT_EQ(setup["played"], "center_guard");
    EXPECT_EQ(setup["power_play"], false);
    EXPECT_EQ(record["ends"][0]["first_side"], 1);
    EXPECT_NEAR(setup["guard"][1].get<double>(), recordFromServer({0.0, 33.230}).y, 1e-9);
    EXPECT_TRUE(record["ends"][0]["stones"][PLACED_HOUSE_SLOT].is_array());
    EXPECT_EQ(record["shots"].size(), static_cast<size_t>(MIXED_DOUBLES_DELIVERIES));
}

TEST(MixedDoublesGame, AChooserWhoNeverSetsUpLosesAndNoStoneIsThrown) {
    SetupSeats seats({});
    const GameRecord r = playSeatedGame(seats, mixedDoubles(8, 0), 3);
    EXPECT_EQ(r.termination, Termination::Time);
    EXPECT_EQ(r.failedSide, FIRST_END_CHOOSER);
    EXPECT_EQ(r.winner, 1 - FIRST_END_CHOOSER);
    EXPECT_TRUE(r.shots.empty());
}

}  // namespace
}  // namespace Pebblon::Referee
