// Draw targets of the named guard and house shots, in metres in the sheet's
// frame (tee at the origin, guards at negative y). Shared by the in-tree
// conversion of candidate codes and the root's conversion into search cells,
// which must aim at the same points. Lateral values are single-precision
// literals widened to double.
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

}  // namespace Pebblon::DrawTarget
