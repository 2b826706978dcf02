/*
 * Resolves one delivered stone and scores a finished end, under either of two physics models. The
 * playShot overloads find the protected guards, run the model's simulation and turn its result
 * into a ShotOutcome: losing a protected guard brings back the position before the shot. No state
 * is kept between calls, so the caller carries the stones from one shot to the next. Slot k holds
 * the k-th stone delivered, and its parity gives the side; guard protection and scoring both rest
 * on that.
 */
#include "referee/rules.h"

#include <algorithm>
#include <limits>

#include "referee/fcv1_physics.h"
#include "referee/stone_physics.h"

namespace Pebblon::Referee {

std::array<bool, STONES_PER_END> protectedGuards(const EndStones& stones, int shotIndex) {
    return protectedGuards(GameProfile{}, stones, shotIndex);
}

std::array<bool, STONES_PER_END> protectedGuards(const GameProfile& profile, const EndStones& stones, int shotIndex) {
    std::array<bool, STONES_PER_END> guarded{};
    // Under FourRock the count is 4, so shots 0 to 3 go on and shot 4 gets an all-false array.
    if (shotIndex >= protectedShotCount(profile.rules)) return guarded;
    const int throwingParity = shotIndex % 2;
    for (int k = 0; k < shotIndex; ++k) {
        // For shot 3 the throwing parity is 1, so slot 1 is skipped and slots 0 and 2 are tested.
        if (k % 2 == throwingParity || !stones[k].inPlay) continue;
        guarded[k] = profile.physics == PhysicsModel::Fcv1 ? fcv1InFreeGuardZone(serverFromRecord(stones[k].at))
                                                           : inFreeGuardZone(stones[k].at);
    }
    return guarded;
}

ShotOutcome playShot(const EndStones& before, int shotIndex, const Shot& thrown, ShotPaths* paths) {
    return playShot(GameProfile{}, before, shotIndex, thrown, paths);
}

namespace {

// The servers judge the foul once the stones rest: a protected guard that is
// no longer in play, wherever it went.
ShotOutcome playFcv1Shot(const GameProfile& profile, const EndStones& before, int shotIndex, const Shot& thrown,
                         const EndContext& end, StonePathRecorder* recorder) {
    ShotOutcome outcome;
    const ThrowResult result = simulateFcv1Throw(before, shotIndex, thrown, end, recorder);
    outcome.steps = result.steps;
    outcome.deliveredTouched = result.deliveredTouched;
    // Guards are taken from the position before the shot: one pushed out of the zone but still in
    // play is no foul.
    const std::array<bool, STONES_PER_END> guarded = protectedGuards(profile, before, shotIndex);
    for (int k = 0; k < STONES_PER_END; ++k)
        if (guarded[k] && !result.stones[k].inPlay) outcome.guardZoneFoul = true;
    outcome.stones = outcome.guardZoneFoul ? before : result.stones;
    if (outcome.guardZoneFoul) outcome.stones[shotIndex] = {};
    // A stone short of the hog line is out of play already; the record names
    // it for the delivered stone that never reached it on its own.
    const SlotStone& delivered = result.stones[shotIndex];
    // A foul rules out a hog violation, so the two flags are never set together.
    outcome.hogViolation = !outcome.guardZoneFoul && !delivered.inPlay && !result.deliveredTouched &&
                           fcv1ShortOfHog(serverFromRecord(delivered.at));
    return outcome;
}

}  // namespace

ShotOutcome playShot(const GameProfile& profile, const EndStones& before, int shotIndex, const Shot& thrown,
                     ShotPaths* paths, const EndContext& end) {
    StonePathRecorder recorder;
    if (profile.physics == PhysicsModel::Fcv1) {
        ShotOutcome outcome = playFcv1Shot(profile, before, shotIndex, thrown, end, paths ? &recorder : nullptr);
        // The recorder is filled during the simulation, so finish comes after it.
        if (paths) *paths = recorder.finish();
        return outcome;
    }
    ShotOutcome outcome;
    // This simulation is given the guards up front and reports a lost one itself, unlike the fcv1
    // branch, which compares afterwards.
    const ThrowResult result = simulateThrow(before, shotIndex, thrown, protectedGuards(profile, before, shotIndex),
                                             paths ? &recorder : nullptr);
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
    // A reference into the outcome, so clearing inPlay below changes the returned position.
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

int endScore(const EndStones& stones) { return endScore(PhysicsModel::Classic, stones); }

int endScore(PhysicsModel physics, const EndStones& stones) {
    // The servers' house is a millimetre smaller than the classic one.
    const double scoringRadius =
        physics == PhysicsModel::Fcv1 ? SERVER_HOUSE_RADIUS + SERVER_STONE_RADIUS : SCORING_RADIUS;
    // Infinity stands for a side with no stone in play; if both have none, the radius test below
    // gives 0.
    double nearest[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    for (int k = 0; k < STONES_PER_END; ++k)
        if (stones[k].inPlay) nearest[k % 2] = std::min(nearest[k % 2], distanceToTee(stones[k].at));
    // An exact tie picks side 1, but none of its stones is then strictly nearer than side 0's
    // best, so the score is still 0.
    const int winner = nearest[0] < nearest[1] ? 0 : 1;
    if (!(nearest[winner] < scoringRadius)) return 0;
    int count = 0;
    for (int k = winner; k < STONES_PER_END; k += 2)
        if (stones[k].inPlay) {
            const double d = distanceToTee(stones[k].at);
            // With even stones at 0.3, 0.9 and 1.5, the best odd stone at 1.2 and all inside the
            // radius, two count and the result is 2.
            if (d < scoringRadius && d < nearest[1 - winner]) ++count;
        }
    return winner == 0 ? count : -count;
}

}  // namespace Pebblon::Referee
