// `pebblon connect HOST PORT [--name NAME] [--model classic|fcv1]`: the
// player as a client of the JSON servers, for one game.
#pragma once

#include <cstdint>

namespace Pebblon {

// Runs the whole command; `argc`/`argv` start at "connect". Returns the
// process's exit status: 0 after the game, non-zero on a bad command line, a
// failed start, a lost connection or a game this player cannot play.
int runConnectCommand(int argc, const char* const argv[], uint32_t clockSeconds);

}  // namespace Pebblon
