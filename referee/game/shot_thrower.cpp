/*
 * Turns an asked shot into resting stones: the physics adds its noise to the delivery, then the
 * shot is either discarded or played under the game's profile. Randomness comes from the game seed
 * alone, in two forms: a seed mixed afresh from end and shot, and one lasting stream per thrower.
 * The same seed and the same shots in the same order therefore repeat a game.
 */
#include "referee/game/shot_thrower.h"

#include <cassert>
#include <cmath>

#include "referee/rules/rules.h"
#include "referee/physics/server_physics.h"

namespace Pebblon::Referee {
namespace {

// Keeps the mix for the throwers' seeds apart from the mix `play` makes of end and shot; another
// value would change the throwers' seeds for a given game seed.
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

// The streams are built from `seeds_`, so `seeds_` must stay declared before them.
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
    // The classic miss draws once per shot of the game, the servers' noise
    // from the thrower's own stream; the physics takes the one it throws with.
    const DeliveryNoise noise{settings_.noise, settings_.serverNoise, settings_.maxShotSpeed,
                              mixSeed(gameSeed_, static_cast<uint64_t>(shot.end), static_cast<uint64_t>(shot.shot)),
                              streams_[shot.side][thrower]};
    const Delivery delivery = serverPhysics(settings_.profile.physics).deliver(shot.asked, noise);
    shot.thrown = delivery.thrown;
    shot.discarded = delivery.discarded;
    // A discarded shot never reaches the physics' motion, so no paths are stored for it.
    if (shot.discarded) {
        outcome = discardShot(stones, shot.shot);
    } else {
        ShotPaths recorded;
        // The hammer is worked out from the shot's place in the end and the side throwing it.
        const EndContext end{shot.end, hammerOfSlot(shot.shot, shot.side)};
        outcome = playShot(settings_.profile, stones, shot.shot, shot.thrown, paths ? &recorded : nullptr, end);
        if (paths) shot.paths = std::move(recorded);
    }
    stones = outcome.stones;
    shot.hogViolation = outcome.hogViolation;
    shot.guardZoneFoul = outcome.guardZoneFoul;
    shot.after = stones;
}

}  // namespace Pebblon::Referee
