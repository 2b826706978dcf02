#include "physics/fcv1/fcv1_contact.h"

#include <algorithm>
#include <cmath>

#include "physics/fcv1/fcv1_ice.h"

namespace Pebblon {

bool fcv1Closing(double ax, double ay, const Fcv1Velocity& a, double bx, double by, const Fcv1Velocity& b) {
    return (a.vx - b.vx) * (bx - ax) + (a.vy - b.vy) * (by - ay) > 0.0;
}

void fcv1Collide(double ax, double ay, Fcv1Velocity& a, double bx, double by, Fcv1Velocity& b) {
    const double d = std::hypot(bx - ax, by - ay);
    if (!(d > 0.0)) return;
    const double nx = (bx - ax) / d, ny = (by - ay) / d;  // from a to b
    const double tx = -ny, ty = nx;                       // n turned a quarter counter-clockwise
    const double relX = a.vx - b.vx, relY = a.vy - b.vy;
    const double closing = relX * nx + relY * ny;  // m/s
    if (!(closing > 0.0)) return;
    // Surface velocities at the contact: a's at +r n, b's at -r n; a spin w
    // moves a point at offset p by w (-p.y, p.x).
    const double slip = relX * tx + relY * ty + FCV1_STONE_RADIUS * (a.w + b.w);  // m/s
    // Per unit mass: the normal impulse is the closing speed; the tangential
    // one changes the slip six times its size (twice through the velocities,
    // four times through the spins of discs of inertia m r^2 / 2).
    const double friction = std::copysign(std::min(std::abs(slip) / 6.0, FCV1_STONE_FRICTION * closing), slip);
    a.vx += -closing * nx - friction * tx;
    a.vy += -closing * ny - friction * ty;
    b.vx += closing * nx + friction * tx;
    b.vy += closing * ny + friction * ty;
    const double spinChange = -2.0 * friction / FCV1_STONE_RADIUS;
    a.w += spinChange;
    b.w += spinChange;
}

}  // namespace Pebblon
