#include "bench/laststone_value.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "bench/laststone_positions.h"
#include "referee/rules/rules.h"

namespace Pebblon::LastStone {

double outcomeValue(const Referee::EndStones& after, const ValueSettings& settings) {
    // endScore counts for the side throwing first in the end; the hammer is the other.
    const int hammerScore = -Referee::endScore(suitePhysics(), after);
    const int margin = hammerScore - settings.hammerTrailsBy;
    if (margin > 0) return 1.0;
    if (margin < 0) return 0.0;
    // Tied: an extra end, with the hammer kept after a blank and lost after a score.
    return hammerScore == 0 ? settings.hammerExtraEndWin : 1.0 - settings.hammerExtraEndWin;
}

namespace {

// The referee throws away a shot asked faster than its limit, before any noise.
bool thrownAway(const Referee::Shot& asked, const ValueSettings& settings) {
    return std::hypot(asked.vx, asked.vy) > settings.maxShotSpeed;
}

double valueOfThrow(const Referee::EndStones& before, const Referee::Shot& thrown, const ValueSettings& settings) {
    return outcomeValue(Referee::playShot(SUITE_GAME, before, LAST_SHOT, thrown).stones, settings);
}

}  // namespace

double exactValue(const Referee::EndStones& before, const Referee::Shot& shot, const ValueSettings& settings) {
    if (thrownAway(shot, settings)) return outcomeValue(Referee::discardShot(before, LAST_SHOT).stones, settings);
    return valueOfThrow(before, shot, settings);
}

ShotValue noisyValue(const Referee::EndStones& before, const Referee::Shot& shot, int throws, uint64_t streamSeed,
                     const ValueSettings& settings) {
    assert(throws > 1);
    if (thrownAway(shot, settings)) return {exactValue(before, shot, settings), 0.0, throws};
    Referee::SeededRandom random(streamSeed);
    double sum = 0.0, sumOfSquares = 0.0;
    for (int t = 0; t < throws; ++t) {
        const double v = valueOfThrow(before, Referee::perturbShot(shot, settings.noise, random), settings);
        sum += v;
        sumOfSquares += v * v;
    }
    const double mean = sum / throws;
    const double variance = std::max(0.0, (sumOfSquares - throws * mean * mean) / (throws - 1));
    return {mean, std::sqrt(variance / throws), throws};
}

}  // namespace Pebblon::LastStone
