// Drives the command loop through real file descriptors with stand-in
// engine hooks: every input block is one SOCK_SEQPACKET record, so one
// record is exactly one read of the loop, and every reply write arrives as
// one output record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/client_field.h"
#include "client/command_loop.h"

namespace Pebblon::Testing {

// What the stand-in engine saw and did, in order.
struct EngineRecorder {
    uint64_t moveWord = 0;                // handed back for every GO
    std::vector<ClientField> fieldsAtGo;  // the record as decide saw it
    std::vector<std::string> events;      // "decide", "reset", "after"
};

EngineHooks recordingHooks(EngineRecorder* recorder);

struct LoopRun {
    int result = 0;
    std::vector<std::string> replies;  // one entry per write of the loop
    ClientField field{};
    EngineRecorder engine;
};

// Runs recvCommand on `blocks` (each one read) followed by the end of the
// input, starting from `start`, leaving after the `gameLimit`-th GAMEOVER.
LoopRun runLoop(const std::vector<std::string>& blocks, const ClientField& start = ClientField{}, uint64_t moveWord = 0,
                int gameLimit = DEFAULT_GAME_LIMIT);

// The record as "NEWGAME" leaves a zero record.
ClientField afterNewGame();

// A message with its terminating NUL.
std::string msg(const std::string& text);

}  // namespace Pebblon::Testing
