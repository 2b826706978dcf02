// The newer servers' ice (`fcv1`) as a law of one stone's motion: a
// deceleration that depends on the speed only, a turn of the direction of
// motion whose rate depends on the speed and on the sign of the spin only,
// and a spin that wears off in proportion to the time spent at low speed.
// The same functions drive the path tables (in double) and the rigid-body
// stepping (in single precision, as the servers compute).
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "physics/fcv1/fcv1_frame.h"
#include "physics/removal_limits.h"

namespace Pebblon {

inline constexpr double FCV1_STEP = 0.001;                         // s, one integration step
inline constexpr double FCV1_GRAVITY = 9.80665;                    // m/s^2
inline constexpr double FCV1_DECELERATION_NUMERATOR = 0.00200985;  // m/s, over (v + offset)
inline constexpr double FCV1_DECELERATION_OFFSET = 0.06385782;     // m/s
inline constexpr double FCV1_DECELERATION_CONSTANT = 0.00626286;   // times gravity
inline constexpr double FCV1_CURL_COEFFICIENT = 0.00820;           // rad/s at 1 m/s, times v^-0.8
inline constexpr double FCV1_CURL_SPEED_EXPONENT = -0.8;
inline constexpr double FCV1_SPIN_DECAY = 0.025;                   // rad m/s^2, over the speed
inline constexpr double FCV1_SPIN_DECAY_MIN_SPEED = 0.001;         // m/s
inline constexpr double FCV1_DELIVERED_SPIN = 1.5707963267948966;  // rad/s, pi/2 at release
inline constexpr double FCV1_REST = FLT_EPSILON;                   // m/s or rad/s that counts as none
inline constexpr double FCV1_STONE_MASS = 19.96;                   // kg

// Deceleration (m/s^2, positive) of a stone sliding at speed v.
template <class T>
inline T fcv1Deceleration(T v) {
    return (static_cast<T>(FCV1_DECELERATION_NUMERATOR) / (v + static_cast<T>(FCV1_DECELERATION_OFFSET)) +
            static_cast<T>(FCV1_DECELERATION_CONSTANT)) *
           static_cast<T>(FCV1_GRAVITY);
}

// Rate (rad/s) at which the direction of motion turns at speed v while any
// spin is left; the turn follows the sense of the spin.
template <class T>
inline T fcv1CurlRate(T v) {
    return static_cast<T>(FCV1_CURL_COEFFICIENT) * std::pow(v, static_cast<T>(FCV1_CURL_SPEED_EXPONENT));
}

// Rate (rad/s^2) at which the spin's size falls at speed v.
template <class T>
inline T fcv1SpinDecayRate(T v) {
    return static_cast<T>(FCV1_SPIN_DECAY) / std::max(v, static_cast<T>(FCV1_SPIN_DECAY_MIN_SPEED));
}

// One step of ice on one stone's velocity (vx, vy) and spin w
// (counter-clockwise positive), before the step moves it. Stops the stone
// when the step would take it past rest; the spin wears off whether the
// stone slides or not.
template <class T>
inline void fcv1IceStep(T& vx, T& vy, T& w, T dt) {
    const T speed = std::sqrt(vx * vx + vy * vy);
    if (speed > static_cast<T>(FCV1_REST)) {
        const T slower = speed - fcv1Deceleration(speed) * dt;
        if (slower <= T(0)) {
            vx = vy = T(0);
        } else {
            const T side = w > T(0) ? T(1) : (w < T(0) ? T(-1) : T(0));
            const T turn = side * fcv1CurlRate(speed) * dt;
            const T c = std::cos(turn), s = std::sin(turn);
            const T ux = vx / speed, uy = vy / speed;
            vx = (c * ux - s * uy) * slower;
            vy = (s * ux + c * uy) * slower;
        }
    }
    const T decay = fcv1SpinDecayRate(speed) * dt;
    if (std::abs(w) <= decay) w = T(0);
    else w -= w > T(0) ? decay : -decay;
}

// The sheet's lines as they act on a stone centre in the model's frame:
// the JSON servers' unless the game's rules give others.
inline bool fcv1InPlayWhileMoving(double x, double y, const RemovalLimits& limits = JSON_SERVER_REMOVAL) {
    return inPlayWhileMoving(limits, x, y);
}

inline bool fcv1InPlayAtRest(double x, double y, const RemovalLimits& limits = JSON_SERVER_REMOVAL) {
    return inPlayAtRest(limits, x, y);
}

}  // namespace Pebblon
