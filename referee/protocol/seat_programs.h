// What both protocols' seats share about the programs that sit in them: how
// patiently they are run, which arguments name a built-in player instead of
// a program, and how a program's ended channel is judged.
#pragma once

#include <chrono>
#include <string>

#include "referee/game/termination.h"
#include "referee/process/child_process.h"

namespace Pebblon::Referee {

struct PlayerSettings {
    std::chrono::milliseconds shutdownGrace{2000};  // time to exit after its input closes
    std::chrono::milliseconds settle{5};            // wait for more bytes after an unterminated reply
};

// "builtin:greedy" or "builtin:draw"; anything else is a shell command.
bool isBuiltinSpec(const std::string& playerArg);

// Why a player program's channel ended: how the process ended (looked at
// for up to `patience`), or `whileRunning` when it still runs.
Termination endedChildFailure(ChildProcess& child, std::chrono::milliseconds patience, const char* whileRunning,
                              std::string* problem);

}  // namespace Pebblon::Referee
