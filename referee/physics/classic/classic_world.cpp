/*
 * Puts the classic physics behind the interface that aiming and play use. flyStraight steps a lone
 * stone for the aiming code, while deliver adds the miss to a shot and throwStone plays the result
 * among the other stones. The server noise settings passed in have no effect here.
 */
#include "referee/physics/classic/classic_world.h"

#include <cmath>

#include "referee/physics/classic/ice_motion.h"
#include "referee/physics/classic/stone_physics.h"

namespace Pebblon::Referee {
namespace {

// The upper end of drawTo's search, which therefore cannot return a faster shot.
constexpr double HIGHEST_DRAW_SPEED = 40.0;  // m/s
constexpr double TAKEOUT_EXTRA_RANGE = 8.0;  // m, how far past the target a firm hit would travel

}  // namespace

Point ClassicWorld::releasePoint() const { return {TEE_X, RELEASE_Y}; }

double ClassicWorld::scoringRadius() const { return SCORING_RADIUS; }

// The qualified name is needed: unqualified, the call would find this method and recurse.
bool ClassicWorld::inFreeGuardZone(Point at) const { return Referee::inFreeGuardZone(at); }

double ClassicWorld::highestDrawSpeed() const { return HIGHEST_DRAW_SPEED; }

double ClassicWorld::firmHitSpeed(Point target) const {
    // y falls from the release point towards the house. A target 30 m away gives a range of 38 m,
    // and v = sqrt(2 * a * range) is the speed that friction uses up over it.
    const double range = RELEASE_Y - target.y + TAKEOUT_EXTRA_RANGE;
    return std::sqrt(2.0 * ICE_FRICTION * range);
}

// Positions are relative to the release point. A step moves at the old speed before the ice slows
// it; a visitor returning true ends the flight at that step's end.
Point ClassicWorld::flyStraight(double speed, int spin, FlightVisitor& visit) const {
    Point at{0.0, 0.0};
    Velocity v{0.0, -speed, deliveredSpin(spin)};
    do {
        const Point next{at.x + v.vx * STEP_SECONDS, at.y + v.vy * STEP_SECONDS};
        if (visit.step(at, next)) return next;
        at = next;
    } while (applyIce(v, STEP_SECONDS));
    return at;
}

void ClassicWorld::limitSpeed(double, ServerNoiseSettings&) const {}

double ClassicWorld::topSpeed(const ServerNoiseSettings&, double discardAbove) const { return discardAbove; }

Delivery ClassicWorld::deliver(const Shot& asked, const DeliveryNoise& noise) const {
    SeededRandom random(noise.shotSeed);
    // The limit applies to the speed asked for, before the miss is added; a shot exactly at the
    // limit is kept.
    return {perturbShot(asked, noise.miss, random), std::hypot(asked.vx, asked.vy) > noise.discardAbove};
}

ThrowResult ClassicWorld::throwStone(const EndStones& before, int slot, const Shot& thrown,
                                     const std::array<bool, STONES_PER_END>& protectedSlots, const EndContext&,
                                     StonePathRecorder* recorder) const {
    ThrowResult result = simulateThrow(before, slot, thrown, protectedSlots, recorder);
    const SlotStone& delivered = result.stones[slot];
    // A stone out of play does not count as short of the hog line, wherever it lies.
    result.deliveredShortOfHog = delivered.inPlay && shortOfHog(delivered.at);
    return result;
}

RecordedNoise ClassicWorld::recordedNoise(const NoiseSettings& miss, const ServerNoiseSettings&,
                                          double discardAbove) const {
    return {{{"noise_across", miss.acrossSigma}, {"noise_along", miss.alongSigma}}, discardAbove, {}};
}

}  // namespace Pebblon::Referee
