/*
 * Turns four uniform draws into two normal errors, then rebuilds a requested shot from its capped,
 * perturbed speed and its perturbed direction, in the model's units.
 */
#include "physics/fcv1/fcv1_noise.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "physics/fcv1/fcv1_frame.h"

namespace Pebblon {

namespace {

double standardNormal(double u1, double u2) {
    return std::sqrt(-2.0 * std::log(1.0 - u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

}  // namespace

Fcv1NoiseDraw fcv1NoiseDraw(const FastSimulator::NoiseDraw& u) {
    return {standardNormal(u.u1, u.u2), standardNormal(u.u3, u.u4)};
}

fMoveXY<double> applyFcv1Noise(const fMoveXY<double>& shot, const Fcv1NoiseSettings& settings,
                               const Fcv1NoiseDraw& draw) {
    const double requested = std::hypot(shot.vx, shot.vy) / FCV1_SHOT_SCALE;  // m/s
    // The cap comes before the error, so a throw can exceed maxSpeed: with the default settings,
    // 4.5 m/s requested and draw.speed 1 give 4.0 + 0.0076 = 4.0076 m/s.
    const double speed = std::max(std::min(requested, settings.maxSpeed) + settings.stddevSpeed * draw.speed, 0.0);
    const double direction = std::atan2(shot.vx, shot.vy) + settings.stddevAngle * draw.angle;
    return {speed * FCV1_SHOT_SCALE * std::sin(direction), speed * FCV1_SHOT_SCALE * std::cos(direction), shot.spin};
}

}  // namespace Pebblon
