// What a last shot is worth: the hammer throws the end's last stone in the
// last end of a game it trails by a stated margin (by default one, so that it
// needs two), and the shot is scored by the game it decides: a win is 1, a
// loss 0, and a tie the hammer's chance in the extra end that follows (its
// own hammer's after a blank end, the other side's after it scored).
#pragma once

#include <cstdint>

#include "referee/physics/execution_noise.h"
#include "referee/physics/sheet_geometry.h"

namespace Pebblon::LastStone {

// Share of one-end games won by the side with the hammer between equal
// players: the value of a blank last end to the side that keeps the hammer.
inline constexpr double HAMMER_EXTRA_END_WIN = 0.84;

inline constexpr int DEFAULT_HAMMER_TRAILS_BY = 1;

struct ValueSettings {
    int hammerTrailsBy = DEFAULT_HAMMER_TRAILS_BY;  // points behind before the last end
    double hammerExtraEndWin = HAMMER_EXTRA_END_WIN;
    Referee::NoiseSettings noise;  // the referee's own execution noise
    double maxShotSpeed = 40.0;    // m/s; the referee throws a faster shot away
};

struct ShotValue {
    double mean = 0.0;
    double standardError = 0.0;
    int throws = 0;
};

// The game value to the hammer of the stones when the end is over.
double outcomeValue(const Referee::EndStones& after, const ValueSettings& settings);

// The value of throwing exactly `shot` as the last stone.
double exactValue(const Referee::EndStones& before, const Referee::Shot& shot, const ValueSettings& settings);

// The mean value of `throws` throws of `shot` with the referee's noise drawn
// from a stream seeded by `streamSeed`; shots valued with the same seed see
// the same misses, so their difference is measured with less noise.
ShotValue noisyValue(const Referee::EndStones& before, const Referee::Shot& shot, int throws, uint64_t streamSeed,
                     const ValueSettings& settings);

}  // namespace Pebblon::LastStone
