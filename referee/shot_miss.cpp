#include "referee/shot_miss.h"

#include <cmath>

#include "referee/aiming.h"

namespace Pebblon::Referee {

Point freeRestingPoint(const Shot& shot) {
    const double speed = std::hypot(shot.vx, shot.vy);
    if (speed == 0.0) return {TEE_X, RELEASE_Y};
    // The straight-down free path, turned by the angle that takes (0, -1) to the shot's direction.
    const Point straight = restingOffset(speed, shot.spin);
    const double s = shot.vx / speed, c = -shot.vy / speed;
    return {TEE_X + straight.x * c - straight.y * s, RELEASE_Y + straight.x * s + straight.y * c};
}

ShotMiss impliedMiss(const Shot& asked, const Shot& thrown) {
    const Point a = freeRestingPoint(asked), t = freeRestingPoint(thrown);
    const double lineX = a.x - TEE_X, lineY = a.y - RELEASE_Y;
    const double length = std::hypot(lineX, lineY);
    const double dx = t.x - a.x, dy = t.y - a.y;
    if (length == 0.0) return {std::hypot(dx, dy), 0.0};
    const double ux = lineX / length, uy = lineY / length;
    // Across: along the asked direction turned a quarter turn towards +x.
    return {dx * ux + dy * uy, -dx * uy + dy * ux};
}

}  // namespace Pebblon::Referee
