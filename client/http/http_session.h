// One match on an HTTP server, from its description (the rules it is
// played under) and the team configuration to the state that names the winner: follow the event stream, take the latest
// state of a replay, shoot once on every state that gives us the turn, open the stream again with backoff when it drops
// (without registering again).
#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "client/http/transport.h"
#include "physics/protection_rule.h"
#include "search/engine.h"

namespace Pebblon::Http {

inline constexpr std::chrono::milliseconds DEFAULT_FIRST_STATE_WAIT{600'000};
inline constexpr std::chrono::milliseconds DEFAULT_TURN_GRACE{60'000};

struct JoinOptions {
    std::string matchId;
    std::string teamName = "Pebblon";
    int preferredTeam = 0;  // the slot asked for; the server may give the other
    // The rule the user says the match is played under, for servers whose
    // description names it by number only (client/http/match_rules.h).
    std::optional<ProtectionRule> statedRule{};
    // Stream openings in a row that may drop before the match is given up.
    int maxReopenings = 8;
    // How long the first state may take once the team is configured: the
    // servers send only pings until the opponent has configured and opened
    // its stream too, which may take minutes.
    std::chrono::milliseconds firstStateWait = DEFAULT_FIRST_STATE_WAIT;
    // How long the next state may take beyond the clock of the team on turn:
    // after the opponent was given a stone, its whole clock plus this; after
    // our shot or an end's last stone, this alone. The servers keep no timer,
    // so a side that never shoots would stall the game for ever.
    std::chrono::milliseconds turnGrace = DEFAULT_TURN_GRACE;
};

// Waits between reopenings: doubling from the first, up to the last.
inline constexpr std::chrono::milliseconds FIRST_REOPEN_WAIT{500};
inline constexpr std::chrono::milliseconds LONGEST_REOPEN_WAIT{16000};

// 0 once a state named the winner (the result is written to `log`); 1 with
// the reason written to `log` otherwise.
int playHttpMatch(Transport& server, Engine& engine, const JoinOptions& options, std::ostream& log);

}  // namespace Pebblon::Http
