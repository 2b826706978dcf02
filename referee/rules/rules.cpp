#include "referee/rules/rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Pebblon::Referee {
namespace {

// The HTTP servers' protected stones, in their frame (m): under `fgz_rule`
// a centre in front of the tee line and farther than the house's radius
// from the tee; under `no_tick_rule` a centre within a stone's radius of the
// centre line, between the hog line and the front of the house.
constexpr double CENTRE_LINE_HALF_WIDTH = SERVER_STONE_RADIUS;
constexpr double CENTRE_LINE_FRONT_Y = SERVER_HOG_LINE_Y;
constexpr double CENTRE_LINE_BACK_Y = SERVER_TEE_Y - SERVER_HOUSE_RADIUS;  // 36.576

bool httpProtects(RuleSet rules, Point server) {
    if (rules == RuleSet::Fgz)
        return server.y < SERVER_TEE_Y && std::hypot(server.x, server.y - SERVER_TEE_Y) > SERVER_HOUSE_RADIUS;
    return std::abs(server.x) <= CENTRE_LINE_HALF_WIDTH && server.y > CENTRE_LINE_FRONT_Y &&
           server.y < CENTRE_LINE_BACK_Y;
}

// Under `no_tick_rule` a protected stone knocked off the centre line breaks
// the rule as much as one knocked out of play.
bool movedOffCentreLine(const GameProfile& profile, const std::array<bool, STONES_PER_END>& guarded,
                        const EndStones& after) {
    if (profile.rules != RuleSet::NoTick) return false;
    for (int k = 0; k < STONES_PER_END; ++k)
        if (guarded[k] && after[k].inPlay && std::abs(serverFromRecord(after[k].at).x) > CENTRE_LINE_HALF_WIDTH)
            return true;
    return false;
}

}  // namespace

std::array<bool, STONES_PER_END> protectedGuards(const GameProfile& profile, const EndStones& stones, int shotIndex) {
    std::array<bool, STONES_PER_END> guarded{};
    if (shotIndex >= protectedShotCount(profile.rules)) return guarded;
    if (profile.rules == RuleSet::ModifiedFgz) {
        // Every stone in play, the placed stones of mixed doubles among them.
        for (int k = 0; k < STONES_PER_END; ++k) guarded[k] = k != shotIndex && stones[k].inPlay;
        return guarded;
    }
    if (httpServersRule(profile.rules)) {
        // Either side's stones, the thrower's own too.
        for (int k = 0; k < shotIndex; ++k)
            guarded[k] = stones[k].inPlay && httpProtects(profile.rules, serverFromRecord(stones[k].at));
        return guarded;
    }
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
    EndContext world = end;
    world.lines = httpServersRule(profile.rules) ? SheetLines::HttpServers : SheetLines::JsonServers;
    world.placedStones = profile.mode == GameMode::MixedDoubles;
    const std::array<bool, STONES_PER_END> guarded = protectedGuards(profile, before, shotIndex);
    const ThrowResult result = serverPhysics(profile.physics)
                                   .throwStone(before, shotIndex, thrown, guarded, world, paths ? &recorder : nullptr);
    if (paths) *paths = recorder.finish();
    ShotOutcome outcome;
    outcome.steps = result.steps;
    outcome.deliveredTouched = result.deliveredTouched;
    if (result.protectedRemoved || movedOffCentreLine(profile, guarded, result.stones)) {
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
