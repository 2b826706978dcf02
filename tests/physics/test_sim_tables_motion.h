// A lone stone's motion integrated forward in time with a fine step, in
// double precision, straight from the motion model: deceleration FRICTION
// along the motion and FRICTION * CURL_RATE across it, to the right of the
// motion for spin 0. Independent of the tables, so tests can check them
// against it.
#pragma once

#include <cmath>

#include "physics/sheet.h"

namespace Pebblon::Testing {

inline constexpr double FORWARD_DT = 1e-5;  // s

struct ForwardStone {
    double x, y, vx, vy;
    double time = 0;
    double side;  // +1 curls to the right of the motion (spin 0), -1 to the left

    ForwardStone(double px, double py, double pvx, double pvy, int spin)
        : x(px), y(py), vx(pvx), vy(pvy), side(spin == 0 ? 1.0 : -1.0) {}

    double speed() const { return std::hypot(vx, vy); }
    double direction() const { return std::atan2(vx, vy); }
    // Below this speed the stone stops within a micrometre.
    bool atRest() const { return speed() <= FRICTION * FORWARD_DT; }

    // One midpoint (second-order) step.
    void step() {
        double ax, ay;
        acceleration(vx, vy, &ax, &ay);
        const double mvx = vx + ax * FORWARD_DT / 2, mvy = vy + ay * FORWARD_DT / 2;
        acceleration(mvx, mvy, &ax, &ay);
        x += mvx * FORWARD_DT;
        y += mvy * FORWARD_DT;
        vx += ax * FORWARD_DT;
        vy += ay * FORWARD_DT;
        time += FORWARD_DT;
    }

    void runToRest() {
        while (!atRest()) step();
    }

    // Runs until the speed falls to `speed`, leaving the state interpolated
    // linearly to that moment.
    void runToSpeed(double target) {
        while (speed() > target) {
            const ForwardStone before = *this;
            step();
            if (speed() <= target) {
                const double g = (before.speed() - target) / (before.speed() - speed());
                x = before.x + g * (x - before.x);
                y = before.y + g * (y - before.y);
                vx = before.vx + g * (vx - before.vx);
                vy = before.vy + g * (vy - before.vy);
                time = before.time + g * (time - before.time);
                return;
            }
        }
    }

    // Runs to rest; returns the closest approach of the path to (px, py).
    double runToRestPassing(double px, double py) {
        double closest = std::hypot(x - px, y - py);
        while (!atRest()) {
            step();
            closest = std::fmin(closest, std::hypot(x - px, y - py));
        }
        return closest;
    }

private:
    void acceleration(double ux, double uy, double* ax, double* ay) const {
        const double s = std::hypot(ux, uy);
        ux /= s;
        uy /= s;
        const double lateral = side * FRICTION * CURL_RATE;
        // Right of the motion (ux, uy) is (uy, -ux).
        *ax = -FRICTION * ux + lateral * uy;
        *ay = -FRICTION * uy - lateral * ux;
    }
};

// A stone thrown from the release point with the given velocity.
inline ForwardStone thrown(double vx, double vy, int spin) {
    return ForwardStone(0.0, -RELEASE_DISTANCE, vx, vy, spin);
}

}  // namespace Pebblon::Testing
