#include "referee/rules.h"

#include <algorithm>
#include <limits>

#include "referee/stone_physics.h"

namespace Pebblon::Referee {

std::array<bool, STONES_PER_END> protectedGuards(const EndStones& stones, int shotIndex) {
    std::array<bool, STONES_PER_END> guarded{};
    if (shotIndex >= FREE_GUARD_ZONE_SHOTS) return guarded;
    const int throwingParity = shotIndex % 2;
    for (int k = 0; k < shotIndex; ++k)
        guarded[k] = k % 2 != throwingParity && stones[k].inPlay && inFreeGuardZone(stones[k].at);
    return guarded;
}

ShotOutcome playShot(const EndStones& before, int shotIndex, const Shot& thrown, ShotPaths* paths) {
    ShotOutcome outcome;
    StonePathRecorder recorder;
    const ThrowResult result =
        simulateThrow(before, shotIndex, thrown, protectedGuards(before, shotIndex), paths ? &recorder : nullptr);
    if (paths) *paths = recorder.finish();
    outcome.steps = result.steps;
    outcome.deliveredTouched = result.deliveredTouched;
    if (result.protectedRemoved) {
        // The guard goes back, and so does everything else; the delivered stone is removed.
        outcome.guardZoneFoul = true;
        outcome.stones = before;
        outcome.stones[shotIndex] = {};
        return outcome;
    }
    outcome.stones = result.stones;
    SlotStone& delivered = outcome.stones[shotIndex];
    if (delivered.inPlay && !result.deliveredTouched && shortOfHog(delivered.at)) {
        outcome.hogViolation = true;
        delivered.inPlay = false;
    }
    return outcome;
}

ShotOutcome discardShot(const EndStones& before, int shotIndex) {
    ShotOutcome outcome;
    outcome.stones = before;
    outcome.stones[shotIndex] = {};
    return outcome;
}

int endScore(const EndStones& stones) {
    double nearest[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    for (int k = 0; k < STONES_PER_END; ++k)
        if (stones[k].inPlay) nearest[k % 2] = std::min(nearest[k % 2], distanceToTee(stones[k].at));
    const int winner = nearest[0] < nearest[1] ? 0 : 1;
    if (!(nearest[winner] < SCORING_RADIUS)) return 0;
    int count = 0;
    for (int k = winner; k < STONES_PER_END; k += 2)
        if (stones[k].inPlay) {
            const double d = distanceToTee(stones[k].at);
            if (d < SCORING_RADIUS && d < nearest[1 - winner]) ++count;
        }
    return winner == 0 ? count : -count;
}

}  // namespace Pebblon::Referee
