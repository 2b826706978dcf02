// The number of finished games after which the player leaves the match.
#pragma once

namespace Pebblon {

inline constexpr int DEFAULT_GAME_LIMIT = 100;

// Scans the command line (program name excluded): every argument containing
// "-g" makes the following argument the limit; the last one wins. A "-g" with
// nothing after it leaves the limit found so far (the default if none).
int scanGameLimit(int argc, const char* const argv[], int defaultLimit = DEFAULT_GAME_LIMIT);

}  // namespace Pebblon
