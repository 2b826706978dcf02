#include "client/engine_hooks.h"

#include <unistd.h>

#include <iostream>

#include "client/decision_log.h"
#include "search/move_xy.h"
#include "search/player.h"
#include "search/transposition.h"

namespace Pebblon {

namespace {

// The player remembers its end plans from shot to shot, so it lives as long
// as the process.
Brumo::MonteCarloPlayer<ClientField> player;

void decideBySearch(const ClientField& field, uint64_t* moveWord, void*) {
    MoveXY result{};
    player.play(field, result);  // its status plays no part: every GO is answered
    *moveWord = result.word;
    writeDecisionLog(std::cerr, player.lastReport());
}

// A reply may leave late workers still finishing a playout in the tables:
// they are joined before the tables are touched.
void resetBothTables(void*) {
    player.finishSearch();
    Brumo::clearMoveTable();
    Brumo::resetBoardTable();
}

// Nothing learnt in one decision may survive into the next.
void clearWhatTheSearchUsed(void*) {
    player.finishSearch();
    if (Brumo::moveTableUsed() != 0) Brumo::clearMoveTable();
    if (Brumo::boardTableUsed() > Brumo::RESERVED_BOARD_ENTRIES) Brumo::resetBoardTable();
}

const EngineHooks productionHooks{decideBySearch, resetBothTables, clearWhatTheSearchUsed, nullptr};

}  // namespace

const EngineHooks& engineHooks() { return productionHooks; }

int recvCommand() { return recvCommand(STDIN_FILENO, STDOUT_FILENO, productionHooks, myField); }

}  // namespace Pebblon
