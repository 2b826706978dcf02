#include "client/json_search_engine.h"

#include <iostream>
#include <memory>

#include "client/decision_log.h"
#include "client/engine_hooks.h"

namespace Pebblon {

namespace {

// The noise the search assumes for every shot of an fcv1 game: the mean of
// our throwers' settings (the servers' sample configuration gives all eight
// throwers the same). Noiseless throwers (`identical`) add nothing and are
// not capped below the tables' top speed.
Fcv1NoiseSettings searchNoise(const ServerGameSetup& setup) {
    Fcv1NoiseSettings mean{0.0, 0.0, 0.0};
    for (const ThrowerNoise& thrower : setup.throwers[setup.team]) {
        mean.stddevSpeed += thrower.stddevSpeed / THROWERS_PER_TEAM;
        mean.stddevAngle += thrower.stddevAngle / THROWERS_PER_TEAM;
        mean.maxSpeed += (thrower.noisy ? thrower.maxSpeed : FCV1_TABLE_TOP_SPEED) / THROWERS_PER_TEAM;
    }
    return mean;
}

}  // namespace

void JsonSearchEngine::prepare(const ServerGameSetup& setup) {
    // No worker runs between games: the context may change here.
    player_.player().finishSearch();
    // The fcv1 ice is built here, before `ready_ok`: the servers do not time the set-up.
    player_.search().playGame(setup.profile, searchNoise(setup));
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
