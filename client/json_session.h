// One game with a JSON server, from the greeting to `game_over`: the
// handshake, the player order, every update followed and a move answered on
// each of our turns.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "client/json_setup.h"
#include "client/line_socket.h"
#include "search/player_board.h"

namespace Pebblon {

// What the session needs from the player. The production binding is the
// search (client/json_search_engine.h); tests drive the session with their
// own.
class JsonEngine {
public:
    virtual ~JsonEngine() = default;
    // Before `ready_ok`: the game to be played. The servers do not time
    // this, so slow set-up belongs here.
    virtual void prepare(const ServerGameSetup& setup) = 0;
    virtual void newGame() = 0;
    // The shot for our turn, in the model's frame and units.
    virtual fMoveXY<double> decide(const Brumo::DecisionInput& in) = 0;
    // After the move has been written: whatever the decision left may go.
    virtual void afterMove() = 0;
};

struct SessionOptions {
    std::string name = "Pebblon";
    std::optional<MotionModel> forcedModel;  // the servers' model unless set
};

// 0 after `game_over`; 1 with the reason written to `log` when the
// connection is lost or the server says something this player cannot play
// by. Each move's time from reading the update to writing the move goes to
// `log` as well.
int playJsonSession(LineSocket& server, JsonEngine& engine, const SessionOptions& options, std::ostream& log);

}  // namespace Pebblon
