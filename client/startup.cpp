#include "client/startup.h"

#include <cstring>
#include <ctime>

#include "client/client_field.h"
#include "client/game_limit.h"
#include "client/process_setup.h"
#include "eval/eval_tables.h"
#include "physics/sim_tables.h"
#include "physics/zobrist.h"
#include "search/random.h"
#include "strategy/predicates.h"

namespace Pebblon {

uint32_t clockSeedNow() { return static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr))); }

void buildStartupTables(uint32_t clockSeconds) {
    buildEvaluationTables();
    initZobristKeys();
    FastSimulator::buildSimulatorTables();
    initPredicateTables();
    seedThreadTools(clockSeconds);
}

void startUp(int argc, const char* const argv[], uint32_t clockSeconds) {
    prepareProcess();
    gNLimitGames = scanGameLimit(argc, argv);
    buildStartupTables(clockSeconds);
    std::memset(myField.wins, 0, sizeof myField.wins);
    std::memset(myField.draws, 0, sizeof myField.draws);
    std::memset(myField.losses, 0, sizeof myField.losses);
}

}  // namespace Pebblon
