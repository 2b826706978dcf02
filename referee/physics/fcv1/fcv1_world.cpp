#include "referee/physics/fcv1/fcv1_world.h"

#include <cmath>

#include "referee/physics/fcv1/fcv1_motion.h"
#include "referee/physics/fcv1/fcv1_noise.h"
#include "referee/physics/fcv1/fcv1_physics.h"

namespace Pebblon::Referee {
namespace {

constexpr double HIGHEST_DRAW_SPEED = 6.0;  // m/s
// The servers cap speeds at 4 m/s: a firm hit is thrown a little below.
constexpr double FIRM_HIT_SPEED = 3.5;  // m/s
// A fast stone slows by well under 0.1 m/s a second and would fly for
// hours; one this far from the release point has long left any sheet, and
// its flight ends there (a record edited to absurd speeds must not keep a
// replay busy for minutes).
constexpr float FLIGHT_LIMIT = 100.0f;  // m

}  // namespace

Point Fcv1World::releasePoint() const { return serverReleaseInRecord(); }

// The servers' house is a millimetre smaller than the classic one.
double Fcv1World::scoringRadius() const { return SERVER_HOUSE_RADIUS + SERVER_STONE_RADIUS; }

bool Fcv1World::inFreeGuardZone(Point at) const { return fcv1InFreeGuardZone(serverFromRecord(at)); }

double Fcv1World::highestDrawSpeed() const { return HIGHEST_DRAW_SPEED; }

double Fcv1World::firmHitSpeed(Point) const { return FIRM_HIT_SPEED; }

Point Fcv1World::flyStraight(double speed, int spin, FlightVisitor& visit) const {
    // As the servers' world integrates it: the ice first, then the move, in single precision.
    float x = 0.0f, y = 0.0f;
    Fcv1Motion m{0.0f, static_cast<float>(speed), spin == 0 ? FCV1_DELIVERED_SPIN : -FCV1_DELIVERED_SPIN};
    for (;;) {
        applyFcv1Ice(m, FCV1_STEP_SECONDS);
        // Not a test for zero: a stone left at the rest speed would creep on.
        if (fcv1StoppedSliding(m)) return {-x, -y};
        const float nx = x + FCV1_STEP_SECONDS * m.vx, ny = y + FCV1_STEP_SECONDS * m.vy;
        if (visit.step(Point{-x, -y}, Point{-nx, -ny}) || std::hypot(nx, ny) > FLIGHT_LIMIT) return {-nx, -ny};
        x = nx;
        y = ny;
    }
}

void Fcv1World::limitSpeed(double mps, ServerNoiseSettings& server) const { server.maxSpeed = mps; }

double Fcv1World::topSpeed(const ServerNoiseSettings& server, double) const { return server.maxSpeed; }

// The servers never throw a shot away: they cap its speed.
Delivery Fcv1World::deliver(const Shot& asked, const DeliveryNoise& noise) const {
    return {serverNoisyShot(asked, noise.server, noise.throwerStream), false};
}

// The servers judge the foul once the stones rest: a protected guard that
// is no longer in play, wherever it went. A stone short of the hog line is
// out of play already; the result names it for the delivered stone.
ThrowResult Fcv1World::throwStone(const EndStones& before, int slot, const Shot& thrown,
                                  const std::array<bool, STONES_PER_END>& protectedSlots, const EndContext& end,
                                  StonePathRecorder* recorder) const {
    ThrowResult result = simulateFcv1Throw(before, slot, thrown, end, recorder);
    for (int k = 0; k < STONES_PER_END; ++k)
        if (protectedSlots[k] && !result.stones[k].inPlay) result.protectedRemoved = true;
    const SlotStone& delivered = result.stones[slot];
    result.deliveredShortOfHog = !delivered.inPlay && fcv1ShortOfHog(serverFromRecord(delivered.at), end.lines);
    return result;
}

// The classic miss does not apply: the servers' noise does, and the speed cap.
RecordedNoise Fcv1World::recordedNoise(const NoiseSettings&, const ServerNoiseSettings& server, double) const {
    return {{}, server.maxSpeed, {{"noise_speed", server.speedSigma}, {"noise_angle", server.angleSigma}}};
}

}  // namespace Pebblon::Referee
