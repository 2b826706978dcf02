// A lone stone's free motion on the fcv1 ice, from the tables: where it is
// once it has slowed to a given speed, where it rests, and whether it stays
// in play on the way. A stone that keeps some spin curls all the way (one
// table entry); one whose spin wears off first curls down to the speed at
// which it is gone and runs straight from there.
#pragma once

#include "physics/fcv1/fcv1_tables.h"
#include "physics/removal_limits.h"
#include "physics/sheet.h"

namespace Pebblon {

// A moving stone in the model's frame.
struct Fcv1Moving {
    double x, y;
    double direction;  // rad, of motion, from +y towards +x
    double speed;      // m/s
    double w;          // rad/s, counter-clockwise positive (w > 0 curls to -x)
};
static_assert(sizeof(Fcv1Moving) == 40);

// The stone carried along its path until its speed has fallen to v (no
// change when it is already that slow).
Fcv1Moving fcv1SlowTo(const Fcv1Tables& tables, const Fcv1Moving& stone, double v);

// The stone carried `arc` metres along its path (to rest if the path is shorter).
Fcv1Moving fcv1Advance(const Fcv1Tables& tables, const Fcv1Moving& stone, double arc);

inline fPosXY<double> fcv1RestingPoint(const Fcv1Tables& tables, const Fcv1Moving& stone) {
    const Fcv1Moving rest = fcv1SlowTo(tables, stone, 0.0);
    return {rest.x, rest.y};
}

// Whether the stone stays clear of the side lines and the back line (as
// `limits` draws them while stones move) on its way to `rest` (its resting point): the path's lateral extreme lies
// where the direction of motion passes straight down the sheet.
bool fcv1PathStaysInPlay(const Fcv1Tables& tables, const Fcv1Moving& stone, fPosXY<double> rest,
                         const RemovalLimits& limits);

}  // namespace Pebblon
