// Execution noise of the newer servers: the requested speed is capped, then
// normal errors are added to the speed and to the direction; the spin is
// never changed. The draws come from the same per-thread engine as the
// classic noise (noise.h), so tests seed it the same way.
#pragma once

#include "physics/noise.h"
#include "physics/sheet.h"

namespace Pebblon {

struct Fcv1NoiseSettings {
    double stddevSpeed = 0.0076;  // m/s
    double stddevAngle = 0.0018;  // rad
    double maxSpeed = 4.0;        // m/s, requested speeds above are thrown at this
};

// Two standard normal variates made from one draw of four uniforms
// (Box-Muller on 1 - u, so that a uniform of 0 stays finite).
struct Fcv1NoiseDraw {
    double speed;  // standard normal
    double angle;  // standard normal
};
Fcv1NoiseDraw fcv1NoiseDraw(const FastSimulator::NoiseDraw& uniforms);

// The model's shot (FCV1_SHOT_SCALE units) as thrown: pure, so tests give
// the variates directly. A speed that would come out negative is thrown at 0.
fMoveXY<double> applyFcv1Noise(const fMoveXY<double>& shot, const Fcv1NoiseSettings& settings,
                               const Fcv1NoiseDraw& draw);

}  // namespace Pebblon
