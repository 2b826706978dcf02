// One match on an HTTP server, from the team configuration to the state
// that names the winner: follow the event stream, take the latest state of
// a replay, shoot once on every state that gives us the turn, open the
// stream again with backoff when it drops (without registering again).
#pragma once

#include <ostream>
#include <string>

#include "client/http/transport.h"
#include "search/engine.h"

namespace Pebblon::Http {

struct JoinOptions {
    std::string matchId;
    std::string teamName = "Pebblon";
    int preferredTeam = 0;  // the slot asked for; the server may give the other
    // Stream openings in a row that may drop before the match is given up.
    int maxReopenings = 8;
};

// Waits between reopenings: doubling from the first, up to the last.
inline constexpr std::chrono::milliseconds FIRST_REOPEN_WAIT{500};
inline constexpr std::chrono::milliseconds LONGEST_REOPEN_WAIT{16000};

// 0 once a state named the winner (the result is written to `log`); 1 with
// the reason written to `log` otherwise.
int playHttpMatch(Transport& server, Engine& engine, const JoinOptions& options, std::ostream& log);

}  // namespace Pebblon::Http
