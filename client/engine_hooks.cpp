#include "client/engine_hooks.h"

#include <unistd.h>

#include <iostream>

#include "client/decision_log.h"
#include "search/move_xy.h"
#include "search/transposition.h"

namespace Pebblon {

namespace {

PlayerContext& contextOf(void* context) { return *static_cast<PlayerContext*>(context); }

void decideBySearch(const ClientField& field, uint64_t* moveWord, void* context) {
    auto& player = contextOf(context).player();
    MoveXY result{};
    player.play(field, result);  // its status plays no part: every GO is answered
    *moveWord = result.word;
    writeDecisionLog(std::cerr, player.lastReport());
}

// A reply may leave late workers still finishing a playout in the tables:
// they are joined before the tables are touched.
void resetBothTables(void* context) {
    PlayerContext& c = contextOf(context);
    c.player().finishSearch();
    c.search().tables.clearMoveTable();
    c.search().tables.resetBoardTable();
}

// Nothing learnt in one decision may survive into the next.
void clearWhatTheSearchUsed(void* context) {
    PlayerContext& c = contextOf(context);
    c.player().finishSearch();
    Brumo::SearchTables& tables = c.search().tables;
    if (tables.moveTableUsed() != 0) tables.clearMoveTable();
    if (tables.boardTableUsed() > Brumo::RESERVED_BOARD_ENTRIES) tables.resetBoardTable();
}

}  // namespace

EngineHooks engineHooks(PlayerContext& player) {
    return EngineHooks{decideBySearch, resetBothTables, clearWhatTheSearchUsed, &player};
}

int recvCommand(PlayerContext& player) {
    const EngineHooks hooks = engineHooks(player);
    return recvCommand(STDIN_FILENO, STDOUT_FILENO, hooks, player.field(), player.gameLimit());
}

}  // namespace Pebblon
