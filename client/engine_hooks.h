// The command loop's production binding to the search.
#pragma once

#include "client/command_loop.h"
#include "client/player_context.h"

namespace Pebblon {

// decide: MonteCarloPlayer::play on the record; resetTables: clearMoveTable
// then resetBoardTable; afterReply: clear only the tables the search used.
// The hooks' context is `player`.
EngineHooks engineHooks(PlayerContext& player);

// The production loop: standard input and output, the search, the context's
// match record and game limit.
int recvCommand(PlayerContext& player);

}  // namespace Pebblon
