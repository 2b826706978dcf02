// Processes an engine started and left behind. The referee is a child
// subreaper, so whatever an engine starts comes back to it as a child when
// its parent dies, even from a session or process group of its own, which
// killing the engine's group does not reach. Those children are found in
// /proc, killed and reaped.
#pragma once

#include <sys/types.h>

namespace Pebblon::Referee {

// Kills with SIGKILL every child of this process that `isEngine` does not
// claim (every child when it is null) and reaps those that have ended.
// Returns how many such children it saw, the ended ones included. Uses only
// async-signal-safe calls, so a termination handler may call it.
int killStrayChildren(bool (*isEngine)(pid_t));

}  // namespace Pebblon::Referee
