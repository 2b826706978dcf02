// A shot as the HTTP servers take it (`POST /shots`) and give it back
// (`last_move`): a speed, a release angle counter-clockwise from +x of their
// frame, and a spin. On the wire a positive spin is clockwise seen from
// above (curling towards +x); inside, and in `last_move`, the physics'
// sense (counter-clockwise positive) holds.
#pragma once

#include <nlohmann/json.hpp>

#include "referee/physics/sheet_geometry.h"

namespace Pebblon::Referee {

struct WireShot {
    double speed = 0.0;  // m/s, `translational_velocity`
    double spin = 0.0;   // rad/s, `angular_velocity`
    double angle = 0.0;  // rad, `shot_angle`
};

// The spin's size is clamped into this range (rad/s); a spin of exactly 0
// becomes the smallest counter-clockwise one.
inline constexpr double WIRE_SPIN_MIN = 0.5235987755982988;  // pi/6
inline constexpr double WIRE_SPIN_MAX = 1.5707963267948966;  // pi/2

// The shot asked for, in the record's frame: velocity from speed and angle,
// the spin's sense and its clamped size.
Shot shotFromWire(const WireShot& wire);
// The wire form of a shot of the record's frame (a built-in side's shot),
// its spin the size given or pi/2.
WireShot wireFromShot(const Shot& shot);

// `last_move`: the shot as thrown (after the noise), its spin in the
// physics' sense.
nlohmann::json lastMoveJson(const Shot& thrown);

}  // namespace Pebblon::Referee
