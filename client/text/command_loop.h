// The conversation with the game server: read NUL-terminated messages in raw
// 1024-byte blocks, keep the match record, answer "ISREADY" and "GO".
#pragma once

#include <cstddef>
#include <cstdint>

#include "client/game_limit.h"
#include "client/text/client_field.h"
#include "search/engine.h"

namespace Pebblon {

inline constexpr std::size_t INPUT_BLOCK_BYTES = 1024;
inline constexpr std::size_t REPLY_BUFFER_BYTES = 1024;

// Loop results.
inline constexpr int LOGIN_REFUSED = -1;  // "LOGIN NG"
inline constexpr int LOOP_FINISHED = 1;   // "DISCONNECT", game limit, or input ended

// Runs the command loop on raw file descriptors until "LOGIN NG" (-1),
// "DISCONNECT", the `gameLimit`-th "GAMEOVER", or the end of the input (1).
// The engine is prepared for the old servers' game before the first
// message; it starts afresh at "ISREADY", "NEWGAME" and "SCORE", decides
// every "GO" from the record, and hears after every "BESTSHOT".
int recvCommand(int inputFd, int outputFd, Engine& engine, ClientField& field, int gameLimit = DEFAULT_GAME_LIMIT);

}  // namespace Pebblon
