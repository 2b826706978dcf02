// The conversation with the game server: read NUL-terminated messages in raw
// 1024-byte blocks, keep the match record, answer "ISREADY" and "GO".
#pragma once

#include <cstddef>
#include <cstdint>

#include "client/client_field.h"
#include "client/game_limit.h"

namespace Pebblon {

inline constexpr std::size_t INPUT_BLOCK_BYTES = 1024;
inline constexpr std::size_t REPLY_BUFFER_BYTES = 1024;

// What the loop needs from the engine. Kept as a record of plain function
// pointers so the loop can be driven (and fuzzed) without the search; the
// production binding lives in client/engine_hooks.cpp. A null hook is skipped.
struct EngineHooks {
    // Chooses the shot for "GO": `*moveWord` (a packed MoveXY) is 0 on entry.
    void (*decide)(const ClientField& field, uint64_t* moveWord, void* context);
    // Resets both transposition tables: the move table, then the board table.
    void (*resetTables)(void* context);
    // After every "BESTSHOT": clears whatever the last search put in the tables.
    void (*afterReply)(void* context);
    void* context;
};

// Loop results.
inline constexpr int LOGIN_REFUSED = -1;  // "LOGIN NG"
inline constexpr int LOOP_FINISHED = 1;   // "DISCONNECT", game limit, or input ended

// Runs the command loop on raw file descriptors until "LOGIN NG" (-1),
// "DISCONNECT", the `gameLimit`-th "GAMEOVER", or the end of the input (1).
int recvCommand(int inputFd, int outputFd, const EngineHooks& hooks, ClientField& field,
                int gameLimit = DEFAULT_GAME_LIMIT);

}  // namespace Pebblon
