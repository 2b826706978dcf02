/*
 * Tells how a player program's channel ended from the state of its process, and recognises the
 * arguments that name built-in players.
 */
#include "referee/protocol/seat_programs.h"

namespace Pebblon::Referee {

Termination endedChildFailure(ChildProcess& child, std::chrono::milliseconds patience, const char* whileRunning,
                              std::string* problem) {
    const ExitState exit = child.exitState(patience);
    switch (exit.kind) {
        case ExitKind::ExitedWithError:
            *problem = "exited with status " + std::to_string(exit.code);
            return Termination::Crash;
        case ExitKind::Signalled: *problem = "killed by signal " + std::to_string(exit.code); return Termination::Crash;
        // Only an error status or a signal counts as a crash. A clean exit and a program still
        // running both give Disconnect, told apart by `problem`.
        case ExitKind::ExitedCleanly: *problem = "exited"; return Termination::Disconnect;
        case ExitKind::Running: break;
    }
    *problem = whileRunning;
    return Termination::Disconnect;
}

bool isBuiltinSpec(const std::string& playerArg) {
    return playerArg == "builtin:greedy" || playerArg == "builtin:draw";
}

}  // namespace Pebblon::Referee
