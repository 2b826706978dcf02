// `pebblon join URL --match ID --user NAME [--team team0|team1]
// [--password-file FILE] [--name TEAM]`: the player as a client of the HTTP
// servers, for one match. The password comes from the environment variable
// PEBBLON_PASSWORD or from the file, never from the command line, where
// other users of the machine could read it.
#pragma once

#include <cstdint>

namespace Pebblon::Http {

// Runs the whole command; `argc`/`argv` start at "join". Returns the
// process's exit status: 0 only after a finished match with its result
// written, 1 when it could not be played, CLI11's status on a bad command
// line.
int runJoinCommand(int argc, const char* const argv[], uint32_t clockSeconds);

}  // namespace Pebblon::Http
