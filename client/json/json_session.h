// One game with a JSON server, from the greeting to `game_over`: the
// handshake, the player order, every update followed and a move answered on
// each of our turns.
#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "client/json/json_setup.h"
#include "client/json/line_socket.h"
#include "search/engine.h"

namespace Pebblon {

// How long the session waits for each message before it gives the server
// up. The protocol leaves the server silent only while a team thinks, so
// the handshake is short, and during the game the wait is what both clocks
// still hold plus a margin for the server's simulation and the network.
struct ReadLimits {
    // For `dc`: the server may wait for the other team to connect first.
    std::chrono::milliseconds greeting{std::chrono::minutes(10)};
    // For `is_ready`, `new_game` and the first update: the server only waits
    // for the other team's replies to the handshake, which are timed.
    std::chrono::milliseconds handshake{std::chrono::seconds(60)};
    // During the game, added to both teams' remaining clocks...
    std::chrono::milliseconds gameMargin{std::chrono::seconds(60)};
    // ...and never more than this, whatever the clocks say.
    std::chrono::milliseconds gameCeiling{std::chrono::hours(6)};
};

struct SessionOptions {
    std::string name = "Pebblon";
    std::optional<MotionModel> forcedModel;  // the servers' model unless set
    ReadLimits limits;
};

// The engine is the search in the player (search/search_engine.h); tests
// and the fuzzer drive the session with their own.
// 0 after `game_over` that followed a result; 1 with the reason written to
// `log` when the connection is lost or silent past its limit, the game ends
// without a result, the server says something this player cannot play by,
// or anything else fails. Each move's time from reading the update to
// writing the move goes to `log` as well; server text reaches the log
// escaped and cut short.
int playJsonSession(LineSocket& server, Engine& engine, const SessionOptions& options, std::ostream& log);

}  // namespace Pebblon
