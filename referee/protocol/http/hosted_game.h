// The game loop of a hosted HTTP match: it stores the opening state once
// both teams are in, takes each shot from the side to move (an engine's
// `POST /shots`, or a built-in side's choice), charges the clock as the
// servers do, throws the shot with that thrower's noise on the game's
// physics and rules, stores the states that follow and writes the record.
//
// What the runner adds to the servers: a side whose clock runs out without
// a shot loses (the servers have no timer), and so does a side whose engine
// exits or never configures its team and opens its stream.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "referee/game/game.h"
#include "referee/process/child_process.h"
#include "referee/protocol/http/hosted_match.h"

namespace Pebblon::Referee {

// Who plays a team of a hosted match: an engine (a process talking HTTP,
// watched for its exit) or a built-in player answering inside the runner.
struct HostedSide {
    std::string builtin;            // "builtin:NAME", or empty for an engine
    ChildProcess* child = nullptr;  // the engine's process, when the runner started one
};

// The record's problem for a side that never came in.
inline constexpr const char* NEVER_JOINED = "did not configure its team and open its stream in time";

struct HostedGameHooks {
    // Tests: after this many shots of the game every player stream is dropped once.
    int dropStreamsAfterShot = -1;
};

// Plays `match` to its end (or to a side's fault) and fills `record`:
// `startBy` bounds the wait for both teams to come in.
void playHostedGame(HostedMatch& match, const std::array<HostedSide, 2>& sides, const GameSettings& settings,
                    uint64_t seed, Clock::time_point startBy, GameRecord& record,
                    const std::optional<StartPosition>& start = std::nullopt, const HostedGameHooks& hooks = {});

}  // namespace Pebblon::Referee
