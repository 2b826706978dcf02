// The JSON session's binding to the search: the game's profile goes into the
// player's context, each turn is one move decision, and the tables are
// cleared as on the old protocol.
#pragma once

#include "client/json_session.h"
#include "client/player_context.h"

namespace Pebblon {

class JsonSearchEngine : public JsonEngine {
public:
    explicit JsonSearchEngine(PlayerContext& player) : player_(player) {}

    void prepare(const ServerGameSetup& setup) override;
    void newGame() override;
    fMoveXY<double> decide(const Brumo::DecisionInput& in) override;
    void afterMove() override;

private:
    PlayerContext& player_;
};

}  // namespace Pebblon
