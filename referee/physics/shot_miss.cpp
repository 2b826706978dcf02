#include "referee/physics/shot_miss.h"

#include <cmath>

#include "referee/physics/aiming.h"

namespace Pebblon::Referee {

Point freeRestingPoint(const Shot& shot, const ServerPhysics& physics) {
    const Point release = physics.releasePoint();
    const double speed = std::hypot(shot.vx, shot.vy);
    if (speed == 0.0) return release;
    // The straight-down free path, turned by the angle that takes (0, -1) to the shot's direction.
    const Point straight = restingOffset(speed, shot.spin, physics);
    const double s = shot.vx / speed, c = -shot.vy / speed;
    return {release.x + straight.x * c - straight.y * s, release.y + straight.x * s + straight.y * c};
}

ShotMiss impliedMiss(const Shot& asked, const Shot& thrown, const ServerPhysics& physics) {
    const Point release = physics.releasePoint();
    const Point a = freeRestingPoint(asked, physics), t = freeRestingPoint(thrown, physics);
    const double lineX = a.x - release.x, lineY = a.y - release.y;
    const double length = std::hypot(lineX, lineY);
    const double dx = t.x - a.x, dy = t.y - a.y;
    if (length == 0.0) return {std::hypot(dx, dy), 0.0};
    const double ux = lineX / length, uy = lineY / length;
    // Across: along the asked direction turned a quarter turn towards +x.
    return {dx * ux + dy * uy, -dx * uy + dy * ux};
}

}  // namespace Pebblon::Referee
