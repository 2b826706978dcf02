// `pebblon-referee simulate`: the referee's physics and rules for anyone to
// drive, one shot a line. Each input line is {"state": STATE, "move": MOVE}
// as the newer servers write them (optionally "setting" as in their
// `is_ready` and "noise": false); each output line is {"state": NEW_STATE,
// "free_guard_zone_foul": BOOL, "actual_move": MOVE}, or {"error": "..."}.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "referee/rules/game_profile.h"

namespace Pebblon::Referee {

struct SimulateSettings {
    GameProfile profile;
    ServerNoiseSettings serverNoise;  // fcv1
    double classicMaxSpeed = 40.0;    // m/s; classic: a faster shot is thrown away
    uint64_t seed = 0;                // the noise of line n follows from it and n
};

// Returns 0 when every line was simulated, 1 when a line was refused.
int runSimulate(const SimulateSettings& settings, std::istream& in, std::ostream& out);

}  // namespace Pebblon::Referee
