// The command loop's production binding to the search.
#pragma once

#include "client/command_loop.h"

namespace Pebblon {

// decide: MonteCarloPlayer::play on the record; resetTables: clearMoveTable
// then resetBoardTable; afterReply: clear only the tables the search used.
const EngineHooks& engineHooks();

}  // namespace Pebblon
