// The protection rules a game may be played under: during the first shots of
// an end some stones may not be removed (or, on the centre line, moved off
// it) by the shot thrown. A shot that breaks the rule is void: every stone
// goes back where it was and the delivered stone is taken off the sheet.
//
// Positions are in the model's frame (physics/sheet.h: the tee at the
// origin, +y towards the back line); the lines are those of the newer
// servers' sheet (physics/fcv1/fcv1_frame.h).
#pragma once

#include <cmath>
#include <cstdint>

#include "physics/fcv1/fcv1_frame.h"

namespace Pebblon {

enum class ProtectionRule : uint8_t {
    // The old and the JSON servers' free-guard-zone (five-rock) rule: an
    // opponent's stone wholly in front of the tee line and not in the house
    // (the ice's house) may not be taken out of play.
    OpponentGuards,
    // The HTTP servers' `fgz_rule`: a stone of either side whose centre lies
    // in front of the tee line and beyond FGZ_TEE_DISTANCE from the tee may
    // not be taken out of play.
    EveryGuard,
    // The HTTP servers' `no_tick_rule`: a stone of either side on the centre
    // line between the hog line and the house must stay in play and on the
    // line (|x| at most CENTRE_LINE_HALF_WIDTH). Guards are not protected.
    CentreLine,
    // Mixed doubles' `modified_fgz_rule`: every stone in play, of either
    // side and wherever it lies, may not be taken out of play.
    EveryStone,
};

// m: under EveryGuard, a stone centred farther than this from the tee (the
// house's radius, not counting the stone's) is outside the house.
inline constexpr double FGZ_TEE_DISTANCE = FCV1_HOUSE_RADIUS;
// m: the tee line; under EveryGuard a guard's centre lies in front of it.
inline constexpr double FGZ_FRONT_OF_Y = 0.0;
// m: half-width of the centre line under CentreLine (a stone's radius).
inline constexpr double CENTRE_LINE_HALF_WIDTH = 0.145;
// m: the stretch of the centre line CentreLine covers, from the hog line
// (exclusive) to the front of the house (exclusive).
inline constexpr double CENTRE_LINE_FRONT_Y = FCV1_HOG_Y - FCV1_TEE_Y;  // about -6.401
inline constexpr double CENTRE_LINE_BACK_Y = -FCV1_HOUSE_RADIUS;        // 36.576 in their frame

// Under EveryGuard: whether a stone whose centre is at height y, r from the
// tee, is protected.
inline bool everyGuardProtects(double y, double r) { return y < FGZ_FRONT_OF_Y && r > FGZ_TEE_DISTANCE; }

// Under CentreLine: whether a stone at (x, y) is protected at release.
inline bool onProtectedCentreLine(double x, double y) {
    return std::abs(x) <= CENTRE_LINE_HALF_WIDTH && CENTRE_LINE_FRONT_Y < y && y < CENTRE_LINE_BACK_Y;
}

// Under CentreLine: whether a protected stone that came to rest at x is still
// on the line.
inline bool staysOnCentreLine(double x) { return std::abs(x) <= CENTRE_LINE_HALF_WIDTH; }

}  // namespace Pebblon
