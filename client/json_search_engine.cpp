#include "client/json_search_engine.h"

#include <iostream>

#include "client/decision_log.h"
#include "client/engine_hooks.h"

namespace Pebblon {

void JsonSearchEngine::prepare(const ServerGameSetup& setup) {
    // No worker runs between games: the context may change here.
    player_.player().finishSearch();
    player_.search().rules = setup.profile.rules;
    player_.search().model = setup.profile.model;
}

void JsonSearchEngine::newGame() {
    const EngineHooks hooks = engineHooks(player_);
    hooks.resetTables(hooks.context);
}

fMoveXY<double> JsonSearchEngine::decide(const Brumo::DecisionInput& in) {
    MoveXY chosen{};
    player_.player().decide(in, &chosen);  // every turn is answered, whatever the status
    writeDecisionLog(std::cerr, player_.player().lastReport());
    return chosen.decode();
}

void JsonSearchEngine::afterMove() {
    const EngineHooks hooks = engineHooks(player_);
    hooks.afterReply(hooks.context);
}

}  // namespace Pebblon
