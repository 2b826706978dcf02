#include "referee/rules/rules.h"

#include <algorithm>
#include <limits>

namespace Pebblon::Referee {

std::array<bool, STONES_PER_END> protectedGuards(const GameProfile& profile, const EndStones& stones, int shotIndex) {
    std::array<bool, STONES_PER_END> guarded{};
    if (shotIndex >= protectedShotCount(profile.rules)) return guarded;
    const ServerPhysics& physics = serverPhysics(profile.physics);
    const int throwingParity = shotIndex % 2;
    for (int k = 0; k < shotIndex; ++k) {
        if (k % 2 == throwingParity || !stones[k].inPlay) continue;
        guarded[k] = physics.inFreeGuardZone(stones[k].at);
    }
    return guarded;
}

ShotOutcome playShot(const GameProfile& profile, const EndStones& before, int shotIndex, const Shot& thrown,
                     ShotPaths* paths) {
    return playShot(profile, before, shotIndex, thrown, paths, EndContext{});
}

ShotOutcome playShot(const GameProfile& profile, const EndStones& before, int shotIndex, const Shot& thrown,
                     ShotPaths* paths, const EndContext& end) {
    StonePathRecorder recorder;
    const ThrowResult result = serverPhysics(profile.physics)
                                   .throwStone(before, shotIndex, thrown, protectedGuards(profile, before, shotIndex),
                                               end, paths ? &recorder : nullptr);
    if (paths) *paths = recorder.finish();
    ShotOutcome outcome;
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
    if (!result.deliveredTouched && result.deliveredShortOfHog) {
        outcome.hogViolation = true;
        outcome.stones[shotIndex].inPlay = false;
    }
    return outcome;
}

ShotOutcome discardShot(const EndStones& before, int shotIndex) {
    ShotOutcome outcome;
    outcome.stones = before;
    outcome.stones[shotIndex] = {};
    return outcome;
}

int endScore(const ServerPhysics& physics, const EndStones& stones) {
    const double scoringRadius = physics.scoringRadius();
    double nearest[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    for (int k = 0; k < STONES_PER_END; ++k)
        if (stones[k].inPlay) nearest[k % 2] = std::min(nearest[k % 2], distanceToTee(stones[k].at));
    const int winner = nearest[0] < nearest[1] ? 0 : 1;
    if (!(nearest[winner] < scoringRadius)) return 0;
    int count = 0;
    for (int k = winner; k < STONES_PER_END; k += 2)
        if (stones[k].inPlay) {
            const double d = distanceToTee(stones[k].at);
            if (d < scoringRadius && d < nearest[1 - winner]) ++count;
        }
    return winner == 0 ? count : -count;
}

}  // namespace Pebblon::Referee
