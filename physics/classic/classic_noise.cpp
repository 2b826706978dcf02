#include "physics/classic/classic_noise.h"

#include <cmath>
#include <numbers>

namespace Pebblon::FastSimulator {

namespace {

// The reference shot: a spin-0 draw to the tee whose straight aiming line
// meets the tee line 1.22 m to the -x side. Its miss point is perturbed and
// the resulting velocity error is added to every shot.
constexpr double REFERENCE_AIM_X = -1.2200000286102295;      // m
constexpr double REFERENCE_AIM_Y = 36.399999499320984;       // m, release to tee line
constexpr double REFERENCE_AIM_SLOPE = 0.03350000083446503;  // rad, angle of the aiming line
constexpr double SQRT_TWO_FRICTION = 4.900860395602746;      // sqrt(2 FRICTION)
constexpr double REFERENCE_VX = -0.99073974;                 // m/s
constexpr double REFERENCE_VY = 29.559775;                   // m/s

}  // namespace

fMoveXY<double> applyNoise(const fMoveXY<double>& shot, const NoiseDraw& u) {
    constexpr double TWO_PI = 2.0 * std::numbers::pi;
    const double eLat = std::sqrt(-2.0 * std::log(u.u1)) * std::cos(TWO_PI * u.u2) * LATERAL_SIGMA;
    const double eLong = std::sqrt(-2.0 * std::log(u.u3)) * std::cos(TWO_PI * u.u4) * LONGITUDINAL_SIGMA;
    // The error ellipse lies along the reference aiming line.
    const double px = REFERENCE_AIM_X + eLat + REFERENCE_AIM_SLOPE * eLong;
    const double py = REFERENCE_AIM_Y - REFERENCE_AIM_SLOPE * eLat + eLong;
    const double h = SQRT_TWO_FRICTION / std::sqrt(std::hypot(px, py));
    return {shot.vx + REFERENCE_VX - px * h, shot.vy + REFERENCE_VY - py * h, shot.spin};
}

}  // namespace Pebblon::FastSimulator
