// A session of the real client code against the fake JSON server, with an
// engine that answers every turn with the same shot: what the session tests
// share.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/json/json_session.h"
#include "client/json/line_socket.h"
#include "tests/client/fake_json_server.h"

namespace Pebblon::Testing {

// Answers every turn with the same shot and remembers what it was told.
class RecordingEngine : public Engine {
public:
    void prepare(const EngineGame& game) override { games.push_back(game); }
    void newGame() override { ++newGames; }
    MoveXY decide(const Brumo::DecisionInput& in) override {
        decided.push_back(in);
        return shot;
    }
    void afterMove() override { ++afterMoves; }
    std::optional<double> searchedValue(const Brumo::DecisionInput&, uint64_t) override { return std::nullopt; }

    // 0.05 m/s across and 2.4 m/s along the fcv1 sheet, curling
    // counter-clockwise, in the model's units.
    static constexpr fMoveXY<double> AIMED{0.615, 29.52, 1};
    // The cell nearest to it.
    MoveXY shot = MoveXY::fromShotIndices(AIMED);
    std::vector<EngineGame> games;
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

SessionRun playAgainst(const std::function<void(ServerEnd&)>& script, Engine& engine,
                       std::size_t maxLineBytes = MAX_LINE_BYTES, const std::string& host = "127.0.0.1",
                       const SessionOptions& options = testerOptions());

// The handshake as the servers play it, up to and including new_game.
void greet(ServerEnd& s, const Json& isReady = isReadyMessage("team0"));

}  // namespace Pebblon::Testing
