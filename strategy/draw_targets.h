// Draw targets of the named shots, in metres in the sheet's frame (tee at the
// origin, guards at negative y): the fixed guard and house points, and the
// points a corner freeze, a come-around or a split takes from its stone. Read
// by the table of named shots (named_shots.cpp). Lateral values are
// single-precision literals widened to double.
#pragma once

#include "physics/sheet.h"

namespace Pebblon::DrawTarget {

inline constexpr double LANE_GUARD_X = 0.9200000166893005;  // 0.92f
inline constexpr double GUARD_Y = -4.0;
inline constexpr double TIGHT_GUARD_Y = -2.5;
inline constexpr double HIGH_GUARD_Y = -6.0;
inline constexpr double SHOT_GUARD_DISTANCE = 4.0;  // in front of its stone
inline constexpr double SHOT_TIGHT_GUARD_DISTANCE = 2.5;
inline constexpr double HOUSE_STEP_1 = FOUR_FOOT_RADIUS;    // four-foot edge
inline constexpr double HOUSE_STEP_2 = 1.2200000286102295;  // 1.22f, eight-foot edge

// Touching position at 45 degrees in front of a stone (0.29 sin 45deg), and
// the same brought 1 cm towards the thrower: the corner freezes.
inline constexpr double CORNER_FREEZE_OFFSET_X = 0.20506096064353999;
inline constexpr double CORNER_FREEZE_OFFSET_Y = 0.19506096064354;

template <class P>
fPosXY<double> cornerFreezeLeftPoint(const P& p) {
    return {p.x - CORNER_FREEZE_OFFSET_X, p.y - CORNER_FREEZE_OFFSET_Y};
}

template <class P>
fPosXY<double> cornerFreezeRightPoint(const P& p) {
    return {p.x + CORNER_FREEZE_OFFSET_X, p.y - CORNER_FREEZE_OFFSET_Y};
}

// The come-around: depthTenths tenths of a metre behind the stone (negative:
// in front). The product is formed in single precision, as the candidate codes
// were tuned.
template <class P>
fPosXY<double> comeAroundPoint(const P& p, int depthTenths) {
    return {p.x, p.y + double(static_cast<float>(depthTenths) * 0.1f)};
}

// The split: the stone's mirror across the centre line.
template <class P>
fPosXY<double> splitPoint(const P& p) {
    return {-p.x, p.y};
}

}  // namespace Pebblon::DrawTarget
