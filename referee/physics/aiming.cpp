#include "referee/physics/aiming.h"

#include <cmath>

namespace Pebblon::Referee {
namespace {

constexpr double LOWEST_SPEED = 0.5;  // m/s
// Halvings of the speed interval: far below a micrometre of length.
constexpr int BISECTION_ROUNDS = 40;

Shot rotatedShot(double speed, int spin, Point along, Point wanted) {
    const double turn = std::atan2(wanted.y, wanted.x) - std::atan2(along.y, along.x);
    const double c = std::cos(turn), s = std::sin(turn);
    // Rotate (0, -speed) by `turn`.
    return {speed * s, -speed * c, spin};
}

// Flies to the end, seeing nothing on the way.
class ToRest final : public FlightVisitor {
public:
    bool step(Point, Point) override { return false; }
};

// Stops the flight where it reaches `distance` from the release point.
class ToDistance final : public FlightVisitor {
public:
    explicit ToDistance(double distance) : distance_(distance) {}
    bool step(Point at, Point next) override {
        const double reached = std::hypot(next.x, next.y);
        if (reached < distance_) return false;
        // Interpolate the crossing of the target's distance within this step.
        const double before = std::hypot(at.x, at.y);
        const double f = (distance_ - before) / (reached - before);
        crossing = {at.x + f * (next.x - at.x), at.y + f * (next.y - at.y)};
        crossed = true;
        return true;
    }
    Point crossing{};
    bool crossed = false;

private:
    double distance_;
};

}  // namespace

Point restingOffset(double speed, int spin, const ServerPhysics& physics) {
    ToRest toRest;
    return physics.flyStraight(speed, spin, toRest);
}

Shot drawTo(Point target, int spin, const ServerPhysics& physics) {
    const Point release = physics.releasePoint();
    const Point wanted{target.x - release.x, target.y - release.y};
    const double distance = std::hypot(wanted.x, wanted.y);
    double low = LOWEST_SPEED, high = physics.highestDrawSpeed();
    for (int round = 0; round < BISECTION_ROUNDS; ++round) {
        const double mid = 0.5 * (low + high);
        const Point o = restingOffset(mid, spin, physics);
        (std::hypot(o.x, o.y) < distance ? low : high) = mid;
    }
    const double speed = 0.5 * (low + high);
    return rotatedShot(speed, spin, restingOffset(speed, spin, physics), wanted);
}

Shot passThrough(Point target, double speed, int spin, const ServerPhysics& physics) {
    const Point release = physics.releasePoint();
    const Point wanted{target.x - release.x, target.y - release.y};
    ToDistance toTarget(std::hypot(wanted.x, wanted.y));
    const Point last = physics.flyStraight(speed, spin, toTarget);
    // Too slow to get there: aim the resting point at it.
    return rotatedShot(speed, spin, toTarget.crossed ? toTarget.crossing : last, wanted);
}

}  // namespace Pebblon::Referee
