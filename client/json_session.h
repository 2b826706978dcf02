// One game with a JSON server, from the greeting to `game_over`: the
// handshake, the player order, every update followed and a move answered on
// each of our turns.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "client/json_setup.h"
#include "client/line_socket.h"
#include "search/engine.h"

namespace Pebblon {

struct SessionOptions {
    std::string name = "Pebblon";
    std::optional<MotionModel> forcedModel;  // the servers' model unless set
};

// The engine is the search in the player (search/search_engine.h); tests
// drive the session with their own.
// 0 after `game_over`; 1 with the reason written to `log` when the
// connection is lost or the server says something this player cannot play
// by. Each move's time from reading the update to writing the move goes to
// `log` as well.
int playJsonSession(LineSocket& server, Engine& engine, const SessionOptions& options, std::ostream& log);

}  // namespace Pebblon
