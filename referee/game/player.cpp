/*
 * Picks the kind of player an argument names, and puts into words how a player's process ended.
 */
#include "referee/game/player.h"

#include "referee/builtin/builtin_players.h"
#include "referee/protocol/text/external_player.h"

namespace Pebblon::Referee {

// Gives the child up to `patience` to end. An error status or a signal counts as a crash; a clean
// exit or a child still running counts as a disconnect, the latter with `whileRunning` as its
// problem.
Termination endedChildFailure(ChildProcess& child, std::chrono::milliseconds patience, const char* whileRunning,
                              std::string* problem) {
    const ExitState exit = child.exitState(patience);
    switch (exit.kind) {
        case ExitKind::ExitedWithError:
            *problem = "exited with status " + std::to_string(exit.code);
            return Termination::Crash;
        case ExitKind::Signalled: *problem = "killed by signal " + std::to_string(exit.code); return Termination::Crash;
        case ExitKind::ExitedCleanly: *problem = "exited"; return Termination::Disconnect;
        case ExitKind::Running: break;
    }
    *problem = whileRunning;
    return Termination::Disconnect;
}

// These names must match those in `makePlayer`, which takes any other string, even one that begins
// with "builtin:", as an external player.
bool isBuiltinSpec(const std::string& playerArg) {
    return playerArg == "builtin:greedy" || playerArg == "builtin:draw";
}

std::unique_ptr<Player> makePlayer(const std::string& playerArg, const std::string& name,
                                   const PlayerSettings& settings, const GameProfile& profile) {
    if (playerArg == "builtin:greedy") return std::make_unique<GreedyPlayer>(name, profile);
    if (playerArg == "builtin:draw") return std::make_unique<DrawPlayer>(name, profile);
    return std::make_unique<ExternalPlayer>(playerArg, name, settings);
}

}  // namespace Pebblon::Referee
