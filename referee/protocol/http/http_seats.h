// The two seats of a game on the runner's HTTP server, the newest servers'
// API: each stored state goes on both teams' event streams (two back to
// back after an end's last stone), the mover's clock runs from the moment
// its state was stored to the arrival of its `POST /shots`, and the extra
// ends share one pool. In mixed doubles each end's state first awaits the
// chooser's `POST /matches/{id}/end-setup`, uncharged. A built-in side plays
// inside the runner. What the
// runner adds to the servers: a side whose engine exits, or that never
// configures its team and opens its stream (within the ready timeout),
// loses; so does one that does not shoot before its pool runs out (the
// servers have no timer).
#pragma once

#include <array>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "referee/game/seats.h"
#include "referee/game/shot_thrower.h"
#include "referee/process/child_process.h"
#include "referee/protocol/http/hosted_match.h"
#include "referee/protocol/http/http_state.h"

namespace Pebblon::Referee {

// Who plays a team of a hosted match: an engine (a process talking HTTP,
// watched for its exit), a built-in player answering inside the runner, or
// (neither) whoever joins a match a client made.
struct HostedSide {
    std::string builtin;            // "builtin:NAME", or empty for an engine
    ChildProcess* child = nullptr;  // the engine's process, when the runner started one
};

struct HostedGameHooks {
    // Tests: after this many shots of the game every player stream is dropped once.
    int dropStreamsAfterShot = -1;
    // The port the game's host binds on 127.0.0.1 (0: a free one).
    int port = 0;
    // Told the host's address and the match's id once the game is hosted, for
    // the line that says where to watch it.
    std::function<void(const std::string& hostUrl, const std::string& matchId)> hosted;
};

// The record's problem for a side that never came in.
inline constexpr const char* NEVER_JOINED = "did not configure its team and open its stream in time";

class HttpSeats final : public Seats {
public:
    HttpSeats(HostedMatch& match, const std::array<HostedSide, 2>& sides, const std::array<std::string, 2>& names,
              const HostedGameHooks& hooks = {})
        : match_(match), sides_(sides), names_(names), hooks_(hooks) {}

    const std::string& name(int side) const override { return names_[side]; }
    ExtraEndClock extraEndClock() const override { return ExtraEndClock::OnePool; }
    int thrower(int, int shotIndex) const override {
        return match_.terms().mode == GameMode::MixedDoubles ? mixedDoublesThrower(shotIndex) : throwingTurn(shotIndex);
    }
    const char* lateAnswer() const override { return "shot after its clock ran out"; }

    SeatOutcome open(const GameView& game, GameLog& log) override;
    SeatOutcome stateStored(const GameView& game) override;
    SetupAnswer requestSetup(int side, const GameView& game, std::chrono::milliseconds allowed) override;
    ShotAnswer requestShot(int side, const GameView& game, std::chrono::milliseconds allowed) override;
    void shotPlayed(const GameState& before, const ShotRecord& shot) override;
    SeatOutcome endScored(const GameView& game) override;
    void close(const GameView& game) override;

private:
    HttpState stateOf(const GameView& game, std::optional<int> winner) const;
    void store(const HttpState& state);
    std::optional<std::string> engineGone(int side) const;

    HostedMatch& match_;
    std::array<HostedSide, 2> sides_;
    std::array<std::string, 2> names_;
    HostedGameHooks hooks_;
    GameLog* log_ = nullptr;
    nlohmann::json lastMove_;              // null before the first shot
    nlohmann::json shot_;                  // the last shot, for the read-only calls, until its state is stored
    std::array<double, 2> regularLeft_{};  // s, each team's regular pool, kept once the extra ends begin
    bool openingStored_ = false;
    bool winnerStored_ = false;
    int shotsPlayed_ = 0;
};

}  // namespace Pebblon::Referee
