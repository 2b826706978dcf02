// The two seats of a game of the JSON protocol, as the newer servers run it:
// the handshake (`dc`, `is_ready` with the throwers and the player order
// back, `new_game`), an `update` of their state to both teams for every
// stored state (the mover last: its clock starts once it has it), the
// mover's `move`, and a final `update` with the result, then `game_over`.
// Each extra end starts on a fresh budget. Where those servers would abort
// the game (a malformed message, a message out of turn, a disconnect, a bad
// player order), the side at fault loses it, and the record says why.
#pragma once

#include <array>
#include <optional>

#include <nlohmann/json.hpp>

#include "referee/game/seats.h"
#include "referee/game/shot_thrower.h"
#include "referee/protocol/json/json_seat.h"
#include "referee/protocol/json/server_state.h"

namespace Pebblon::Referee {

class JsonSeats final : public Seats {
public:
    JsonSeats(JsonSeat& team0, JsonSeat& team1, const GameFiles& files) : seats_{&team0, &team1}, files_(files) {}

    const std::string& name(int side) const override { return seats_[side]->name(); }
    ExtraEndClock extraEndClock() const override { return ExtraEndClock::FreshBudget; }
    int thrower(int side, int shotIndex) const override { return playerOrder_[side][throwingTurn(shotIndex)]; }
    bool wantsPaths() const override { return trajectory_; }
    const char* lateAnswer() const override { return "moved after its time ran out"; }

    SeatOutcome open(const GameView& game, GameLog& log) override;
    SeatOutcome stateStored(const GameView& game) override;
    ShotAnswer requestShot(int side, const GameView& game, std::chrono::milliseconds allowed) override;
    void shotPlayed(const GameState& before, const ShotRecord& shot) override;
    void close(const GameView& game) override;

private:
    SeatOutcome sendTo(int side, const std::string& line);
    // Sends `line` to `side` and reads the message of kind `cmd` it answers with.
    std::optional<nlohmann::json> ask(int side, const std::string& line, const char* cmd, int64_t timeoutMs,
                                      SeatOutcome* fault);

    std::array<JsonSeat*, 2> seats_;
    GameFiles files_;
    GameLog* log_ = nullptr;
    bool trajectory_ = false;
    nlohmann::json lastMove_;  // null before the first shot
    std::array<std::array<int, THROWERS_PER_SIDE>, 2> playerOrder_{};
};

// The servers' state of a game: `game.state` in their terms, with the result once the game is over.
ServerState serverStateOf(const GameView& game);

// Plays a game of the JSON protocol from the first end at 0-0, or from `start`.
GameRecord playJsonGame(JsonSeat& team0, JsonSeat& team1, const GameSettings& settings, uint64_t seed,
                        const GameFiles& files, const std::optional<StartPosition>& start = std::nullopt);

}  // namespace Pebblon::Referee
