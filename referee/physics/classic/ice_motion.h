// How the ice acts on a moving stone between two integration steps: it loses
// ICE_FRICTION * dt of speed along its motion, and its spin turns it towards
// its curl side without changing that speed. A stone slower than one step's
// loss stops. Shared by the rigid-body simulation and the aiming helpers of
// the built-in players, so both see the same ice.
#pragma once

#include <cmath>

#include "referee/physics/sheet_geometry.h"

namespace Pebblon::Referee {

inline constexpr double STEP_SECONDS = 0.001;

struct Velocity {
    double vx;
    double vy;
    double w;  // angular velocity, rad/s; its sign is the curl side
};

// Returns false when the stone has stopped (velocity and spin set to zero).
inline bool applyIce(Velocity& v, double dt) {
    const double speed = std::hypot(v.vx, v.vy);
    const double loss = ICE_FRICTION * dt;
    if (speed <= loss) {
        v = {0.0, 0.0, 0.0};
        return false;
    }
    const double ux = v.vx / speed;
    const double uy = v.vy / speed;
    // Positive spin pushes to the left of the motion (counter-clockwise),
    // which is +x for a stone travelling towards smaller y.
    const double side = (v.w > 0.0) - (v.w < 0.0);
    const double push = side * CURL_RATE_RAD * ICE_FRICTION * dt;
    double nx = v.vx - loss * ux - push * uy;
    double ny = v.vy - loss * uy + push * ux;
    const double turned = std::hypot(nx, ny);
    const double kept = speed - loss;
    v.vx = nx / turned * kept;
    v.vy = ny / turned * kept;
    return true;
}

inline double deliveredSpin(int spin) { return spin == 0 ? CURL_RATE_RAD : -CURL_RATE_RAD; }

}  // namespace Pebblon::Referee
