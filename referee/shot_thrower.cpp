/*
 * Turns the shot a player asked for into the one really thrown, plays it on the stones and records
 * the result. Under Fcv1 physics the noise comes from a random stream kept for each thrower of
 * each side, so it depends on how many noisy shots that thrower has made before. Under other
 * physics a fresh generator is seeded from game, end and shot number, so one shot's noise can be
 * reproduced alone.
 */
#include "referee/shot_thrower.h"

#include <cassert>
#include <cmath>

#include "referee/rules.h"
#include "referee/server_frame.h"
#include "referee/server_state.h"

namespace Pebblon::Referee {
namespace {

// Mixed in where the per-shot seeds in play have the end number, to keep the two families of seeds
// apart.
constexpr uint64_t THROWER_STREAM_TAG = 0x7468726f776572ULL;

std::array<std::array<uint32_t, THROWERS_PER_SIDE>, 2> throwerSeeds(uint64_t gameSeed) {
    std::array<std::array<uint32_t, THROWERS_PER_SIDE>, 2> seeds{};
    for (int side = 0; side < 2; ++side)
        for (int t = 0; t < THROWERS_PER_SIDE; ++t)
            seeds[side][t] = static_cast<uint32_t>(
                mixSeed(gameSeed, THROWER_STREAM_TAG, static_cast<uint64_t>(side), static_cast<uint64_t>(t)));
    return seeds;
}

}  // namespace

Shot serverNoisyShot(const Shot& asked, const ServerNoiseSettings& noise, SeededRandom& random) {
    const ServerShot s = serverShotFromRecord(asked);
    // Without noise (the servers' `identical` throwers) the shot goes as asked.
    if (noise.speedSigma == 0.0 && noise.angleSigma == 0.0 && std::hypot(s.vx, s.vy) <= noise.maxSpeed) return asked;
    // The cap applies to the asked speed, before the noise: with a cap of 4, an asked 5 and noise
    // of +0.05, the shot goes at 4.05. Speed draws first and direction second; swapping them would
    // change the shots a seed gives.
    const double speed = std::min(std::hypot(s.vx, s.vy), noise.maxSpeed) + random.gaussian() * noise.speedSigma;
    const double direction = std::atan2(s.vy, s.vx) + random.gaussian() * noise.angleSigma;
    return recordShotFromServer(
        {singlePrecision(speed * std::cos(direction)), singlePrecision(speed * std::sin(direction)), s.ccw});
}

// The streams are built from seeds_, so the class must declare seeds_ before streams_: members are
// initialised in declaration order.
ShotThrower::ShotThrower(const GameSettings& settings, uint64_t gameSeed)
    : settings_(settings),
      gameSeed_(gameSeed),
      seeds_(throwerSeeds(gameSeed)),
      streams_{{{SeededRandom(seeds_[0][0]), SeededRandom(seeds_[0][1]), SeededRandom(seeds_[0][2]),
                 SeededRandom(seeds_[0][3])},
                {SeededRandom(seeds_[1][0]), SeededRandom(seeds_[1][1]), SeededRandom(seeds_[1][2]),
                 SeededRandom(seeds_[1][3])}}} {}

void ShotThrower::play(ShotRecord& shot, int thrower, EndStones& stones, bool wantPaths) {
    assert(thrower >= 0 && thrower < THROWERS_PER_SIDE && (shot.side == 0 || shot.side == 1));
    ShotOutcome outcome;
    const bool paths = settings_.recordPaths || wantPaths;
    if (settings_.profile.physics == PhysicsModel::Fcv1) {
        // The servers never throw a shot away: they cap its speed.
        shot.thrown = serverNoisyShot(shot.asked, settings_.serverNoise, streams_[shot.side][thrower]);
    } else {
        SeededRandom noise(mixSeed(gameSeed_, static_cast<uint64_t>(shot.end), static_cast<uint64_t>(shot.shot)));
        shot.thrown = perturbShot(shot.asked, settings_.noise, noise);
        // Judged on the asked speed, so noise alone cannot get a shot discarded.
        shot.discarded = std::hypot(shot.asked.vx, shot.asked.vy) > settings_.maxShotSpeed;
    }
    if (shot.discarded) {
        outcome = discardShot(stones, shot.shot);
    } else {
        ShotPaths recorded;
        const EndContext end{shot.end, hammerOfSlot(shot.shot, shot.side)};
        outcome = playShot(settings_.profile, stones, shot.shot, shot.thrown, paths ? &recorded : nullptr, end);
        if (paths) shot.paths = std::move(recorded);
    }
    // The caller's stones are replaced, ready for the next shot of the end.
    stones = outcome.stones;
    shot.hogViolation = outcome.hogViolation;
    shot.guardZoneFoul = outcome.guardZoneFoul;
    shot.after = stones;
}

}  // namespace Pebblon::Referee
