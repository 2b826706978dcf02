#include "referee/aiming.h"

#include <cmath>

#include "referee/ice_motion.h"

namespace Pebblon::Referee {
namespace {

constexpr double LOWEST_SPEED = 0.5;    // m/s
constexpr double HIGHEST_SPEED = 40.0;  // m/s
constexpr int BISECTION_ROUNDS = 40;

Shot rotatedShot(double speed, int spin, Point along, Point wanted) {
    const double turn = std::atan2(wanted.y, wanted.x) - std::atan2(along.y, along.x);
    const double c = std::cos(turn), s = std::sin(turn);
    // Rotate (0, -speed) by `turn`.
    return {speed * s, -speed * c, spin};
}

Point fromRelease(Point target) { return {target.x - TEE_X, target.y - RELEASE_Y}; }

}  // namespace

Point restingOffset(double speed, int spin) {
    Point at{0.0, 0.0};
    Velocity v{0.0, -speed, deliveredSpin(spin)};
    do {
        at.x += v.vx * STEP_SECONDS;
        at.y += v.vy * STEP_SECONDS;
    } while (applyIce(v, STEP_SECONDS));
    return at;
}

Shot drawTo(Point target, int spin) {
    const Point wanted = fromRelease(target);
    const double distance = std::hypot(wanted.x, wanted.y);
    double low = LOWEST_SPEED, high = HIGHEST_SPEED;
    for (int round = 0; round < BISECTION_ROUNDS; ++round) {
        const double mid = 0.5 * (low + high);
        const Point o = restingOffset(mid, spin);
        (std::hypot(o.x, o.y) < distance ? low : high) = mid;
    }
    const double speed = 0.5 * (low + high);
    return rotatedShot(speed, spin, restingOffset(speed, spin), wanted);
}

Shot passThrough(Point target, double speed, int spin) {
    const Point wanted = fromRelease(target);
    const double distance = std::hypot(wanted.x, wanted.y);
    Point at{0.0, 0.0};
    Velocity v{0.0, -speed, deliveredSpin(spin)};
    do {
        const Point next{at.x + v.vx * STEP_SECONDS, at.y + v.vy * STEP_SECONDS};
        const double reached = std::hypot(next.x, next.y);
        if (reached >= distance) {
            // Interpolate the crossing of the target's distance within this step.
            const double before = std::hypot(at.x, at.y);
            const double f = (distance - before) / (reached - before);
            at = {at.x + f * (next.x - at.x), at.y + f * (next.y - at.y)};
            return rotatedShot(speed, spin, at, wanted);
        }
        at = next;
    } while (applyIce(v, STEP_SECONDS));
    // Too slow to get there: aim the resting point at it.
    return rotatedShot(speed, spin, at, wanted);
}

}  // namespace Pebblon::Referee
