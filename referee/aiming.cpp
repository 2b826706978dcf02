#include "referee/aiming.h"

#include <cmath>

#include "referee/fcv1_motion.h"
#include "referee/ice_motion.h"
#include "referee/server_frame.h"

namespace Pebblon::Referee {
namespace {

constexpr double LOWEST_SPEED = 0.5;  // m/s
constexpr int BISECTION_ROUNDS = 40;
// Under fcv1 a fast stone slows by well under 0.1 m/s a second and would fly
// for hours; one this far from the release point has long left any sheet,
// and its flight ends there (a record edited to absurd speeds must not keep
// a replay busy for minutes).
constexpr float FCV1_FLIGHT_LIMIT = 100.0f;  // m

double highestSpeed(PhysicsModel physics) { return physics == PhysicsModel::Fcv1 ? 6.0 : 40.0; }  // m/s

Shot rotatedShot(double speed, int spin, Point along, Point wanted) {
    const double turn = std::atan2(wanted.y, wanted.x) - std::atan2(along.y, along.x);
    const double c = std::cos(turn), s = std::sin(turn);
    // Rotate (0, -speed) by `turn`.
    return {speed * s, -speed * c, spin};
}

// Follows a stone thrown straight down the sheet on an empty sheet, step by
// step, as offsets from the release point in the record's frame. `visit(at,
// next)` sees every step and stops the flight by returning true. Returns the
// last offset reached.
template <class Visit>
Point fly(PhysicsModel physics, double speed, int spin, Visit visit) {
    if (physics == PhysicsModel::Fcv1) {
        // As the servers' world integrates it: the ice first, then the move, in single precision.
        float x = 0.0f, y = 0.0f;
        Fcv1Motion m{0.0f, static_cast<float>(speed), spin == 0 ? FCV1_DELIVERED_SPIN : -FCV1_DELIVERED_SPIN};
        for (;;) {
            applyFcv1Ice(m, FCV1_STEP_SECONDS);
            // Not a test for zero: a stone left at the rest speed would creep on.
            if (fcv1StoppedSliding(m)) return {-x, -y};
            const float nx = x + FCV1_STEP_SECONDS * m.vx, ny = y + FCV1_STEP_SECONDS * m.vy;
            if (visit(Point{-x, -y}, Point{-nx, -ny}) || std::hypot(nx, ny) > FCV1_FLIGHT_LIMIT) return {-nx, -ny};
            x = nx;
            y = ny;
        }
    }
    Point at{0.0, 0.0};
    Velocity v{0.0, -speed, deliveredSpin(spin)};
    do {
        const Point next{at.x + v.vx * STEP_SECONDS, at.y + v.vy * STEP_SECONDS};
        if (visit(at, next)) return next;
        at = next;
    } while (applyIce(v, STEP_SECONDS));
    return at;
}

}  // namespace

Point releasePoint(PhysicsModel physics) {
    return physics == PhysicsModel::Fcv1 ? serverReleaseInRecord() : Point{TEE_X, RELEASE_Y};
}

Point restingOffset(double speed, int spin, PhysicsModel physics) {
    return fly(physics, speed, spin, [](Point, Point) { return false; });
}

Shot drawTo(Point target, int spin, PhysicsModel physics) {
    const Point release = releasePoint(physics);
    const Point wanted{target.x - release.x, target.y - release.y};
    const double distance = std::hypot(wanted.x, wanted.y);
    double low = LOWEST_SPEED, high = highestSpeed(physics);
    for (int round = 0; round < BISECTION_ROUNDS; ++round) {
        const double mid = 0.5 * (low + high);
        const Point o = restingOffset(mid, spin, physics);
        (std::hypot(o.x, o.y) < distance ? low : high) = mid;
    }
    const double speed = 0.5 * (low + high);
    return rotatedShot(speed, spin, restingOffset(speed, spin, physics), wanted);
}

Shot passThrough(Point target, double speed, int spin, PhysicsModel physics) {
    const Point release = releasePoint(physics);
    const Point wanted{target.x - release.x, target.y - release.y};
    const double distance = std::hypot(wanted.x, wanted.y);
    Point crossing{};
    bool crossed = false;
    const Point last = fly(physics, speed, spin, [&](Point at, Point next) {
        const double reached = std::hypot(next.x, next.y);
        if (reached < distance) return false;
        // Interpolate the crossing of the target's distance within this step.
        const double before = std::hypot(at.x, at.y);
        const double f = (distance - before) / (reached - before);
        crossing = {at.x + f * (next.x - at.x), at.y + f * (next.y - at.y)};
        crossed = true;
        return true;
    });
    // Too slow to get there: aim the resting point at it.
    return rotatedShot(speed, spin, crossed ? crossing : last, wanted);
}

}  // namespace Pebblon::Referee
