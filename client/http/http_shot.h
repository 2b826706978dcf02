// A shot of the model as the HTTP servers take it: speed, release angle
// counter-clockwise from +x, and a spin whose sign on the wire is positive
// for clockwise (curling to +x). The size sent is the one every revision
// throws (older ones use the sign alone, at this size); it is never 0,
// which the newest revision would turn into a counter-clockwise spin.
#pragma once

#include "client/json/json_fields.h"
#include "physics/sheet.h"

namespace Pebblon::Http {

inline constexpr double SHOT_SPIN_RAD_PER_S = 1.5707963267948966;  // rad/s, pi / 2

struct WireShot {
    double translationalVelocity;  // m/s
    double angularVelocity;        // rad/s, positive clockwise
    double shotAngle;              // rad, counter-clockwise from +x
};

WireShot wireShotOf(const fMoveXY<double>& modelShot);

// The body of `POST /shots`.
Json shotBody(const WireShot& shot);

}  // namespace Pebblon::Http
