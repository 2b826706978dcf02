// One contact of two stones on the fcv1 ice, as an instant impulse: equal
// discs (moment of inertia m r^2 / 2), fully elastic along the line of
// centres, Coulomb friction between their surfaces. Velocities in m/s in
// the model's frame, spins in rad/s counter-clockwise positive.
#pragma once

namespace Pebblon {

inline constexpr double FCV1_STONE_FRICTION = 0.2;  // stone on stone

struct Fcv1Velocity {
    double vx, vy;  // m/s
    double w;       // rad/s
};

// Whether a, at (ax, ay), and b, at (bx, by), close along their line of centres.
bool fcv1Closing(double ax, double ay, const Fcv1Velocity& a, double bx, double by, const Fcv1Velocity& b);

// The impulse of a contact between a at (ax, ay) and b at (bx, by): the
// normal components of the velocities are exchanged; the friction impulse
// opposes the slip of the surfaces (their relative tangential velocity
// plus r (w_a + w_b)), stopping it outright when 0.2 times the normal
// impulse allows, and turns both spins the same way.
void fcv1Collide(double ax, double ay, Fcv1Velocity& a, double bx, double by, Fcv1Velocity& b);

}  // namespace Pebblon
