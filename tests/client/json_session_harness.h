// A session of the real client code against the fake JSON server, with an
// engine that answers every turn with the same shot: what the session tests
// share.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/json_session.h"
#include "client/line_socket.h"
#include "tests/client/fake_json_server.h"

namespace Pebblon::Testing {

// Answers every turn with the same shot and remembers what it was told.
class RecordingEngine : public JsonEngine {
public:
    void prepare(const ServerGameSetup& setup) override { setups.push_back(setup); }
    void newGame() override { ++newGames; }
    fMoveXY<double> decide(const Brumo::DecisionInput& in) override {
        decided.push_back(in);
        return shot;
    }
    void afterMove() override { ++afterMoves; }

    fMoveXY<double> shot{0.615, 29.52, 1};
    std::vector<ServerGameSetup> setups;
    int newGames = 0;
    std::vector<Brumo::DecisionInput> decided;
    int afterMoves = 0;
};

struct SessionRun {
    int status = -1;
    std::string log;
};

// The options of the session tests: the name "Tester", the servers' model,
// the production limits.
inline SessionOptions testerOptions() {
    SessionOptions options;
    options.name = "Tester";
    return options;
}

SessionRun playAgainst(const std::function<void(ServerEnd&)>& script, JsonEngine& engine,
                       std::size_t maxLineBytes = MAX_LINE_BYTES, const std::string& host = "127.0.0.1",
                       const SessionOptions& options = testerOptions());

// The handshake as the servers play it, up to and including new_game.
void greet(ServerEnd& s, const Json& isReady = isReadyMessage("team0"));

}  // namespace Pebblon::Testing
