// Execution noise on the classic ice: the miss of a reference draw, drawn
// as an error ellipse along its aiming line, added to every shot as a
// velocity error.
#pragma once

#include "physics/noise.h"
#include "physics/sheet.h"

namespace Pebblon::FastSimulator {

// The standard deviations of the miss: across the aiming line and along it.
inline constexpr double LATERAL_SIGMA = 0.07249999791383743;       // m, half a stone radius
inline constexpr double LONGITUDINAL_SIGMA = 0.28999999165534973;  // m, one stone diameter

// The requested shot perturbed by the errors that `draw` describes; the spin
// is not perturbed. Pure, so tests can give the variates directly.
fMoveXY<double> applyNoise(const fMoveXY<double>& shot, const NoiseDraw& draw);

}  // namespace Pebblon::FastSimulator
